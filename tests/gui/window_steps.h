#pragma once

#include <QFile>
#include <QString>
#include <QtTest>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "update/update_image_file.h"
#include "window_bench.h"

namespace tarvik::test {

// What the window tests do over and over, as a technician would.

inline const QString kServicePassword = QStringLiteral("#k7p=w");
// The magic number of every update image the tests write.
inline const QString kImageMagic = QStringLiteral("4711");

inline void LogIn(CWindowBench& bench) {
    bench.Click(kLoginButton);
    QTRY_VERIFY(bench.Session().Fields().m_loggedIn && bench.Idle());
}

// The default Wardpost holding `count` events.
inline sim::CWardpostProfile WithEvents(std::size_t count) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.events.resize(count, profile.events.front());
    return profile;
}

// An update image of `size` bytes for the boot loader of `boot` (or, given
// one, for another hardware version), written into the bench's folder; its
// path.
inline QString WriteUpdateImage(
    const CWindowBench& bench, std::size_t size,
    const sim::CBootLoaderProfile& boot = sim::DefaultWardpostProfile().bootLoader,
    std::optional<std::uint32_t> otherHardwareVersion = std::nullopt) {
    const std::vector<std::uint8_t> image = ImageBytes(size);
    const UpdateImageHeader header =
        ValidHeaderFor(image, kImageMagic.toUInt(), boot.applicationStart,
                       otherHardwareVersion.value_or(boot.hardwareVersion));
    const QString path = bench.files.filePath("new.bup");
    QFile file(path);
    const std::string bytes = UpdateImageFileBytes(header, image);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        QTest::qFail("the update image could not be written", __FILE__, __LINE__);
    }
    return path;
}

}  // namespace tarvik::test

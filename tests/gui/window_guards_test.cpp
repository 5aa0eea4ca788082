// What the window guards against while modal windows are open: a device
// swapped behind a question.
#include <QFile>
#include <QLineEdit>
#include <QtTest>
#include <tuple>

#include "modal_script.h"
#include "update/update_image_file.h"
#include "window_bench.h"

namespace tarvik::test {
namespace {

const QString kServicePassword = QStringLiteral("#k7p=w");
const QString kDeviceChanged = QStringLiteral(
    "A USB device was connected while this window was open.\n"
    "Nothing was sent to it: please do a Login first.");

void LogIn(CWindowBench& bench) {
    bench.Click(1019);
    QTRY_VERIFY(bench.Session().Fields().m_loggedIn && bench.Idle());
}

sim::CWardpostProfile WithEvents(std::size_t count) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.events.resize(count, profile.events.front());
    return profile;
}

// Another Wardpost, with events of its own that were never read.
sim::CWardpostProfile OtherDevice() {
    sim::CWardpostProfile profile = WithEvents(6);
    profile.serialNumber = "WD000815";
    return profile;
}

// Everything a command could change in a device.
auto DeviceState(const sim::CVirtualWardpost& d) {
    return std::make_tuple(d.Events(), d.Counters(), d.Parameters(), d.Password(),
                           d.InBootLoader());
}

// The technician pulls the device and plugs in another while a modal window
// is open; the window's poll timer sees it before the window closes.
void SwapDevice(CWindowBench& bench) {
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { d.Detach(); });
    bench.platform->WithDevice(
        [](sim::CVirtualWardpost& d) { d = sim::CVirtualWardpost(OtherDevice()); });
    QVERIFY(QTest::qWaitFor([&bench] { return !bench.Session().Fields().m_loggedIn; }));
}

void TypeInto(CTemplateDialog& dialog, std::vector<std::pair<int, QString>> edits) {
    for (const auto& [id, text] : edits) {
        auto* edit = dialog.ControlAs<QLineEdit>(id);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QTest::mouseClick(dialog.Control(kOkId), Qt::LeftButton);
}

QString WriteUpdateImage(const CWindowBench& bench) {
    const sim::CBootLoaderProfile boot = sim::DefaultWardpostProfile().bootLoader;
    const std::vector<std::uint8_t> image = ImageBytes(1024);
    UpdateImageHeader header;
    header.hardwareVersion = boot.hardwareVersion;
    header.startAddress = boot.applicationStart;
    header.imageSize = static_cast<std::uint32_t>(image.size());
    header.magicNumber = 4711;
    header.checksum = ImageChecksum(image);
    const QString path = bench.files.filePath("new.bup");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const std::string bytes = UpdateImageFileBytes(header, image);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

QString WriteModificationFile(const CWindowBench& bench) {
    const QString path = bench.files.filePath("changes.mod");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("PW 251 00 00 02 58\r\n");
    return path;
}

}  // namespace

class WindowGuardsTest : public QObject {
    Q_OBJECT

private slots:
    void NothingReachesADeviceThatCameDuringAModalWindow();
};

void WindowGuardsTest::NothingReachesADeviceThatCameDuringAModalWindow() {
    // Each command, with what the technician does before its modal window
    // and, once the device has been swapped, in it.
    struct Case {
        const char* name;
        int button;
        sim::CWardpostProfile first;
        std::function<void(CWindowBench&)> prepare;
        std::function<void(CWindowBench&, QWidget*)> inTheWindow;
    };
    sim::CWardpostProfile noEventMemory = sim::DefaultWardpostProfile();
    noEventMemory.parameters[0x260] = 0x0007;
    const auto pressOk = [](CWindowBench&, QWidget* window) {
        qobject_cast<QMessageBox*>(window)->button(QMessageBox::Ok)->click();
    };
    const Case cases[] = {
        {"events clear", 1034, sim::DefaultWardpostProfile(),
         [](CWindowBench& bench) {
             bench.script.Press();
             bench.Click(1033);
             QTRY_VERIFY(bench.Idle() && bench.Session().Fields().m_eventsRead);
         },
         pressOk},
        {"counters clear", 1030, noEventMemory, [](CWindowBench&) {}, pressOk},
        {"features set", 1041, sim::DefaultWardpostProfile(),
         [](CWindowBench& bench) { bench.Control<QLineEdit>(1073)->setText("700"); },
         [](CWindowBench&, QWidget* window) {
             TypeInto(*dynamic_cast<CTemplateDialog*>(window), {{1077, kServicePassword}});
         }},
        {"password", 1078, sim::DefaultWardpostProfile(),
         [](CWindowBench& bench) {
             bench.script.Fill({{1077, kServicePassword}});
         },
         [](CWindowBench&, QWidget* window) {
             TypeInto(*dynamic_cast<CTemplateDialog*>(window),
                      {{1081, "abcdefgh"}, {1082, "abcdefgh"}});
         }},
        {"modify", 1089, sim::DefaultWardpostProfile(), [](CWindowBench&) {},
         [](CWindowBench& bench, QWidget* window) {
             auto* chooser = qobject_cast<QFileDialog*>(window);
             chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                 ->setText(WriteModificationFile(bench));
             static_cast<QDialog*>(chooser)->accept();
         }},
        {"update", 1069, sim::DefaultWardpostProfile(), [](CWindowBench&) {},
         [](CWindowBench& bench, QWidget* window) {
             TypeInto(
                 *dynamic_cast<CTemplateDialog*>(window),
                 {{1086, WriteUpdateImage(bench)},
                  {1082, QString::number(sim::DefaultWardpostProfile().bootLoader.bootPassword)},
                  {1087, "4711"}});
         }},
    };
    const auto untouched = DeviceState(sim::CVirtualWardpost(OtherDevice()));
    for (const Case& c : cases) {
        CWindowBench bench(c.first);
        LogIn(bench);
        c.prepare(bench);
        bench.script
            .Then([&bench, &c](QWidget* window) {
                SwapDevice(bench);
                c.inTheWindow(bench, window);
            })
            .Press();
        bench.Click(c.button);
        QTRY_VERIFY2(bench.script.Done() && bench.Idle(), c.name);
        QVERIFY2(!bench.script.Texts().isEmpty(), c.name);
        QCOMPARE(bench.script.Texts().back(), kDeviceChanged);
        bench.platform->WithDevice(
            [&](sim::CVirtualWardpost& d) { QVERIFY2(DeviceState(d) == untouched, c.name); });
    }
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::WindowGuardsTest)
#include "window_guards_test.moc"

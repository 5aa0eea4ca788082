#pragma once

#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <memory>
#include <optional>

#include "modal_script.h"
#include "sim/simulated_hid_platform.h"
#include "sim/wardpost_profile.h"
#include "window/error_dlg.h"
#include "window/tarvik_dlg.h"

namespace tarvik::test {

// The main window with a PC clock that a test may set.
class CBenchWindow : public CTarvikDlg {
public:
    using CTarvikDlg::CTarvikDlg;

    std::tm LocalTime() override { return pcTime ? *pcTime : CTarvikDlg::LocalTime(); }

    std::optional<std::tm> pcTime;
};

// The main window on the virtual Wardpost, shown, with readout files going
// into a directory of its own.
struct CWindowBench {
    static constexpr int kOtherVendorId = 0x0001;

    explicit CWindowBench(sim::CWardpostProfile profile = sim::DefaultWardpostProfile(),
                          bool plugged = true) {
        // Unplugged: the only device on the bus is of another vendor.
        const int vendorId = plugged ? CSettings{}.usbVendorId : kOtherVendorId;
        auto owned = std::make_unique<sim::CSimulatedHidPlatform>(std::move(profile), vendorId);
        platform = owned.get();
        window = std::make_unique<CBenchWindow>(std::move(owned), CSettings{}, errors);
        window->Session().Readout().m_readoutDirectory = files.path().toStdString();
        window->show();
    }

    CTarvikSession& Session() { return window->Session(); }
    bool Idle() { return Session().Engine().Idle(); }
    template <class T = QWidget>
    T* Control(int id) {
        return window->ControlAs<T>(id);
    }
    void Click(int id) { QTest::mouseClick(window->Control(id), Qt::LeftButton); }

    // Declared first: it answers the window's message boxes to the end.
    CModalScript script;
    QTemporaryDir files;
    CErrorDlg errors;
    sim::CSimulatedHidPlatform* platform = nullptr;
    std::unique_ptr<CBenchWindow> window;
};

}  // namespace tarvik::test

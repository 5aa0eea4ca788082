#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/tarvik_session.h"
#include "cli_options.h"
#include "console_host.h"
#include "interrupt_watch.h"
#include "loop/asio_session_loop.h"
#include "loop/session_runtime_of.h"
#include "usb/hid_platform.h"
#include "usb/usb_hid_driver.h"

namespace tarvik::cli {

// Everything a device command runs on: the console in place of the window,
// and the runtime (the HID platform, real or simulated, the USB transport,
// the session and the event loop that drives them).
class CDeviceSession {
public:
    CDeviceSession(std::unique_ptr<CHidPlatform> platform, const GlobalOptions& options,
                   ConsoleAnswers answers, std::ostream& err);

    // Starts the transport and looks for the device once, as the window does
    // when it opens. False after telling the technician why nothing was found.
    bool Connect();
    // Handles events until the running sequence has ended: true then. False,
    // after a message and with the sequence ended, when it made no progress
    // for so long that the device or the link must have stopped.
    bool WaitWhileBusy();
    // The login readout, which every command but Login itself needs first.
    bool LogIn();
    // Runs one user command of the session to its end; true when it started
    // a sequence that did all it was meant to.
    template <typename Command>
    bool Run(Command command) {
        CTarvikSession& session = m_runtime.Session();
        const CCommandOutcome outcome = command(session);
        return WaitWhileBusy() && outcome.Started() && session.Engine().Succeeded();
    }

    // Ctrl-C: cancels what runs as the window's Cancel buttons do (a readout
    // or an update being sent winds down, anything else stops at once); a
    // second one ends the program.
    void Interrupt();
    bool Interrupted() const { return m_interrupted; }

    CAsioSessionLoop& Loop() { return m_runtime.Loop(); }
    CHidPlatform& Platform() { return m_runtime.Platform(); }
    CTarvikSession& Session() { return m_runtime.Session(); }
    const CTarvikSession& Session() const { return m_runtime.Session(); }
    CConsoleHost& Host() { return m_host; }
    CUSBHIDDriver& Driver() { return m_runtime.Driver(); }

private:
    // The console is the runtime's host and outlives it; the runtime goes
    // first, and with it everything that could call the console. Ctrl-C is
    // waited for on the runtime's loop, taken over before the transport's
    // thread starts (Connect) and given back before the loop goes.
    CConsoleHost m_host;
    CSessionRuntimeOf<CAsioSessionLoop> m_runtime;
    CInterruptWatch m_interrupts;
    bool m_interrupted = false;
};

}  // namespace tarvik::cli

#pragma once

#include <QCoreApplication>
#include <memory>
#include <ostream>
#include <string>

#include "app/session_loop.h"
#include "app/tarvik_session.h"
#include "cli_options.h"
#include "console_host.h"
#include "interrupt_watch.h"
#include "usb/hid_platform.h"
#include "usb/usb_hid_driver.h"

namespace tarvik::cli {

// Everything a device command runs on: the HID platform (real or simulated),
// the USB transport, the console in place of the window, the session and the
// event loop that drives them.
class CDeviceSession {
public:
    CDeviceSession(std::unique_ptr<CHidPlatform> platform, const GlobalOptions& options,
                   ConsoleAnswers answers, std::ostream& err);
    ~CDeviceSession();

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
        const CCommandOutcome outcome = command(*m_session);
        return WaitWhileBusy() && outcome.Started() && m_session->Engine().Succeeded();
    }

    // Ctrl-C: a readout or an update winds down as its Cancel button makes
    // it, anything else stops at once; a second one ends the program.
    void Interrupt();
    bool Interrupted() const { return m_interrupted; }

    CHidPlatform& Platform() { return *m_platform; }
    CTarvikSession& Session() { return *m_session; }
    const CTarvikSession& Session() const { return *m_session; }
    CConsoleHost& Host() { return m_host; }
    CUSBHIDDriver& Driver() { return *m_driver; }

private:
    CSettings m_settings;
    // Declared in the order they are needed; destroyed the other way round.
    // Ctrl-C is taken over before the transport's thread exists.
    CInterruptWatch m_interrupts;
    CConsoleHost m_host;
    std::unique_ptr<CHidPlatform> m_platform;
    std::unique_ptr<CUSBHIDDriver> m_driver;
    std::unique_ptr<CSessionLoop> m_loop;
    std::unique_ptr<CTarvikSession> m_session;
    bool m_interrupted = false;
};

}  // namespace tarvik::cli

#pragma once

#include <memory>

#include "app/session_host.h"
#include "app/tarvik_session.h"
#include "interfaces/settings.h"
#include "loop/session_loop.h"
#include "usb/hid_platform.h"
#include "usb/usb_hid_driver.h"

namespace tarvik {

// What a session runs on, made in the order each part needs the one before:
// the HID platform, the transport over it, the session, and the event loop
// that drives the session from the platform's notices, the transport's
// receive thread and the session's timers. Both programs create one; the
// front end is its host and hands the host's timers to Loop().
class CSessionRuntime {
public:
    CSessionRuntime(std::unique_ptr<CHidPlatform> platform, CSessionHost& host,
                    const CSettings& settings);
    CSessionRuntime(const CSessionRuntime&) = delete;
    CSessionRuntime& operator=(const CSessionRuntime&) = delete;

    // As the window does when it opens: refreshes the controls and starts
    // polling, starts the transport's receive thread and looks for the device
    // once. False when no device was opened; the transport's LastOpenError
    // says why, when there is more to say than that none was found.
    bool Start();

    CHidPlatform& Platform() { return *m_platform; }
    CUSBHIDDriver& Driver() { return m_driver; }
    CSessionLoop& Loop() { return m_loop; }
    CTarvikSession& Session() { return m_session; }
    const CTarvikSession& Session() const { return m_session; }

private:
    const CSettings m_settings;
    // Destroyed in the reverse order: first the loop, whose timers and
    // notifiers go with it and which takes its calls off the transport, so
    // that nothing reaches the session any more; then the session, which ends
    // no sequence and sends nothing, its open files closed with what was
    // written to them; then the transport, which stops its receive thread and
    // closes the device; the platform last, which the transport used to its
    // end.
    std::unique_ptr<CHidPlatform> m_platform;
    CUSBHIDDriver m_driver;
    CTarvikSession m_session;
    CSessionLoop m_loop;
};

}  // namespace tarvik

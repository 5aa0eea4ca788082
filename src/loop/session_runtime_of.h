#pragma once

#include <memory>
#include <utility>

#include "app/session_host.h"
#include "app/tarvik_session.h"
#include "interfaces/settings.h"
#include "usb/hid_platform.h"
#include "usb/usb_hid_driver.h"

namespace tarvik {

// What a session runs on, made in the order each part needs the one before:
// the HID platform, the transport over it, the session, and the event loop
// (`TLoop`, made from the platform, the transport and the session) that
// drives the session from the platform's notices, the transport's receive
// thread and the session's timers. Both programs create one; the front end is
// its host and hands the host's timers to Loop().
template <class TLoop>
class CSessionRuntimeOf {
public:
    CSessionRuntimeOf(std::unique_ptr<CHidPlatform> platform, CSessionHost& host,
                      const CSettings& settings)
        : m_settings(settings),
          m_platform(std::move(platform)),
          m_driver(*m_platform, host),
          m_session(host, m_driver, m_settings),
          m_loop(*m_platform, m_driver, m_session) {}
    CSessionRuntimeOf(const CSessionRuntimeOf&) = delete;
    CSessionRuntimeOf& operator=(const CSessionRuntimeOf&) = delete;

    // As the window does when it opens: refreshes the controls and starts
    // polling, starts the transport's receive thread and looks for the device
    // once. False when no device was opened; the transport's LastOpenError
    // says why, when there is more to say than that none was found.
    bool Start() {
        m_session.Initialize();
        m_driver.Initialize();
        return m_driver.OpenDevice(m_settings.usbVendorId, m_settings.usbProductId);
    }

    CHidPlatform& Platform() { return *m_platform; }
    CUSBHIDDriver& Driver() { return m_driver; }
    TLoop& Loop() { return m_loop; }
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
    TLoop m_loop;
};

}  // namespace tarvik

/*
 * Builds the runtime's parts in the order each needs the one before, then starts them.
 */
#include "loop/session_runtime.h"

namespace tarvik {

CSessionRuntime::CSessionRuntime(std::unique_ptr<CHidPlatform> platform, CSessionHost& host,
                                 const CSettings& settings)
    : m_settings(settings),
      m_platform(std::move(platform)),
      m_driver(*m_platform, host),
      m_session(host, m_driver, m_settings),
      m_loop(*m_platform, m_driver, m_session) {}

bool CSessionRuntime::Start() {
    m_session.Initialize();
    m_driver.Initialize();
    // The session and the receive thread are started before the single device search, whose result
    // alone is returned.
    return m_driver.OpenDevice(m_settings.usbVendorId, m_settings.usbProductId);
}

}  // namespace tarvik

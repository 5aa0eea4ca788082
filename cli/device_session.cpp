#include "device_session.h"

#include <unistd.h>

namespace tarvik::cli {
namespace {

CSettings SettingsFrom(const GlobalOptions& options) {
    CSettings settings;
    if (options.vendorId) {
        settings.usbVendorId = *options.vendorId;
    }
    if (options.servicePassword) {
        settings.servicePassword = *options.servicePassword;
    }
    return settings;
}

}  // namespace

CDeviceSession::CDeviceSession(std::unique_ptr<CHidPlatform> platform, const GlobalOptions& options,
                               ConsoleAnswers answers, const SequenceTable& sequences,
                               std::ostream& err)
    : m_settings(SettingsFrom(options)),
      m_host(err, std::move(answers), options.verbose, !options.json && isatty(STDERR_FILENO)),
      m_platform(std::move(platform)),
      m_driver(std::make_unique<CUSBHIDDriver>(*m_platform, m_host)),
      m_loop(std::make_unique<CSessionLoop>(*m_platform, *m_driver)),
      m_session(std::make_unique<CTarvikSession>(m_host, *m_driver, m_settings, sequences)) {
    m_host.UseTimers(*m_loop);
    m_host.Attach(*m_session);
    m_loop->Bind(*m_session);
}

CDeviceSession::~CDeviceSession() {
    // The session's timers live in the loop; stop them before either goes.
    m_session.reset();
}

bool CDeviceSession::Connect() {
    m_session->Initialize();
    m_driver->Initialize();
    if (m_driver->OpenDevice(m_settings.usbVendorId, m_settings.usbProductId)) {
        // The first poll tick after a device appears forgets any login, so let
        // it pass before a command logs in.
        m_loop->RunUntil([this] { return m_session->m_wasConnected; });
        return true;
    }
    const std::string& why = m_driver->LastOpenError();
    m_host.ShowMessage(why.empty() ? "No USB device connected." : why);
    return false;
}

void CDeviceSession::WaitWhileBusy() {
    m_loop->RunUntil([this] { return m_session->m_activeSequence == -1; });
}

bool CDeviceSession::LogIn() {
    m_session->Login();
    WaitWhileBusy();
    return m_session->m_loggedIn;
}

}  // namespace tarvik::cli

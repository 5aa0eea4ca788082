#include "device_session.h"

#include "exit_status.h"
#include "terminal.h"

#include <cstdlib>

#include <chrono>
#include <string>

namespace tarvik::cli {
namespace {

// Longer than any step waits for its answer, the re-attach wait included.
constexpr std::chrono::milliseconds kStallLimit{15000};

}  // namespace

CDeviceSession::CDeviceSession(std::unique_ptr<CHidPlatform> platform, const GlobalOptions& options,
                               ConsoleAnswers answers, std::ostream& err)
    : m_settings(frontend::SettingsFrom(options)),
      m_interrupts([this] { Interrupt(); }),
      m_host(err, std::move(answers), options.verbose,
             !options.json && IsTerminal(EStandardStream::Error)),
      m_platform(std::move(platform)),
      m_driver(std::make_unique<CUSBHIDDriver>(*m_platform, m_host)),
      m_loop(std::make_unique<CSessionLoop>(*m_platform, *m_driver)),
      m_session(std::make_unique<CTarvikSession>(m_host, *m_driver, m_settings)) {
    m_host.UseTimers(*m_loop);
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
        return true;
    }
    const std::string& why = m_driver->LastOpenError();
    m_host.ShowMessage(why.empty() ? "No USB device connected." : why);
    return false;
}

bool CDeviceSession::WaitWhileBusy() {
    // A Ctrl-C that came while the command itself ran, at a password prompt
    // say, is taken now: the command ends as Ctrl-C ends it.
    QCoreApplication::processEvents();
    const CSequenceEngine& engine = m_session->Engine();
    while (!engine.Idle()) {
        // Every step has its own response timeout, so a sequence that sends
        // nothing for this long is stuck: a lost timer or a link that hangs.
        const std::uint32_t sent = engine.CommandsSent();
        const bool moved = m_loop->RunUntil(
            [&] { return engine.Idle() || engine.CommandsSent() != sent; }, kStallLimit);
        if (!moved) {
            m_session->Engine().EndSequence();
            m_host.ShowMessage("The device made no progress for " +
                               std::to_string(kStallLimit.count() / 1000) +
                               " seconds; the command was abandoned.");
            return false;
        }
    }
    return true;
}

void CDeviceSession::Interrupt() {
    const CSoftwareUpdate& update = m_session->SoftwareUpdate();
    const int active = m_session->Engine().ActiveSequence();
    const bool updating = active == kSoftwareUpdateSequence;
    if (m_interrupted) {
        // The technician insists: nothing more is sent or waited for.
        m_host.ShowMessage("Interrupted again: ending at once.");
        if (updating && update.m_deviceInBootLoader) {
            m_host.ShowMessage(kBootLoaderRecoveryAdvice);
        }
        std::_Exit(kExitInterrupted);
    }
    m_interrupted = true;
    if (active == kEventsReadoutSequence) {
        // The answer on its way is still written; then the file is closed.
        m_session->OnReadoutCancel();
        return;
    }
    if (updating && update.m_updateProgressShown) {
        // The image is being sent: as the progress window's Cancel.
        m_session->OnUpdateCancel();
        m_host.ShowMessage(
            "Canceling the update after the block on its way; Ctrl-C again ends at once.");
        return;
    }
    // Before the image is sent nothing has been written: the update ends here
    // like any other command, with a word if the device waits in its boot loader.
    m_session->Engine().EndSequence();
    m_host.ShowMessage("Interrupted.");
    m_session->ShowRecoveryAdviceIfDue();
}

bool CDeviceSession::LogIn() {
    m_session->Login();
    return WaitWhileBusy() && m_session->Fields().m_loggedIn;
}

}  // namespace tarvik::cli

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
    : m_host(err, std::move(answers), options.verbose,
             !options.json && IsTerminal(EStandardStream::Error)),
      m_runtime(std::move(platform), m_host, frontend::SettingsFrom(options)),
      m_interrupts(m_runtime.Loop().Context(), [this] { Interrupt(); }) {
    m_host.UseTimers(m_runtime.Loop());
}

bool CDeviceSession::Connect() {
    if (m_runtime.Start()) {
        return true;
    }
    const std::string& why = m_runtime.Driver().LastOpenError();
    m_host.ShowMessage(why.empty() ? "No USB device connected." : why);
    return false;
}

bool CDeviceSession::WaitWhileBusy() {
    // A Ctrl-C that came while the command itself ran, at a password prompt
    // say, is taken now: the command ends as Ctrl-C ends it.
    m_runtime.Loop().HandleDueEvents();
    const CSequenceEngine& engine = Session().Engine();
    while (!engine.Idle()) {
        // Every step has its own response timeout, so a sequence that sends
        // nothing for this long is stuck: a lost timer or a link that hangs.
        const std::uint32_t sent = engine.CommandsSent();
        const bool moved = m_runtime.Loop().RunUntil(
            [&] { return engine.Idle() || engine.CommandsSent() != sent; }, kStallLimit);
        if (!moved) {
            Session().Engine().EndSequence();
            m_host.ShowMessage("The device made no progress for " +
                               std::to_string(kStallLimit.count() / 1000) +
                               " seconds; the command was abandoned.");
            return false;
        }
    }
    return true;
}

void CDeviceSession::Interrupt() {
    if (m_interrupted) {
        // The technician insists: nothing more is sent or waited for.
        m_host.ShowMessage("Interrupted again: ending at once.");
        Session().WarnOfAbandonedSequence();
        std::_Exit(kExitInterrupted);
    }
    m_interrupted = true;
    const CSequence* running = Session().Engine().Running();
    const std::string notice = running != nullptr ? running->windDownNotice : "";
    if (Session().Cancel() == ECancel::WindsDown) {
        if (!notice.empty()) {
            m_host.ShowMessage(notice + "; Ctrl-C again ends at once.");
        }
        return;
    }
    // Ended here like any other command, with a word if the device waits in
    // its boot loader.
    m_host.ShowMessage("Interrupted.");
    Session().ShowRecoveryAdviceIfDue();
}

bool CDeviceSession::LogIn() {
    Session().Login();
    return WaitWhileBusy() && Session().Fields().m_loggedIn;
}

}  // namespace tarvik::cli

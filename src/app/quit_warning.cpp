// Cutting a running sequence short: cancelling it, quitting in its middle,
// and what either leaves behind.
#include "app/tarvik_session.h"

namespace tarvik {
namespace {

constexpr const char* kOtherCommandWarning =
    "A command is still running on the device.\nIf you quit now, it is cut short and the "
    "device may not have carried it out.";

constexpr const char* kQuitQuestion = "\nDo you want to quit anyway?";

}  // namespace

std::string CTarvikSession::QuitWarning() const {
    const CSequence* running = m_engine.Running();
    if (running == nullptr) {
        return {};
    }
    // Transfers say what they leave behind; any other command may simply not
    // have been carried out.
    std::string warning =
        *running->quitWarning != '\0' ? running->quitWarning : kOtherCommandWarning;
    const std::string::size_type file = warning.find("%s");
    if (file != std::string::npos) {
        warning.replace(file, 2, m_fields.m_destinationFile);
    }
    return warning + kQuitQuestion;
}

ECancel CTarvikSession::Cancel() {
    m_cancelAsked = !m_engine.Idle();
    const ECancel cancel = m_engine.Cancel();
    ReportStatus();
    return cancel;
}

void CTarvikSession::EndRunningSequence() {
    m_engine.Stop();
    ReportStatus();
}

void CTarvikSession::WarnOfAbandonedSequence() {
    // Once it was sent UC the device stays in its boot loader until an
    // update completes.
    if (Running(kSoftwareUpdateSequence) && m_update.m_deviceInBootLoader) {
        m_host.ShowMessage(kBootLoaderRecoveryAdvice);
    }
}

}  // namespace tarvik

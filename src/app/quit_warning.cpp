// Quitting while a sequence runs: what would be left behind, and the end
// that closes it properly first.
#include <array>

#include "app/tarvik_session.h"

namespace tarvik {
namespace {

struct QuitWarningRow {
    int sequence;
    const char* text;
};

// What each transfer leaves behind when cut short; any other command may
// simply not have been carried out.
constexpr std::array<QuitWarningRow, 3> kQuitWarnings = {{
    {kEventsReadoutSequence,
     "An events readout is running.\nIf you quit now, the readout file %s "
     "holds only the events read so far."},
    {kSoftwareUpdateSequence,
     "A software update is running.\nIf you quit now, the device may be left in its boot "
     "loader, without its software, until an update completes."},
    {kModificationSequence,
     "A modification file is being sent.\nIf you quit now, its remaining commands are not "
     "sent."},
}};

constexpr const char* kOtherCommandWarning =
    "A command is still running on the device.\nIf you quit now, it is cut short and the "
    "device may not have carried it out.";

constexpr const char* kQuitQuestion = "\nDo you want to quit anyway?";

}  // namespace

std::string CTarvikSession::QuitWarning() const {
    const int running = m_engine.ActiveSequence();
    if (running == CSequenceEngine::kIdle) {
        return {};
    }
    std::string warning = kOtherCommandWarning;
    for (const QuitWarningRow& row : kQuitWarnings) {
        if (row.sequence == running) {
            warning = row.text;
        }
    }
    const std::string::size_type file = warning.find("%s");
    if (file != std::string::npos) {
        warning.replace(file, 2, m_fields.m_destinationFile);
    }
    return warning + kQuitQuestion;
}

void CTarvikSession::EndRunningSequence() {
    m_engine.Stop();
}

}  // namespace tarvik

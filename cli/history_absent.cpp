// The device history's place in a build without one: nothing is recorded,
// and the history commands say so.
#include "history_commands.h"
#include "history_recording.h"

#include "exit_status.h"

namespace tarvik::cli {
namespace {

constexpr const char* kNoHistory = "This build of tarvik-cli has no device history";

}  // namespace

struct CHistoryRecording::Opened {};

CHistoryRecording::CHistoryRecording() = default;
CHistoryRecording::~CHistoryRecording() = default;

bool CHistoryRecording::Open(const GlobalOptions& options,
                             std::function<void(const std::string&)> warn, std::string&) {
    // Only a history asked for by name is worth a word.
    if (!options.history.empty() && !options.noHistory) {
        warn(std::string(kNoHistory) + ": nothing is recorded in " + options.history + ".");
    }
    return true;
}

void CHistoryRecording::Record(CTarvikSession&) {}

CLI::App* AddHistoryCommands(CLI::App& app, HistoryPlan&) {
    CLI::App* history = app.add_subcommand("history", "the device history: not in this build");
    // Whatever follows is taken here and answered alike.
    history->allow_extras()->fallthrough(false);
    return history;
}

int RunHistoryCommand(const CLI::App&, const GlobalOptions&, const HistoryPlan&, std::ostream&,
                      std::ostream& err) {
    err << kNoHistory << ".\n";
    return kExitUsage;
}

}  // namespace tarvik::cli

#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli_options.h"

namespace tarvik::cli {

// What the history's subcommands were given, as typed; checked when one runs.
struct HistoryPlan {
    std::string serial;
    std::string from;
    std::string to;
    std::string by;
    std::string type;
    std::string olderThan;
    std::string out;
    std::string uri;
    // The fleet filters of "devices".
    std::optional<std::string> due;
    std::optional<std::string> batteryBelow;
    std::vector<std::string> files;
    bool csv = false;
};

// Adds "history" and its subcommands: the queries, export, prune, check,
// import, push and pull.
CLI::App* AddHistoryCommands(CLI::App& app, HistoryPlan& plan);

// Runs the history subcommand chosen; returns the exit status.
int RunHistoryCommand(const CLI::App& history, const GlobalOptions& options,
                      const HistoryPlan& plan, std::ostream& out, std::ostream& err);

}  // namespace tarvik::cli

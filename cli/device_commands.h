#pragma once

#include <CLI/CLI.hpp>
#include <ostream>

#include "cli_options.h"
#include "command_plan.h"

namespace tarvik::cli {

// Adds a subcommand for each command that runs a session on the device (real
// or simulated), its own arguments read into `plan`.
void AddDeviceCommands(CLI::App& app, CommandPlan& plan);

// Checks the chosen command's arguments and runs it; returns the exit status.
int RunDeviceCommand(const CLI::App& chosen, const GlobalOptions& options, CommandPlan& plan,
                     std::ostream& out, std::ostream& err);

}  // namespace tarvik::cli

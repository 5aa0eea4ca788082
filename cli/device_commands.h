#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli_options.h"

namespace tarvik::cli {

// Runs a command on the device (real or simulated); nothing when `command` is
// not a device command. Returns the exit status.
bool IsDeviceCommand(const std::string& command);
int RunDeviceCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

// Help text of the device commands, and of the options only the command line has.
extern const char* const kDeviceCommandsHelp;
extern const char* const kCommandLineOptionsHelp;

}  // namespace tarvik::cli

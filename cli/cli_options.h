#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/device_options.h"

namespace tarvik::cli {

// The options that may stand anywhere on the command line, before or after
// the command: the device options shared with the window, and the command
// line's own.
struct GlobalOptions : frontend::DeviceOptions {
    std::optional<std::string> password;  // what the password dialog is given
    bool yes = false;                     // answer OK to confirmations
    bool json = false;
    bool verbose = false;
};

struct CommandLine {
    GlobalOptions options;
    std::string command;
    std::vector<std::string> arguments;  // everything else, in order
};

// Separates the global options from the command and its own arguments.
// False with a text for the user when an option is malformed.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error);

}  // namespace tarvik::cli

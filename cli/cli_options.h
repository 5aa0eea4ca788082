#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvik::cli {

// The options that may stand anywhere on the command line, before or after
// the command.
struct GlobalOptions {
    bool simulate = false;
    std::string profilePath;  // empty: the built-in virtual Wardpost
    std::string devicePath;   // a hidraw node instead of looking the device up
    std::optional<int> vendorId;
    std::optional<std::string> servicePassword;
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

// A vendor ID as written by a technician: decimal or 0x-prefixed hexadecimal,
// 0 to 0xFFFF.
std::optional<int> ParseVendorId(const std::string& text);

}  // namespace tarvik::cli

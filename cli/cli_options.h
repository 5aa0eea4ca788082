#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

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

void AddGlobalOptions(CLI::App& app, GlobalOptions& options);

}  // namespace tarvik::cli

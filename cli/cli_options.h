#pragma once

#include <CLI/CLI.hpp>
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
    std::string passwordFile;             // where to read it instead
    bool yes = false;                     // answer OK to confirmations
    bool json = false;
    bool verbose = false;
    bool mayPrompt = false;  // run from a terminal by a person, not by a test
};

void AddGlobalOptions(CLI::App& app, GlobalOptions& options);

// A secret from the first line of the file at `path` when one is named (`what`
// it is, for the texts), else from the environment variable; left as it is
// when neither gives one. False with a text for the user when the file cannot
// be read; a file that others may read adds a warning.
bool ReadSecret(const std::string& path, const char* what, const char* variable,
                std::optional<std::string>& secret, std::string& error,
                std::vector<std::string>& warnings);

// The password for the password prompt, where the command line named none
// on it: from --password-file, else from TARVIK_PASSWORD. False with a text
// for the user when the file cannot be read.
bool ReadPasswordSources(GlobalOptions& options, std::string& error);

}  // namespace tarvik::cli

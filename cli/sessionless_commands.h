#pragma once

#include <ostream>
#include <string>

#include "cli_options.h"

namespace tarvik::cli {

// Commands that look at something without running a session on a device.
// Each returns the exit status.

// The devices of the vendor that are present.
int ListDevices(const GlobalOptions& options, std::ostream& out, std::ostream& err);

// Reads a modification file as the device would be sent it and reports every
// line the command parser refuses, with its line number. Nothing is sent.
int CheckModificationFile(const std::string& path, bool json, std::ostream& out, std::ostream& err);

}  // namespace tarvik::cli

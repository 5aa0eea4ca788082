#pragma once

#include <optional>
#include <string>

namespace tarvik::cli {

// Asks for a secret on the controlling terminal without showing what is
// typed. Nothing when standard input is not a terminal or none can be opened.
std::optional<std::string> AskSecret(const std::string& prompt);

}  // namespace tarvik::cli

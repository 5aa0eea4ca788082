#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tarvik::cli {

// The whole command line of tarvik-cli, without the program name. Returns the
// exit status.
// With `mayPrompt`, a password nobody gave is asked for on the terminal.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool mayPrompt = false);

}  // namespace tarvik::cli

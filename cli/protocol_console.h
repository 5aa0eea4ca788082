#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tarvik::cli {

// Parses one command text into a frame and prints the frame in hexadecimal
// (or, with json, {"frame": "...", "ok": true}).
int RunEncode(const std::vector<std::string>& args, bool json, std::ostream& out,
              std::ostream& err);

// Runs hexadecimal bytes through the receive parser and prints every complete
// message as the response formatter shows it (or, with json, the texts as
// {"messages": [...], "ok": ...}).
int RunDecode(const std::vector<std::string>& args, bool json, std::ostream& out,
              std::ostream& err);

}  // namespace tarvik::cli

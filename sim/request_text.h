#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::sim {

// An output report's data bytes (the report ID left off) as a technician
// reads a request: the command name of its message id and the payload bytes
// in hexadecimal ("PR 60 02 00 00"), a password left out as traces leave it
// out; when the bytes hold no whole frame of a known command, the bytes
// themselves in hexadecimal up to the last one that is not zero padding.
std::string RequestText(const std::vector<std::uint8_t>& data);

// Every data byte in hexadecimal, the padding too: for two requests whose
// texts are the same but whose bytes are not.
std::string ReportHex(const std::vector<std::uint8_t>& data);

}  // namespace tarvik::sim

#pragma once

#include <cstddef>
#include <string_view>

#include "interfaces/error_reporter.h"
#include "protocol/message_frame.h"
#include "protocol/symbol_table.h"

namespace tarvik {

// Longest command text the parser takes, in bytes.
constexpr std::size_t kMaxCommandText = 127;

// Turns a text command (8-bit bytes), a command name followed by its arguments, into
// the length, message id and payload of a frame. Only the frame bytes that the
// command's grammar names are written; all others keep their contents. On
// refusal the reason goes to errors (some refused addresses are silent, see
// ParseAddress) and the frame, possibly partly written, must not be sent.
// Address arguments may name symbols of `symbols`, when there is a table.
bool ParseCommand(std::string_view text, CFrameBuffer& frame, CErrorReporter& errors,
                  const CSymbols* symbols = nullptr);

}  // namespace tarvik

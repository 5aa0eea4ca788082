#pragma once

#include <cstdint>
#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

// Turns one received frame (frame byte 0 is SOH) into one line of display text: the command
// name of its message id, a space, and the payload fields in the layout of that id. Returns
// false with an empty text when the message id is not in the command table.
bool FormatResponse(const CFrameBuffer& frame, std::string& text);

// A millisecond count as "MM:SS:mmm", exactly 9 characters; whole hours are dropped, so the
// minutes run modulo 100.
std::string FormatMilliseconds(std::uint32_t milliseconds);

}  // namespace tarvik

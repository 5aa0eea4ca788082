#pragma once

#include <cstdint>
#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

// Whether the passwords a device reports (the boot loader's in UC, the device's
// own in PG) appear in a display text. Hidden, they are a mask of fixed length
// that tells nothing of the password, not even its length.
enum class ESecrets { Shown, Hidden };

// Turns one received frame (frame byte 0 is SOH) into one line of display text: the command
// name of its message id, a space, and the payload fields in the layout of that id. Returns
// false with an empty text when the message id is not in the command table.
bool FormatResponse(const CFrameBuffer& frame, std::string& text,
                    ESecrets secrets = ESecrets::Shown);

// What stands for a hidden password.
constexpr const char* kSecretMask = "********";

// A millisecond count as "MM:SS:mmm", exactly 9 characters; whole hours are dropped, so the
// minutes run modulo 100.
std::string FormatMilliseconds(std::uint32_t milliseconds);

}  // namespace tarvik

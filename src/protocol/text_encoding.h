#pragma once

#include <string>
#include <string_view>

namespace tarvik {

// Conversions between the core's UTF-8 texts, UTF-16 and 8-bit characters. Malformed input never
// fails: each broken sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Text made of 8-bit characters from the device or a file (a command text, a
// file line, a display text), as a UTF-8 text to show, trace or put into JSON.
// The bytes themselves always travel unchanged; only what is shown is
// converted. Valid UTF-8 stays as it is; any other byte is read as Latin-1, so
// nothing is lost and an umlaut from an old file still reads as one.
std::string Local8BitToUtf8(std::string_view text);

}  // namespace tarvik

#pragma once

#include <string>
#include <string_view>

namespace tarvik {

// Conversions between the core's UTF-8 texts, UTF-16 and 8-bit characters. Malformed input never
// fails: each broken sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Text made of 8-bit characters from the device or a file, as a UTF-8 text.
// The local 8-bit encoding on our platforms is UTF-8, so this only replaces
// bytes that do not form valid UTF-8.
std::string Local8BitToUtf8(std::string_view text);

}  // namespace tarvik

#pragma once

#include <string>

namespace tarvik {

// The one place where Windows' UTF-16 texts (device paths above all) meet the
// program's UTF-8. What is not valid in the source (a lone surrogate, a
// malformed UTF-8 sequence) becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace tarvik

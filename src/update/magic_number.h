#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvik {

// The highest magic number an update takes.
constexpr std::uint32_t kHighestMagicNumber = 2147483647;

// A magic number as the technician types it: decimal, or hexadecimal after
// "0x" (as make-bup.sh prints it), from 0 to 2147483647; nothing for any
// other text.
std::optional<std::uint32_t> ParseMagicNumber(const std::string& text);

// A line for the technician under the refusal of a magic number that is
// not one: the other way it may be given.
extern const char* const kMagicNumberHint;

}  // namespace tarvik

#pragma once

#include <cstdint>
#include <string_view>

#include "interfaces/error_reporter.h"
#include "protocol/symbol_table.h"

namespace tarvik {

// Readers for the argument tokens of text commands. A token is never empty and
// never holds a separator.

// Reads at most 2 * width leading hexadecimal digits (either case) and stores
// the value in width bytes, least significant byte first; characters after
// those digits are ignored. Refused when one of the digits read is not
// hexadecimal, or when width is not 1 to 4.
bool ParseHexLE(std::string_view token, std::uint8_t* dest, int width);

// As ParseHexLE, but stores the most significant byte first.
bool ParseHexBE(std::string_view token, std::uint8_t* dest, int width);

// A 32-bit address: a token starting with a decimal digit is read as
// hexadecimal (ParseHex); any other token is a symbol name, looked up in
// `symbols`. A name that is not found is reported as
// "Symbol not found:\n<name>"; without a table the token is refused
// silently. value is 0 after a refusal.
bool ParseAddress(std::string_view token, std::uint32_t& value, CErrorReporter& errors,
                  const CSymbols* symbols = nullptr);

// A decimal sample count into two bytes, least significant first. Digits are
// read only while the value is below 512, so the largest count is 5119; a
// character read that is not a digit refuses the token.
bool ParseSampleCount(std::string_view token, std::uint8_t* dest2);

// A channel selection: "all" gives 0x0F; a first character above 0x40 gives
// its code minus 0x40 ("A" is 1); "1" to "4" give the single bits 1, 2, 4, 8.
bool ParseChannelMask(std::string_view token, std::uint8_t& dest);

// The C library's unsigned conversions held to 32 bits: leading white space and
// a sign are allowed, digits are read up to the first other character, no
// digits give 0, a minus sign negates modulo 2^32 and an overflowing value
// gives 0xFFFFFFFF. ParseHex also takes a "0x" prefix. They never fail.
std::uint32_t ParseDecimal(std::string_view token);
std::uint32_t ParseHex(std::string_view token);

}  // namespace tarvik

/*
 * Turns argument tokens of text commands into numbers and bytes. Fixed-width hex fields go through
 * ReadHexDigits and are then split into bytes in either order. Free-form numbers go through
 * ConvertUnsigned. Addresses are either hex or symbol names resolved through a CSymbols table,
 * with a message through CErrorReporter when a name is missing.
 */
#include "protocol/token_readers.h"

#include <algorithm>
#include <string>

#include "protocol/symbol_table.h"
#include "protocol/text_encoding.h"

namespace tarvik {
namespace {

constexpr std::uint32_t kLargest32 = 0xFFFFFFFF;
constexpr std::uint32_t kSampleCountStop = 512;

// Value of a digit in base 16 (either case), or -1.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// White space as the C library's conversions skip it in the "C" locale.
bool IsConversionSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The leading 2 * width hexadecimal digits of a token (fewer when the token is
// shorter).
bool ReadHexDigits(std::string_view token, int width, std::uint32_t& value) {
    if (width < 1 || width > 4) {
        return false;
    }
    // Characters past the first 2 * width are never looked at. With width 2, "1A2B3" reads 0x1A2B,
    // and "F" reads 0x0F.
    const std::size_t digits = std::min(token.size(), static_cast<std::size_t>(2 * width));
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = HexDigitValue(token[i]);
        if (digit < 0) {
            return false;
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return true;
}

std::uint32_t ConvertUnsigned(std::string_view token, unsigned base) {
    std::size_t pos = 0;
    while (pos < token.size() && IsConversionSpace(token[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
        negative = token[pos] == '-';
        ++pos;
    }
    const std::string_view prefix = token.substr(pos, 2);
    // pos never passes the token's end, so substr is always valid here. "0x" followed by no digits
    // leaves value 0.
    if (base == 16 && (prefix == "0x" || prefix == "0X")) {
        pos += 2;
    }
    std::uint64_t value = 0;
    for (; pos < token.size(); ++pos) {
        const int digit = HexDigitValue(token[pos]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            break;
        }
        value = value * base + static_cast<unsigned>(digit);
        // The value is clamped as soon as it passes 32 bits, before the sign is applied. So
        // "-FFFFFFFFF" also gives 0xFFFFFFFF.
        if (value > kLargest32) {
            return kLargest32;
        }
    }
    const auto value32 = static_cast<std::uint32_t>(value);
    // Negation wraps modulo 2^32: "-1" gives 0xFFFFFFFF.
    return negative ? 0u - value32 : value32;
}

}  // namespace

bool ParseHexLE(std::string_view token, std::uint8_t* dest, int width) {
    std::uint32_t value = 0;
    if (!ReadHexDigits(token, width, value)) {
        return false;
    }
    for (int i = 0; i < width; ++i) {
        // dest must hold width bytes. 0x1A2B at width 2 is stored as {0x2B, 0x1A}.
        dest[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return true;
}

bool ParseHexBE(std::string_view token, std::uint8_t* dest, int width) {
    std::uint32_t value = 0;
    if (!ReadHexDigits(token, width, value)) {
        return false;
    }
    for (int i = 0; i < width; ++i) {
        // 0x1A2B at width 2 is stored as {0x1A, 0x2B}.
        dest[i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    }
    return true;
}

bool ParseAddress(std::string_view token, std::uint32_t& value, CErrorReporter& errors,
                  const CSymbols* symbols) {
    value = 0;
    // Only the first character decides the reading. "1000" is read as 0x1000, but "A000" is looked
    // up as a symbol name.
    if (!token.empty() && IsDecimalDigit(token.front())) {
        value = ParseHex(token);
        return true;
    }
    if (symbols == nullptr) {
        return false;
    }
    std::int32_t symbolValue = 0;
    // Names are kept as UTF-16, so the 8-bit token is first read as UTF-8 or Latin-1 and then
    // widened.
    if (symbols->Lookup(Utf8ToUtf16(Local8BitToUtf8(token)), symbolValue)) {
        value = static_cast<std::uint32_t>(symbolValue);
        return true;
    }
    errors.ShowError("Symbol not found:\n" + Local8BitToUtf8(token));
    return false;
}

bool ParseSampleCount(std::string_view token, std::uint8_t* dest2) {
    std::uint32_t value = 0;
    // Characters after the value reaches 512 are not checked. "5119" stops after its last digit,
    // but "60000" stops at 600 and ignores "00". 5119 fits in the two bytes.
    for (std::size_t i = 0; i < token.size() && value < kSampleCountStop; ++i) {
        if (!IsDecimalDigit(token[i])) {
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(token[i] - '0');
    }
    dest2[0] = static_cast<std::uint8_t>(value);
    dest2[1] = static_cast<std::uint8_t>(value >> 8);
    return true;
}

bool ParseChannelMask(std::string_view token, std::uint8_t& dest) {
    // This must come before the test on the first character, since 'a' (0x61) alone would give
    // 0x21.
    if (token == "all") {
        dest = 0x0F;
        return true;
    }
    const auto first = token.empty() ? 0u : static_cast<unsigned char>(token.front());
    // The code minus 0x40 covers any byte above 0x40, including lower case and non-ASCII. 'O'
    // gives 0x0F, and 'a' gives 0x21.
    if (first > 0x40) {
        dest = static_cast<std::uint8_t>(first - 0x40);
        return true;
    }
    if (token.size() == 1 && token.front() >= '1' && token.front() <= '4') {
        // '3' selects bit 2, giving 0x04.
        dest = static_cast<std::uint8_t>(1u << (token.front() - '1'));
        return true;
    }
    return false;
}

std::uint32_t ParseDecimal(std::string_view token) {
    return ConvertUnsigned(token, 10);
}

std::uint32_t ParseHex(std::string_view token) {
    return ConvertUnsigned(token, 16);
}

}  // namespace tarvik

/*
 * Reads a magic number typed in decimal or in 0x hexadecimal. It rejects any text with a character
 * outside the chosen digit set, and any value above kHighestMagicNumber.
 */
#include "update/magic_number.h"

namespace tarvik {

const char* const kMagicNumberHint =
    "The magic number may also be given in 0x hexadecimal, as make-bup.sh prints it "
    "(e.g. 0x1267).";

std::optional<std::uint32_t> ParseMagicNumber(const std::string& text) {
    const bool hexadecimal =
        text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hexadecimal ? text.substr(2) : text;
    const char* allowed = hexadecimal ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char digit : digits) {
        const unsigned next =
            static_cast<unsigned>(digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10);
        value = value * (hexadecimal ? 16 : 10) + next;
        // The check after each digit stops long before 64 bits overflow. "2147483648" is refused.
        if (value > kHighestMagicNumber) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace tarvik

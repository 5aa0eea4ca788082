/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Utf16ToUtf8 joins surrogate pairs
 * and encodes each code point with AppendUtf8. Utf8ToUtf16 decodes each sequence with DecodeUtf8
 * and splits code points above U+FFFF into pairs with AppendUtf16. Any unit or sequence that
 * cannot be decoded becomes U+FFFD.
 */
#include "usb/windows/utf16_text.h"

#include <cstddef>
#include <cstdint>

namespace tarvik {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(std::string& out, char32_t code) {
    const auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        // Code points U+0080 to U+07FF take two bytes: U+00E9 gives C3 A9.
        byte(0xC0 | (code >> 6));
        byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        byte(0xE0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3F));
        byte(0x80 | ((code >> 6) & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        // Example: U+1F600 less 0x10000 is 0xF600, which gives D83D and then DE00.
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
    }
}

// The code point of the UTF-8 sequence at `at`, advancing `at` past it; a
// malformed sequence (overlong, surrogate, beyond U+10FFFF, cut short) gives
// U+FFFD and skips its first byte only.
char32_t DecodeUtf8(const std::string& text, std::size_t& at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0Fu, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07u, smallest = 0x10000;
    } else {
        ++at;
        return kReplacement;
    }
    // The caller keeps `at` below the size, so this subtraction cannot wrap; too few bytes left
    // means the sequence is cut short.
    if (text.size() - at < length) {
        ++at;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms are caught here: C0 80 decodes to 0, below 0x80, so it gives U+FFFD, and the
    // lone 80 then gives a second one.
    if (code < smallest || code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return code;
}

}  // namespace

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char32_t unit = text[at];
        if (IsHighSurrogate(unit) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[at + 1] - 0xDC00u));
            ++at;
        } else {
            // A surrogate without its partner becomes U+FFFD.
            AppendUtf8(out, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacement : unit);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // DecodeUtf8 advances `at` by at least one byte on every path, so the loop ends.
        AppendUtf16(out, DecodeUtf8(text, at));
    }
    return out;
}

}  // namespace tarvik

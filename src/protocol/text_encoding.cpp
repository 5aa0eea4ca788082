/*
 * Converts text between UTF-8, UTF-16 and raw 8-bit bytes. DecodeUtf8 and AppendUtf8 are the
 * shared single-code-point steps, and each broken sequence becomes U+FFFD. Local8BitToUtf8 also
 * uses DecodeUtf8, but only to test whether the bytes at a position are valid UTF-8. When they are
 * not, it reads that one byte as Latin-1.
 */
#include "protocol/text_encoding.h"

#include <cstdint>

namespace tarvik {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one code point starting at text[pos] and advances pos past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    // The lead byte is consumed before any check, so an invalid lead costs exactly one byte. The
    // caller must ensure pos < text.size().
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    std::size_t extra = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (std::size_t i = 0; i < extra; ++i) {
        // A missing or wrong continuation byte is left unconsumed, so it is decoded again as a
        // lead. "\xC3A" gives U+FFFD and then 'A'.
        if (pos >= text.size() || !IsContinuation(static_cast<unsigned char>(text[pos]))) {
            return kReplacement;
        }
        value = (value << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // The minimum rejects overlong forms. "\xC0\x80" decodes to 0, which is below 0x80, so it
    // gives U+FFFD.
    if (value < minimum || value > 0x10FFFF || surrogate) {
        return kReplacement;
    }
    return value;
}

// cp must be at most 0x10FFFF. The callers only pass decoded values, surrogate pairs already
// combined, or U+FFFD.
void AppendUtf8(std::string& out, char32_t cp) {
    auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = DecodeUtf8(text, pos);
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // Worked example: U+1F600 minus 0x10000 is 0xF600. Its top ten bits 0x3D give 0xD83D,
            // and its low ten bits 0x200 give 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // The reservation is only a hint. Each unit may take up to three bytes, and each pair takes
    // four.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00u));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string Local8BitToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t cp = DecodeUtf8(text, pos);
        // A literal EF BF BD is valid UTF-8 that DecodeUtf8 also reports as kReplacement, so it is
        // copied as it stands. A lone 0xE4 becomes U+00E4, which is written as C3 A4.
        if (cp == kReplacement && text.substr(start, 3) != "\xEF\xBF\xBD") {
            // Not UTF-8: the byte is a character of a single-byte code page;
            // Latin-1 shows the common ones (umlauts, accents) as they were meant.
            pos = start + 1;
            // Resetting pos undoes any continuation bytes DecodeUtf8 consumed, so each is retried
            // on its own. "\xE4\xBC" gives ä and then ¼.
            AppendUtf8(out, static_cast<unsigned char>(text[start]));
        } else {
            out.append(text.substr(start, pos - start));
        }
    }
    return out;
}

}  // namespace tarvik

/*
 * Tests the text conversions. Local8BitToUtf8 passes valid UTF-8 through and turns every other
 * byte into its Latin-1 character. Utf8ToUtf16 and Utf16ToUtf8 convert valid text both ways, and
 * each replaces malformed input with U+FFFD.
 */
#include "protocol/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik::test {
namespace {

// A lone C3 at the end is not a full sequence, so it is shown as Latin-1 U+00C3, which is C3 83 in
// UTF-8. EF BF BD is valid UTF-8 and passes unchanged. The explicit length keeps the zero byte
// inside the string.
TEST(Local8BitToUtf8, KeepsUtf8AndShowsOtherBytesAsLatin1) {
    const struct {
        const char* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"ASCII", "PR 260", "PR 260"},
        {"UTF-8 stays", "M\xC3\xBCller", "M\xC3\xBCller"},
        {"an 8-bit umlaut", "M\xFCller", "M\xC3\xBCller"},
        {"a lone continuation byte", "a\x80z", "a\xC2\x80z"},
        {"a sequence cut short at the end", "ab\xC3", "ab\xC3\x83"},
        {"a replacement character stays one", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"a zero byte", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Local8BitToUtf8(c.bytes), c.shown);
    }
}

struct Pair {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Texts that mean the same in both encodings: ASCII device paths, letters of
// two and three UTF-8 bytes, and a character beyond the 16-bit plane.
TEST(Utf16Text, ValidTextsConvertBothWays) {
    // Every pair must convert both ways, so each direction undoes the other on valid text.
    const Pair pairs[] = {
        {"empty", "", u""},
        {"device path",
         "\\\\?\\hid#vid_1234&pid_0002#7&2f1a0c3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
         u"\\\\?\\hid#vid_1234&pid_0002#7&2f1a0c3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}"},
        {"two and three bytes", "Z\xC3\xA4hler \xE2\x82\xAC", u"Z\u00E4hler \u20AC"},
        {"surrogate pair", "\xF0\x9F\x94\x8B", u"\U0001F50B"},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        EXPECT_EQ(Utf8ToUtf16(pair.utf8), pair.utf16);
        EXPECT_EQ(Utf16ToUtf8(pair.utf16), pair.utf8);
    }
}

// Each unpaired surrogate, high or low, in the middle or at the end, becomes one EF BF BD.
TEST(Utf16Text, LoneSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD83D), u'b'}),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC0B)}), "\xEF\xBF\xBD");
    // A high surrogate at the very end.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'x', char16_t(0xD83D)}), "x\xEF\xBF\xBD");
}

// Each broken sequence becomes one U+FFFD.
TEST(Utf16Text, MalformedUtf8BecomesReplacementCharacters) {
    // Overlong forms, encoded surrogates and values beyond U+10FFFF are refused even though their
    // bytes have a valid shape. A sequence cut short yields one U+FFFD for all of its bytes.
    const Pair pairs[] = {
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"cut short at the end", "a\xE2\x82", u"a\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"invalid lead byte", "\xFF", u"\uFFFD"},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        EXPECT_EQ(Utf8ToUtf16(pair.utf8), pair.utf16);
    }
}

}  // namespace
}  // namespace tarvik::test

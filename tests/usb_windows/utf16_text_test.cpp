/*
 * Tests Utf8ToUtf16 and Utf16ToUtf8 against fixed pairs of texts. Valid texts must convert both
 * ways and give back the same text. Invalid input on either side must become U+FFFD replacement
 * characters and must not stop the conversion.
 */
#include "usb/windows/utf16_text.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

struct Pair {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Texts that mean the same in both encodings: ASCII device paths, letters of
// two and three UTF-8 bytes, and a character beyond the 16-bit plane.
TEST(Utf16TextTest, ValidTextsConvertBothWays) {
    // Each pair is checked in both directions, so each UTF-16 side must convert back to exactly
    // its UTF-8 side.
    const Pair pairs[] = {
        {"empty", "", u""},
        {"device path",
         "\\\\?\\hid#vid_1234&pid_0002#7&2f1a0c3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
         u"\\\\?\\hid#vid_1234&pid_0002#7&2f1a0c3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}"},
        {"two and three bytes", "Z\xC3\xA4hler \xE2\x82\xAC", u"Z\u00E4hler \u20AC"},
        {"surrogate pair", "\xF0\x9F\x94\x8B", u"\U0001F50B"},
    };
    for (const Pair& pair : pairs) {
        // SCOPED_TRACE names the pair in any failure, because one loop runs every case.
        SCOPED_TRACE(pair.name);
        EXPECT_EQ(Utf8ToUtf16(pair.utf8), pair.utf16);
        EXPECT_EQ(Utf16ToUtf8(pair.utf16), pair.utf8);
    }
}

TEST(Utf16TextTest, LoneSurrogatesBecomeReplacementCharacters) {
    // The lone high surrogate is replaced by its own three-byte U+FFFD, and the 'b' after it is
    // still converted.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD83D), u'b'}),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC0B)}), "\xEF\xBF\xBD");
    // A high surrogate at the very end.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'x', char16_t(0xD83D)}), "x\xEF\xBF\xBD");
}

TEST(Utf16TextTest, MalformedUtf8BecomesReplacementCharacters) {
    // The expected count of U+FFFD follows the bytes. A cut-short sequence of two bytes gives two,
    // the overlong pair gives two, the encoded surrogate gives three, and the four-byte sequence
    // beyond the range gives four.
    const Pair pairs[] = {
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"cut short at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF", u"\uFFFD"},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        EXPECT_EQ(Utf8ToUtf16(pair.utf8), pair.utf16);
    }
}

}  // namespace
}  // namespace tarvik::test

#include "protocol/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik::test {
namespace {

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

}  // namespace
}  // namespace tarvik::test

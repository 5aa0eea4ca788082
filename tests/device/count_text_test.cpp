/*
 * Checks that CountText writes an unsigned count in decimal with a comma before each group of
 * three digits, from 0 up to 4,294,967,295.
 */
#include "device/count_text.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(CountText, GroupsThousandsWithCommas) {
    const struct {
        std::uint64_t count;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {1338, "1,338"},
                 {20000, "20,000"},
                 {999999, "999,999"},
                 {1000000, "1,000,000"},
                 {4294967295u, "4,294,967,295"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CountText(c.count), c.text) << c.count;
    }
}

}  // namespace
}  // namespace tarvik

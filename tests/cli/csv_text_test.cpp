/*
 * Checks that CsvRecord joins fields with commas, ends each record with CRLF, and quotes only
 * fields holding a comma, quote, CR or LF, doubling any quote inside.
 */
#include "files/csv_text.h"

#include <gtest/gtest.h>

namespace tarvik::cli {
namespace {

TEST(CsvText, QuotesOnlyTheFieldsThatNeedIt) {
    const struct {
        std::vector<std::string> fields;
        const char* record;
    } cases[] = {
        {{"a", "b c", ""}, "a,b c,\r\n"},
        {{"1,5", "say \"hi\""}, "\"1,5\",\"say \"\"hi\"\"\"\r\n"},
        {{"two\r\nlines", "lf\nonly", "cr\r"}, "\"two\r\nlines\",\"lf\nonly\",\"cr\r\"\r\n"},
        {{"\""}, "\"\"\"\"\r\n"},
        {{}, "\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvRecord(c.fields), c.record);
    }
}

}  // namespace
}  // namespace tarvik::cli

/*
 * Table tests for ParseReportDescriptor. One suite checks the longest input and output report
 * lengths and whether report IDs occur; the other checks that malformed descriptors are refused
 * with an exact error text. Each case is named through PrintTo so that failures show which
 * descriptor failed.
 */
#include "usb/linux/report_descriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "report_descriptors.h"

namespace tarvik::test {
namespace {

struct LengthsCase {
    const char* name;
    Bytes descriptor;
    std::size_t input;
    std::size_t output;
    bool numbered;
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const LengthsCase& lengthsCase, std::ostream* out) {
    *out << lengthsCase.name;
}

class ReportLengthsTest : public testing::TestWithParam<LengthsCase> {};

// The parser's error text goes into the failure message when parsing fails unexpectedly.
TEST_P(ReportLengthsTest, CountsTheLongestReportOfEachDirectionWithItsIdByte) {
    const LengthsCase& lengthsCase = GetParam();
    std::string error;
    const std::optional<ReportLengths> lengths =
        ParseReportDescriptor(lengthsCase.descriptor.data(), lengthsCase.descriptor.size(), error);

    ASSERT_TRUE(lengths) << error;
    EXPECT_EQ(lengths->input, lengthsCase.input);
    EXPECT_EQ(lengths->output, lengthsCase.output);
    EXPECT_EQ(lengths->numbered, lengthsCase.numbered);
}

// Items used below: 75 Report Size, 95 Report Count, 85 Report ID, 81 Input,
// 91 Output, B1 Feature, A4 Push, B4 Pop, A1 Collection, C0 End Collection.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, ReportLengthsTest,
    testing::Values(LengthsCase{"WardpostReportsWithoutIds", WardpostDescriptor(64), 65, 65, false},
                    LengthsCase{"LongestNumberedReportPerDirection",
                                {0x75, 0x08, 0x85, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x10, 0x91,
                                 0x02, 0x85, 0x02, 0x95, 0x20, 0x81, 0x02, 0x95, 0x04, 0x91, 0x02},
                                33,
                                17,
                                true},
                    LengthsCase{"FieldsOfOneReportAddUp",
                                {0x75, 0x08, 0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x02},
                                9,
                                0,
                                false},
                    LengthsCase{"PartialBytesRoundUp",
                                {0x75, 0x01, 0x95, 0x09, 0x81, 0x02, 0x91, 0x02, 0x75, 0x07, 0x95,
                                 0x01, 0x91, 0x03},
                                3,
                                3,
                                false},
                    LengthsCase{"PopRestoresSizeCountAndId",
                                {0x75, 0x08, 0x95, 0x02, 0x85, 0x01, 0xA4, 0x75, 0x10, 0x95,
                                 0x08, 0x85, 0x02, 0x81, 0x02, 0xB4, 0x81, 0x02, 0x81, 0x02},
                                17,
                                0,
                                true},
                    LengthsCase{
                        "FourByteItemData",
                        {0x77, 0x08, 0x00, 0x00, 0x00, 0x97, 0x00, 0x01, 0x00, 0x00, 0x91, 0x02},
                        0,
                        257,
                        false},
                    LengthsCase{"FeatureReportsAndLongItemsDoNotCount",
                                {0x75, 0x08, 0x95, 0x80, 0xB1, 0x02, 0xFE, 0x02, 0x10, 0xAA, 0xBB,
                                 0x95, 0x04, 0x81, 0x02},
                                5,
                                0,
                                false},
                    LengthsCase{"LongestReportTheKernelTakes",
                                {0x75, 0x08, 0x96, 0xFF, 0x3F, 0x81, 0x02},
                                kMaxReportBytes,
                                0,
                                false},
                    LengthsCase{"Empty", {}, 0, 0, false}));

// A descriptor the parser must refuse, with the exact error it must give.
struct MalformedCase {
    const char* name;
    Bytes descriptor;
    const char* reason;
};

void PrintTo(const MalformedCase& malformedCase, std::ostream* out) {
    *out << malformedCase.name;
}

class MalformedDescriptorTest : public testing::TestWithParam<MalformedCase> {};

// Checks both the refusal and the text, so a descriptor refused for some other reason still fails
// the test.
TEST_P(MalformedDescriptorTest, IsRefusedWithTheReason) {
    const MalformedCase& malformedCase = GetParam();
    std::string error;
    EXPECT_FALSE(ParseReportDescriptor(malformedCase.descriptor.data(),
                                       malformedCase.descriptor.size(), error));
    EXPECT_EQ(error, malformedCase.reason);
}

// The offsets count from the item's first byte. The 0x26 at offset 2 needs two data bytes but has
// one. Pop at offset 2 is the second Pop after a single Push. The fifth Push, at offset 4, is one
// level too deep. Count 0x4000 gives 16384 bytes plus one, which is over the limit. Sizes and
// counts of 0xFFFFFFFF in two Inputs give a length too big for any count, yet they must still be
// reported as too long.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, MalformedDescriptorTest,
    testing::Values(
        MalformedCase{
            "TruncatedItem", {0x75, 0x08, 0x26, 0xFF}, "item at offset 2 runs past the end"},
        MalformedCase{"TruncatedLongItem",
                      {0x75, 0x08, 0xFE, 0x05, 0x10, 0xAA},
                      "long item at offset 2 runs past the end"},
        MalformedCase{
            "LongItemWithoutHeader", {0xFE, 0x05}, "long item at offset 0 runs past the end"},
        MalformedCase{"ReportIdZero", {0x85, 0x00}, "Report ID 0 at offset 0 is outside 1 to 255"},
        MalformedCase{"ReportIdAbove255",
                      {0x75, 0x08, 0x86, 0x00, 0x01},
                      "Report ID 256 at offset 2 is outside 1 to 255"},
        MalformedCase{"PopWithoutPush", {0xA4, 0xB4, 0xB4}, "Pop at offset 2 without a Push"},
        MalformedCase{
            "PushTooDeep", {0xA4, 0xA4, 0xA4, 0xA4, 0xA4}, "Push at offset 4 nests deeper than 4"},
        MalformedCase{"EndCollectionWithoutCollection",
                      {0xA1, 0x01, 0xC0, 0xC0},
                      "End Collection at offset 3 without a Collection"},
        MalformedCase{"CollectionNeverClosed",
                      {0xA1, 0x01, 0xA1, 0x02, 0xC0},
                      "a Collection is never closed"},
        MalformedCase{"ReportOneByteTooLong",
                      {0x75, 0x08, 0x96, 0x00, 0x40, 0x91, 0x02},
                      "an output report is longer than 16384 bytes"},
        MalformedCase{
            "ReportLongerThanAnyCount",
            {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0x81, 0x02},
            "an input report is longer than 16384 bytes"}));

}  // namespace
}  // namespace tarvik::test

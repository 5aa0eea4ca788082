/*
 * Tests the token readers that turn text into numbers, byte fields and masks. The fixed-width hex
 * readers fill 1 to 4 bytes in either byte order. ParseDecimal and ParseHex never fail and return
 * a 32-bit result. ParseAddress, ParseSampleCount and ParseChannelMask accept or refuse a token.
 * Output buffers are pre-filled with 0xEE so that any write outside the expected bytes shows.
 */
#include "protocol/token_readers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/symbol_table.h"

namespace tarvik {
namespace {

// Keeps every text passed to ShowError, so a test can check that nothing was reported.
class RecordingReporter : public CErrorReporter {
public:
    void ShowError(const std::string& text) override { m_texts.push_back(text); }
    std::vector<std::string> m_texts;
};

using Bytes = std::vector<std::uint8_t>;

struct HexCase {
    const char* token;
    int width;
    bool accepted;
    Bytes stored;
};

// Runs a hex reader on a marked buffer, so that bytes beyond the width show
// up as still 0xEE.
Bytes ReadHex(bool (*reader)(std::string_view, std::uint8_t*, int), const HexCase& c, bool& ok) {
    // Six bytes cover the widest accepted width of 4 plus a check byte. Each case's stored bytes
    // end one past the width, to show the reader wrote no further.
    std::array<std::uint8_t, 6> buffer;
    buffer.fill(0xEE);
    ok = reader(c.token, buffer.data(), c.width);
    return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(c.stored.size()));
}

TEST(ParseHexTest, LittleEndianReadsAtMostTwoDigitsPerByte) {
    // The reader takes the first 2 * width characters, all of which must be hex, and stores the
    // value low byte first with zero fill. "123456789" at width 4 reads only 12345678, and "26G"
    // fails because its G falls within those 8 characters. Widths outside 1 to 4 are refused.
    const HexCase cases[] = {
        {"260", 4, true, {0x60, 0x02, 0x00, 0x00, 0xEE}},
        {"123456789", 4, true, {0x78, 0x56, 0x34, 0x12}},
        {"ab", 1, true, {0xAB, 0xEE}},
        {"Ab12", 2, true, {0x12, 0xAB}},
        {"12G", 1, true, {0x12}},  // only the first two characters count
        {"1G", 1, false, {}},
        {"26G", 4, false, {}},
        {"0x10", 1, false, {}},  // no prefix
        {"-1", 1, false, {}},
        {"1", 5, false, {}},
        {"1", 0, false, {}},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.token);
        bool ok = false;
        const Bytes stored = ReadHex(ParseHexLE, c, ok);
        EXPECT_EQ(ok, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(stored, c.stored);
        }
    }
}

TEST(ParseHexTest, BigEndianStoresMostSignificantByteFirst) {
    // The value is right-aligned with leading zero bytes, so "123" at width 2 gives 01 23.
    const HexCase cases[] = {
        {"1", 1, true, {0x01, 0xEE}},
        {"123", 2, true, {0x01, 0x23, 0xEE}},
        {"12345", 4, true, {0x00, 0x01, 0x23, 0x45, 0xEE}},
        {"deadBEEF", 4, true, {0xDE, 0xAD, 0xBE, 0xEF}},
        {"12X4", 2, false, {}},
        {"1", 5, false, {}},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.token);
        bool ok = false;
        const Bytes stored = ReadHex(ParseHexBE, c, ok);
        EXPECT_EQ(ok, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(stored, c.stored);
        }
    }
}

struct ConversionCase {
    const char* token;
    std::uint32_t value;
};

TEST(PlainConversionTest, DecimalBehavesLikeStrtoulHeldTo32Bits) {
    // Leading whitespace and a sign are accepted, and reading stops at the first non-digit. A
    // token with no digits gives 0. Negatives wrap modulo 2^32, so -4294967295 gives 1. Too large
    // a magnitude saturates to 0xFFFFFFFF before the sign applies. "0x10" reads only the 0.
    const ConversionCase cases[] = {
        {"1000", 1000},
        {"12abc", 12},
        {"abc", 0},
        {"+7", 7},
        {"\v9", 9},
        {"-1", 0xFFFFFFFF},
        {"-5", 0xFFFFFFFB},
        {"4294967295", 0xFFFFFFFF},
        {"4294967296", 0xFFFFFFFF},
        {"99999999999999999999999", 0xFFFFFFFF},
        {"-4294967295", 1},
        {"-4294967296", 0xFFFFFFFF},  // overflow wins over the sign
        {"0x10", 0},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(ParseDecimal(c.token), c.value);
    }
}

TEST(PlainConversionTest, HexAllowsPrefixAndNeverFails) {
    // An optional 0x or 0X prefix is skipped. No digits gives 0, a minus sign wraps (-0x10 gives
    // 0xFFFFFFF0), and a nine-digit value saturates to 0xFFFFFFFF.
    const ConversionCase cases[] = {
        {"100", 0x100},
        {"0x100", 0x100},
        {"0X1f", 0x1F},
        {"1g", 1},
        {"0xg", 0},
        {"g", 0},
        {"-0x10", 0xFFFFFFF0},
        {"ffffffff", 0xFFFFFFFF},
        {"100000000", 0xFFFFFFFF},
        {"-100000000", 0xFFFFFFFF},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(ParseHex(c.token), c.value);
    }
}

TEST(ParseAddressTest, WithoutSymbolTableOnlyNumbersAreAcceptedAndRefusalIsSilent) {
    RecordingReporter errors;
    std::uint32_t value = 7;
    // Tokens that begin with a digit are read as hex up to the first non-hex character. A token
    // that begins with a letter or a sign is refused here, and value is set to 0.
    EXPECT_TRUE(ParseAddress("0A00", value, errors));
    EXPECT_EQ(value, 0xA00u);
    EXPECT_TRUE(ParseAddress("0x100", value, errors));
    EXPECT_EQ(value, 0x100u);
    EXPECT_TRUE(ParseAddress("12zz", value, errors));
    EXPECT_EQ(value, 0x12u);
    EXPECT_FALSE(ParseAddress("A00", value, errors));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(ParseAddress("-1", value, errors));
    // Refusal reports nothing.
    EXPECT_TRUE(errors.m_texts.empty());
}

TEST(ParseSampleCountTest, ReadsDigitsWhileBelow512) {
    struct Case {
        const char* token;
        bool accepted;
        std::uint16_t count;
    };
    // Digits are added only while the value so far is below 512. Once it reaches 512, the rest of
    // the token is ignored: "6000x" stops at 600. A non-digit met while still below 512 refuses
    // the token: "60x". The count is stored as two bytes, low byte first.
    const Case cases[] = {
        {"600", true, 600},       {"6000x", true, 600}, {"511", true, 511}, {"5119", true, 5119},
        {"51199999", true, 5119}, {"0", true, 0},       {"0000", true, 0},  {"60x", false, 0},
        {"x", false, 0},          {"-1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        std::array<std::uint8_t, 3> dest{0xEE, 0xEE, 0xEE};
        EXPECT_EQ(ParseSampleCount(c.token, dest.data()), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dest[0] | dest[1] << 8, c.count);
            EXPECT_EQ(dest[2], 0xEE);
        }
    }
}

TEST(ParseChannelMaskTest, AllLettersAndSingleDigits) {
    struct Case {
        const char* token;
        bool accepted;
        std::uint8_t mask;
    };
    // Only lowercase "all" gives 0x0F. Any other token starting with a letter uses just its first
    // character, code minus 64: A is 1, O is 15, a is 0x21, and "ALL" is 1. A single digit 1 to 4
    // sets one bit, 1 << (digit - 1). Longer digit tokens, 0, 5 and '@' are refused.
    const Case cases[] = {
        {"all", true, 0x0F}, {"A", true, 1},    {"B", true, 2},    {"O", true, 15},
        {"ALL", true, 1},    {"a", true, 0x21}, {"Bxyz", true, 2}, {"1", true, 1},
        {"2", true, 2},      {"3", true, 4},    {"4", true, 8},    {"5", false, 0},
        {"0", false, 0},     {"12", false, 0},  {"@", false, 0},   {"1all", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        std::uint8_t mask = 0xEE;
        EXPECT_EQ(ParseChannelMask(c.token, mask), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(mask, c.mask);
        }
    }
}

}  // namespace
}  // namespace tarvik

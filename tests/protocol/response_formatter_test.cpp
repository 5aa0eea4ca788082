/*
 * Checks FormatResponse, which turns a received frame into one line of text: the row's two-letter
 * name, a space, and the fields of the layout chosen by the message id. It reads no more payload
 * bytes than the length byte allows, and never more than the buffer holds. An id with no layout
 * gives just the name and a space. An id outside the table is refused, leaving an empty string.
 * ESecrets::Hidden replaces password fields with a fixed mask, and FormatMilliseconds, which
 * renders the MO, TO and DO timestamps, is checked on its own.
 */
#include "protocol/response_formatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tarvik {
namespace {

// A received frame: SOH, length byte, message id and the payload bytes from payload byte 0 on.
// The payload may run past the length byte, to show what a layout must not read.
using Bytes = std::vector<std::uint8_t>;

// The payload may run past the length byte, so cases can show that bytes beyond the length are
// ignored.
CFrameBuffer MakeFrame(std::uint8_t id, std::uint8_t length, const Bytes& payload) {
    CFrameBuffer frame{};
    frame[0] = kSoh;
    frame[kLengthOffset] = length;
    frame[kMessageIdOffset] = id;
    for (std::size_t j = 0; j < payload.size(); ++j) {
        frame[kPayloadOffset + j] = payload[j];
    }
    return frame;
}

struct FormatCase {
    const char* what;
    std::uint8_t id;
    std::uint8_t length;
    Bytes payload;
    std::string expected;
};

void ExpectFormats(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from "stale" makes the equality check also prove that FormatResponse replaces
        // the text rather than appending to it.
        std::string text = "stale";
        EXPECT_TRUE(FormatResponse(MakeFrame(c.id, c.length, c.payload), text));
        EXPECT_EQ(text, c.expected);
    }
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// 3 723 456 ms, least significant byte first.
const Bytes kMillis62m03s456{0xc0, 0xd0, 0x38, 0x00};
// Event records: C 2011-05-12 10:30 and P 2024-12-31 23:59.
const Bytes kRecordC{0xb2, 0x14, 0x53, 0x1e};
// With the field layout used for event records, 0x1e5314b2 has type 2, shown as C, and 0x3bbff18f
// has type 15, shown as P.
const Bytes kRecordP{0x8f, 0xf1, 0xbf, 0x3b};
// Version characters for 01.02 15-06-2024 14:30.
const Bytes kVersionText{'0', '1', '0', '2', '1', '5', '0', '6',
                         '2', '0', '2', '4', '1', '4', '3', '0'};

// SR text starts at payload byte 4 and is at most 8 characters long. A hyphen and a non-ASCII byte
// both print as ?, and a zero byte ends the text. RT reads FB FF as the signed value -5. RV and BS
// both read 0x0e10 = 3600 mV and 0x55 = 85 %, each with its own spacing. GS prints bits 0, 1 and 2
// of the value 5 as 1 0 1.
TEST(FormatResponseTest, KnownResponsesShowTheirFields) {
    // WR prints the count's value and then only the records the length covers: length 12 holds the
    // count and two records, so C and P are shown though 20 are announced and three are supplied.
    // TO shows its data word only at length 12, and MO at length 4 shows only the time.
    ExpectFormats({
        {"SR serial number",
         0x12,
         12,
         {0, 0, 0, 0, 'A', 'B', '1', '2', '3', '4', '5', '6'},
         "SR AB123456"},
        {"SR hyphen shows as ?, zero byte ends the text",
         0x12,
         12,
         {0, 0, 0, 0, 'A', 'B', '-', '1', '2', 0, '9', '9'},
         "SR AB?12"},
        {"SR non-ASCII byte shows as ?, at most 8 characters",
         0x12,
         13,
         {0, 0, 0, 0, 'A', 0xC4, 'C', 'D', 'E', 'F', 'G', 'H', 'I'},
         "SR A?CDEFGH"},
        {"EE", 255, 4, {1, 2, 3, 4}, "ERROR"},
        {"PW has no layout", 2, 8, {0x04, 0x01, 0, 0, 1, 2, 3, 4}, "PW "},
        {"RS with length 0", 0, 0, {}, "RS "},
        {"RT negative", 50, 6, {0, 0, 0, 0, 0xFB, 0xFF}, "RT -5 deg C"},
        {"RV", 51, 7, {0, 0, 0, 0, 0x10, 0x0e, 0x55}, "RV 3600 mV  85%"},
        {"BS", 106, 7, {0, 0, 0, 0, 0x10, 0x0e, 0x55}, "BS 3600 mV   85 %"},
        {"GS bits", 12, 5, {0, 0, 0, 0, 5}, "GS 0.1.2: 1 0 1"},
        {"PR", 1, 8, {0x60, 0x02, 0, 0, 0, 0, 0x01, 0x04}, "PR 00000260  00 00 01 04 "},
        {"WR one record", 99, 8, Join({{1, 0, 0, 0}, kRecordC}), "WR 1  C 2011-05-12 10:30  "},
        {"WR count beyond the payload", 99, 12, Join({{20, 0, 0, 0}, kRecordC, kRecordP, kRecordC}),
         "WR 20  C 2011-05-12 10:30  P 2024-12-31 23:59  "},
        {"TO length 8", 253, 8, Join({kMillis62m03s456, {1, 2, 3, 0xfe, 0x78, 0x56, 0x34, 0x12}}),
         "TO 62:03:456  src:01  proc:02  state:03  event:fe"},
        {"TO length 12", 253, 12, Join({kMillis62m03s456, {1, 2, 3, 0xfe, 0x78, 0x56, 0x34, 0x12}}),
         "TO 62:03:456  src:01  proc:02  state:03  event:fe  data:12345678"},
        {"MO length 4", 252, 4, Join({kMillis62m03s456, {0xaa}}), "MO 62:03:456  "},
    });
}

TEST(FormatResponseTest, EveryLayoutShowsItsFields) {
    // VR prints its first word as 01020304 from bytes 4 3 2 1, then the text as xx.xx dd-mm-yyyy
    // hh:mm, ending at a zero byte. 0xFF is taken as Latin-1 and written as UTF-8 C3 BF. RS with a
    // payload and MR, DO use the VR, PR and MO layouts. CR drops a trailing odd byte, and WC reads
    // signed 32-bit values. Id 55 and id 65 have layouts, but id 160 has none.
    ExpectFormats({
        {"VR", 17, 20, Join({{4, 3, 2, 1}, kVersionText}), "VR 01020304  01.02 15-06-2024 14:30"},
        {"VR zero byte ends the text after the separator before it",
         17,
         20,
         {4, 3, 2, 1, '0', '1', '0', '2', 0, '5', '0', '6', '2', '0', '2', '4', '1', '4', '3'},
         "VR 01020304  01.02 "},
        {"VR byte that is no UTF-8 is read as Latin-1",
         17,
         20,
         {4, 3, 2, 1, '0', 0xFF, 0},
         "VR 01020304  0\xC3\xBF."},
        {"RS with a payload as VR", 0, 20, Join({{4, 3, 2, 1}, kVersionText}),
         "RS 01020304  01.02 15-06-2024 14:30"},
        {"UC length 0", 232, 0, {0, 1, 2, 3, 4, 5, 6, 7}, "UC "},
        {"UC",
         232,
         28,
         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
          14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
         "UC 07060504 0b0a0908 0f0e0d0c 13121110 17161514 1918 1a 1b"},
        {"UA length 0", 236, 0, {0, 1, 2, 3, 4, 5, 6, 7}, "UA "},
        {"UA", 236, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "UA 07060504 0b0a0908"},
        {"TG", 105, 12, {0, 0, 0, 0, 0xe8, 0x07, 6, 15, 3, 14, 5, 9}, "TG 2024-06-15 3 14:05:09"},
        {"WH bytes in reverse", 103, 8, {0, 0, 0, 0, 0xde, 0xad, 0xbe, 0xef}, "WH ef be ad de"},
        {"PG up to the zero byte",
         108,
         12,
         {0, 0, 0, 0, 'a', 'b', 'c', 0, 'x', 'x', 'x', 'x'},
         "PG ***"},
        {"PG at most 8",
         108,
         13,
         {0, 0, 0, 0, 'p', 'p', 'p', 'p', 'p', 'p', 'p', 'p', 'q'},
         "PG ********"},
        {"GL", 67, 8, {0, 0, 0, 0, 0xe8, 0x03, 0xff, 0xff}, "GL nominal: 1000  actual: 65535"},
        {"AT", 53, 10, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6}, "AT X: 0201  Y: 0403  Z: 0605"},
        {"XR", 63, 10, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6}, "XR  x/y: 0201  x/z: 0403  sf: 0605"},
        {"RM", 61, 8, {0, 0, 0, 0, 0x34, 0x12, 0xcd, 0xab}, "RM Current: 1234  Maximum: abcd"},
        {"TP",
         247,
         12,
         {4, 3, 2, 1, 6, 5, 8, 7, 10, 9, 12, 11},
         "TP 01020304  0506 0708 090a 0b0c "},
        {"CR odd length drops the last byte",
         3,
         9,
         {4, 3, 2, 1, 6, 5, 8, 7, 9},
         "CR 01020304  0506 0708 "},
        {"CR length 4 has no words", 3, 4, {4, 3, 2, 1, 6, 5}, "CR 01020304  "},
        {"PR length 4 has no bytes", 1, 4, {0x04, 0x01, 0, 0, 0xaa}, "PR 00000104  "},
        {"MR as PR", 4, 5, {0x04, 0x01, 0, 0, 0xaa}, "MR 00000104  aa "},
        {"DO as MO", 254, 6, Join({kMillis62m03s456, {0xab, 0x01}}), "DO 62:03:456  ab 01 "},
        {"id 55 is the second TR", 55, 7, {0, 0, 0, 0, 1, 2, 0xab}, "TR   X: 01  Y: 02  Z: ab"},
        {"id 65 RF", 65, 6, {0, 0, 0, 0, 1, 2}, "RF 0201"},
        {"id 160 is the second RF, with no layout", 160, 6, {0, 0, 0, 0, 1, 2}, "RF "},
        {"SC", 8, 8, {4, 3, 2, 1, 8, 7, 6, 5}, "SC 01020304  05060708"},
        {"CT", 48, 6, {0, 0, 0, 0, 0xcd, 0xab}, "CT abcd"},
        {"RP", 26, 8, {0, 0, 0, 0, 4, 3, 2, 1}, "RP 01020304"},
        {"CV", 49, 6, {0, 0, 0, 0, 0xff, 0xff}, "CV 65535"},
        {"WC signed",
         96,
         20,
         {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0x80, 0, 0, 0, 0},
         "WC -1  2147483647  -2147483648  0"},
        {"WR count 0", 99, 8, Join({{0, 0, 0, 0}, kRecordC}), "WR 0  "},
        {"WR shows the low byte of the count", 99, 8, Join({{0x01, 0x01, 0, 0}, kRecordC}),
         "WR 1  C 2011-05-12 10:30  "},
        {"WR shorter than its count", 99, 3, Join({{5, 0, 0, 0}, kRecordC}), "WR 5  "},
    });
}

// Hidden masks only UC's fifth word (payload bytes 20-23) and the PG text. The mask is always
// eight asterisks, so a three-character password looks the same as an eight-character one.
TEST(FormatResponseTest, HiddenSecretsAreAMaskOfFixedLength) {
    const struct {
        const char* what;
        std::uint8_t id;
        Bytes payload;
        std::string expected;
    } cases[] = {
        {"UC boot loader password",
         232,
         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
          14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
         "UC 07060504 0b0a0908 0f0e0d0c 13121110 ******** 1918 1a 1b"},
        {"PG of three characters", 108, {0, 0, 0, 0, 'a', 'b', 'c', 0}, "PG ********"},
        {"PG of eight characters",
         108,
         {0, 0, 0, 0, 'p', 'p', 'p', 'p', 'p', 'p', 'p', 'p'},
         "PG ********"},
        {"other answers unchanged",
         236,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         "UA 07060504 0b0a0908"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        // The length byte is taken from the payload size here, so every supplied byte lies inside
        // the frame.
        const auto length = static_cast<std::uint8_t>(c.payload.size());
        EXPECT_TRUE(FormatResponse(MakeFrame(c.id, length, c.payload), text, ESecrets::Hidden));
        EXPECT_EQ(text, c.expected);
    }
}

TEST(FormatResponseTest, IdOutsideTheCommandTableIsRefused) {
    // Ids 14 and 15 fall between 13 and 16, and 200 between 164 and 224, so none has a row; the
    // text must also be cleared on refusal.
    const std::uint8_t unknownIds[] = {14, 15, 200};
    for (const std::uint8_t id : unknownIds) {
        std::string text = "stale";
        EXPECT_FALSE(FormatResponse(MakeFrame(id, 4, {1, 2, 3, 4}), text)) << int{id};
        EXPECT_TRUE(text.empty());
    }
}

// A length byte above the largest payload (from a corrupt buffer, never from the receive
// parser) counts as the largest payload: nothing past the frame buffer is read.
TEST(FormatResponseTest, LengthAboveTheLargestPayloadIsLimited) {
    // These are all the payload bytes the buffer holds: 36, as the expected PR text shows with 4
    // address bytes plus 32 data bytes 04 to 23.
    Bytes counting(kFrameBytes - kPayloadOffset);
    for (std::size_t j = 0; j < counting.size(); ++j) {
        counting[j] = static_cast<std::uint8_t>(j);
    }
    const std::string expectedPr =
        "PR 03020100  04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14 15 16 17 18 19 1a 1b "
        "1c 1d 1e 1f 20 21 22 23 ";

    // Count 255, then records repeated until the 36-byte payload is full: 4 + 8 × 4, so exactly 8
    // records are printed though 255 are announced.
    Bytes records{255, 0, 0, 0};
    while (records.size() < counting.size()) {
        records = Join({records, kRecordC});
    }
    records.resize(counting.size());
    std::string expectedWr = "WR 255  ";
    for (int k = 0; k < 8; ++k) {
        expectedWr += "C 2011-05-12 10:30  ";
    }

    ExpectFormats({
        {"PR length 37", 1, 37, counting, expectedPr},
        {"PR length 255", 1, 255, counting, expectedPr},
        {"CR length 255", 3, 255, counting,
         "CR 03020100  0504 0706 0908 0b0a 0d0c 0f0e 1110 1312 1514 1716 1918 1b1a 1d1c 1f1e "
         "2120 2322 "},
        {"WR length 255", 99, 255, records, expectedWr},
    });
}

// Minutes are the total minutes modulo 100. 3723456 ms is 62 min 3 s 456 ms, and 6000000 ms is 100
// min, which wraps to 00. 0xFFFFFFFF = 4294967295 ms is 71582 min 47 s 295 ms, which shows as
// 82:47:295.
TEST(FormatMillisecondsTest, ShowsMinutesModulo100SecondsAndMilliseconds) {
    const struct {
        std::uint32_t milliseconds;
        const char* expected;
    } cases[] = {
        {0, "00:00:000"},       {59999, "00:59:999"},      {3723456, "62:03:456"},
        {6000000, "00:00:000"}, {0xFFFFFFFF, "82:47:295"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMilliseconds(c.milliseconds), c.expected) << c.milliseconds;
    }
}

}  // namespace
}  // namespace tarvik

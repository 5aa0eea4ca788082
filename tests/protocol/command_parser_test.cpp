/*
 * Tests ParseCommand, which turns a command text into the message id, length and payload bytes of
 * a frame buffer, or refuses it with texts sent to an error reporter. Parse pre-fills the buffer
 * with a marker byte so each check can see which bytes the parser wrote and which it left.
 * ExpectAccepted and ExpectRefused wrap it for table-driven cases. CompleteFrame is checked on a
 * zeroed buffer, and a second fixture fills a symbol table by hand so that address arguments can
 * be names.
 */
#include "protocol/command_parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/symbol_table.h"

namespace tarvik {
namespace {

// Keeps each error text in the order shown, so tests can require exactly one text or a given
// sequence.
class RecordingReporter : public CErrorReporter {
public:
    void ShowError(const std::string& text) override { m_texts.push_back(text); }
    std::vector<std::string> m_texts;
};

using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;

// Bytes the parser must leave alone keep this value.
constexpr std::uint8_t kUntouched = 0xEE;

// Reads blank-separated hex tokens and keeps each one's low byte. Reading stops at the first token
// that is not hex.
Bytes HexBytes(const std::string& hex) {
    std::istringstream stream(hex);
    Bytes bytes;
    unsigned value = 0;
    while (stream >> std::hex >> value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

struct Outcome {
    bool accepted = false;
    CFrameBuffer frame{};
    Texts errors;
};

// The frame is filled with fill first, so any byte still holding it afterwards was not written.
// The symbols pointer stays null unless a test passes a table.
Outcome Parse(const std::string& text, std::uint8_t fill = kUntouched,
              const CSymbols* symbols = nullptr) {
    Outcome outcome;
    outcome.frame.fill(fill);
    RecordingReporter errors;
    outcome.accepted = ParseCommand(text, outcome.frame, errors, symbols);
    outcome.errors = errors.m_texts;
    return outcome;
}

// Returns the first count payload bytes, starting at kPayloadOffset.
Bytes PayloadPrefix(const CFrameBuffer& frame, std::size_t count) {
    const auto start = frame.begin() + kPayloadOffset;
    return Bytes(start, start + static_cast<std::ptrdiff_t>(count));
}

// A command text that is accepted, with the message id and length it gives and
// the leading payload bytes ("ee" where the parser must not write).
struct AcceptedCase {
    std::string text;
    std::uint8_t id;
    std::uint8_t length;
    std::string payload;
};

void ExpectAccepted(const AcceptedCase& c, const CSymbols* symbols = nullptr) {
    SCOPED_TRACE(c.text);
    const Outcome outcome = Parse(c.text, kUntouched, symbols);
    // This is an ASSERT, so a refusal stops the case before the byte checks.
    ASSERT_TRUE(outcome.accepted);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.frame[kMessageIdOffset], c.id);
    EXPECT_EQ(outcome.frame[kLengthOffset], c.length);
    const Bytes expected = HexBytes(c.payload);
    EXPECT_EQ(PayloadPrefix(outcome.frame, expected.size()), expected);
    // Byte 0 is left alone: the parser writes id, length and payload, and the start byte comes
    // from CompleteFrame.
    EXPECT_EQ(outcome.frame[0], kUntouched);
}

void ExpectRefused(const std::string& text, const Texts& errors,
                   const CSymbols* symbols = nullptr) {
    SCOPED_TRACE(text);
    const Outcome outcome = Parse(text, kUntouched, symbols);
    EXPECT_FALSE(outcome.accepted);
    // Compares the whole list, so an extra or a missing text fails the case too.
    EXPECT_EQ(outcome.errors, errors);
}

// On a zeroed buffer, CompleteFrame adds the start byte, ETX and a check byte and returns the
// frame's length: 5 bytes for SR and 9 for the 4-byte payloads. In each case here the last byte is
// the XOR of the bytes from the length through ETX; for SR, 00 ^ 12 ^ 03 = 11.
TEST(CommandParserTest, TypicalFramesAreCompleteAfterFraming) {
    const std::pair<const char*, const char*> cases[] = {
        {"SR", "01 00 12 03 11"},
        {"PR 260", "01 04 01 60 02 00 00 03 64"},
        {"WT 1000", "01 04 65 e8 03 00 00 03 89"},
    };
    for (const auto& [text, frameHex] : cases) {
        SCOPED_TRACE(text);
        Outcome outcome = Parse(text, 0);
        ASSERT_TRUE(outcome.accepted);
        const Bytes expected = HexBytes(frameHex);
        ASSERT_EQ(CompleteFrame(outcome.frame), expected.size());
        EXPECT_EQ(Bytes(outcome.frame.begin(),
                        outcome.frame.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                  expected);
    }
}

// PR and PW numbers are hex, so 260 is 60 02 and 123456789 keeps its low bytes 78 56 34 12. WT, CV
// and SL take decimal: 1000 is e8 03, 3300 is e4 0c, and 70000, which is 0x11170, keeps only 70
// 11. In PW the tokens 1, 123 and 12345 give 01, 01 23 and 00 01 23 45, so the length is 4 + 1 + 2
// + 4 = 11.
TEST(CommandParserTest, AcceptedCommandsWriteOnlyTheBytesTheirArgumentsName) {
    const AcceptedCase cases[] = {
        // Names and tokenising.
        {"sr", 18, 0, "ee"},
        {",,PR\t260\r\n", 1, 4, "60 02 00 00 ee"},
        {"TR", 22, 0, ""},
        {"RF", 65, 0, ""},
        {"VR 1 2 3", 17, 0, "ee ee ee ee ee"},
        // Parameters.
        {"PR 123456789", 1, 4, "78 56 34 12 ee"},
        {"PW 1", 2, 4, "01 00 00 00 ee"},
        {"PW 260 01 02 03 04", 2, 8, "60 02 00 00 01 02 03 04 ee"},
        {"PW 260 1 123 12345", 2, 11, "60 02 00 00 01 01 23 00 01 23 45 ee"},
        // 15 value bytes stored, so one more 4-byte token fits; then reading stops.
        {"PW 1 0102 0304 0506 0708 090A 0B0C 0D0E 0F 10111213 14", 2, 23,
         "01 00 00 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 ee"},
        {"PW 1 01020304 05060708 090A0B0C 0D0E0F10 ZZ", 2, 20,
         "01 00 00 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 ee"},
        // Memory.
        {"MR 100 20", 4, 5, "00 01 00 00 10 ee"},
        {"CR 0A00 4", 3, 5, "00 0a 00 00 04 ee"},
        {"CR 0x100 4", 3, 5, "00 01 00 00 04 ee"},
        {"GV 1 0F", 27, 5, "01 00 00 00 0f ee"},
        {"MW 10", 5, 4, "10 00 00 00 ee"},
        {"MW 10 1 2 ff", 5, 7, "10 00 00 00 01 02 ff ee"},
        {"UD 0 1 2", 234, 6, "00 00 00 00 01 02 ee"},
        {"ES", 6, 6, "00 00 00 00 ee ee ee"},
        {"ES 12 34", 6, 6, "00 00 00 00 12 34 ee"},
        {"ES 112 234 0ABCD", 6, 6, "cd ab 00 00 12 34 ee"},
        {"SC", 8, 20, "ee ee ee ee 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ee"},
        {"SC 1 a 0xB -1", 8, 20, "01 00 00 00 0a 00 00 00 0b 00 00 00 ff ff ff ff 00 00 00 00 ee"},
        {"SC 1 1 2 3 4 5", 8, 20, "01 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 ee"},
        {"RR 20", 9, 4, "20 00 00 00 ee"},
        {"RW 20 0FF", 10, 8, "20 00 00 00 ff 00 00 00 ee"},
        // First character of the token.
        {"GS 2", 12, 5, "ee ee ee ee 02 ee"},
        {"GC 0x", 13, 5, "ee ee ee ee 00 ee"},
        {"RP B", 26, 5, "ee ee ee ee 01 ee"},
        {"RP Cx", 26, 5, "ee ee ee ee 02 ee"},
        {"TA 2", 54, 5, "ee ee ee ee 32 ee"},
        {"R0 9", 56, 5, "ee ee ee ee 09 ee"},
        {"RX 7", 57, 5, "ee ee ee ee 07 ee"},
        {"RG 0", 62, 5, "ee ee ee ee 00 ee"},
        {"DT 1", 69, 5, "ee ee ee ee 01 ee"},
        {"DS 5", 81, 5, "ee ee ee ee 05 ee"},
        {"SP 1", 251, 5, "ee ee ee ee 01 ee"},
        // Eight alphanumerics, copied without a terminating zero.
        {"SW AB12cd90", 19, 12, "ee ee ee ee 41 42 31 32 63 64 39 30 ee"},
        {"DW 20240101", 21, 12, "ee ee ee ee 32 30 32 34 30 31 30 31 ee"},
        {"TW 2024Dec1", 23, 12, "ee ee ee ee 32 30 32 34 44 65 63 31 ee"},
        // Hex bytes and plain numbers.
        {"AR fF", 24, 5, "ee ee ee ee ff ee"},
        {"BR 3", 25, 5, "ee ee ee ee 03 ee"},
        {"CT -5", 48, 6, "ee ee ee ee fb ff ee"},
        {"CV 3300", 49, 6, "ee ee ee ee e4 0c ee"},
        {"SL 70000", 68, 6, "ee ee ee ee 70 11 ee"},
        {"CX 0x1ff", 71, 5, "ee ee ee ee ff ee"},
        {"CZ 20", 73, 5, "ee ee ee ee 20 ee"},
        {"XW 0102 0304 0506", 64, 10, "ee ee ee ee 02 01 04 03 06 05 ee"},
        {"MT 1 2 3 4", 80, 7, "ee ee ee ee 01 02 03 ee"},
        {"US 100000 2000 12345", 233, 14, "ee ee ee ee 00 00 10 00 00 20 00 00 45 23 ee"},
        {"US 0x8000 -1 123456", 233, 14, "ee ee ee ee 00 80 00 00 ff ff ff ff 56 34 ee"},
        // Wait count and clock.
        {"WT 1", 101, 4, "01 00 00 00 ee"},
        {"WT 65535", 101, 4, "ff ff 00 00 ee"},
        {"TS 2024 2 29 4 23 59 58", 104, 12, "ee ee ee ee e8 07 02 1d 04 17 3b 3a ee"},
        {"TS 2010 1 1 1 0 0 0", 104, 12, "ee ee ee ee da 07 01 01 01 00 00 00 ee"},
        {"TS 2040 12 31 7 23 59 59 99", 104, 12, "ee ee ee ee f8 07 0c 1f 07 17 3b 3b ee"},
        // Display line: the quoted text is not a token.
        {"WL 2 \"a, b\"", 107, 36, "01 00 00 00 61 2c 20 62 00 ee"},
        {"WL 1", 107, 36, "00 00 00 00 00 ee"},
        {"WL 1 \"abc", 107, 36, "00 00 00 00 61 62 63 00 ee"},
        {"WL 1 x\"q\" \"r\"", 107, 36, "00 00 00 00 71 00 ee"},
        {"WL 1\"abc\"", 107, 36, "00 00 00 00 00 ee"},  // the quote belongs to the number's token
        // Password.
        {"PS abcde", 109, 12, "ee ee ee ee 61 62 63 64 65 00 ee ee ee"},
        {"PS a~cdefg", 109, 12, "ee ee ee ee 61 7e 63 64 65 66 67 00 ee"},
        {"PS abcdefgh", 109, 12, "ee ee ee ee 61 62 63 64 65 66 67 68 ee"},
        // Channels and samples.
        {"SE all", 224, 5, "ee ee ee ee 0f ee"},
        {"SE 3", 224, 5, "ee ee ee ee 04 ee"},
        {"SE B", 224, 5, "ee ee ee ee 02 ee"},
        {"SD 1", 225, 5, "ee ee ee ee 01 ee"},
        {"SB 0 600 2", 228, 7, "00 00 00 00 58 02 01 ee"},
        {"SB 0 6000x 4", 228, 7, "00 00 00 00 58 02 03 ee"},
        {"SB 10 5119 1", 228, 7, "10 00 00 00 ff 13 00 ee"},
    };
    // In these cases TA stores the digit's character, so '2' becomes 0x32. SE sets one bit per
    // channel: 3 gives 04 and all gives 0f. WL and SB store the line or channel less one, so 2
    // gives 01. In US the checksum 12345 keeps only 45 23.
    for (const AcceptedCase& c : cases) {
        ExpectAccepted(c);
    }
}

TEST(CommandParserTest, DataBytesStopAtTheirLimitAndLaterTokensAreNotRead) {
    // MW takes at most 16 data bytes and UD 32. The G after them would be refused if it were read,
    // so acceptance shows that reading stopped. The digits run i % 10, so the last stored byte is
    // 6 for MW and 2 for UD, and the lengths are 20 and 36.
    for (const auto& [name, limit] : {std::pair<std::string, std::size_t>{"MW", 16}, {"UD", 32}}) {
        SCOPED_TRACE(name);
        std::string text = name + " 0";
        for (std::size_t i = 1; i <= limit; ++i) {
            text += " " + std::to_string(i % 10);
        }
        const Outcome outcome = Parse(text + " G");
        ASSERT_TRUE(outcome.accepted);
        EXPECT_EQ(outcome.frame[kLengthOffset], 4 + limit);
        EXPECT_EQ(outcome.frame[kPayloadOffset + 4 + limit - 1], limit % 10);
        // The byte after the last data byte still holds the marker.
        EXPECT_EQ(outcome.frame[kPayloadOffset + 4 + limit], kUntouched);
    }
}

TEST(CommandParserTest, DisplayLineTextIsCutTo32CharactersAndItsZeroFallsPastThePayload) {
    // The 40 x's are cut to 32, filling the 36-byte payload after the 4-byte line field. The
    // terminating zero is still written, just past the payload's end.
    const Outcome outcome = Parse("WL 2 \"" + std::string(40, 'x') + "\"");
    ASSERT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.frame[kLengthOffset], 36);
    Bytes expected = HexBytes("01 00 00 00");
    expected.insert(expected.end(), 32, 'x');
    expected.push_back(0);  // frame byte 39
    expected.push_back(kUntouched);
    EXPECT_EQ(PayloadPrefix(outcome.frame, expected.size()), expected);
}

TEST(CommandParserTest, TextsLongerThan127BytesAreRefusedUntouched) {
    // VR plus 125 blanks is 127 bytes and is accepted. One more blank is refused before any frame
    // byte is written, so the id byte keeps the marker.
    const Outcome longest = Parse("VR" + std::string(125, ' '));
    EXPECT_TRUE(longest.accepted);

    const Outcome tooLong = Parse("VR" + std::string(126, ' '));
    EXPECT_FALSE(tooLong.accepted);
    EXPECT_EQ(tooLong.errors, Texts{"Command text exceeds 127 characters"});
    EXPECT_EQ(tooLong.frame[kMessageIdOffset], kUntouched);
}

TEST(CommandParserTest, EveryRefusalShowsExactlyItsOwnText) {
    // Messages are compared character for character, brackets and spacing included. TS 2041 alone
    // reports the year, while TS 2011 5 12 reports the missing fields, so the year is checked
    // before the number of fields.
    const std::pair<std::string, std::string> cases[] = {
        {"", "No command found"},
        {" ,\t\r\n", "No command found"},
        {"SRX", "Unknown command"},
        {"ZZ", "Unknown command"},
        {"PR", "No parameter ID given"},
        {"PR 26G", "Cannot interpret parameter ID"},
        {"PW", "No parameter ID given"},
        {"PW 260 123456789", "The maximum token size is 8 characters"},
        {"PW 260 01 0G", "Cannot interpret payload byte(s)"},
        {"CR", "No address given"},
        {"MR 100", "Number of bytes missing"},
        {"GV 100 G", "Cannot interpret number of bytes"},
        {"MR 100 0x10", "Cannot interpret number of bytes"},
        {"MW", "No address given"},
        {"MW 0 1 XY", "Cannot interpret payload byte"},
        {"UD", "No address given"},
        {"UD 0 1 G", "Cannot interpret payload byte"},
        // Without a symbol table a refused address shows only the command's own text.
        {"RR", "No address given"},
        {"RR A", "Illegal register address"},
        {"RW", "No address given"},
        {"RW A 1", "Illegal register address"},
        {"RW 1", "No value given"},
        {"RW 1 A", "Illegal register value"},
        {"GS", "No bit defined"},
        {"GC 3", "Illegal GPNVM bit number"},
        {"SW", "No serial number found"},
        {"SW ABC", "Serial number must be 8 characters"},
        {"SW ABCDEFGHI", "Serial number must be 8 characters"},
        {"SW ABCD-123", "All characters must be alphanumeric"},
        {"DW", "No manufacturing date found"},
        {"DW 2024", "Manufacturing date must be 8 characters"},
        {"DW 2024.1.1", "All characters must be alphanumeric"},
        {"TW", "No test date found"},
        {"TW 1", "Test date must be 8 characters"},
        {"TW 2024_101", "All characters must be alphanumeric"},
        {"AR", "No channel number given"},
        {"AR G", "Cannot interpret channel number"},
        {"BR", "Please specify Baud rate (0 to 2)"},
        {"BR X", "Cannot interpret Baud rate"},
        {"BR 4", "Illegal Baud rate specifier"},
        {"RP", "Please specify PIO ([A|B|C])"},
        {"RP a", "PIO selector must be [A|B|C]"},
        {"RP D", "PIO selector must be [A|B|C]"},
        {"CT", "Please specify temperature in degrees Centigrade)"},
        {"CV", "Please specify voltage in Millivolts)"},
        {"SL", "Please specify a frequency in Hertz"},
        {"TA", "Please specify an antenna(s) to be tuned"},
        {"TA 4", "0 -> X, 1 -> Y, 2 -> Z, 3 -> all"},
        {"R0", "Please specify a gain setting[0...8]"},
        {"R0 A", "Gain values: [0..9]"},
        {"RX", "Please specify a gain setting[0...7]"},
        {"RY 8", "Gain values: [0..7]"},
        {"RZ -1", "Gain values: [0..7]"},
        {"RC", "Please specify a gain setting[0...7]"},
        {"RG 9", "Gain values: [0..7]"},
        {"XW", "Please specify a x/y ratio"},
        {"XW 1", "Please specify a x/z ratio"},
        {"XW 1 2", "Please specify a signal factor"},
        {"XW G", "Cannot interpret x/y ratio"},
        {"XW 1 G", "Cannot interpret x/z ratio"},
        {"XW 1 2 G", "Cannot interpret signal factor"},
        {"DT", "Please specify 1 for ON or 0 for OFF"},
        {"DT 2", "Please specify 1 for ON or 0 for OFF"},
        {"CX", "Please specify a value [0x00...0x1f]"},
        {"CY", "Please specify a value [0x00...0x1f]"},
        {"MT", "Expected three parameters"},
        {"MT 1 2", "Expected three parameters"},
        {"MT 1 G 3", "Cannot interpret payload byte"},
        {"DS", "Please provide a value from '0'to '9'"},
        {"DS A", "Cannot interpret command specifier"},
        {"WT", "Please provide a value from 1 to 65535"},
        {"WT 0", "nnnnn must be > 0 and < 65536"},
        {"WT 65536", "nnnnn must be > 0 and < 65536"},
        {"WT -1", "nnnnn must be > 0 and < 65536"},
        {"TS", "Please provide year month date day hours minutes seconds"},
        {"TS 2011 5 12", "Please provide year month date day hours minutes seconds"},
        {"TS 2011 5 12 1 0 0", "Please provide year month date day hours minutes seconds"},
        {"TS 2041", "The year must be >= 2010 and <= 2040"},
        {"TS 2041 1 1 1 0 0 0", "The year must be >= 2010 and <= 2040"},
        {"TS 2009 1 1 1 0 0 0", "The year must be >= 2010 and <= 2040"},
        {"TS -2020 1 1 1 0 0 0", "The year must be >= 2010 and <= 2040"},
        {"TS 2020 0 1 1 0 0 0", "The month must be >= 1 and <= 12"},
        {"TS 2020 13 1 1 0 0 0", "The month must be >= 1 and <= 12"},
        {"TS 2020 1 0 1 0 0 0", "The date must be >= 1 and <= 31"},
        {"TS 2020 1 32 1 0 0 0", "The date must be >= 1 and <= 31"},
        {"TS 2020 1 1 0 0 0 0", "The day must be >= 1 and <= 7"},
        {"TS 2020 1 1 8 0 0 0", "The day must be >= 1 and <= 7"},
        {"TS 2020 1 1 1 24 0 0", "The hours must be >= 0 and <= 23"},
        {"TS 2020 1 1 1 -1 0 0", "The hours must be >= 0 and <= 23"},
        {"TS 2020 1 1 1 0 60 0", "The minutes must be >= 0 and <= 59"},
        {"TS 2020 1 1 1 0 0 60", "The seconds must be >= 0 and <= 59"},
        {"WL", "Please provide a line number [1 or 2]"},
        {"WL 3", "The line number must be 1 or 2"},
        {"WL 0 \"x\"", "The line number must be 1 or 2"},
        {"WL \"1\"", "The line number must be 1 or 2"},
        {"PS", "No password found"},
        {"PS abcd", "Password must be 5 characters minimum"},
        {"PS abcdefghi", "Password must be 8 characters maximum"},
        {"PS abc\x7f"
         "def",
         "All characters must be printable"},
        {"PS abcd\xc3\xa9", "All characters must be printable"},
        {"SE", "Please provide a value from '1'to '4'or \"all\""},
        {"SE 5", "Cannot interpret channel specification"},
        {"SD 0", "Cannot interpret channel specification"},
        {"SB", "Number of samples missing"},
        {"SB 0", "Number of samples missing"},
        {"SB A 600 2", "Please provide address"},
        {"SB 0 60x 2", "Cannot interpret number of samples"},
        {"SB 0 600", "Channel number missing"},
        {"SB 0 600 5", "Channel must be one of [1, 2, 3, 4]"},
        {"SB 0 600 0", "Channel must be one of [1, 2, 3, 4]"},
        {"US", "Please provide an application image start address"},
        {"US 1", "Please provide an application image size"},
        {"US 1 2", "Please provide an application checksum"},
        {"SP", "Please provide '0' or '1'"},
        {"SP 2", "Parameter must be 0 or 1"},
    };
    for (const auto& [text, error] : cases) {
        ExpectRefused(text, {error});
    }
}

TEST(CommandParserTest, AddressesRefusedWithoutSymbolTableShowNothing) {
    // Without a symbol table these address tokens are refused with no text at all. RR, RW and SB
    // differ, since they show their own text.
    for (const char* text : {"CR A00 4", "MR X 1", "GV Z 1", "MW A 1", "ES A", "ES 1 B", "ES 1 2 C",
                             "SC A", "UD A 1"}) {
        ExpectRefused(text, {});
    }
}

// Symbols are placed straight into the bucket of their hash, as reading an
// archive places them.
class CommandParserWithSymbolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // NEG checks that a negative value is written in two's complement, -2 as fe ff ff ff.
        AddSymbol(u"ADDR", 0x12345678);
        AddSymbol(u"REG", 0x40);
        AddSymbol(u"NEG", -2);
    }

    void AddSymbol(const std::u16string& name, std::int32_t value) {
        CSymbol symbol;
        symbol.m_name = name;
        symbol.m_value = value;
        // Pushed straight into the bucket HashName gives. A second AddSymbol with the same name
        // adds another entry rather than replacing the first.
        m_symbols.m_buckets[HashName(name)].push_back(symbol);
    }

    CSymbols m_symbols;
};

TEST_F(CommandParserWithSymbolsTest, NamesStandForTheirValues) {
    // A name stands for its value wherever the command takes a number or address: ADDR as 78 56 34
    // 12 and NEG as fe ff ff ff. In ES only the low bytes 78 and 40 are kept. The SC case lists
    // five bytes only, since SC writes its whole 20-byte payload.
    const AcceptedCase cases[] = {
        {"CR ADDR 4", 3, 5, "78 56 34 12 04 ee"},
        {"RW REG NEG", 10, 8, "40 00 00 00 fe ff ff ff ee"},
        {"ES ADDR REG", 6, 6, "00 00 00 00 78 40 ee"},
        {"SC REG", 8, 20, "40 00 00 00 00"},
        {"SB REG 1 1", 228, 7, "40 00 00 00 01 00 00 ee"},
    };
    for (const AcceptedCase& c : cases) {
        ExpectAccepted(c, &m_symbols);
    }
}

TEST_F(CommandParserWithSymbolsTest, UnknownNameIsReportedThenTheCommandsOwnText) {
    // An unknown name is reported first, with the name on a second line, and the lookup is
    // case-sensitive. Most commands then stop with that text alone, while RR, RW and SB add their
    // own refusal text after it.
    const std::pair<std::string, Texts> cases[] = {
        {"CR NOPE 4", {"Symbol not found:\nNOPE"}},
        {"CR addr 4", {"Symbol not found:\naddr"}},  // names are case-sensitive
        {"MR NOPE 1", {"Symbol not found:\nNOPE"}},
        {"GV NOPE 1", {"Symbol not found:\nNOPE"}},
        {"MW NOPE 1", {"Symbol not found:\nNOPE"}},
        {"UD NOPE 1", {"Symbol not found:\nNOPE"}},
        {"ES 1 NOPE", {"Symbol not found:\nNOPE"}},
        {"SC NOPE", {"Symbol not found:\nNOPE"}},
        {"RR NOPE", {"Symbol not found:\nNOPE", "Illegal register address"}},
        {"RW NOPE 1", {"Symbol not found:\nNOPE", "Illegal register address"}},
        {"RW REG NOPE", {"Symbol not found:\nNOPE", "Illegal register value"}},
        {"SB NOPE 600 2", {"Symbol not found:\nNOPE", "Please provide address"}},
    };
    for (const auto& [text, errors] : cases) {
        ExpectRefused(text, errors, &m_symbols);
    }
}

}  // namespace
}  // namespace tarvik

#include "protocol/command_parser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <variant>

#include "protocol/clock_fields.h"
#include "protocol/command_table.h"
#include "protocol/message_id.h"
#include "protocol/token_readers.h"

namespace tarvik {
namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n';
}

bool IsAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsPrintable(char c) {
    return c >= 0x20 && c <= 0x7E;
}

// Reads the tokens of one command text as its grammar asks for them, and
// writes the frame.
class CCommandReader {
public:
    CCommandReader(std::string_view text, CFrameBuffer& frame, CErrorReporter& errors,
                   const CSymbols* symbols)
        : m_text(text), m_frame(frame), m_errors(errors), m_symbols(symbols) {}

    // The next token; runs of separators count as one.
    std::optional<std::string_view> NextToken() {
        while (m_pos < m_text.size() && IsSeparator(m_text[m_pos])) {
            ++m_pos;
        }
        if (m_pos == m_text.size()) {
            return std::nullopt;
        }
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !IsSeparator(m_text[m_pos])) {
            ++m_pos;
        }
        return m_text.substr(start, m_pos - start);
    }

    // The next token, or nothing after showing `missing`.
    std::optional<std::string_view> RequireToken(std::string_view missing) {
        const auto token = NextToken();
        if (!token) {
            Refuse(missing);
        }
        return token;
    }

    // The text after the last token read, separators included.
    std::string_view RestOfText() const { return m_text.substr(m_pos); }

    CErrorReporter& Errors() { return m_errors; }
    const CSymbols* Symbols() const { return m_symbols; }

    std::uint8_t* Payload(std::size_t index) { return &m_frame[kPayloadOffset + index]; }

    void StoreLE(std::size_t index, std::uint32_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            *Payload(index + i) = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }

    void StartFrame(EMessageId messageId) {
        m_frame[kMessageIdOffset] = IdByte(messageId);
        m_frame[kLengthOffset] = 0;
    }

    bool Refuse(std::string_view text) {
        m_errors.ShowError(std::string(text));
        return false;
    }

    bool Accept(std::size_t length) {
        m_frame[kLengthOffset] = static_cast<std::uint8_t>(length);
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    CFrameBuffer& m_frame;
    CErrorReporter& m_errors;
    const CSymbols* m_symbols;
};

constexpr std::string_view kNoAddress = "No address given";
constexpr std::string_view kBadPayloadByte = "Cannot interpret payload byte";
// A refused address for which nothing is shown beyond what ParseAddress showed.
constexpr std::string_view kAddressRefusedSilently = {};

// A token read with ParseHexLE into the payload from `index` on.
struct HexField {
    std::size_t index;
    int width;
    std::string_view missing;
    std::string_view bad;
};

bool ReadHexField(CCommandReader& reader, const HexField& field) {
    const auto token = reader.RequireToken(field.missing);
    if (!token) {
        return false;
    }
    if (!ParseHexLE(*token, reader.Payload(field.index), field.width)) {
        return reader.Refuse(field.bad);
    }
    return true;
}

// An address into payload bytes index to index + 3.
bool ReadAddress(CCommandReader& reader, std::size_t index, std::string_view missing,
                 std::string_view refused) {
    const auto token = reader.RequireToken(missing);
    if (!token) {
        return false;
    }
    std::uint32_t value = 0;
    if (!ParseAddress(*token, value, reader.Errors(), reader.Symbols())) {
        return refused.empty() ? false : reader.Refuse(refused);
    }
    reader.StoreLE(index, value, 4);
    return true;
}

// Argument shapes that several commands share, each with the data that tells
// those commands apart.

// The first character of the token, from `lowest` to `highest`; the payload
// byte gets its code minus `subtracted`. The rest of the token is ignored.
struct FirstCharacter {
    char lowest;
    char highest;
    std::uint8_t subtracted;
    std::string_view missing;
    std::string_view bad;
};

// One hexadecimal byte at payload byte 4, refused above `highest`.
struct HexByte {
    std::string_view missing;
    std::string_view bad;
    std::uint8_t highest;
    std::string_view tooHigh;
};

// Exactly 8 ASCII letters or digits, copied to payload bytes 4 to 11 without a
// terminating zero.
struct EightAlphanumerics {
    std::string_view missing;
    std::string_view wrongLength;
};

// A plain conversion, never refused, of which the low `width` bytes go to the
// payload from `index` on.
struct PlainNumber {
    std::uint32_t (*convert)(std::string_view);
    std::size_t index;
    std::size_t width;
    std::string_view missing;
};

// An address at payload bytes 0 to 3, then up to `mostBytes` hexadecimal bytes
// from payload byte 4 on; further tokens are ignored.
struct AddressAndData {
    std::size_t mostBytes;
};

// A command whose arguments no other command shares.
using OwnGrammar = bool (*)(CCommandReader&);

bool ReadFirstCharacter(CCommandReader& reader, const FirstCharacter& shape, std::size_t index) {
    const auto token = reader.RequireToken(shape.missing);
    if (!token) {
        return false;
    }
    const char first = token->front();
    if (first < shape.lowest || first > shape.highest) {
        return reader.Refuse(shape.bad);
    }
    *reader.Payload(index) = static_cast<std::uint8_t>(first - shape.subtracted);
    return true;
}

bool ReadPlainNumber(CCommandReader& reader, const PlainNumber& shape) {
    const auto token = reader.RequireToken(shape.missing);
    if (!token) {
        return false;
    }
    reader.StoreLE(shape.index, shape.convert(*token), shape.width);
    return true;
}

bool Apply(CCommandReader& reader, const FirstCharacter& shape) {
    return ReadFirstCharacter(reader, shape, 4) && reader.Accept(5);
}

bool Apply(CCommandReader& reader, const HexByte& shape) {
    if (!ReadHexField(reader, {4, 1, shape.missing, shape.bad})) {
        return false;
    }
    if (*reader.Payload(4) > shape.highest) {
        return reader.Refuse(shape.tooHigh);
    }
    return reader.Accept(5);
}

bool Apply(CCommandReader& reader, const EightAlphanumerics& shape) {
    const auto token = reader.RequireToken(shape.missing);
    if (!token) {
        return false;
    }
    if (token->size() != 8) {
        return reader.Refuse(shape.wrongLength);
    }
    if (!std::all_of(token->begin(), token->end(), IsAsciiAlphanumeric)) {
        return reader.Refuse("All characters must be alphanumeric");
    }
    std::copy(token->begin(), token->end(), reader.Payload(4));
    return reader.Accept(12);
}

bool Apply(CCommandReader& reader, const PlainNumber& shape) {
    return ReadPlainNumber(reader, shape) && reader.Accept(shape.index + shape.width);
}

bool Apply(CCommandReader& reader, const AddressAndData& shape) {
    if (!ReadAddress(reader, 0, kNoAddress, kAddressRefusedSilently)) {
        return false;
    }
    std::size_t count = 0;
    for (; count < shape.mostBytes; ++count) {
        const auto token = reader.NextToken();
        if (!token) {
            break;
        }
        if (!ParseHexLE(*token, reader.Payload(4 + count), 1)) {
            return reader.Refuse(kBadPayloadByte);
        }
    }
    return reader.Accept(4 + count);
}

bool Apply(CCommandReader& reader, OwnGrammar parse) {
    return parse(reader);
}

// Grammars of the commands whose arguments no other command shares.

constexpr HexField kParameterNumber = {0, 4, "No parameter ID given",
                                       "Cannot interpret parameter ID"};

bool ParseParameterRead(CCommandReader& reader) {
    return ReadHexField(reader, kParameterNumber) && reader.Accept(4);
}

// Value tokens are big-endian, 1, 2 or 4 bytes wide by their length. Once 16
// value bytes are stored the remaining tokens are ignored, so up to 19 fit.
bool ParseParameterWrite(CCommandReader& reader) {
    constexpr std::size_t kValueBytesBeforeStop = 16;
    constexpr std::size_t kLongestValueToken = 8;
    if (!ReadHexField(reader, kParameterNumber)) {
        return false;
    }
    std::size_t stored = 0;
    while (stored < kValueBytesBeforeStop) {
        const auto token = reader.NextToken();
        if (!token) {
            break;
        }
        if (token->size() > kLongestValueToken) {
            return reader.Refuse("The maximum token size is 8 characters");
        }
        const int width = token->size() <= 2 ? 1 : token->size() <= 4 ? 2 : 4;
        if (!ParseHexBE(*token, reader.Payload(4 + stored), width)) {
            return reader.Refuse("Cannot interpret payload byte(s)");
        }
        stored += static_cast<std::size_t>(width);
    }
    return reader.Accept(4 + stored);
}

// Byte counts above 16 ask for 16.
bool ParseAddressAndCount(CCommandReader& reader) {
    constexpr std::uint8_t kMostBytes = 16;
    if (!ReadAddress(reader, 0, kNoAddress, kAddressRefusedSilently) ||
        !ReadHexField(reader,
                      {4, 1, "Number of bytes missing", "Cannot interpret number of bytes"})) {
        return false;
    }
    std::uint8_t& count = *reader.Payload(4);
    count = std::min(count, kMostBytes);
    return reader.Accept(5);
}

// Optional addresses a, b, c: the low bytes of a and b at payload bytes 4 and
// 5 (only when given), c at bytes 0 to 3 (0 when absent).
bool ParseEsArguments(CCommandReader& reader) {
    std::uint32_t c = 0;
    for (std::size_t given = 0; given < 3; ++given) {
        const auto token = reader.NextToken();
        if (!token) {
            break;
        }
        std::uint32_t value = 0;
        if (!ParseAddress(*token, value, reader.Errors(), reader.Symbols())) {
            return false;
        }
        if (given < 2) {
            *reader.Payload(4 + given) = static_cast<std::uint8_t>(value);
        } else {
            c = value;
        }
    }
    reader.StoreLE(0, c, 4);
    return reader.Accept(6);
}

// Optional w0 (an address, at payload bytes 0 to 3 only when given), then up to
// four hexadecimal words from payload byte 4 on; absent words are 0.
bool ParseScArguments(CCommandReader& reader) {
    std::array<std::uint32_t, 4> words{};
    if (const auto first = reader.NextToken()) {
        std::uint32_t w0 = 0;
        if (!ParseAddress(*first, w0, reader.Errors(), reader.Symbols())) {
            return false;
        }
        reader.StoreLE(0, w0, 4);
        for (std::uint32_t& word : words) {
            const auto token = reader.NextToken();
            if (!token) {
                break;
            }
            word = ParseHex(*token);
        }
    }
    for (std::size_t k = 0; k < words.size(); ++k) {
        reader.StoreLE(4 + 4 * k, words[k], 4);
    }
    return reader.Accept(20);
}

constexpr std::string_view kIllegalRegister = "Illegal register address";

bool ParseRegisterRead(CCommandReader& reader) {
    return ReadAddress(reader, 0, kNoAddress, kIllegalRegister) && reader.Accept(4);
}

bool ParseRegisterWrite(CCommandReader& reader) {
    return ReadAddress(reader, 0, kNoAddress, kIllegalRegister) &&
           ReadAddress(reader, 4, "No value given", "Illegal register value") && reader.Accept(8);
}

bool ParseRatios(CCommandReader& reader) {
    constexpr std::array<HexField, 3> kRatios = {{
        {4, 2, "Please specify a x/y ratio", "Cannot interpret x/y ratio"},
        {6, 2, "Please specify a x/z ratio", "Cannot interpret x/z ratio"},
        {8, 2, "Please specify a signal factor", "Cannot interpret signal factor"},
    }};
    for (const HexField& ratio : kRatios) {
        if (!ReadHexField(reader, ratio)) {
            return false;
        }
    }
    return reader.Accept(10);
}

bool ParseThreeBytes(CCommandReader& reader) {
    for (std::size_t index = 4; index < 7; ++index) {
        if (!ReadHexField(reader, {index, 1, "Expected three parameters", kBadPayloadByte})) {
            return false;
        }
    }
    return reader.Accept(7);
}

bool ParseWaitCount(CCommandReader& reader) {
    const auto token = reader.RequireToken("Please provide a value from 1 to 65535");
    if (!token) {
        return false;
    }
    const std::uint32_t count = ParseDecimal(*token);
    if (count == 0 || count > 0xFFFF) {
        return reader.Refuse("nnnnn must be > 0 and < 65536");
    }
    reader.StoreLE(0, count, 4);
    return reader.Accept(4);
}

// Each value is checked as soon as it is read; the first failure ends the
// command.
bool ParseClockTime(CCommandReader& reader) {
    struct ClockField {
        std::size_t index;
        std::size_t width;
        std::uint32_t lowest;
        std::uint32_t highest;
        std::string_view outOfRange;
    };
    constexpr std::array<ClockField, 7> kFields = {{
        {4, 2, kFirstClockYear, kLastClockYear, "The year must be >= 2010 and <= 2040"},
        {6, 1, 1, 12, "The month must be >= 1 and <= 12"},
        {7, 1, 1, 31, "The date must be >= 1 and <= 31"},
        {8, 1, 1, 7, "The day must be >= 1 and <= 7"},
        {9, 1, 0, 23, "The hours must be >= 0 and <= 23"},
        {10, 1, 0, 59, "The minutes must be >= 0 and <= 59"},
        {11, 1, 0, 59, "The seconds must be >= 0 and <= 59"},
    }};
    for (const ClockField& field : kFields) {
        const auto token =
            reader.RequireToken("Please provide year month date day hours minutes seconds");
        if (!token) {
            return false;
        }
        const std::uint32_t value = ParseDecimal(*token);
        if (value < field.lowest || value > field.highest) {
            return reader.Refuse(field.outOfRange);
        }
        reader.StoreLE(field.index, value, field.width);
    }
    return reader.Accept(12);
}

// The line number, then a text in double quotes found anywhere in the rest of
// the command; separators inside the quotes belong to the text. The closing
// quote may be missing; without an opening quote the text is empty. The text
// is cut to 32 characters and followed by a zero byte, which for a full-length
// text lies just past the 36-byte payload.
bool ParseDisplayLine(CCommandReader& reader) {
    constexpr std::size_t kLongestText = 32;
    const auto token = reader.RequireToken("Please provide a line number [1 or 2]");
    if (!token) {
        return false;
    }
    const std::uint32_t line = ParseDecimal(*token);
    if (line != 1 && line != 2) {
        return reader.Refuse("The line number must be 1 or 2");
    }
    reader.StoreLE(0, line - 1, 4);
    const std::string_view rest = reader.RestOfText();
    std::string_view text;
    if (const std::size_t open = rest.find('"'); open != std::string_view::npos) {
        text = rest.substr(open + 1);
        text = text.substr(0, std::min(text.find('"'), kLongestText));
    }
    std::uint8_t* const end = std::copy(text.begin(), text.end(), reader.Payload(4));
    *end = 0;
    return reader.Accept(36);
}

// A password shorter than 8 characters is followed by one zero byte.
bool ParsePassword(CCommandReader& reader) {
    constexpr std::size_t kShortest = 5;
    constexpr std::size_t kLongest = 8;
    const auto token = reader.RequireToken("No password found");
    if (!token) {
        return false;
    }
    if (token->size() < kShortest) {
        return reader.Refuse("Password must be 5 characters minimum");
    }
    if (token->size() > kLongest) {
        return reader.Refuse("Password must be 8 characters maximum");
    }
    if (!std::all_of(token->begin(), token->end(), IsPrintable)) {
        return reader.Refuse("All characters must be printable");
    }
    std::uint8_t* const end = std::copy(token->begin(), token->end(), reader.Payload(4));
    if (token->size() < kLongest) {
        *end = 0;
    }
    return reader.Accept(12);
}

bool ParseChannelSelection(CCommandReader& reader) {
    const auto token = reader.RequireToken("Please provide a value from '1'to '4'or \"all\"");
    if (!token) {
        return false;
    }
    if (!ParseChannelMask(*token, *reader.Payload(4))) {
        return reader.Refuse("Cannot interpret channel specification");
    }
    return reader.Accept(5);
}

// Address, sample count and channel "1" to "4" (sent as 0 to 3). A missing
// address is reported like a missing sample count.
bool ParseSampleRequest(CCommandReader& reader) {
    constexpr std::string_view kNoSamples = "Number of samples missing";
    constexpr FirstCharacter kChannel = {'1', '4', '1', "Channel number missing",
                                         "Channel must be one of [1, 2, 3, 4]"};
    if (!ReadAddress(reader, 0, kNoSamples, "Please provide address")) {
        return false;
    }
    const auto token = reader.RequireToken(kNoSamples);
    if (!token) {
        return false;
    }
    if (!ParseSampleCount(*token, reader.Payload(4))) {
        return reader.Refuse("Cannot interpret number of samples");
    }
    return ReadFirstCharacter(reader, kChannel, 6) && reader.Accept(7);
}

bool ParseUpdateStart(CCommandReader& reader) {
    constexpr std::array<PlainNumber, 3> kFields = {{
        {ParseHex, 4, 4, "Please provide an application image start address"},
        {ParseHex, 8, 4, "Please provide an application image size"},
        {ParseHex, 12, 2, "Please provide an application checksum"},
    }};
    for (const PlainNumber& field : kFields) {
        if (!ReadPlainNumber(reader, field)) {
            return false;
        }
    }
    return reader.Accept(14);
}

using Shape = std::variant<FirstCharacter, HexByte, EightAlphanumerics, PlainNumber, AddressAndData,
                           OwnGrammar>;

struct Grammar {
    EMessageId id;
    Shape shape;
};

constexpr FirstCharacter kGpnvmBit = {'0', '2', '0', "No bit defined", "Illegal GPNVM bit number"};
constexpr EightAlphanumerics kSerialNumber = {"No serial number found",
                                              "Serial number must be 8 characters"};
constexpr EightAlphanumerics kManufacturingDate = {"No manufacturing date found",
                                                   "Manufacturing date must be 8 characters"};
constexpr EightAlphanumerics kTestDate = {"No test date found", "Test date must be 8 characters"};
constexpr HexByte kAdcChannel = {
    "No channel number given", "Cannot interpret channel number", 0xFF, {}};
// Rate 3 is accepted although the prompt names 0 to 2.
constexpr HexByte kBaudRate = {"Please specify Baud rate (0 to 2)", "Cannot interpret Baud rate", 3,
                               "Illegal Baud rate specifier"};
constexpr FirstCharacter kPioPort = {'A', 'C', 'A', "Please specify PIO ([A|B|C])",
                                     "PIO selector must be [A|B|C]"};
constexpr PlainNumber kTemperature = {ParseDecimal, 4, 2,
                                      "Please specify temperature in degrees Centigrade)"};
constexpr PlainNumber kVoltage = {ParseDecimal, 4, 2, "Please specify voltage in Millivolts)"};
// The antenna goes out as the character code itself, "0" to "3".
constexpr FirstCharacter kAntenna = {'0', '3', 0, "Please specify an antenna(s) to be tuned",
                                     "0 -> X, 1 -> Y, 2 -> Z, 3 -> all"};
constexpr FirstCharacter kGainUpTo9 = {'0', '9', '0', "Please specify a gain setting[0...8]",
                                       "Gain values: [0..9]"};
constexpr FirstCharacter kGainUpTo7 = {'0', '7', '0', "Please specify a gain setting[0...7]",
                                       "Gain values: [0..7]"};
constexpr PlainNumber kFrequency = {ParseDecimal, 4, 2, "Please specify a frequency in Hertz"};
constexpr FirstCharacter kOnOff = {'0', '1', '0', "Please specify 1 for ON or 0 for OFF",
                                   "Please specify 1 for ON or 0 for OFF"};
// No range test: only the low byte is sent.
constexpr PlainNumber kCoilValue = {ParseHex, 4, 1, "Please specify a value [0x00...0x1f]"};
constexpr FirstCharacter kCommandSpecifier = {
    '0', '9', '0', "Please provide a value from '0'to '9'", "Cannot interpret command specifier"};
constexpr FirstCharacter kZeroOrOne = {'0', '1', '0', "Please provide '0' or '1'",
                                       "Parameter must be 0 or 1"};

// Message ids that take arguments; all others take none and ignore any tokens.
constexpr Grammar kGrammars[] = {
    {EMessageId::PR, ParseParameterRead},
    {EMessageId::PW, ParseParameterWrite},
    {EMessageId::CR, ParseAddressAndCount},
    {EMessageId::MR, ParseAddressAndCount},
    {EMessageId::MW, AddressAndData{16}},
    {EMessageId::ES, ParseEsArguments},
    {EMessageId::SC, ParseScArguments},
    {EMessageId::RR, ParseRegisterRead},
    {EMessageId::RW, ParseRegisterWrite},
    {EMessageId::GS, kGpnvmBit},
    {EMessageId::GC, kGpnvmBit},
    {EMessageId::SW, kSerialNumber},
    {EMessageId::DW, kManufacturingDate},
    {EMessageId::TW, kTestDate},
    {EMessageId::AR, kAdcChannel},
    {EMessageId::BR, kBaudRate},
    {EMessageId::RP, kPioPort},
    {EMessageId::GV, ParseAddressAndCount},
    {EMessageId::CT, kTemperature},
    {EMessageId::CV, kVoltage},
    {EMessageId::TA, kAntenna},
    {EMessageId::R0, kGainUpTo9},
    {EMessageId::RX, kGainUpTo7},
    {EMessageId::RY, kGainUpTo7},
    {EMessageId::RZ, kGainUpTo7},
    {EMessageId::RC, kGainUpTo7},
    {EMessageId::RG, kGainUpTo7},
    {EMessageId::XW, ParseRatios},
    {EMessageId::SL, kFrequency},
    {EMessageId::DT, kOnOff},
    {EMessageId::CX, kCoilValue},
    {EMessageId::CY, kCoilValue},
    {EMessageId::CZ, kCoilValue},
    {EMessageId::MT, ParseThreeBytes},
    {EMessageId::DS, kCommandSpecifier},
    {EMessageId::WT, ParseWaitCount},
    {EMessageId::TS, ParseClockTime},
    {EMessageId::WL, ParseDisplayLine},
    {EMessageId::PS, ParsePassword},
    {EMessageId::SE, ParseChannelSelection},
    {EMessageId::SD, ParseChannelSelection},
    {EMessageId::SB, ParseSampleRequest},
    {EMessageId::US, ParseUpdateStart},
    {EMessageId::UD, AddressAndData{32}},
    {EMessageId::SP, kZeroOrOne},
};

const Grammar* FindGrammar(EMessageId id) {
    const auto row = std::find_if(std::begin(kGrammars), std::end(kGrammars),
                                  [id](const Grammar& grammar) { return grammar.id == id; });
    return row == std::end(kGrammars) ? nullptr : row;
}

}  // namespace

bool ParseCommand(std::string_view text, CFrameBuffer& frame, CErrorReporter& errors,
                  const CSymbols* symbols) {
    if (text.size() > kMaxCommandText) {
        errors.ShowError("Command text exceeds 127 characters");
        return false;
    }
    CCommandReader reader(text, frame, errors, symbols);
    const auto name = reader.NextToken();
    if (!name) {
        return reader.Refuse("No command found");
    }
    const auto id = LookupCommand(*name);
    if (!id) {
        return reader.Refuse("Unknown command");
    }
    reader.StartFrame(*id);
    const Grammar* grammar = FindGrammar(*id);
    if (grammar == nullptr) {
        return true;
    }
    return std::visit([&reader](const auto& shape) { return Apply(reader, shape); },
                      grammar->shape);
}

}  // namespace tarvik

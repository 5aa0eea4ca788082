/*
 * Formats one received frame as a display line. FormatResponse looks the message id up in the
 * command table and starts a CResponseLine with the command name and a space. It then runs the
 * layout function that kLayouts pairs with that command's id. Layouts read fields at fixed payload
 * offsets through a whole-frame view, and answers with a known structure go through their own
 * readers. EE becomes the fixed text ERROR, and every other finished line is converted from 8-bit
 * characters to UTF-8.
 */
#include "protocol/response_formatter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "protocol/boot_loader_answers.h"
#include "protocol/command_table.h"
#include "protocol/device_answers.h"
#include "protocol/event_record.h"
#include "protocol/events_answer.h"
#include "protocol/message_id.h"
#include "protocol/payload_view.h"
#include "protocol/text_encoding.h"

namespace tarvik {
namespace {

// One display line being built as 8-bit characters. Fields are read from the positions of
// their layout whatever the length byte says, so a short frame shows what its buffer holds
// there. Answers the tool decodes are read with their layout's reader; the field operations
// serve the display-only layouts: they read payload byte j (multi-byte values least
// significant byte first) and append it, H2/H4/H8 as that many lower-case hex digits, D8/D16
// as unsigned decimal, S16 as signed decimal, T as a millisecond count.
class CResponseLine {
public:
    CResponseLine(const CFrameBuffer& frame, std::string_view name, ESecrets secrets)
        : m_payload(CPayloadView::WholeFrame(frame)), m_line(name), m_secrets(secrets) {
        m_line += ' ';
    }

    const std::string& Line() const { return m_line; }
    // The payload as the answer layouts read it.
    const CPayloadView& Payload() const { return m_payload; }

    std::size_t PayloadLength() const { return m_payload.Length(); }
    std::uint8_t Byte(std::size_t j) const { return m_payload.Byte(j); }
    // Word and Long are little-endian, so payload bytes 34 12 at j show through H4 as 1234.
    std::uint16_t Word(std::size_t j) const { return m_payload.LE16(j); }
    std::uint32_t Long(std::size_t j) const { return m_payload.LE32(j); }

    CResponseLine& Append(std::string_view piece) {
        m_line += piece;
        return *this;
    }
    CResponseLine& Append(char piece) {
        m_line += piece;
        return *this;
    }
    template <typename... Args>
    CResponseLine& Printf(const char* format, Args... args) {
        // A piece is cut to 63 characters, because snprintf always keeps room for the terminating
        // zero in the 64-byte buffer.
        std::array<char, 64> piece{};
        std::snprintf(piece.data(), piece.size(), format, args...);
        return Append(piece.data());
    }

    CResponseLine& H2(std::size_t j) { return Printf("%02x", static_cast<unsigned>(Byte(j))); }
    CResponseLine& H4(std::size_t j) { return Printf("%04x", static_cast<unsigned>(Word(j))); }
    CResponseLine& H8(std::size_t j) { return Printf("%08x", static_cast<unsigned>(Long(j))); }
    bool HidesSecrets() const { return m_secrets == ESecrets::Hidden; }
    CResponseLine& D8(std::size_t j) { return Append(std::to_string(Byte(j))); }
    CResponseLine& D16(std::size_t j) { return Append(std::to_string(Word(j))); }
    // The cast reads the word as two's complement, so 0xFFF6 shows as -10.
    CResponseLine& S16(std::size_t j) {
        return Append(std::to_string(static_cast<std::int16_t>(Word(j))));
    }
    // T reads a 32-bit little-endian millisecond count and shows it in the MM:SS:mmm form of
    // FormatMilliseconds.
    CResponseLine& T(std::size_t j) { return Append(FormatMilliseconds(Long(j))); }
    // Every payload byte from j to the end of the payload, each as two hex digits and a space.
    CResponseLine& BytesFrom(std::size_t j) {
        // This stops at the length byte, capped at the largest payload, so unlike the fixed-offset
        // fields it never shows the ETX or the check byte.
        for (; j < PayloadLength(); ++j) {
            H2(j).Append(' ');
        }
        return *this;
    }

private:
    CPayloadView m_payload;
    std::string m_line;
    ESecrets m_secrets;
};

// Extracts the field `mask` wide at bit `shift`: Bits(0b101, 2, 1) is 1.
int Bits(std::uint32_t value, int shift, std::uint32_t mask) {
    return static_cast<int>((value >> shift) & mask);
}

void LayoutPr(CResponseLine& line) {
    // Shared by PR, MR and CD: a hex long at byte 0, then the raw payload bytes from 4 on.
    line.H8(0).Append("  ").BytesFrom(4);
}

void LayoutCr(CResponseLine& line) {
    line.H8(0).Append("  ");
    // Rounding the length down to even keeps the last word whole: a 9-byte payload gives end 8, so
    // only the words at 4 and 6 show.
    const std::size_t end = line.PayloadLength() & ~std::size_t{1};
    for (std::size_t j = 4; j < end; j += 2) {
        line.H4(j).Append(' ');
    }
}

void LayoutSc(CResponseLine& line) {
    // Shared by SC, RR and GV: two hex longs, at bytes 0 and 4.
    line.H8(0).Append("  ").H8(4);
}

void LayoutGs(CResponseLine& line) {
    // Only the three lowest bits of byte 4 show: 0x05 prints 0.1.2: 1 0 1.
    const std::uint8_t bits = line.Byte(4);
    line.Printf("0.1.2: %d %d %d", Bits(bits, 0, 1), Bits(bits, 1, 1), Bits(bits, 2, 1));
}

void LayoutVr(CResponseLine& line) {
    const CVersionAnswer version = ReadVersion(line.Payload());
    line.Printf("%04x%02x%02x  ", unsigned{version.unused}, unsigned{version.softwareVersion},
                unsigned{version.hardwareVersion});
    // Each '#' takes the next character of the version text; where the text ends, so does
    // the line.
    constexpr std::string_view kPattern = "##.## ##-##-#### ##:##";
    // next counts the version characters used so far: the text 123456 fills the pattern up to
    // "12.34 56-" and stops at the next '#'.
    std::size_t next = 0;
    for (const char piece : kPattern) {
        if (piece != '#') {
            line.Append(piece);
        } else if (next == version.text.size()) {
            return;
        } else {
            line.Append(version.text[next++]);
        }
    }
}

void LayoutRs(CResponseLine& line) {
    // An RS answer with an empty payload shows only its name; otherwise it is laid out like VR.
    if (line.PayloadLength() != 0) {
        LayoutVr(line);
    }
}

void LayoutSr(CResponseLine& line) {
    line.Append(ShownDeviceText(ReadDeviceText(line.Payload())));
}
void LayoutAr(CResponseLine& line) {
    // Shared by AR, CT and RF: the 16-bit word at byte 4 in hex, while bytes 0-3 never show.
    line.H4(4);
}
void LayoutRp(CResponseLine& line) {
    // Shared by RP and ST: the long at byte 4 in hex.
    line.H8(4);
}
void LayoutCv(CResponseLine& line) {
    line.D16(4);
}
void LayoutRt(CResponseLine& line) {
    // Read as signed, so temperatures below zero show with a minus sign.
    line.S16(4).Append(" deg C");
}
void LayoutRv(CResponseLine& line) {
    // Millivolts as the word at byte 4, then a percentage byte at 6: 0x0E74 and 0x50 print 3700 mV
    // 80%.
    line.D16(4).Append(" mV  ").D8(6).Append('%');
}

void LayoutAt(CResponseLine& line) {
    line.Append("X: ").H4(4).Append("  Y: ").H4(6).Append("  Z: ").H4(8);
}

void LayoutTr(CResponseLine& line) {
    line.Append("  X: ").H2(4).Append("  Y: ").H2(5).Append("  Z: ").H2(6);
}

void LayoutRm(CResponseLine& line) {
    line.Append("Current: ").H4(4).Append("  Maximum: ").H4(6);
}

void LayoutXr(CResponseLine& line) {
    line.Append(" x/y: ").H4(4).Append("  x/z: ").H4(6).Append("  sf: ").H4(8);
}

void LayoutGl(CResponseLine& line) {
    line.Append("nominal: ").D16(4).Append("  actual: ").D16(6);
}

void LayoutWc(CResponseLine& line) {
    // The display shows counters as signed numbers.
    const CFourCounters counters = ReadFourCounters(line.Payload());
    // A counter of 0xFFFFFFFF prints as -1.
    line.Printf("%d  %d  %d  %d", static_cast<std::int32_t>(counters[0]),
                static_cast<std::int32_t>(counters[1]), static_cast<std::int32_t>(counters[2]),
                static_cast<std::int32_t>(counters[3]));
}

void LayoutWr(CResponseLine& line) {
    // The count's low byte, then the records that lie wholly inside the payload, whatever
    // the count claims.
    const CEventsAnswer answer = ReadEventsAnswer(line.Payload());
    // A count of 261 (0x105) prints as 5.
    line.Printf("%u  ", static_cast<unsigned>(answer.count & 0xFF));
    for (const std::uint32_t packed : answer.records) {
        const CEventRecord record = DecodeEventRecord(packed);
        // 'A' plus the record type names the type by letter, so type 2 prints C.
        line.Printf("%c %04d-%02d-%02d %02d:%02d  ", 'A' + record.type, record.year, record.month,
                    record.day, record.hour, record.minute);
    }
}

void LayoutWh(CResponseLine& line) {
    // The word's bytes, most significant first.
    const std::uint32_t word = ReadSensorsFitted(line.Payload());
    // The top byte needs no mask, since only 8 bits remain after shifting a 32-bit word right by
    // 24.
    line.Printf("%02x %02x %02x %02x", static_cast<unsigned>(word >> 24),
                static_cast<unsigned>(word >> 16 & 0xFF), static_cast<unsigned>(word >> 8 & 0xFF),
                static_cast<unsigned>(word & 0xFF));
}

void LayoutTg(CResponseLine& line) {
    const CClockFields clock = ReadClock(line.Payload());
    line.Printf("%04d-%02d-%02d %d %02d:%02d:%02d", clock.year, clock.month, clock.date, clock.day,
                clock.hours, clock.minutes, clock.seconds);
}

void LayoutBs(CResponseLine& line) {
    const CBatteryStatus battery = ReadBatteryStatus(line.Payload());
    line.Printf("%d mV   %d %%", battery.millivolts, battery.percent);
}

// When shown, this writes one asterisk per character of the device text, so a 5-character password
// becomes *****.
void LayoutPg(CResponseLine& line) {
    // Never the password itself; hidden, not even its length.
    line.Append(line.HidesSecrets() ? std::string(kSecretMask)
                                    : std::string(ReadDeviceText(line.Payload()).size(), '*'));
}

void LayoutUc(CResponseLine& line) {
    // An empty UC payload shows only the name; the boot info is read only when a payload arrived.
    if (line.PayloadLength() == 0) {
        return;
    }
    const CBootInfo info = ReadBootInfo(line.Payload());
    line.Printf("%08x %08x %08x %08x ", info.bootLoaderStart, info.bootLoaderSize,
                info.applicationStart, info.applicationSize);
    // The boot password is the only UC field the mask replaces; the addresses, sizes and trailing
    // bytes always show.
    if (line.HidesSecrets()) {
        line.Append(kSecretMask);
    } else {
        line.Printf("%08x", info.bootPassword);
    }
    line.Printf(" %04x %02x %02x", unsigned{info.unused}, unsigned{info.bytesPerCommand},
                unsigned{info.deviceHardwareVersion});
}

void LayoutUa(CResponseLine& line) {
    // As with UC, an empty UA payload shows only the name.
    if (line.PayloadLength() != 0) {
        const CErrorReport report = ReadErrorReport(line.Payload());
        line.Printf("%08x %08x", report.number, report.auxInfo);
    }
}

void LayoutTp(CResponseLine& line) {
    line.H8(0).Append("  ");
    // Four hex words at the fixed offsets 4, 6, 8 and 10, read whatever the length byte says.
    for (std::size_t j = 4; j <= 10; j += 2) {
        line.H4(j).Append(' ');
    }
}

void LayoutMo(CResponseLine& line) {
    // Shared by MO and DO: the timestamp at byte 0, then the raw payload bytes from 4 on.
    line.T(0).Append("  ").BytesFrom(4);
}

void LayoutTo(CResponseLine& line) {
    line.T(0).Append("  src:").H2(4).Append("  proc:").H2(5);
    line.Append("  state:").H2(6).Append("  event:").H2(7);
    // The data word at byte 8 shows only when the payload is exactly 12 bytes; any other length
    // ends the line after the event byte.
    if (line.PayloadLength() == 12) {
        line.Append("  data:").H8(8);
    }
}

using Layout = void (*)(CResponseLine&);

struct LayoutRow {
    EMessageId id;
    Layout layout;
};

// Ids that share a layout point at the same function. Ids of the command table that are
// missing here show only their name and a space.
constexpr LayoutRow kLayouts[] = {
    {EMessageId::RS, LayoutRs}, {EMessageId::PR, LayoutPr},         {EMessageId::CR, LayoutCr},
    {EMessageId::MR, LayoutPr}, {EMessageId::SC, LayoutSc},         {EMessageId::RR, LayoutSc},
    {EMessageId::GG, LayoutGs}, {EMessageId::GS, LayoutGs},         {EMessageId::GC, LayoutGs},
    {EMessageId::VR, LayoutVr}, {EMessageId::SR, LayoutSr},         {EMessageId::DR, LayoutSr},
    {EMessageId::TR, LayoutSr}, {EMessageId::AR, LayoutAr},         {EMessageId::RP, LayoutRp},
    {EMessageId::GV, LayoutSc}, {EMessageId::CT, LayoutAr},         {EMessageId::CV, LayoutCv},
    {EMessageId::RT, LayoutRt}, {EMessageId::RV, LayoutRv},         {EMessageId::ST, LayoutRp},
    {EMessageId::AT, LayoutAt}, {EMessageId::TRReceived, LayoutTr}, {EMessageId::RM, LayoutRm},
    {EMessageId::XR, LayoutXr}, {EMessageId::RF, LayoutAr},         {EMessageId::GL, LayoutGl},
    {EMessageId::WC, LayoutWc}, {EMessageId::WG, LayoutWc},         {EMessageId::WR, LayoutWr},
    {EMessageId::WH, LayoutWh}, {EMessageId::TG, LayoutTg},         {EMessageId::BS, LayoutBs},
    {EMessageId::PG, LayoutPg}, {EMessageId::UC, LayoutUc},         {EMessageId::UA, LayoutUa},
    {EMessageId::TP, LayoutTp}, {EMessageId::CD, LayoutPr},         {EMessageId::MO, LayoutMo},
    {EMessageId::TO, LayoutTo}, {EMessageId::DO, LayoutMo},
};

// A linear scan of the table; since each id appears in only one row, the order of the rows does
// not matter.
Layout FindLayout(EMessageId id) {
    const auto row = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                  [id](const LayoutRow& entry) { return entry.id == id; });
    return row == std::end(kLayouts) ? nullptr : row->layout;
}

}  // namespace

bool FormatResponse(const CFrameBuffer& frame, std::string& text, ESecrets secrets) {
    text.clear();
    // The lookup goes by the raw id byte, and command->id then drives the EE check and the layout
    // choice.
    const CommandEntry* command = FindCommandById(frame[kMessageIdOffset]);
    if (command == nullptr) {
        return false;
    }
    // EE shows as ERROR alone, without its command name or payload.
    if (command->id == EMessageId::EE) {
        text = "ERROR";
        return true;
    }
    CResponseLine line(frame, command->name, secrets);
    if (const Layout layout = FindLayout(command->id)) {
        layout(line);
    }
    // Device bytes such as version characters may be anything; the result is valid UTF-8.
    text = Local8BitToUtf8(line.Line());
    return true;
}

std::string FormatMilliseconds(std::uint32_t milliseconds) {
    // For example, 3,723,456 ms is 3723 s, or 62 minutes and 3 seconds, so it prints as 62:03:456.
    // 6,000,000 ms makes 100 minutes and wraps to 00:00:000.
    const std::uint32_t seconds = milliseconds / 1000;
    // Each field is bounded by its modulo to 2, 2 and 3 digits, so the 9 characters plus the
    // terminator always fit in the 16 bytes.
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02u:%02u:%03u",
                  static_cast<unsigned>(seconds / 60 % 100), static_cast<unsigned>(seconds % 60),
                  static_cast<unsigned>(milliseconds % 1000));
    return text.data();
}

}  // namespace tarvik

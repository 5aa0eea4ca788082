#include "protocol/response_formatter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "protocol/command_table.h"
#include "protocol/event_record.h"
#include "protocol/message_id.h"
#include "protocol/text_encoding.h"

namespace tarvik {
namespace {

// One display line being built as 8-bit characters. The field operations read payload byte j
// (frame byte 3 + j; multi-byte values least significant byte first) and append it:
// H2/H4/H8 as that many lower-case hex digits, D8/D16 as unsigned decimal, S16 and D32 as
// signed decimal, C as the character with that code, T as a millisecond count.
class CResponseLine {
public:
    CResponseLine(const CFrameBuffer& frame, std::string_view name, ESecrets secrets)
        : m_frame(frame), m_line(name), m_secrets(secrets) {
        m_line += ' ';
    }

    const std::string& Line() const { return m_line; }

    // The length byte, limited to the largest payload a frame carries: any 44 bytes may be
    // handed in as a frame, and a corrupt length must not lead past the buffer.
    std::size_t PayloadLength() const {
        return std::min<std::size_t>(m_frame[kLengthOffset], kMaxPayload);
    }
    std::uint8_t Byte(std::size_t j) const { return m_frame[kPayloadOffset + j]; }
    std::uint16_t Word(std::size_t j) const {
        return static_cast<std::uint16_t>(Byte(j) | Byte(j + 1) << 8);
    }
    std::uint32_t Long(std::size_t j) const {
        return static_cast<std::uint32_t>(Word(j)) | static_cast<std::uint32_t>(Word(j + 2)) << 16;
    }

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
        std::array<char, 64> piece{};
        std::snprintf(piece.data(), piece.size(), format, args...);
        return Append(piece.data());
    }

    CResponseLine& H2(std::size_t j) { return Printf("%02x", static_cast<unsigned>(Byte(j))); }
    CResponseLine& H4(std::size_t j) { return Printf("%04x", static_cast<unsigned>(Word(j))); }
    CResponseLine& H8(std::size_t j) { return Printf("%08x", static_cast<unsigned>(Long(j))); }
    // A password field: as H8, or the mask while secrets are hidden.
    CResponseLine& SecretH8(std::size_t j) {
        return m_secrets == ESecrets::Hidden ? Append(kSecretMask) : H8(j);
    }
    bool HidesSecrets() const { return m_secrets == ESecrets::Hidden; }
    CResponseLine& D8(std::size_t j) { return Append(std::to_string(Byte(j))); }
    CResponseLine& D16(std::size_t j) { return Append(std::to_string(Word(j))); }
    CResponseLine& S16(std::size_t j) {
        return Append(std::to_string(static_cast<std::int16_t>(Word(j))));
    }
    CResponseLine& D32(std::size_t j) {
        return Append(std::to_string(static_cast<std::int32_t>(Long(j))));
    }
    CResponseLine& C(std::size_t j) { return Append(static_cast<char>(Byte(j))); }
    CResponseLine& T(std::size_t j) { return Append(FormatMilliseconds(Long(j))); }
    // Every payload byte from j to the end of the payload, each as two hex digits and a space.
    CResponseLine& BytesFrom(std::size_t j) {
        for (; j < PayloadLength(); ++j) {
            H2(j).Append(' ');
        }
        return *this;
    }

private:
    const CFrameBuffer& m_frame;
    std::string m_line;
    ESecrets m_secrets;
};

// Short texts stored in payload bytes 4 to 11: up to the first zero byte, at most 8
// characters, each shown as the given function makes it.
void AppendShortText(CResponseLine& line, char (*shown)(std::uint8_t)) {
    for (std::size_t j = 4; j < 12 && line.Byte(j) != 0; ++j) {
        line.Append(shown(line.Byte(j)));
    }
}

char SerialCharacter(std::uint8_t code) {
    const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    const bool digit = code >= '0' && code <= '9';
    return letter || digit ? static_cast<char>(code) : '?';
}

char HiddenCharacter(std::uint8_t) {
    return '*';
}

int Bits(std::uint32_t value, int shift, std::uint32_t mask) {
    return static_cast<int>((value >> shift) & mask);
}

void LayoutPr(CResponseLine& line) {
    line.H8(0).Append("  ").BytesFrom(4);
}

void LayoutCr(CResponseLine& line) {
    line.H8(0).Append("  ");
    const std::size_t end = line.PayloadLength() & ~std::size_t{1};
    for (std::size_t j = 4; j < end; j += 2) {
        line.H4(j).Append(' ');
    }
}

void LayoutSc(CResponseLine& line) {
    line.H8(0).Append("  ").H8(4);
}

void LayoutGs(CResponseLine& line) {
    const std::uint8_t bits = line.Byte(4);
    line.Printf("0.1.2: %d %d %d", Bits(bits, 0, 1), Bits(bits, 1, 1), Bits(bits, 2, 1));
}

void LayoutVr(CResponseLine& line) {
    line.H8(0).Append("  ");
    // Each '#' takes the next character from payload byte 4 on; a zero byte ends the text.
    constexpr std::string_view kPattern = "##.## ##-##-#### ##:##";
    std::size_t j = 4;
    for (const char piece : kPattern) {
        if (piece != '#') {
            line.Append(piece);
        } else if (line.Byte(j) == 0) {
            return;
        } else {
            line.C(j++);
        }
    }
}

void LayoutRs(CResponseLine& line) {
    if (line.PayloadLength() != 0) {
        LayoutVr(line);
    }
}

void LayoutSr(CResponseLine& line) {
    AppendShortText(line, SerialCharacter);
}
void LayoutAr(CResponseLine& line) {
    line.H4(4);
}
void LayoutRp(CResponseLine& line) {
    line.H8(4);
}
void LayoutCv(CResponseLine& line) {
    line.D16(4);
}
void LayoutRt(CResponseLine& line) {
    line.S16(4).Append(" deg C");
}
void LayoutRv(CResponseLine& line) {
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
    line.D32(4).Append("  ").D32(8).Append("  ").D32(12).Append("  ").D32(16);
}

void LayoutWr(CResponseLine& line) {
    line.D8(0).Append("  ");
    const std::uint32_t count = line.Long(0);
    // Only records that lie wholly inside the payload, whatever the count claims.
    const std::size_t length = line.PayloadLength();
    const std::size_t recordsInPayload = length < 4 ? 0 : (length - 4) / 4;
    for (std::size_t k = 0; k < count && k < recordsInPayload; ++k) {
        const CEventRecord record = DecodeEventRecord(line.Long(4 + 4 * k));
        line.Printf("%c %04d-%02d-%02d %02d:%02d  ", 'A' + record.type, record.year, record.month,
                    record.day, record.hour, record.minute);
    }
}

void LayoutWh(CResponseLine& line) {
    line.Printf("%02x %02x %02x %02x", static_cast<unsigned>(line.Byte(7)),
                static_cast<unsigned>(line.Byte(6)), static_cast<unsigned>(line.Byte(5)),
                static_cast<unsigned>(line.Byte(4)));
}

void LayoutTg(CResponseLine& line) {
    line.Printf("%04d-%02d-%02d %d %02d:%02d:%02d", line.Word(4), line.Byte(6), line.Byte(7),
                line.Byte(8), line.Byte(9), line.Byte(10), line.Byte(11));
}

void LayoutBs(CResponseLine& line) {
    line.Printf("%d mV   %d %%", line.Word(4), line.Byte(6));
}

void LayoutPg(CResponseLine& line) {
    if (line.HidesSecrets()) {
        line.Append(kSecretMask);
    } else {
        AppendShortText(line, HiddenCharacter);
    }
}

void LayoutUc(CResponseLine& line) {
    if (line.PayloadLength() == 0) {
        return;
    }
    line.H8(4).Append(' ').H8(8).Append(' ').H8(12).Append(' ').H8(16).Append(' ').SecretH8(20);
    line.Append(' ').H4(24).Append(' ').H2(26).Append(' ').H2(27);
}

void LayoutUa(CResponseLine& line) {
    if (line.PayloadLength() != 0) {
        line.H8(4).Append(' ').H8(8);
    }
}

void LayoutTp(CResponseLine& line) {
    line.H8(0).Append("  ");
    for (std::size_t j = 4; j <= 10; j += 2) {
        line.H4(j).Append(' ');
    }
}

void LayoutMo(CResponseLine& line) {
    line.T(0).Append("  ").BytesFrom(4);
}

void LayoutTo(CResponseLine& line) {
    line.T(0).Append("  src:").H2(4).Append("  proc:").H2(5);
    line.Append("  state:").H2(6).Append("  event:").H2(7);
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

Layout FindLayout(EMessageId id) {
    const auto row = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                  [id](const LayoutRow& entry) { return entry.id == id; });
    return row == std::end(kLayouts) ? nullptr : row->layout;
}

}  // namespace

bool FormatResponse(const CFrameBuffer& frame, std::string& text, ESecrets secrets) {
    text.clear();
    const CommandEntry* command = FindCommandById(frame[kMessageIdOffset]);
    if (command == nullptr) {
        return false;
    }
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
    const std::uint32_t seconds = milliseconds / 1000;
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02u:%02u:%03u",
                  static_cast<unsigned>(seconds / 60 % 100), static_cast<unsigned>(seconds % 60),
                  static_cast<unsigned>(milliseconds % 1000));
    return text.data();
}

}  // namespace tarvik

/*
 * Turns an output report's data bytes into one line of text. FrameText tries to read a whole frame
 * at the start and gives its command name with the payload in hex, passed through
 * MaskCommandSecrets. When that gives nothing, RequestText falls back to hex of the bytes with
 * trailing zero padding cut off, while ReportHex keeps every byte.
 */
#include "sim/request_text.h"

#include <algorithm>
#include <cstddef>

#include "protocol/command_masking.h"
#include "protocol/command_table.h"
#include "protocol/message_frame.h"

namespace tarvik::sim {
namespace {

// Two lower-case digits per byte, with single spaces between and none at the ends: bytes 0x0a,
// 0xff give "0a ff", and an empty range gives "".
std::string HexBytes(std::vector<std::uint8_t>::const_iterator begin,
                     std::vector<std::uint8_t>::const_iterator end) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (auto byte = begin; byte != end; ++byte) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[*byte >> 4];
        text += kDigits[*byte & 0x0f];
    }
    return text;
}

// The frame at the start of the data as "NAME payload", or nothing when it
// is no whole frame with a valid check byte and a message id of the table.
std::string FrameText(const std::vector<std::uint8_t>& data) {
    if (data.size() < kFrameOverhead || data[0] != kSoh || data[kLengthOffset] > kMaxPayload) {
        return {};
    }
    const std::size_t length = data[kLengthOffset];
    if (data.size() < length + kFrameOverhead || data[kPayloadOffset + length] != kEtx) {
        return {};
    }
    std::uint8_t check = 0;
    // The check byte is the XOR of every byte from the length byte through ETX, so SOH and the
    // check byte itself stay out of it.
    for (std::size_t i = kLengthOffset; i <= kPayloadOffset + length; ++i) {
        check = static_cast<std::uint8_t>(check ^ data[i]);
    }
    const CommandEntry* command = FindCommandById(data[kMessageIdOffset]);
    if (check != data[kPayloadOffset + length + 1] || command == nullptr) {
        return {};
    }
    const auto payload = data.begin() + static_cast<std::ptrdiff_t>(kPayloadOffset);
    std::string text(command->name);
    if (length > 0) {
        text += ' ' + HexBytes(payload, payload + static_cast<std::ptrdiff_t>(length));
    }
    return MaskCommandSecrets(text);
}

}  // namespace

std::string RequestText(const std::vector<std::uint8_t>& data) {
    if (std::string text = FrameText(data); !text.empty()) {
        return text;
    }
    // The reverse search finds the last non-zero byte, and base() turns it into the end just past
    // it, so 01 00 02 00 00 gives "01 00 02".
    const auto lastData =
        std::find_if(data.rbegin(), data.rend(), [](std::uint8_t b) { return b != 0; });
    // Nothing but zeros: every one of them.
    return lastData == data.rend() ? ReportHex(data) : HexBytes(data.begin(), lastData.base());
}

std::string ReportHex(const std::vector<std::uint8_t>& data) {
    return HexBytes(data.begin(), data.end());
}

}  // namespace tarvik::sim

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

// The payload of one message as an answer layout reads it: byte j is payload
// byte j, multi-byte fields in the byte order each field has (device
// parameters big-endian, everything else little-endian).
class CPayloadView {
public:
    // A received message: bytes past its payload read as 0, so a short answer
    // never hands its ETX and check byte on as data.
    // Not explicit: a handler hands its message to a reader as it is.
    CPayloadView(const CTstMsg& message)
        : CPayloadView(message.m_frame.data() + kPayloadOffset,
                       std::min<std::size_t>(message.Length(), kMaxPayload)) {}

    // Payload bytes as the device side receives them; bytes past them read as 0.
    CPayloadView(const std::uint8_t* payload, std::size_t length)
        : m_bytes(payload), m_length(length), m_readable(length) {}

    // Every byte of the frame buffer at its payload position, past the payload
    // too (the ETX, the check byte, what the buffer holds after them), as a
    // display of the whole frame shows it. The length is limited to the
    // largest payload, so a corrupt length byte never leads past the buffer.
    static CPayloadView WholeFrame(const CFrameBuffer& frame) {
        CPayloadView view(frame.data() + kPayloadOffset,
                          std::min<std::size_t>(frame[kLengthOffset], kMaxPayload));
        view.m_readable = kFrameBytes - kPayloadOffset;
        return view;
    }

    // The length byte, limited to the largest payload.
    std::size_t Length() const { return m_length; }

    std::uint8_t Byte(std::size_t j) const { return j < m_readable ? m_bytes[j] : 0; }
    std::uint16_t LE16(std::size_t j) const {
        return static_cast<std::uint16_t>(Byte(j) | Byte(j + 1) << 8);
    }
    std::uint32_t LE32(std::size_t j) const {
        return static_cast<std::uint32_t>(LE16(j)) | static_cast<std::uint32_t>(LE16(j + 2)) << 16;
    }
    std::uint32_t BE32(std::size_t j) const {
        return static_cast<std::uint32_t>(Byte(j)) << 24 |
               static_cast<std::uint32_t>(Byte(j + 1)) << 16 |
               static_cast<std::uint32_t>(Byte(j + 2)) << 8 |
               static_cast<std::uint32_t>(Byte(j + 3));
    }
    // A text field: bytes from `first` on, up to the first zero byte and at
    // most `count` of them, exactly as the device sent them.
    std::string Text(std::size_t first, std::size_t count) const {
        std::string text;
        for (std::size_t j = first; j < first + count && Byte(j) != 0; ++j) {
            text.push_back(static_cast<char>(Byte(j)));
        }
        return text;
    }

private:
    const std::uint8_t* m_bytes;
    std::size_t m_length;
    std::size_t m_readable;  // bytes from m_bytes on that may be read
};

}  // namespace tarvik

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "interfaces/frame_buffer.h"

namespace tarvik {

// A message frame: SOH, length, message id, payload, ETX, check byte.
// The check byte is the XOR of length, message id, payload and ETX.
constexpr std::uint8_t kSoh = 0x01;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::size_t kMaxPayload = 36;
constexpr std::size_t kLengthOffset = 1;
constexpr std::size_t kMessageIdOffset = 2;
constexpr std::size_t kPayloadOffset = 3;
constexpr std::size_t kFrameOverhead = 5;
// One received frame, exactly as it arrived; bytes after the frame stay zero.
class CTstMsg {
public:
    std::uint8_t Length() const { return m_frame[kLengthOffset]; }
    std::uint8_t MessageId() const { return m_frame[kMessageIdOffset]; }
    // Payload byte `index`; a byte beyond the payload the frame carries reads as
    // 0, so a short answer never hands its end and check bytes on as data.
    std::uint8_t Payload(std::size_t index) const {
        return index < Length() ? m_frame[kPayloadOffset + index] : 0;
    }

    CFrameBuffer m_frame{};
};

// Adds SOH, ETX and the check byte to a frame whose length, message id and
// payload are filled in. Returns the frame's size in bytes, or nothing when the
// length byte exceeds the largest payload.
std::optional<std::size_t> CompleteFrame(CFrameBuffer& frame);

}  // namespace tarvik

/*
 * Reads and writes the device's frames: checking that a received frame is whole, taking the
 * request out of it, building answer frames and packing little-endian fields into payloads.
 */
#include "sim/device_frames.h"

#include <algorithm>

#include "protocol/message_frame.h"

namespace tarvik::sim {

std::uint32_t CRequest::LittleEndian(std::size_t offset, std::size_t width) const {
    std::uint32_t value = 0;
    // Walks from the highest byte down, shifting each one in. For example, bytes 0x34, 0x12 with
    // width 2 give 0x1234. Bytes past the request's length read as zero.
    for (std::size_t i = width; i > 0; --i) {
        value = value << 8 | Byte(offset + i - 1);
    }
    return value;
}

bool IsIntactFrame(const std::uint8_t* bytes, std::size_t size) {
    if (size < kFrameOverhead || bytes[0] != kSoh || bytes[kLengthOffset] > kMaxPayload) {
        return false;
    }
    // ETX sits right after the declared payload, and the check byte follows it, so the size must
    // reach etx + 1.
    const std::size_t etx = kPayloadOffset + bytes[kLengthOffset];
    if (size < etx + 2 || bytes[etx] != kEtx) {
        return false;
    }
    std::uint8_t check = 0;
    for (std::size_t i = kLengthOffset; i <= etx; ++i) {
        check ^= bytes[i];
    }
    return bytes[etx + 1] == check;
}

CRequest RequestOf(const std::uint8_t* frame) {
    return {frame[kMessageIdOffset], frame + kPayloadOffset, frame[kLengthOffset]};
}

std::vector<std::uint8_t> BuildFrame(std::uint8_t messageId, const CPayload& payload) {
    // The buffer starts zeroed, so the SOH, ETX and check byte are left for CompleteFrame to fill.
    CFrameBuffer frame{};
    frame[kLengthOffset] = static_cast<std::uint8_t>(payload.size());
    frame[kMessageIdOffset] = messageId;
    std::copy(payload.begin(), payload.end(), frame.begin() + kPayloadOffset);
    const std::size_t size = CompleteFrame(frame).value();
    return {frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(size)};
}

void PutLittleEndian(CPayload& payload, std::size_t offset, std::uint32_t value,
                     std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        // Lowest byte first: 0x1234 with width 2 writes 0x34, then 0x12.
        payload[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace tarvik::sim

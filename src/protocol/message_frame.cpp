/*
 * Finishes an outgoing frame in place: it refuses oversized length bytes, writes SOH and the ETX
 * right after the payload, then XORs every byte from length through ETX into the check byte that
 * follows.
 */
#include "protocol/message_frame.h"

namespace tarvik {

std::optional<std::size_t> CompleteFrame(CFrameBuffer& frame) {
    const std::size_t length = frame[kLengthOffset];
    if (length > kMaxPayload) {
        return std::nullopt;
    }
    const std::size_t etx = kPayloadOffset + length;
    frame[0] = kSoh;
    frame[etx] = kEtx;
    std::uint8_t check = 0;
    for (std::size_t i = kLengthOffset; i <= etx; ++i) {
        check ^= frame[i];
    }
    frame[etx + 1] = check;
    return length + kFrameOverhead;
}

}  // namespace tarvik

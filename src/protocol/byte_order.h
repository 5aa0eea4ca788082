#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/message_frame.h"
#include "protocol/payload_view.h"

namespace tarvik {

// A 32-bit little-endian payload field of a received message; bytes past the
// payload read as zero.
inline std::uint32_t ReadLE32(const CTstMsg& message, std::size_t payloadIndex) {
    return CPayloadView(message).LE32(payloadIndex);
}

}  // namespace tarvik

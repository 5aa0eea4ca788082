#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/message_frame.h"

namespace tarvik {

// Multi-byte payload fields. Each field has its own byte order: device
// parameters are big-endian, everything else little-endian.
inline std::uint32_t ReadLE16(const CTstMsg& message, std::size_t payloadIndex) {
    return static_cast<std::uint32_t>(message.Payload(payloadIndex) |
                                      message.Payload(payloadIndex + 1) << 8);
}

inline std::uint32_t ReadLE32(const CTstMsg& message, std::size_t payloadIndex) {
    return static_cast<std::uint32_t>(message.Payload(payloadIndex)) |
           static_cast<std::uint32_t>(message.Payload(payloadIndex + 1)) << 8 |
           static_cast<std::uint32_t>(message.Payload(payloadIndex + 2)) << 16 |
           static_cast<std::uint32_t>(message.Payload(payloadIndex + 3)) << 24;
}

inline std::uint32_t ReadBE32(const CTstMsg& message, std::size_t payloadIndex) {
    return static_cast<std::uint32_t>(message.Payload(payloadIndex)) << 24 |
           static_cast<std::uint32_t>(message.Payload(payloadIndex + 1)) << 16 |
           static_cast<std::uint32_t>(message.Payload(payloadIndex + 2)) << 8 |
           static_cast<std::uint32_t>(message.Payload(payloadIndex + 3));
}

}  // namespace tarvik

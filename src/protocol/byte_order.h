#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// A text field: payload bytes from `first` on, up to the first zero byte and
// at most `count` of them, exactly as the device sent them.
inline std::string PayloadText(const CTstMsg& message, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = first; i < first + count && message.Payload(i) != 0; ++i) {
        text.push_back(static_cast<char>(message.Payload(i)));
    }
    return text;
}

}  // namespace tarvik

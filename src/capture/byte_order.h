#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik::capture {

// Appends `value` in little-endian byte order, `bytes` bytes wide.
inline void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value,
                               std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The unsigned number `bytes` bytes wide at `data`, in the given byte order.
inline std::uint64_t ReadUnsigned(const std::uint8_t* data, std::size_t bytes, bool bigEndian) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::size_t at = bigEndian ? i : bytes - 1 - i;
        value = (value << 8) | data[at];
    }
    return value;
}

}  // namespace tarvik::capture

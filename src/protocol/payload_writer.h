#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

using CPayloadBytes = std::vector<std::uint8_t>;

// Builds the payload of one message field by field, in each field's byte
// order; the bytes no field covers stay 0.
class CPayloadWriter {
public:
    explicit CPayloadWriter(std::size_t length) : m_payload(length, 0) {}

    CPayloadWriter& Byte(std::size_t j, std::uint8_t value) {
        m_payload.at(j) = value;
        return *this;
    }
    CPayloadWriter& LE(std::size_t j, std::uint32_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            Byte(j + i, static_cast<std::uint8_t>(value >> (8 * i)));
        }
        return *this;
    }
    CPayloadWriter& BE32(std::size_t j, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            Byte(j + 3 - i, static_cast<std::uint8_t>(value >> (8 * i)));
        }
        return *this;
    }
    // The text from byte `first` on, cut to `width` bytes.
    CPayloadWriter& Text(std::size_t first, const std::string& text, std::size_t width) {
        const std::size_t count = std::min(text.size(), width);
        for (std::size_t i = 0; i < count; ++i) {
            Byte(first + i, static_cast<std::uint8_t>(text[i]));
        }
        return *this;
    }

    CPayloadBytes Take() { return std::move(m_payload); }

private:
    CPayloadBytes m_payload;
};

}  // namespace tarvik

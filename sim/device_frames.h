#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/payload_view.h"

namespace tarvik::sim {

using CPayload = std::vector<std::uint8_t>;

// One request as the device reads it. Payload bytes the host did not send
// read as zero, so a short request never makes the device read past it.
struct CRequest {
    std::uint8_t messageId = 0;
    const std::uint8_t* payload = nullptr;
    std::size_t length = 0;

    std::uint8_t Byte(std::size_t index) const { return index < length ? payload[index] : 0; }
    CPayloadView Payload() const { return {payload, length}; }
    std::uint32_t LittleEndian(std::size_t offset, std::size_t width) const;
};

// True for a frame that arrived whole: SOH, a length of at most 36, ETX and a
// matching check byte. Bytes after the check byte (report padding) are ignored.
bool IsIntactFrame(const std::uint8_t* bytes, std::size_t size);

// The request carried by an intact frame.
CRequest RequestOf(const std::uint8_t* frame);

// A complete frame (SOH ... check byte) with the message id and payload; the
// payload must not exceed 36 bytes.
std::vector<std::uint8_t> BuildFrame(std::uint8_t messageId, const CPayload& payload);

// Writes value into payload bytes offset .. offset + width - 1.
void PutLittleEndian(CPayload& payload, std::size_t offset, std::uint32_t value, std::size_t width);

}  // namespace tarvik::sim

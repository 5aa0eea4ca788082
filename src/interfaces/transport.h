#pragma once

#include <cstddef>
#include <cstdint>

#include "interfaces/frame_buffer.h"

namespace tarvik {

// Error codes of SendBytes.
enum : std::uint32_t {
    kSendNoDevice = 1,
    kSendFrameTooLong = 2,
    kSendReportNotWritten = 3,
};

// What the sequence engine needs from the USB link to the device.
class CTransport {
public:
    virtual ~CTransport() = default;

    virtual bool IsConnected() const = 0;
    // Which connection the device is on: every opening of a device gets a new
    // number, so a removal and an arrival between two looks are still seen.
    // 0 before the first opening.
    virtual std::uint32_t ConnectionNumber() const = 0;
    // Moves at most `capacity` received bytes out of the receive ring; what
    // arrived before the device left stays there to be read.
    virtual std::size_t ReadBytes(std::uint8_t* buffer, std::size_t capacity) = 0;
    // Completes the frame the command parser filled and sends it as one report.
    virtual bool SendBytes(CFrameBuffer& frame, std::uint32_t& error) = 0;
    // Tells the user about a failed SendBytes.
    virtual void ShowPortError(std::uint32_t error) = 0;
};

}  // namespace tarvik

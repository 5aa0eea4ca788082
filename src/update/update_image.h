#pragma once

#include <cstdint>

namespace tarvik {

// The 24-byte header of an update image file (".bup"), all numbers
// little-endian; the image bytes follow it.
struct UpdateImageHeader {
    std::uint32_t hardwareVersion = 0;
    std::uint32_t startAddress = 0;  // device address of the first image byte
    std::uint32_t imageSize = 0;
    std::uint32_t magicNumber = 0;
    std::uint16_t checksum = 0;  // sent to the device, which checks it
};

// What the boot loader reports in its UC answer.
struct CBootInfo {
    std::uint32_t bootLoaderStart = 0;
    std::uint32_t bootLoaderSize = 0;
    std::uint32_t applicationStart = 0;
    std::uint32_t applicationSize = 0;
    std::uint32_t bootPassword = 0;
    std::uint8_t bytesPerCommand = 0;
    std::uint8_t deviceHardwareVersion = 0;
};

}  // namespace tarvik

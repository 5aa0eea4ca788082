#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "update/update_image.h"

namespace tarvik::test {

// The bytes of an update image file: the 24-byte header, little-endian, with
// its unused fields filled so that a reader taking them would be noticed.
inline std::string UpdateImageFileBytes(const UpdateImageHeader& header,
                                        const std::vector<std::uint8_t>& image) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            bytes.push_back(static_cast<char>(value >> (8 * i)));
        }
    };
    put(header.hardwareVersion, 4);
    put(0xA5A5A5A5, 4);
    put(header.startAddress, 4);
    put(header.imageSize, 4);
    put(header.magicNumber, 4);
    put(header.checksum, 2);
    put(0x5A5A, 2);
    bytes.append(image.begin(), image.end());
    return bytes;
}

// `size` bytes that differ from their neighbours.
inline std::vector<std::uint8_t> ImageBytes(std::size_t size) {
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return image;
}

// The checksum the boot loader expects: the low 16 bits of the bytes' sum.
inline std::uint16_t ImageChecksum(const std::vector<std::uint8_t>& image) {
    std::uint32_t sum = 0;
    for (const std::uint8_t byte : image) {
        sum += byte;
    }
    return static_cast<std::uint16_t>(sum);
}

// The header of an image that a device of hardware version 2, whose
// application starts at 0x00104000, takes: its size and checksum as its bytes
// give them.
inline UpdateImageHeader ValidHeaderFor(const std::vector<std::uint8_t>& image,
                                        std::uint32_t magicNumber,
                                        std::uint32_t startAddress = 0x00104000,
                                        std::uint32_t hardwareVersion = 2) {
    UpdateImageHeader header;
    header.hardwareVersion = hardwareVersion;
    header.startAddress = startAddress;
    header.imageSize = static_cast<std::uint32_t>(image.size());
    header.magicNumber = magicNumber;
    header.checksum = ImageChecksum(image);
    return header;
}

}  // namespace tarvik::test

#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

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

constexpr std::size_t kUpdateImageHeaderSize = 24;

// The largest update image file read. The device's 32-bit addresses would
// allow images of up to 4 GiB, but the image is held in memory whole and sent
// a few dozen bytes per request: 16 MiB is far beyond the flash memory of a
// battery-powered counter, and a larger file is no image for it.
constexpr std::uintmax_t kMaxUpdateImageFileBytes = 16 * 1024 * 1024;

// How reading an update image file ended, in the order of the checks.
enum class EUpdateImageRead {
    Loaded,
    ShortHeader,  // fewer than 24 bytes
    WrongMagic,   // the header's magic number is not the one the user typed
    ShortImage,   // an image size of 0, or more image bytes than the file holds
};

// The header from the first 24 bytes of an update image file.
UpdateImageHeader ParseUpdateImageHeader(const std::uint8_t (&bytes)[kUpdateImageHeaderSize]);

// The checksum the boot loader computes over the image bytes: the low 16
// bits of their sum.
std::uint16_t ComputedChecksum(const std::vector<std::uint8_t>& image);

// Reads an update image file from the start of a binary stream: the header,
// checked against the magic number, then its imageSize image bytes; bytes
// after them are ignored. The stream's length is measured before the image is
// allocated, so a size the file cannot hold costs no memory. On Loaded the
// image holds exactly imageSize bytes; otherwise it is empty.
EUpdateImageRead ReadUpdateImage(std::istream& file, std::uint32_t magicNumber,
                                 UpdateImageHeader& header, std::vector<std::uint8_t>& image);

}  // namespace tarvik

/*
 * Reads an update image file for display only. It parses the header from the file's first bytes
 * and checksums the image bytes that follow, as far as the header's size and the file allow. It
 * then formats five fixed lines, one per header field, with the stored and computed checksums
 * together.
 */
#include "update/image_description.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "update/update_image.h"

namespace tarvik {
namespace {

// printf into a line.
template <typename... Args>
std::string Line(const char* format, Args... args) {
    char line[128];
    // Any line over 127 characters is cut short by snprintf.
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

}  // namespace

std::vector<std::string> DescribeUpdateImage(const std::string& fileBytes) {
    if (fileBytes.size() < kUpdateImageHeaderSize) {
        return {Line("The file is shorter than the %u-byte header of an update image.",
                     unsigned{kUpdateImageHeaderSize})};
    }
    std::uint8_t headerBytes[kUpdateImageHeaderSize];
    // ParseUpdateImageHeader takes a fixed-size array, so the header is copied out of the string.
    std::memcpy(headerBytes, fileBytes.data(), sizeof headerBytes);
    const UpdateImageHeader header = ParseUpdateImageHeader(headerBytes);
    const std::size_t held =
        std::min<std::size_t>(fileBytes.size() - kUpdateImageHeaderSize, header.imageSize);
    const std::vector<std::uint8_t> image(
        fileBytes.begin() + kUpdateImageHeaderSize,
        fileBytes.begin() + static_cast<std::ptrdiff_t>(kUpdateImageHeaderSize + held));
    const std::uint16_t computed = ComputedChecksum(image);
    std::vector<std::string> lines = {
        Line("Hardware version: %u", header.hardwareVersion),
        Line("Start address: 0x%08x", header.startAddress),
        held == header.imageSize
            ? Line("Size: %u bytes", header.imageSize)
            : Line("Size: %u bytes, of which the file holds %zu", header.imageSize, held),
        Line("Checksum: 0x%04x stored, 0x%04x computed%s", unsigned{header.checksum},
             unsigned{computed}, computed == header.checksum ? "" : ": they differ"),
        Line("Magic number: %u (0x%x)", header.magicNumber, header.magicNumber),
    };
    return lines;
}

}  // namespace tarvik

// Arbitrary bytes as an update image file, read once with the magic number
// the file holds and once with another. Whatever the bytes, the reader must
// stay inside them, allocate no more than they hold, and load an image only
// when every one of its bytes is there.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "update/update_image.h"

namespace {

using tarvik::EUpdateImageRead;
using tarvik::kUpdateImageHeaderSize;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::uint32_t LittleEndian(const std::uint8_t* bytes, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i > 0; --i) {
        value = value << 8 | bytes[i - 1];
    }
    return value;
}

void Check(const std::uint8_t* data, std::size_t size, std::uint32_t magicNumber) {
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    tarvik::UpdateImageHeader header;
    std::vector<std::uint8_t> image;
    const EUpdateImageRead result = tarvik::ReadUpdateImage(file, magicNumber, header, image);
    Require(image.capacity() <= size);
    if (result != EUpdateImageRead::Loaded) {
        Require(image.empty());
    }
    if (size < kUpdateImageHeaderSize) {
        Require(result == EUpdateImageRead::ShortHeader);
        return;
    }
    Require(header.hardwareVersion == LittleEndian(data, 4));
    Require(header.startAddress == LittleEndian(data + 8, 4));
    Require(header.imageSize == LittleEndian(data + 12, 4));
    Require(header.magicNumber == LittleEndian(data + 16, 4));
    Require(header.checksum == LittleEndian(data + 20, 2));
    const std::size_t available = size - kUpdateImageHeaderSize;
    if (header.magicNumber != magicNumber) {
        Require(result == EUpdateImageRead::WrongMagic);
    } else if (header.imageSize == 0 || header.imageSize > available) {
        Require(result == EUpdateImageRead::ShortImage);
    } else {
        Require(result == EUpdateImageRead::Loaded);
        Require(image.size() == header.imageSize);
        Require(std::equal(image.begin(), image.end(), data + kUpdateImageHeaderSize));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t fileMagic = size >= 20 ? LittleEndian(data + 16, 4) : 0;
    Check(data, size, fileMagic);
    Check(data, size, fileMagic ^ 1);
    return 0;
}

#pragma once

#include <cstdint>
#include <string>

namespace tarvik {

// The update error numbers the tool's own checks use, as the boot loader
// numbers them.
enum EUpdateError : std::uint32_t {
    kImageOverlap = 1,
    kImageTooBig = 2,
    kInvalidChecksum = 4,
    kInvalidPassword = 7,
    kInvalidMagicNumber = 8,
    kIncompatibleHardware = 9,
};

// "Update Error:\n" and the error number's text.
std::string UpdateErrorMessage(std::uint32_t number);

// What the update progress window says while the image is sent.
std::string UpdateProgressText(int percent);

// The refusal of an image made for other hardware, with both versions.
std::string IncompatibleHardwareMessage(std::uint32_t deviceVersion, std::uint32_t fileVersion);

}  // namespace tarvik

/*
 * Builds the update's texts for the user: error messages headed "Update Error:" with the number's
 * text, the refusal of an image made for other hardware naming both versions, and the progress
 * line.
 */
#include "update/update_messages.h"

#include <cstdio>

#include "engine/device_error_report.h"

namespace tarvik {

std::string UpdateErrorMessage(std::uint32_t number) {
    return std::string("Update Error:\n") + UpdateErrorText(number);
}

std::string IncompatibleHardwareMessage(std::uint32_t deviceVersion, std::uint32_t fileVersion) {
    // Room for the fixed words and two ten-digit numbers.
    char versions[64];
    std::snprintf(versions, sizeof versions, "This device: %u   .bup file: %u", deviceVersion,
                  fileVersion);
    return UpdateErrorMessage(kIncompatibleHardware) + "\n" + versions;
}

std::string UpdateProgressText(int percent) {
    return "Loading software: " + std::to_string(percent) + " %";
}

}  // namespace tarvik

/*
 * Turns a device's error report into text for the user, using the report's number and its
 * auxiliary info. The number is looked up in a table of ten texts.
 */
#include "engine/device_error_report.h"

#include <array>
#include <cstdio>

#include "protocol/boot_loader_answers.h"

namespace tarvik {
namespace {

constexpr std::array<const char*, 10> kUpdateErrorTexts = {
    "No Error",
    "Boot loader / application image overlap",
    "Application image too big",
    "Out of range",
    "Invalid checksum",
    "Flash programming failed",
    "Flash verification failed",
    "Invalid password",
    "Invalid magic number",
    "Incompatible hardware versions:",
};

}  // namespace

const char* UpdateErrorText(std::uint32_t number) {
    // at() throws std::out_of_range for numbers of 10 or more.
    return kUpdateErrorTexts.at(number);
}

std::string DeviceErrorReportText(const CTstMsg& message) {
    const CErrorReport report = ReadErrorReport(message);
    char text[160];
    // DeviceErrorReportText checks the bound itself: a number 12 gives "Unknown error number: 12".
    if (report.number >= kUpdateErrorTexts.size()) {
        std::snprintf(text, sizeof text, "Unknown error number: %u", report.number);
    } else {
        // The auxiliary info is printed as eight hex digits: 0x1F gives "0000001f".
        std::snprintf(text, sizeof text, "Update Error:\n%s\nAuxiliary info: %08x",
                      kUpdateErrorTexts[report.number], report.auxInfo);
    }
    return text;
}

}  // namespace tarvik

#include "engine/device_error_report.h"

#include <array>
#include <cstdio>

#include "protocol/byte_order.h"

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
    return kUpdateErrorTexts.at(number);
}

std::string DeviceErrorReportText(const CTstMsg& report) {
    const std::uint32_t number = ReadLE32(report, 4);
    char text[160];
    if (number >= kUpdateErrorTexts.size()) {
        std::snprintf(text, sizeof text, "Unknown error number: %u", number);
    } else {
        std::snprintf(text, sizeof text, "Update Error:\n%s\nAuxiliary info: %08x",
                      kUpdateErrorTexts[number], ReadLE32(report, 8));
    }
    return text;
}

}  // namespace tarvik

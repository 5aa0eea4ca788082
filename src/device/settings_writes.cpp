/*
 * Builds the command texts of the clock write (TS) and the parameter writes (PW) from the values
 * already stored in the device's state. Each builder writes its text into `commandText` and
 * returns true; the step context goes unused. The PW builders share ParameterWrite and differ only
 * in the parameter number and the field they send.
 */
#include "device/settings_writes.h"

#include <cstdio>

#include "device/device_state.h"
#include "engine/step_context.h"

namespace tarvik {
namespace {

// "PW <number> b3 b2 b1 b0": parameter values travel most significant byte first.
std::string ParameterWrite(const char* number, std::uint32_t value) {
    // The longest text, "PW " plus a three-digit number plus four " xx" groups, fits with room to
    // spare.
    char text[48];
    // Each byte is masked to 0..255 and printed as two hex digits: 0x00012345 becomes "00 01 23
    // 45".
    std::snprintf(text, sizeof text, "PW %s %02x %02x %02x %02x", number, (value >> 24) & 0xFFu,
                  (value >> 16) & 0xFFu, (value >> 8) & 0xFFu, value & 0xFFu);
    return text;
}

}  // namespace

bool BuildTS(CDeviceState& device, CStepContext&, std::string& commandText) {
    const CDeviceClock& clock = device.clock;
    char text[64];
    // The day of the week is always sent as 1; the device does not use it.
    std::snprintf(text, sizeof text, "TS %4d %02d %02d 1 %02d %02u %02u", clock.year, clock.month,
                  clock.day, clock.hour, clock.minute, clock.second);
    commandText = text;
    return true;
}

bool BuildPW260(CDeviceState& device, CStepContext&, std::string& commandText) {
    // The features go out as the single word that Word() packs from them.
    commandText = ParameterWrite("260", device.settings.features.Word());
    return true;
}

bool BuildPW251(CDeviceState& device, CStepContext&, std::string& commandText) {
    commandText = ParameterWrite("251", device.settings.parameters.pulseWidth);
    return true;
}

bool BuildPW234(CDeviceState& device, CStepContext&, std::string& commandText) {
    commandText = ParameterWrite("234", device.settings.parameters.sensorBlinkCount);
    return true;
}

bool BuildPW232(CDeviceState& device, CStepContext&, std::string& commandText) {
    commandText = ParameterWrite("232", device.settings.parameters.sensorPause);
    return true;
}

bool BuildPW235(CDeviceState& device, CStepContext&, std::string& commandText) {
    commandText = ParameterWrite("235", device.settings.parameters.keyBlinkCount);
    return true;
}

bool BuildPW233(CDeviceState& device, CStepContext&, std::string& commandText) {
    commandText = ParameterWrite("233", device.settings.parameters.keyBlinkPause);
    return true;
}

}  // namespace tarvik

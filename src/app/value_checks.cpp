#include "app/value_checks.h"

#include <array>
#include <cstdio>

namespace tarvik {
namespace {

// Checks a clock and feature settings against the device's ranges, each returning the first
// refusal text or an empty string when every value passes. The clock is checked by day of month,
// then minutes, then seconds. The settings are checked by pulse width first; for new enough
// software, a loop over a table of member pointers then checks the blink and pause values.
constexpr std::array<int, 12> kDaysPerMonth = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kFebruary = 2;
constexpr std::uint32_t kMinPulseWidth = 500;
constexpr std::uint32_t kMaxPulseWidth = 10000;
// The first software version that keeps the blink and pause settings.
constexpr std::uint8_t kBlinkSettingsVersion = 5;

struct RangeCheck {
    std::uint32_t CDeviceParameters::*value;
    std::uint32_t low;
    std::uint32_t high;
    const char* refusal;
};

// Checked in this order for devices that keep blink and pause settings.
constexpr std::array<RangeCheck, 4> kBlinkChecks = {{
    {&CDeviceParameters::sensorBlinkCount, 1, 10, "1 <= Sensor Blink Count <= 10"},
    {&CDeviceParameters::sensorPause, 100, 10000, "100 <= Sensor Pause <= 10'000"},
    {&CDeviceParameters::keyBlinkCount, 1, 10, "1 <= Key Blink Count <= 10"},
    {&CDeviceParameters::keyBlinkPause, 100, 10000, "100 <= Key Pause <= 10'000"},
}};

}  // namespace

std::string ClockRefusal(const CDeviceClock& clock) {
    // A month typed into the box selects no row; no day count fits it.
    const bool monthKnown = clock.month >= 1 && clock.month <= 12;
    // The month test short-circuits before the index, so a month of 0 or 13 never reads past the
    // table. Example: 2023-02-29 passes the table (29 <= 29) but is refused because 2023 % 4 is 3.
    if (!monthKnown || clock.day > kDaysPerMonth[static_cast<std::size_t>(clock.month - 1)] ||
        (clock.year % 4 != 0 && clock.month == kFebruary && clock.day > 28)) {
        return "Too many days for the month";
    }
    if (clock.minute > 59) {
        return "The minutes range is [00 ... 59]";
    }
    if (clock.second > 59) {
        return "The seconds range is [00 ... 59]";
    }
    return {};
}

std::string FeatureSettingsRefusal(const CFeatureSettings& settings, std::uint8_t softwareVersion) {
    const std::uint32_t pulseWidth = settings.parameters.pulseWidth;
    if (pulseWidth < kMinPulseWidth || pulseWidth > kMaxPulseWidth) {
        char text[64];
        std::snprintf(text, sizeof text, "The pulse width must be\n%u ms to %u ms", kMinPulseWidth,
                      kMaxPulseWidth);
        return text;
    }
    // Below version 5 the blink and pause values are not checked at all, whatever they hold.
    if (softwareVersion >= kBlinkSettingsVersion) {
        for (const RangeCheck& check : kBlinkChecks) {
            const std::uint32_t value = settings.parameters.*check.value;
            if (value < check.low || value > check.high) {
                return check.refusal;
            }
        }
    }
    return {};
}

}  // namespace tarvik

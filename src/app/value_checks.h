#pragma once

#include <cstdint>
#include <string>

#include "device/device_clock.h"
#include "device/feature_settings.h"

namespace tarvik {

// The values the device takes, checked as the window checks them before a
// command sends anything; both front ends ask, the command line before it
// asks for a password. Each returns the window's text for the first value
// refused, or nothing when all are taken.

// A clock whose day exists in its month (a February 29th only in years
// divisible by 4) and whose minutes and seconds are 0 to 59.
std::string ClockRefusal(const CDeviceClock& clock);

// The pulse width; from software version 5 on also the blink counts and pauses.
std::string FeatureSettingsRefusal(const CFeatureSettings& settings, std::uint8_t softwareVersion);

}  // namespace tarvik

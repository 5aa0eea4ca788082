#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "device/device_clock.h"

namespace tarvik {

// How far the device's clock is ahead of the PC's local time (negative:
// behind), in seconds. Both are calendar times without a time zone.
std::int64_t ClockDriftSeconds(const CDeviceClock& device, const std::tm& pc);

// A drift in words, a minute or more also in the largest unit it fills:
// "agrees with the PC", "3 s ahead of the PC", "125 s (about 2 min) behind
// the PC", "47,497,521 s (about 550 days) behind the PC".
std::string ClockDriftWords(std::int64_t drift);

}  // namespace tarvik

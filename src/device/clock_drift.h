#pragma once

#include <cstdint>
#include <ctime>

#include "device/device_clock.h"

namespace tarvik {

// How far the device's clock is ahead of the PC's local time (negative:
// behind), in seconds. Both are calendar times without a time zone.
std::int64_t ClockDriftSeconds(const CDeviceClock& device, const std::tm& pc);

}  // namespace tarvik

#pragma once

#include <string>

#include "device/device_clock.h"

namespace tarvik {

// The clock as the technician reads it: "2026-12-15 10:42:07".
std::string ClockText(const CDeviceClock& clock);

}  // namespace tarvik

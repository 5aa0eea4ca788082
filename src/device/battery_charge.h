#pragma once

#include <cstdint>

namespace tarvik {

// Charges in percent at which the device's batteries want replacing: at the
// low one or below soon, at the empty one or below at once.
constexpr std::uint32_t kBatteryLowPercent = 20;
constexpr std::uint32_t kBatteryEmptyPercent = 10;

}  // namespace tarvik

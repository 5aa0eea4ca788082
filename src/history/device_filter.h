#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "history/history_rows.h"

namespace tarvik::history {

// The largest values a filter takes: a century of days, and the most a
// battery reading of the device's 16 bits can be.
constexpr std::int64_t kMaxDueDays = 36500;
constexpr int kMaxBatteryLimitMillivolts = 65535;

// Which devices of the history the fleet view shows. Each limit given
// narrows: a device must meet every one.
struct CDeviceFilter {
    // Not serviced for this many whole days or more; a device never
    // serviced is due.
    std::optional<std::int64_t> dueDays;
    // The battery at the last login below this; a device without a battery
    // reading is not.
    std::optional<int> batteryBelowMillivolts;
};

bool Matches(const CDeviceFilter& filter, const CDeviceSummary& device);

// The devices that match, in their order.
std::vector<CDeviceSummary> Filtered(const std::vector<CDeviceSummary>& devices,
                                     const CDeviceFilter& filter);

}  // namespace tarvik::history

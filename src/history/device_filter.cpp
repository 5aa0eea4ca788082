/*
 * Narrows the fleet view: Matches tests one device against each limit that is set, and Filtered
 * keeps the matching devices in their order.
 */
#include "history/device_filter.h"

#include <algorithm>
#include <iterator>

namespace tarvik::history {

bool Matches(const CDeviceFilter& filter, const CDeviceSummary& device) {
    // With dueDays 30, a device last serviced 30 days ago is due and one at 29 days is not; with
    // no limit or no service date it passes.
    const bool due = !filter.dueDays || !device.daysSinceLastService ||
                     *device.daysSinceLastService >= *filter.dueDays;
    const bool lowBattery =
        !filter.batteryBelowMillivolts ||
        (device.batteryMillivolts && *device.batteryMillivolts < *filter.batteryBelowMillivolts);
    return due && lowBattery;
}

std::vector<CDeviceSummary> Filtered(const std::vector<CDeviceSummary>& devices,
                                     const CDeviceFilter& filter) {
    std::vector<CDeviceSummary> shown;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(shown),
                 [&filter](const CDeviceSummary& device) { return Matches(filter, device); });
    return shown;
}

}  // namespace tarvik::history

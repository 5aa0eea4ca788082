/*
 * Checks the history device filter. Matches is tried on a table covering the service-age limit,
 * the battery limit and both together, and Filtered is checked for dropping devices while keeping
 * their order. Device builds a summary with a fixed serial number and optional days since service
 * and battery millivolts.
 */
#include "history/device_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik::history {
namespace {

// A device last serviced `days` ago (none: never) with `millivolts` at its
// last login (none: no login).
CDeviceSummary Device(std::optional<std::int64_t> days, std::optional<int> millivolts) {
    CDeviceSummary device;
    device.serialNumber = "WD000001";
    device.daysSinceLastService = days;
    device.batteryMillivolts = millivolts;
    return device;
}

// A filter is {days, millivolts}, and an empty field sets no limit. The days limit is inclusive:
// 30 matches at 30, not at 29, and a device never serviced counts as due. The battery limit is
// strict: 3299 matches under 3300, 3300 does not, and a missing reading never matches. With both
// limits set, a device must pass each one.
TEST(DeviceFilterTest, EachLimitNarrowsAndBothMustHold) {
    const std::optional<std::int64_t> never;
    const std::optional<int> noReading;
    const struct {
        const char* what;
        CDeviceFilter filter;
        CDeviceSummary device;
        bool matches;
    } cases[] = {
        {"no filter: every device", {}, Device(never, noReading), true},
        {"serviced exactly DAYS ago is due", {30, {}}, Device(30, 3600), true},
        {"serviced a day less is not", {30, {}}, Device(29, 3600), false},
        {"serviced today, due 0", {0, {}}, Device(0, 3600), true},
        {"never serviced is due", {30, {}}, Device(never, 3600), true},
        {"battery below the limit", {{}, 3300}, Device(1, 3299), true},
        {"battery equal to the limit is not below", {{}, 3300}, Device(1, 3300), false},
        {"no battery reading is not low", {{}, 3300}, Device(1, noReading), false},
        {"both: due and low", {30, 3300}, Device(40, 3200), true},
        {"both: due, battery fine", {30, 3300}, Device(40, 3400), false},
        {"both: low, not due", {30, 3300}, Device(10, 3200), false},
        {"both: never serviced, never logged in", {30, 3300}, Device(never, noReading), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Matches(c.filter, c.device), c.matches) << c.what;
    }
}

TEST(DeviceFilterTest, KeepsTheMatchingDevicesInTheirOrder) {
    // The third device has no service date, but only the battery limit is used below.
    std::vector<CDeviceSummary> devices = {Device(50, 3600), Device(5, 3100), Device({}, 3000)};
    devices[0].serialNumber = "A";
    devices[1].serialNumber = "B";
    devices[2].serialNumber = "C";
    std::string kept;
    // With a 3500 mV limit, B (3100) and C (3000) are below it and A (3600) drops out. The result
    // keeps input order, giving "BC".
    for (const CDeviceSummary& device : Filtered(devices, {{}, 3500})) {
        kept += device.serialNumber;
    }
    EXPECT_EQ(kept, "BC");
    // An empty filter keeps all three.
    EXPECT_EQ(Filtered(devices, {}).size(), 3u);
}

}  // namespace
}  // namespace tarvik::history

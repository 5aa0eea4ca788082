#pragma once

#include <string>
#include <vector>

#include "device/device_fields.h"

namespace tarvik::cli {

// The device clock as "YYYY-MM-DD HH:MM:SS".
std::string ClockText(const CDeviceFields& fields);

// Labelled blocks of what the login readout found, for a person to read.
std::string IdentityBlock(const CDeviceFields& fields);
std::string CountersBlock(const CDeviceFields& fields);
std::string FeaturesBlock(const CDeviceFields& fields);
std::string ParametersBlock(const CDeviceFields& fields);

// One labelled value of a block, e.g. {"OUT 2 pulse width", "700 ms"}.
struct ReportItem {
    std::string label;
    std::string value;
};
// The feature boxes, then the parameters that the device's software version
// keeps: what set-features writes.
std::vector<ReportItem> SettingItems(const CDeviceFields& fields);

// The counters by name, in the device's order, the total last.
constexpr const char* kCounterNames[] = {"beacons", "radar", "infrared", "sensor", "key",
                                         "cover",   "dummy", "others",   "total"};

}  // namespace tarvik::cli

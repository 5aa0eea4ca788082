#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "device/device_fields.h"

namespace tarvik::cli {

using Json = nlohmann::ordered_json;

// What the login readout found, under the window's field names, with the
// clock as text and the counters by name beside them. Empty until a login
// read the device: placeholders are never shown as the device's data.
Json DeviceFieldsJson(const CDeviceFields& fields);

// One JSON document as text; texts from the device that are not UTF-8 are
// shown as the tool shows them anywhere else.
std::string JsonText(const Json& document);

}  // namespace tarvik::cli

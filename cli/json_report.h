#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "device/device_fields.h"
#include "device/device_state.h"

namespace tarvik::cli {

using Json = nlohmann::ordered_json;

// What the login readout found, under the window's field names, with the
// clock as text and the counters by name beside them, and the battery and
// clock as numbers as well. Empty until a login read the device: placeholders
// are never shown as the device's data.
Json DeviceFieldsJson(const CDeviceFields& fields, const CDeviceState& device);

// Puts a path under key as a text to read: a byte that is not part of UTF-8
// is read as Latin-1. Such a path gets its exact bytes beside it as well,
// under key + "Bytes", two hexadecimal digits a byte.
void PutPath(Json& report, const std::string& key, const std::string& path);

// Texts as a JSON array, each byte that is not part of UTF-8 read as Latin-1
// as in PutPath: a message naming such a path shows it readably.
Json ShownTexts(const std::vector<std::string>& texts);

// One JSON document as text; texts from the device that are not UTF-8 are
// shown as the tool shows them anywhere else.
std::string JsonText(const Json& document);

}  // namespace tarvik::cli

#pragma once

#include <libudev.h>

#include <optional>
#include <string>
#include <vector>

#include "usb/hid_platform.h"

namespace tarvik {

// The vendor and product of a HID device, from its HID_ID property.
struct HidIds {
    int vendorId = 0;
    int productId = 0;
};

// HID_ID reads bus:vendor:product in hexadecimal, e.g. "0003:00001209:00000002".
// Null when `hidId` is null or not of that form.
std::optional<HidIds> ParseHidId(const char* hidId);

// The hidraw nodes udev knows, in udev's order, with the IDs of the HID
// device each belongs to. Nodes whose IDs cannot be read are left out.
std::vector<HidDeviceInfo> EnumerateHidrawDevices(udev& context);

}  // namespace tarvik

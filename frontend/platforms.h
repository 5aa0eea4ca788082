#pragma once

#include <memory>
#include <string>

#include "frontend/device_options.h"
#include "usb/hid_platform.h"

namespace tarvik::frontend {

// The HID services the options ask for: the virtual Wardpost with --simulate,
// else the system's own. Null with a text for the user when that fails (a
// profile that cannot be read, for example).
std::unique_ptr<CHidPlatform> CreatePlatform(const DeviceOptions& options, std::string& error);

}  // namespace tarvik::frontend

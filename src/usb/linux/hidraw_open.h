#pragma once

#include <memory>
#include <string>

#include "usb/hid_platform.h"

namespace tarvik {

// Opens a hidraw node for reading and writing and learns its report lengths
// from its report descriptor. Null when it cannot, with a text for the user
// in `error` that names the cause and, where known, the fix.
std::unique_ptr<CHidDevice> OpenHidrawDevice(const std::string& path, std::string& error);

// The text for the user when opening `path` failed with `errorNumber`.
std::string OpenFailureText(const std::string& path, int errorNumber);

}  // namespace tarvik

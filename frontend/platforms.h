#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "capture/capturing_platform.h"
#include "frontend/device_options.h"
#include "usb/hid_platform.h"

namespace tarvik::frontend {

// A profile describes one device, its event memory included; a file larger
// than this is no profile.
constexpr std::uintmax_t kMaxProfileBytes = 4 * 1024 * 1024;

// The HID services the options ask for: the virtual Wardpost with --simulate,
// else the system's own; able to capture their reports at any time, and
// capturing into the file --capture names from the start. Null with a text for
// the user when that fails (a profile that cannot be read, a capture file
// that exists already, for example).
std::unique_ptr<capture::CCapturingPlatform> CreatePlatform(const DeviceOptions& options,
                                                            std::string& error);

}  // namespace tarvik::frontend

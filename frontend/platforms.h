#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "capture/capturing_platform.h"
#include "frontend/device_options.h"
#include "usb/hid_platform.h"

namespace tarvik::frontend {

// A profile describes one device, its event memory included; a file larger
// than this is no profile.
constexpr std::uintmax_t kMaxProfileBytes = 4 * 1024 * 1024;
// A capture larger than this is not replayed: a long update's is a few MiB.
constexpr std::uintmax_t kMaxReplayCaptureBytes = 256 * 1024 * 1024;

// Told why a replay (--replay) ended: the request that was not the one
// recorded. Called on the thread that wrote the request.
using ReplayEndListener = std::function<void(const std::string& why)>;

// The HID services the options ask for: the device of a capture with
// --replay, the virtual Wardpost with --simulate, else the system's own; able
// to capture their reports at any time, and capturing into the file --capture
// names from the start. Null with a text for the user when that fails (a
// profile or a capture that cannot be read, a capture file that exists
// already, for example).
std::unique_ptr<capture::CCapturingPlatform> CreatePlatform(const DeviceOptions& options,
                                                            std::string& error,
                                                            ReplayEndListener replayEnded = {});

}  // namespace tarvik::frontend

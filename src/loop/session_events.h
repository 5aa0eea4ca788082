#pragma once

#include <cstdint>

#include "app/tarvik_session.h"
#include "usb/hid_platform.h"
#include "usb/usb_hid_driver.h"

namespace tarvik {

// What every event loop does with the device's comings and goings, on the
// loop's own thread.

// Hands the platform's waiting arrival and removal notices to the transport
// and tells the session of each device that came or went.
void HandleDeviceNotices(CHidPlatform& platform, CUSBHIDDriver& driver, CTarvikSession& session);

// The receive thread found the device of `connection` gone: closes it and
// tells the session, unless another one was opened since or it was closed
// already.
void HandleDeviceGone(CUSBHIDDriver& driver, CTarvikSession& session, std::uint32_t connection);

}  // namespace tarvik

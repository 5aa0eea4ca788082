#pragma once

#include <cstdint>
#include <memory>

#include "usb/windows/win32_calls.h"

namespace tarvik {

// Registers for notices of HID device interfaces on a message-only window of
// a thread of its own, which passes every WM_DEVICECHANGE to the callback.
// Null on failure, with the error. Letting go of the registration ends it
// and the thread.
std::unique_ptr<CNoticeRegistration> StartNoticeWindow(DeviceChangeCallback callback,
                                                       std::uint32_t& error);

}  // namespace tarvik

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fake_win32_calls.h"
#include "protocol/text_encoding.h"
#include "usb/windows/windows_hid_platform.h"

namespace tarvik::test {

constexpr int kVendorId = 0x1234;
constexpr int kProductId = 2;
// An interface path as SetupDi spells it: lower case.
inline const std::u16string kWardpostPath =
    u"\\\\?\\hid#vid_1234&pid_0002#7&2f1a0c3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// The same interface as device notices spell it: upper case.
inline const std::u16string kWardpostNoticePath =
    u"\\\\?\\HID#VID_1234&PID_0002#7&2F1A0C3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

inline CFakeWin32Calls::Interface Wardpost() {
    return {kWardpostPath, kVendorId, kProductId};
}

// The backend over the fake calls. The fake goes last, so that it sees every
// handle closed and the notice registration released.
class WindowsPlatformTest : public testing::Test {
protected:
    CFakeWin32Calls calls;
    CWindowsHidPlatform platform{calls};
};

}  // namespace tarvik::test

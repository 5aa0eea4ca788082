/*
 * Runs the Windows HID platform over the real Win32 calls instead of the fake. Each test checks
 * only what holds on any machine: enumerated paths keep their shape, a made-up interface path
 * fails to open with the worded reason, notice registration can be made and released more than
 * once, and system error text comes back without a trailing newline.
 */
#include "usb/windows/win32_system.h"

#include <gtest/gtest.h>

#include "usb/windows/windows_hid_platform.h"

namespace tarvik::test {
namespace {

// The real Win32 calls against the system's own HID class, device set-up and
// device notice services, with no Wardpost present.

TEST(Win32SystemTest, EnumerationListsOnlyHidInterfacePaths) {
    CWindowsHidPlatform platform(SystemWin32Calls());
    for (const HidDeviceInfo& device : platform.EnumerateDevices()) {
        // rfind at position 0 checks the prefix only. The second check needs the same interface
        // class string that kWardpostPath ends with.
        EXPECT_EQ(device.path.rfind("\\\\?\\", 0), 0u) << device.path;
        EXPECT_NE(device.path.find("{4d1e55b2-f16f-11cf-88cb-001111000030}"), std::string::npos)
            << device.path;
    }
}

TEST(Win32SystemTest, AMissingInterfaceCannotBeOpenedAndTheTextSaysWhy) {
    CWindowsHidPlatform platform(SystemWin32Calls());
    // The instance part of this path is made up, so the open must fail and the reason must be
    // worded as for an unplugged device.
    const std::string path =
        "\\\\?\\hid#vid_1234&pid_0002#9&ffff&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    std::string error;
    EXPECT_EQ(platform.OpenDevice(path, error), nullptr);
    EXPECT_EQ(error, "Cannot open " + path + ": the device is no longer plugged in");
}

TEST(Win32SystemTest, NoticesAreRegisteredAndReleasedAgainAndAgain) {
    // A second round shows that the first platform released its registration fully enough for a
    // new one to succeed.
    for (int round = 0; round < 2; ++round) {
        CWindowsHidPlatform platform(SystemWin32Calls());
        EXPECT_NE(platform.NoticeEvent(), nullptr);
        EXPECT_TRUE(platform.TakeNotices().empty());
    }
}

TEST(Win32SystemTest, ErrorsAreWordedByTheSystem) {
    const std::string text = SystemWin32Calls().ErrorText(2);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "unknown error");
    // The system text must come back with its trailing newline removed.
    EXPECT_NE(text.back(), '\n');
}

}  // namespace
}  // namespace tarvik::test

/*
 * Tests CWindowsHidPlatform over the fake calls in three areas. Enumeration must list interfaces
 * whose IDs can be read, even when they cannot be opened for reading and writing. Opening must
 * convert the UTF-8 path, read the report lengths and set the input buffer count, and must turn
 * each open error into a worded reason. Device notices must queue behind an event in arrival
 * order, and the notice registration must end with the platform. Each platform is destroyed before
 * its fake, so the fake can check that every handle and registration it gave out was released.
 */
#include "usb/windows/windows_hid_platform.h"

#include <gtest/gtest.h>

#include "windows_fixture.h"

namespace tarvik::test {
namespace {

using WindowsEnumerationTest = WindowsPlatformTest;

TEST_F(WindowsEnumerationTest, ListsTheInterfacesWhoseIdsCanBeRead) {
    // Its attributes cannot be read, so enumeration must skip it.
    CFakeWin32Calls::Interface unreadable{u"\\\\?\\hid#unreadable", 0x1234, 2};
    unreadable.attributesReadable = false;
    // A keyboard the system holds: its IDs are read without access rights.
    CFakeWin32Calls::Interface keyboard{u"\\\\?\\hid#vid_046d&pid_c31c#kbd", 0x046D, 0xC31C};
    // The read and write open is refused, but enumeration still lists this interface. The IDs must
    // therefore be read through an open that does not ask for those rights.
    keyboard.openError = win32_error::kAccessDenied;
    calls.Plug(keyboard);
    calls.Plug(unreadable);
    calls.Plug({u"\\\\?\\hid#vid_1234&pid_0002#\u00FC", kVendorId, kProductId});

    const std::vector<HidDeviceInfo> devices = platform.EnumerateDevices();

    // The result keeps the plug order of the listed interfaces, and the non-ASCII path comes back
    // in UTF-8.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].path, "\\\\?\\hid#vid_046d&pid_c31c#kbd");
    EXPECT_EQ(devices[0].vendorId, 0x046D);
    EXPECT_EQ(devices[0].productId, 0xC31C);
    EXPECT_EQ(devices[1].path, "\\\\?\\hid#vid_1234&pid_0002#\xC3\xBC");
}

using WindowsOpenTest = WindowsPlatformTest;

TEST_F(WindowsOpenTest, OpensTheInterfaceWithItsReportLengthsAndInputBuffers) {
    // The input length 33 differs from the output length 65, so the test shows each is taken from
    // its own field.
    CFakeWin32Calls::Interface wardpost{u"\\\\?\\hid#\u00FC", kVendorId, kProductId, {33, 65}};
    calls.Plug(wardpost);
    std::string error;

    const auto device = platform.OpenDevice("\\\\?\\hid#\xC3\xBC", error);

    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(device->Capabilities().inputReportLength, 33u);
    EXPECT_EQ(device->Capabilities().outputReportLength, 65u);
    // The fake starts each interface at 2 input buffers and records what SetNumInputBuffers sets.
    EXPECT_EQ(calls.InputBuffers(wardpost.path), CWindowsHidPlatform::kInputBuffers);
}

TEST_F(WindowsOpenTest, AFailedOpenNamesTheCauseAndLeavesNothingOpen) {
    const std::string path = Utf16ToUtf8(kWardpostPath);
    struct Case {
        std::uint32_t error;
        std::string text;
    };
    const Case cases[] = {
        {win32_error::kAccessDenied,
         "Cannot open " + path +
             ": access denied: another program holds the device; close it and plug the device "
             "in again"},
        {win32_error::kSharingViolation,
         "Cannot open " + path +
             ": another program has the device open without sharing it; close that program"},
        {win32_error::kDeviceNotConnected,
         "Cannot open " + path + ": the device is no longer plugged in"},
        {31, "Cannot open " + path + ": system text 31 (error 31)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        CFakeWin32Calls::Interface wardpost = Wardpost();
        wardpost.openError = c.error;
        calls.Plug(wardpost);
        std::string error;
        // The fixture's fake checks at the end that none of these failed opens left a handle open.
        EXPECT_EQ(platform.OpenDevice(path, error), nullptr);
        EXPECT_EQ(error, c.text);
    }
}

TEST_F(WindowsOpenTest, AnInterfaceThatIsGoneCannotBeOpened) {
    std::string error;
    // Nothing is plugged. The fake answers an unknown path the way the system answers a removed
    // device.
    EXPECT_EQ(platform.OpenDevice(Utf16ToUtf8(kWardpostPath), error), nullptr);
    EXPECT_EQ(error,
              "Cannot open " + Utf16ToUtf8(kWardpostPath) + ": the device is no longer plugged in");
}

TEST_F(WindowsOpenTest, AnInterfaceWithoutReadableReportLengthsIsRefused) {
    CFakeWin32Calls::Interface wardpost = Wardpost();
    wardpost.capsReadable = false;
    calls.Plug(wardpost);
    std::string error;
    EXPECT_EQ(platform.OpenDevice(Utf16ToUtf8(kWardpostPath), error), nullptr);
    // The interface opens but its capabilities cannot be read, so the open fails with its own
    // message.
    EXPECT_EQ(error, "Cannot read the report lengths of " + Utf16ToUtf8(kWardpostPath));
}

using WindowsNoticeTest = WindowsPlatformTest;

TEST_F(WindowsNoticeTest, NoticesWaitBehindTheEventInTheirOrder) {
    ASSERT_TRUE(calls.NoticesRegistered());
    ASSERT_NE(platform.NoticeEvent(), nullptr);
    // The event stays unsignalled until a notice has been queued.
    EXPECT_FALSE(calls.IsSignalled(platform.NoticeEvent()));

    const std::u16string foreign = u"\\\\?\\HID#VID_046D&PID_C31C#\u00FC";
    calls.Notify(win32_device_change::kArrival, &kWardpostNoticePath);
    calls.Notify(win32_device_change::kRemoveComplete, &foreign);
    // A change of the device tree, and an arrival whose record names no HID
    // interface.
    calls.Notify(0x0007, nullptr);
    calls.Notify(win32_device_change::kArrival, nullptr);
    // A removal that is only asked for, not complete.
    calls.Notify(0x8001, &kWardpostNoticePath);

    EXPECT_TRUE(calls.IsSignalled(platform.NoticeEvent()));
    const std::vector<DeviceNotice> notices = platform.TakeNotices();
    // Every notice is kept, including those with no HID path or an unexpected code. Those are
    // classed as Other with the raw code, and paths keep the case they were sent in.
    ASSERT_EQ(notices.size(), 5u);
    EXPECT_EQ(notices[0].kind, EDeviceNotice::Arrival);
    EXPECT_EQ(notices[0].path, Utf16ToUtf8(kWardpostNoticePath));
    EXPECT_EQ(notices[1].kind, EDeviceNotice::Removal);
    EXPECT_EQ(notices[1].path, "\\\\?\\HID#VID_046D&PID_C31C#\xC3\xBC");
    EXPECT_EQ(notices[2].kind, EDeviceNotice::Other);
    EXPECT_EQ(notices[2].code, 0x0007u);
    EXPECT_EQ(notices[3].kind, EDeviceNotice::Other);
    EXPECT_EQ(notices[3].code, win32_device_change::kArrival);
    EXPECT_EQ(notices[4].kind, EDeviceNotice::Other);
    EXPECT_EQ(notices[4].code, 0x8001u);
    // TakeNotices empties the queue, so a second call right after it returns nothing.
    EXPECT_TRUE(platform.TakeNotices().empty());
}

TEST(WindowsNoticeRegistrationTest, WithoutARegistrationTheFrontEndHasNoEventToWaitOn) {
    CFakeWin32Calls calls;
    calls.FailNoticeRegistration();
    CWindowsHidPlatform platform(calls);
    // With no event, the front end has nothing to wait on, and TakeNotices still returns an empty
    // list.
    EXPECT_EQ(platform.NoticeEvent(), nullptr);
    EXPECT_TRUE(platform.TakeNotices().empty());
}

TEST(WindowsNoticeRegistrationTest, TheRegistrationEndsWithThePlatform) {
    CFakeWin32Calls calls;
    {
        CWindowsHidPlatform platform(calls);
        EXPECT_TRUE(calls.NoticesRegistered());
    }
    // Destroying the platform releases the registration while the fake still exists.
    EXPECT_FALSE(calls.NoticesRegistered());
}

}  // namespace
}  // namespace tarvik::test

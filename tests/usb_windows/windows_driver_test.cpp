/*
 * Drives CUSBHIDDriver over CWindowsHidPlatform and the fake calls. The fixture gives the test
 * control of plugging, unplugging, device notices and reports. The tests check which interface the
 * driver opens and where its writes go, and that exactly one thread, not the test's, raises itself
 * to time-critical priority. They also check how a removal notice, an unplug seen only by the
 * receive thread, or an arrival turns into Attached, Detached or Other. Notices reach the driver
 * only through PassNotices. Device-gone calls are collected in the gone log and handed back to the
 * driver by the test.
 */
#include <gtest/gtest.h>

#include "device_gone_log.h"
#include "recording_notifier.h"
#include "usb/usb_hid_driver.h"
#include "windows_fixture.h"

namespace tarvik::test {
namespace {

// The transport over the Windows backend over the fake calls: how the
// backend's answers drive discovery, notices and the receive thread.
class WindowsDriverTest : public WindowsPlatformTest {
protected:
    WindowsDriverTest() {
        // The receive thread reports an unplug through this callback, and the test waits for that
        // in the gone log.
        driver.SetDeviceGoneNotifier([this](std::uint32_t connection) { gone.Notify(connection); });
    }
    // Clears the callback before the members are destroyed, so that stopping the driver's receive
    // thread calls nothing back into the test.
    ~WindowsDriverTest() override { driver.SetDeviceGoneNotifier(nullptr); }

    // Feeds the notices waiting now to the driver, as the front end does.
    std::vector<CUSBHIDDriver::EDeviceChange> PassNotices() {
        // One change is returned for each notice, in order, so a test can compare the whole
        // sequence at once.
        std::vector<CUSBHIDDriver::EDeviceChange> changes;
        for (const DeviceNotice& notice : platform.TakeNotices()) {
            changes.push_back(driver.HandleDeviceChange(notice));
        }
        return changes;
    }

    CRecordingNotifier notifier;
    CDeviceGoneLog gone;
    CUSBHIDDriver driver{platform, notifier};
};

using Changes = std::vector<CUSBHIDDriver::EDeviceChange>;

TEST_F(WindowsDriverTest, OpensOnlyTheProductLookedForAmongTheVendorsInterfaces) {
    // Same vendor, product 1. It is plugged first, so it is enumerated before the Wardpost and the
    // driver must pass it over by product ID.
    const std::u16string other = u"\\\\?\\hid#vid_1234&pid_0001#5&1&0&0000#{x}";
    calls.Plug({other, kVendorId, 1});
    calls.Plug(Wardpost());

    driver.Initialize();
    ASSERT_TRUE(driver.OpenDevice(kVendorId, kProductId));
    // The open is complete only once the receive thread has its first read in flight. The write is
    // sent after that, so it does not race the start-up.
    ASSERT_TRUE(calls.WaitUntilReading(kWardpostPath));

    CFrameBuffer frame{};
    frame[1] = 0;
    frame[2] = 0x11;
    std::uint32_t error = 0;
    ASSERT_TRUE(driver.SendBytes(frame, error));
    EXPECT_TRUE(calls.Written(other).empty());
    const std::vector<Bytes> written = calls.Written(kWardpostPath);
    ASSERT_EQ(written.size(), 1u);
    // Only the first six bytes are compared. They are what the driver builds from frame bytes 1
    // and 2.
    EXPECT_EQ(Bytes(written[0].begin(), written[0].begin() + 6),
              (Bytes{0x00, 0x01, 0x00, 0x11, 0x03, 0x12}));
}

TEST_F(WindowsDriverTest, TheReceiveThreadAloneRunsAtTimeCriticalPriority) {
    calls.Plug(Wardpost());
    driver.Initialize();
    ASSERT_TRUE(driver.OpenDevice(kVendorId, kProductId));
    ASSERT_TRUE(calls.WaitUntilReading(kWardpostPath));

    const std::vector<std::thread::id> raised = calls.TimeCriticalThreads();
    // Opening starts the receive thread. Exactly one thread raised itself, and it is not the
    // test's thread, so it must be that receive thread.
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NE(raised[0], std::this_thread::get_id());
}

TEST_F(WindowsDriverTest, ARemovalNoticeInOtherLettersEndsTheReadAndClosesTheDevice) {
    calls.Plug(Wardpost());
    driver.Initialize();
    ASSERT_TRUE(driver.OpenDevice(kVendorId, kProductId));
    ASSERT_TRUE(calls.WaitUntilReading(kWardpostPath));

    calls.Unplug(kWardpostPath);
    // The notice spells the path in upper case, while the driver opened the lower-case path from
    // enumeration. The driver must still match the two to report Detached.
    calls.Notify(win32_device_change::kRemoveComplete, &kWardpostNoticePath);
    // The read may have seen the device go first and said so; the notice
    // closes it either way.
    EXPECT_EQ(PassNotices(), Changes{CUSBHIDDriver::EDeviceChange::Detached});
    EXPECT_FALSE(driver.IsConnected());
}

TEST_F(WindowsDriverTest, AnUnplugMidReadIsReportedWithoutANotice) {
    calls.Plug(Wardpost());
    driver.Initialize();
    ASSERT_TRUE(driver.OpenDevice(kVendorId, kProductId));
    ASSERT_TRUE(calls.WaitUntilReading(kWardpostPath));

    calls.Unplug(kWardpostPath);

    // No notice is sent. The receive thread alone sees the read end with device-not-connected and
    // reports its connection. The test passes that connection back to the driver as the front end
    // would.
    const std::vector<std::uint32_t> connections = gone.WaitForCalls(1);
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(driver.HandleDeviceGone(connections[0]), CUSBHIDDriver::EDeviceChange::Detached);
    EXPECT_FALSE(driver.IsConnected());
}

TEST_F(WindowsDriverTest, ArrivalsOpenTheWardpostOnlyOnceItIsThere) {
    driver.Initialize();
    // No interface is plugged yet, so the first open finds nothing.
    ASSERT_FALSE(driver.OpenDevice(kVendorId, kProductId));

    const std::u16string foreign = u"\\\\?\\HID#VID_046D&PID_C31C#1";
    calls.Plug({foreign, 0x046D, 0xC31C});
    calls.Notify(win32_device_change::kArrival, &foreign);
    // An arrival of a different vendor and product is Other and opens nothing.
    EXPECT_EQ(PassNotices(), Changes{CUSBHIDDriver::EDeviceChange::Other});

    calls.Plug(Wardpost());
    calls.Notify(win32_device_change::kArrival, &kWardpostNoticePath);
    EXPECT_EQ(PassNotices(), Changes{CUSBHIDDriver::EDeviceChange::Attached});
    // Attached means the device was opened and its receive thread has started reading.
    EXPECT_TRUE(calls.WaitUntilReading(kWardpostPath));
}

TEST_F(WindowsDriverTest, AnInterfaceInUseIsPassedOverWithTheReason) {
    // The interface is enumerated, but its read and write open fails with a sharing violation. The
    // driver keeps the reason for LastOpenError.
    CFakeWin32Calls::Interface held = Wardpost();
    held.openError = win32_error::kSharingViolation;
    calls.Plug(held);

    EXPECT_FALSE(driver.OpenDevice(kVendorId, kProductId));
    EXPECT_EQ(driver.LastOpenError(),
              "Cannot open " + Utf16ToUtf8(kWardpostPath) +
                  ": another program has the device open without sharing it; close that program");
}

}  // namespace
}  // namespace tarvik::test

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "device_gone_log.h"
#include "enforced_permissions.h"
#include "hidraw_fixture.h"
#include "protocol/message_frame.h"
#include "recording_notifier.h"
#include "usb/usb_hid_driver.h"

namespace tarvik::test {
namespace {

using EDeviceChange = CUSBHIDDriver::EDeviceChange;

constexpr auto kGenerousBound = std::chrono::seconds(10);
constexpr int kVendorId = 0x1209;
constexpr int kProductId = 2;

// How often the calling thread gave up the processor to wait.
long VoluntarySwitches() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The driver over the Linux backend, as the front end runs it, with the
// notices passed on by the test.
class HidrawDriverTest : public HidrawTest {
protected:
    HidrawDriverTest() {
        driver.SetDeviceGoneNotifier([this](std::uint32_t connection) { gone.Notify(connection); });
        driver.Initialize();
    }

    // Passes udev's notices to the driver until it answers `change`, within a
    // generous bound.
    bool PassNoticesUntil(EDeviceChange change) {
        const auto deadline = std::chrono::steady_clock::now() + kGenerousBound;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{platform.NoticeDescriptor(), POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0) {
                continue;
            }
            for (const DeviceNotice& notice : platform.TakeNotices()) {
                if (driver.HandleDeviceChange(notice) == change) {
                    return true;
                }
            }
        }
        return false;
    }

    CRecordingNotifier notifier;
    CDeviceGoneLog gone;
    CUSBHIDDriver driver{platform, notifier};
};

TEST_F(HidrawDriverTest, ARefusedOpenReturnsAtOnceAndTheDeviceOpensOnceAccessIsGranted) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, whose rights to the node can be taken away";
    }
    CEnforcedPermissions enforced;
    const std::string path = testbed.Plug({"hidraw0"});
    testbed.DenyAccess(path);

    std::string error;
    const long switchesBefore = VoluntarySwitches();
    EXPECT_FALSE(platform.OpenDevice(path, error));
    // The window thread opens: it must not wait for the rights to come.
    EXPECT_EQ(VoluntarySwitches(), switchesBefore);
    const std::string denied =
        "Permission denied opening /dev/hidraw0: install resources/udev/70-wardpost.rules (see "
        "README) and plug the device in again";
    EXPECT_EQ(error, denied);
    EXPECT_FALSE(driver.OpenDevice(kVendorId, kProductId));
    EXPECT_EQ(driver.LastOpenError(), denied);

    testbed.GrantAccess(path);

    EXPECT_TRUE(PassNoticesUntil(EDeviceChange::Attached));
    EXPECT_TRUE(driver.IsConnected());
}

TEST_F(HidrawDriverTest, ADeviceGoneWithoutRemovalNoticeIsClosedAndTheNextArrivalOpens) {
    const std::string first = testbed.Plug({"hidraw0"});
    ASSERT_TRUE(driver.OpenDevice(kVendorId, kProductId));
    const std::uint32_t connection = driver.ConnectionNumber();

    // The removal notice stays unread; only the read learns that the device left.
    testbed.Unplug(first);
    ASSERT_EQ(gone.WaitForCalls(1), std::vector<std::uint32_t>{connection});
    // The stand-in node reads as ended where hidraw says EIO.
    EXPECT_TRUE(
        notifier.WaitForTrace("ReadLoop: read() says the device is gone: 19 (No such device)\n"));
    EXPECT_EQ(driver.HandleDeviceGone(connection), EDeviceChange::Detached);
    EXPECT_FALSE(driver.IsConnected());

    const std::string second = testbed.Plug({"hidraw1"});
    ASSERT_TRUE(PassNoticesUntil(EDeviceChange::Attached)) << driver.LastOpenError();
    EXPECT_NE(driver.ConnectionNumber(), connection);
    CFrameBuffer frame{};
    frame[kMessageIdOffset] = 17;
    std::uint32_t sendError = 0;
    ASSERT_TRUE(driver.SendBytes(frame, sendError));
    const Bytes request = testbed.ReceiveBytes(second, 65);
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 6),
              (Bytes{0, 0x01, 0x00, 0x11, 0x03, 0x12}));
}

}  // namespace
}  // namespace tarvik::test

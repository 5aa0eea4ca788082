/*
 * Checks a simulated HID platform that holds one virtual Wardpost, first through its raw device
 * handles and then under the real CUSBHIDDriver. The raw tests open the device path, write 65-byte
 * request reports, read the answers and act on the virtual device through WithDevice, which hands
 * it to a lambda to inject a fault, reattach it or make it send. The restart tests use a profile
 * whose boot loader reattaches quickly and poll TakeNotices until a removal and an arrival have
 * both come, bounded by kPatience. The link fixture ties the driver's data-ready callback to a
 * signal, so Receive can sleep between empty reads, and it keeps the driver's answers to notices
 * in order so that successive waits each find theirs.
 */
#include "sim/simulated_hid_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data_ready_signal.h"
#include "protocol/receive_parser.h"
#include "recording_notifier.h"
#include "usb/errno_text.h"
#include "usb/usb_hid_driver.h"

namespace tarvik::test {
namespace {

using EDeviceChange = CUSBHIDDriver::EDeviceChange;
using EReadResult = CHidDevice::EReadResult;
using sim::CSimulatedHidPlatform;
using Bytes = std::vector<std::uint8_t>;

// The platform reports this as the vendor id of its device, so enumeration checks and driver opens
// must use the same value.
constexpr int kVendorId = 0x1234;
constexpr std::uint8_t kSerialRead = 18;      // SR
// Asking for this makes the simulated device answer and then restart into its boot loader, which
// shows up as a removal notice followed by an arrival.
constexpr std::uint8_t kUpdateConnect = 232;  // UC

// Long enough for any machine; only a hang reaches it.
constexpr auto kPatience = std::chrono::seconds(10);

// The default profile, but with a boot loader that reattaches after 20 ms, so that a restart's
// removal and arrival come well within kPatience.
sim::CWardpostProfile QuickRestartProfile() {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.bootLoader.reattachDelayMs = 20;
    return profile;
}

// The request frame for a message id without payload, as a 65-byte report.
Bytes RequestReport(std::uint8_t messageId) {
    // Byte 0 is the report id and stays zero, the frame starts at byte 1, and everything after the
    // frame stays zero padding.
    Bytes report(CSimulatedHidPlatform::kReportLength, 0);
    report[1] = kSoh;
    report[3] = messageId;
    report[4] = kEtx;
    // The closing byte is the message id XORed with kEtx, so each message id gets its own closing
    // byte.
    report[5] = static_cast<std::uint8_t>(messageId ^ kEtx);
    return report;
}

class SimulatedHidPlatformTest : public testing::Test {
protected:
    // A failed open is recorded with the platform's error text, but the test goes on and the
    // caller gets the null pointer.
    std::unique_ptr<CHidDevice> Open() {
        std::string error;
        auto device = platform.OpenDevice(CSimulatedHidPlatform::kDevicePath, error);
        EXPECT_TRUE(device) << error;
        return device;
    }

    // Each test gets a fresh platform with the default profile, so faults and notices left by one
    // test do not reach the next.
    CSimulatedHidPlatform platform{sim::DefaultWardpostProfile(), kVendorId};
};

TEST_F(SimulatedHidPlatformTest, ListsOneWardpostWith65ByteReports) {
    const std::vector<HidDeviceInfo> present = platform.EnumerateDevices();

    ASSERT_EQ(present.size(), 1u);
    EXPECT_EQ(present[0].path, CSimulatedHidPlatform::kDevicePath);
    EXPECT_EQ(present[0].vendorId, kVendorId);
    EXPECT_EQ(present[0].productId, 2);
    // Both lengths are 65 because each report carries 64 data bytes behind the report id byte.
    const HidCapabilities caps = Open()->Capabilities();
    EXPECT_EQ(caps.inputReportLength, 65u);
    EXPECT_EQ(caps.outputReportLength, 65u);
}

TEST_F(SimulatedHidPlatformTest, SplitsAnswersInto64ByteReportsWithZeroPadding) {
    const auto device = Open();
    // 36 payload bytes make a 41-byte frame. Two frames take 82 bytes and so span two 64-byte
    // reports, and the second report ends in 46 zero bytes.
    const sim::CPayload payload(36, 0x77);  // a 41-byte frame
    // Both frames are queued before the first read, so the reads see them already packed together.
    platform.WithDevice([&](sim::CVirtualWardpost& wardpost) {
        wardpost.SendSpontaneous(40, payload);
        wardpost.SendSpontaneous(40, payload);
    });
    Bytes stream;
    std::vector<std::size_t> lengths;
    std::array<std::uint8_t, 260> report{};

    for (int i = 0; i < 2; ++i) {
        std::size_t length = 0;
        ASSERT_EQ(device->ReadReport(report.data(), 65, length), EReadResult::Report);
        lengths.push_back(length);
        EXPECT_EQ(report[0], 0);
        // Only bytes 1 to 64 of each report carry the stream; byte 0, the report id, is checked to
        // be zero and then left out.
        stream.insert(stream.end(), report.begin() + 1, report.begin() + 65);
    }

    EXPECT_EQ(lengths, (std::vector<std::size_t>{65, 65}));
    const std::vector<std::uint8_t> frame = sim::BuildFrame(40, payload);
    Bytes expected = frame;
    expected.insert(expected.end(), frame.begin(), frame.end());
    // Frames are packed back to back across report boundaries rather than one frame per report,
    // and the stream is zero filled up to 128 bytes, the data of two reports.
    expected.resize(128, 0);
    EXPECT_EQ(stream, expected);
}

TEST_F(SimulatedHidPlatformTest, AWakeEndsAWaitingRead) {
    const auto device = Open();
    // The wake races the read: it can land before ReadReport starts waiting or while it waits, and
    // the test expects Woken either way.
    std::thread waker([&] { device->WakeRead(); });
    std::array<std::uint8_t, 65> report{};
    std::size_t length = 0;

    EXPECT_EQ(device->ReadReport(report.data(), report.size(), length), EReadResult::Woken);
    waker.join();
}

TEST_F(SimulatedHidPlatformTest, ADisconnectedDeviceIsGoneAndComesBackAsANewOne) {
    const auto device = Open();
    platform.WithDevice(
        [](sim::CVirtualWardpost& wardpost) { wardpost.InjectFault(sim::CFault::Disconnect()); });
    const Bytes request = RequestReport(kSerialRead);
    // The injected disconnect has not taken the device away yet, so this write still takes all 65
    // bytes; the read after it is the first call to find the device gone.
    ASSERT_EQ(device->WriteReport(request.data(), request.size()), 65u);
    std::array<std::uint8_t, 65> report{};
    std::size_t length = 0;

    EXPECT_EQ(device->ReadReport(report.data(), report.size(), length), EReadResult::Gone);
    // Once gone, the handle stays gone: its error text is the ENODEV text, writes take zero bytes,
    // and the device is neither listed nor openable.
    EXPECT_EQ(device->LastReadError(), ErrnoText(ENODEV));
    EXPECT_EQ(device->WriteReport(request.data(), request.size()), 0u);
    EXPECT_TRUE(platform.EnumerateDevices().empty());
    std::string error;
    EXPECT_FALSE(platform.OpenDevice(CSimulatedHidPlatform::kDevicePath, error));
    EXPECT_FALSE(error.empty());

    // Reattaching brings the device back, but the handle from before it left stays Gone; only a
    // handle opened afterwards reaches the device.
    platform.WithDevice([](sim::CVirtualWardpost& wardpost) { wardpost.Reattach(); });
    EXPECT_EQ(device->ReadReport(report.data(), report.size(), length), EReadResult::Gone);
    const auto again = Open();
    ASSERT_EQ(again->WriteReport(request.data(), request.size()), 65u);
    EXPECT_EQ(again->ReadReport(report.data(), report.size(), length), EReadResult::Report);

    // The platform has recorded one notice for leaving and one for coming back, in that order, and
    // the arrival names the same device path.
    const std::vector<DeviceNotice> notices = platform.TakeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].kind, EDeviceNotice::Removal);
    EXPECT_EQ(notices[1].kind, EDeviceNotice::Arrival);
    EXPECT_EQ(notices[1].path, CSimulatedHidPlatform::kDevicePath);
}

// A reader that comes late, only once the device is back from a restart, still
// gets what the device sent before it left, through the handle of that stay;
// what the device sends after it is back goes to the new handle only.
TEST(SimulatedHidRestartTest, WhatWasSentBeforeAndAfterARestartIsKeptApart) {
    // This test builds its own platform with the quick profile instead of using the fixture.
    CSimulatedHidPlatform platform{QuickRestartProfile(), kVendorId};
    std::string error;
    const auto before = platform.OpenDevice(CSimulatedHidPlatform::kDevicePath, error);
    ASSERT_TRUE(before) << error;
    const Bytes request = RequestReport(kUpdateConnect);
    // The answer to this request is queued on this handle before the device leaves for its
    // restart.
    ASSERT_EQ(before->WriteReport(request.data(), request.size()), 65u);
    std::vector<EDeviceNotice> notices;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // Polls without sleeping until both notices have come or kPatience has passed; a hang then
    // fails at the assertion below rather than blocking the run.
    while (notices.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        for (const DeviceNotice& notice : platform.TakeNotices()) {
            notices.push_back(notice.kind);
        }
    }
    ASSERT_EQ(notices,
              (std::vector<EDeviceNotice>{EDeviceNotice::Removal, EDeviceNotice::Arrival}));
    const auto after = platform.OpenDevice(CSimulatedHidPlatform::kDevicePath, error);
    ASSERT_TRUE(after) << error;
    const sim::CPayload greeting(3, 0x5A);
    // Sent only after the device is back, so this frame must reach the new handle and never the
    // old one.
    platform.WithDevice(
        [&](sim::CVirtualWardpost& wardpost) { wardpost.SendSpontaneous(40, greeting); });
    std::array<std::uint8_t, 65> report{};
    std::size_t length = 0;

    // The old handle still yields the answer queued before the restart, and after that only Gone,
    // never the greeting.
    ASSERT_EQ(before->ReadReport(report.data(), report.size(), length), EReadResult::Report);
    const std::vector<std::uint8_t> answer = sim::BuildFrame(kUpdateConnect, {});
    // The frame starts after the report id byte, so it is compared from offset 1.
    EXPECT_TRUE(std::equal(answer.begin(), answer.end(), report.begin() + 1));
    EXPECT_EQ(before->ReadReport(report.data(), report.size(), length), EReadResult::Gone);

    ASSERT_EQ(after->ReadReport(report.data(), report.size(), length), EReadResult::Report);
    const std::vector<std::uint8_t> frame = sim::BuildFrame(40, greeting);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), report.begin() + 1));
}

// The real driver over the simulated Wardpost, as a front end runs it.
class SimulatedWardpostLinkTest : public testing::Test {
protected:
    // The data-ready callback is set before Initialize, so it is already in place when the driver
    // starts.
    SimulatedWardpostLinkTest() {
        driver.SetDataReadyNotifier([this] { dataReady.Notify(); });
        driver.Initialize();
    }

    bool Send(std::uint8_t messageId) {
        // Only the message id is set in an otherwise zeroed frame buffer; SendBytes turns it into
        // the bytes that go out.
        CFrameBuffer frame{};
        frame[kMessageIdOffset] = messageId;
        std::uint32_t error = 0;
        return driver.SendBytes(frame, error);
    }

    // Reads until a whole frame has come in; null when none comes.
    std::unique_ptr<CTstMsg> Receive() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::array<std::uint8_t, 4096> buffer{};
        while (parser.IsEmpty() && std::chrono::steady_clock::now() < deadline) {
            // The count is taken before the read, so a notify that comes between an empty read and
            // the wait still ends the wait instead of being lost.
            const std::uint64_t seen = dataReady.Count();
            const std::size_t count = driver.ReadBytes(buffer.data(), buffer.size());
            if (count == 0) {
                dataReady.WaitForCount(seen + 1);
            }
            // Bytes may arrive split over several reads; the parser joins them until it holds a
            // whole frame, and a read of zero bytes adds nothing.
            parser.ParseReceivedBytes(buffer.data(), count);
        }
        return parser.RemoveHead();
    }

    // Hands every notice that came to the driver; what the driver answered.
    std::vector<EDeviceChange> PassNotices() {
        std::vector<EDeviceChange> changes;
        for (const DeviceNotice& notice : platform.TakeNotices()) {
            // Notices go to the driver in the order they came, and its answers are kept in that
            // same order.
            changes.push_back(driver.HandleDeviceChange(notice));
        }
        return changes;
    }

    // Passes notices on until one the driver answers with `change` has come.
    // Answers that came in the same batch after it are kept for the next wait.
    bool WaitForChange(EDeviceChange change) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            const auto found = std::find(m_changes.begin(), m_changes.end(), change);
            if (found != m_changes.end()) {
                // Answers up to and including the match are dropped and later ones stay, so
                // waiting for Detached and then Attached works even when both came in one batch.
                m_changes.erase(m_changes.begin(), found + 1);
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            const std::vector<EDeviceChange> passed = PassNotices();
            m_changes.insert(m_changes.end(), passed.begin(), passed.end());
            // Yields between polls, so the simulated device's own threads can run while the test
            // waits.
            std::this_thread::yield();
        }
    }

    // Members are built in this order, so the platform and notifier exist before the driver that
    // is given them, and they are destroyed after it.
    CSimulatedHidPlatform platform{QuickRestartProfile(), kVendorId};
    CRecordingNotifier notifier;
    CDataReadySignal dataReady;
    CReceiveParser parser;
    CUSBHIDDriver driver{platform, notifier};
    // Answers to notices passed on that no wait has taken yet.
    std::deque<EDeviceChange> m_changes;
};

TEST_F(SimulatedWardpostLinkTest, ReadsTheSerialNumber) {
    // The one simulated device has product id 2, so opening by vendor and product id finds it.
    ASSERT_TRUE(driver.OpenDevice(kVendorId, 2));

    ASSERT_TRUE(Send(kSerialRead));
    const std::unique_ptr<CTstMsg> answer = Receive();

    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->MessageId(), kSerialRead);
    ASSERT_EQ(answer->Length(), 12);
    // The serial number text sits in payload bytes 4 to 11 of the 12-byte answer.
    EXPECT_EQ(std::string(answer->m_frame.begin() + kPayloadOffset + 4,
                          answer->m_frame.begin() + kPayloadOffset + 12),
              "WD004711");
    // A clean exchange leaves no messages with the notifier.
    EXPECT_TRUE(notifier.Messages().empty());
}

TEST_F(SimulatedWardpostLinkTest, FollowsAnUnplugAndAReplugThroughNotices) {
    ASSERT_TRUE(driver.OpenDevice(kVendorId, 2));
    platform.WithDevice(
        [](sim::CVirtualWardpost& wardpost) { wardpost.InjectFault(sim::CFault::Disconnect()); });

    // The send is still accepted; the removal notice that follows makes the driver answer Detached
    // and drop the connection.
    ASSERT_TRUE(Send(kSerialRead));
    EXPECT_EQ(PassNotices(), std::vector<EDeviceChange>{EDeviceChange::Detached});
    EXPECT_FALSE(driver.IsConnected());

    platform.WithDevice([](sim::CVirtualWardpost& wardpost) { wardpost.Reattach(); });
    // The arrival notice alone makes the driver reopen the device, with no OpenDevice call from
    // the test.
    EXPECT_EQ(PassNotices(), std::vector<EDeviceChange>{EDeviceChange::Attached});
    ASSERT_TRUE(Send(kSerialRead));
    const std::unique_ptr<CTstMsg> answer = Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->MessageId(), kSerialRead);
}

TEST_F(SimulatedWardpostLinkTest, ARestartIntoTheBootLoaderLeavesAndComesBack) {
    ASSERT_TRUE(driver.OpenDevice(kVendorId, 2));

    // The answer comes back before the device leaves; the restart's removal and arrival notices
    // follow on the device's own timing.
    ASSERT_TRUE(Send(kUpdateConnect));
    const std::unique_ptr<CTstMsg> answer = Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->MessageId(), kUpdateConnect);

    // The notices come later on the device's own timing, so they are waited for rather than taken
    // once.
    EXPECT_TRUE(WaitForChange(EDeviceChange::Detached));
    EXPECT_TRUE(WaitForChange(EDeviceChange::Attached));
    EXPECT_TRUE(driver.IsConnected());
    bool inBootLoader = false;
    // After the restart the device runs its boot loader, and the driver has reconnected to it
    // through the arrival notice.
    platform.WithDevice(
        [&](sim::CVirtualWardpost& wardpost) { inBootLoader = wardpost.InBootLoader(); });
    EXPECT_TRUE(inBootLoader);
}

}  // namespace
}  // namespace tarvik::test

/*
 * Tests the Windows HID device behind CHidDevice on a single open Wardpost over the fake calls.
 * ReadReport runs one overlapped read at a time and can be ended by a report, a wake or an unplug.
 * A read interrupted by a wake stays in flight and is finished by the next call, which the fake's
 * read counters show. Writes return the bytes taken, or 0 when the fake holds writes or the
 * interface is gone. Releasing the device must cancel the read in flight before the handle closes,
 * which the fake checks when it is destroyed.
 */
#include "usb/windows/windows_hid_device.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "usb/usb_hid_driver.h"
#include "windows_fixture.h"

namespace tarvik::test {
namespace {

// One open Wardpost, read on the test's own thread unless a test says so.
class WindowsDeviceTest : public WindowsPlatformTest {
protected:
    void SetUp() override {
        calls.Plug(Wardpost());
        std::string error;
        // The platform takes the path in UTF-8, and the fake knows it in UTF-16, so it is
        // converted here.
        device = platform.OpenDevice(Utf16ToUtf8(kWardpostPath), error);
        ASSERT_NE(device, nullptr) << error;
    }

    struct Read {
        CHidDevice::EReadResult result;
        Bytes report;
    };
    Read ReadOne() {
        // The buffer has the driver's full size. The report is trimmed to the length read only
        // when a report came, so Woken and Gone results compare as empty.
        Bytes report(CUSBHIDDriver::kReportBufferBytes);
        std::size_t length = 0;
        const CHidDevice::EReadResult result =
            device->ReadReport(report.data(), report.size(), length);
        report.resize(result == CHidDevice::EReadResult::Report ? length : 0);
        return {result, report};
    }
    std::unique_ptr<CHidDevice> device;
};

Bytes Report(std::uint8_t first) {
    // 65 bytes matches the default input report length of the fake's Interface, so the fake takes
    // the report whole. Byte 0 stays zero and byte 1 tells the reports apart.
    Bytes report(65, 0);
    report[1] = first;
    return report;
}

TEST_F(WindowsDeviceTest, AReportThatCameBeforeTheReadIsReadWhole) {
    calls.DeliverReport(kWardpostPath, Report(0x01));
    const Read read = ReadOne();
    EXPECT_EQ(read.result, CHidDevice::EReadResult::Report);
    EXPECT_EQ(read.report, Report(0x01));
}

TEST_F(WindowsDeviceTest, AReadWaitsForTheDevicesReport) {
    // The read runs on another thread so that the test can wait until the fake shows it pending
    // before the report is delivered.
    auto reading = std::async(std::launch::async, [this] { return ReadOne(); });
    ASSERT_TRUE(calls.WaitUntilReading(kWardpostPath));
    calls.DeliverReport(kWardpostPath, Report(0x02));
    const Read read = reading.get();
    EXPECT_EQ(read.result, CHidDevice::EReadResult::Report);
    EXPECT_EQ(read.report, Report(0x02));
}

TEST_F(WindowsDeviceTest, AWakeBeforeTheReadIsKeptAndTheInterruptedReadLosesNoReport) {
    device->WakeRead();
    EXPECT_EQ(ReadOne().result, CHidDevice::EReadResult::Woken);
    // The read was started before the wake was seen, so it stays in flight after ReadOne returns
    // Woken.
    EXPECT_EQ(calls.ReadsStarted(), 1);

    // The report ends the read the wake interrupted; no second read starts.
    calls.DeliverReport(kWardpostPath, Report(0x03));
    const Read read = ReadOne();
    EXPECT_EQ(read.result, CHidDevice::EReadResult::Report);
    EXPECT_EQ(read.report, Report(0x03));
    EXPECT_EQ(calls.ReadsStarted(), 1);
}

TEST_F(WindowsDeviceTest, AReportAlreadySentIsTakenBeforeAWakeWhichIsKept) {
    calls.DeliverReport(kWardpostPath, Report(0x04));
    device->WakeRead();
    // The report delivered first is returned ahead of the wake. The wake stays set, so the next
    // read ends Woken at once.
    const Read read = ReadOne();
    EXPECT_EQ(read.result, CHidDevice::EReadResult::Report);
    EXPECT_EQ(read.report, Report(0x04));
    EXPECT_EQ(ReadOne().result, CHidDevice::EReadResult::Woken);
}

TEST_F(WindowsDeviceTest, AWakeEndsAWaitingRead) {
    auto reading = std::async(std::launch::async, [this] { return ReadOne(); });
    ASSERT_TRUE(calls.WaitUntilReading(kWardpostPath));
    device->WakeRead();
    EXPECT_EQ(reading.get().result, CHidDevice::EReadResult::Woken);
}

TEST_F(WindowsDeviceTest, AnUnplugDuringAReadEndsItAsGoneForGood) {
    auto reading = std::async(std::launch::async, [this] { return ReadOne(); });
    ASSERT_TRUE(calls.WaitUntilReading(kWardpostPath));
    calls.Unplug(kWardpostPath);

    EXPECT_EQ(reading.get().result, CHidDevice::EReadResult::Gone);
    // The error text is the code the fake's Unplug ends reads with, followed in brackets by the
    // fake's ErrorText for that code.
    EXPECT_EQ(device->LastReadError(), "1167 (system text 1167)");
    // Once gone, later reads return Gone without starting a new read, so ReadsStarted stays at 1.
    EXPECT_EQ(ReadOne().result, CHidDevice::EReadResult::Gone);
    EXPECT_EQ(calls.ReadsStarted(), 1);
}

TEST_F(WindowsDeviceTest, AReadOnAnUnpluggedDeviceIsGoneAtOnce) {
    calls.Unplug(kWardpostPath);
    EXPECT_EQ(ReadOne().result, CHidDevice::EReadResult::Gone);
    EXPECT_EQ(device->LastReadError(), "1167 (system text 1167)");
}

TEST_F(WindowsDeviceTest, LettingGoOfTheDeviceCancelsTheReadInFlightFirst) {
    // After Woken, the read started by ReadOne is still in flight when the device is released.
    device->WakeRead();
    ASSERT_EQ(ReadOne().result, CHidDevice::EReadResult::Woken);
    device.reset();
    // The fake fails the test had the handle been closed with the read in flight.
    EXPECT_EQ(calls.ReadsCancelled(), 1);
}

TEST_F(WindowsDeviceTest, WritesWholeReportsAndFailsWhenTheDeviceTakesNone) {
    const Bytes report = Report(0x01);
    // The full 65 bytes taken are the return value, and the fake records the report unchanged.
    EXPECT_EQ(device->WriteReport(report.data(), report.size()), 65u);
    EXPECT_EQ(calls.Written(kWardpostPath), std::vector<Bytes>{report});

    calls.HoldWrites(true);
    EXPECT_EQ(device->WriteReport(report.data(), report.size()), 0u);
    // Writes are released before the unplug, so the last 0 is caused by the unplug alone.
    calls.HoldWrites(false);
    calls.Unplug(kWardpostPath);
    EXPECT_EQ(device->WriteReport(report.data(), report.size()), 0u);
}

TEST(WindowsDeviceWithoutInputTest, OnlyWaitsForTheWake) {
    CFakeWin32Calls calls;
    CWindowsHidPlatform platform(calls);
    // The input report length is 0, so there are no reports to read and the device must not start
    // a read.
    calls.Plug({kWardpostPath, kVendorId, kProductId, {0, 65}});
    std::string error;
    const auto device = platform.OpenDevice(Utf16ToUtf8(kWardpostPath), error);
    ASSERT_NE(device, nullptr) << error;

    device->WakeRead();
    std::uint8_t buffer[260];
    std::size_t length = 0;
    // The buffer size does not matter here. With no input report length, ReadReport only waits for
    // the wake, so ReadsStarted stays at 0.
    EXPECT_EQ(device->ReadReport(buffer, sizeof buffer, length), CHidDevice::EReadResult::Woken);
    EXPECT_EQ(calls.ReadsStarted(), 0);
}

}  // namespace
}  // namespace tarvik::test

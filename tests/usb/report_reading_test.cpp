/*
 * Checks how the driver's receive thread turns input reports from the fake HID platform into bytes
 * for ReadBytes. The report ID byte is dropped, and the rest goes into a ring of 1023 bytes in
 * arrival order. The data-ready notifier fires once those bytes can be read. Most tests queue
 * reports on the fake and then call WaitUntilReading, which returns once the thread is blocked in
 * a read again; by then every queued report has been handled. Other tests cover a full ring that
 * makes the thread wait for room, and how closing, destruction, removal notices, device-gone calls
 * and replugging end or restart the thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device_gone_log.h"
#include "driver_fixture.h"

namespace tarvik::test {
namespace {

using EDeviceChange = CUSBHIDDriver::EDeviceChange;

// An input report of `length` bytes: report ID 0, then data bytes counting on
// from `first`.
Bytes InputReport(std::size_t length, std::uint8_t first) {
    // Byte 0 stays zero as the report ID. Data bytes wrap modulo 256: with length 65 and first 200
    // they run 200..255 and then 0..7.
    Bytes report(length, 0);
    for (std::size_t i = 1; i < length; ++i) {
        report[i] = static_cast<std::uint8_t>(first + i - 1);
    }
    return report;
}

Bytes DataOf(const Bytes& report) {
    // An empty report and a report holding only its ID both give no data bytes.
    return report.empty() ? Bytes{} : Bytes(report.begin() + 1, report.end());
}

// A read woken to let the device go: how every connection ends, no error.
constexpr const char* kWokenTrace = "ReadLoop: woken to let the device go\n";

// The trace of a read that found the device gone, in the fake's words.
std::string ReadErrorTrace(const char* error) {
    return std::string("ReadLoop: read says the device is gone: ") + error + "\n";
}

// Concatenates the parts in order. This is the byte stream ReadAll should return for reports read
// one after another, since no report boundary is kept in the ring.
Bytes Joined(const std::vector<Bytes>& parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

using ReportReadingTest = DriverTest;

TEST_F(ReportReadingTest, PutsTheDataBytesOfEachReportIntoTheRingInOrder) {
    ConnectAndRead();
    // An answer frame padded to the report length, then one more report.
    Bytes answer(65, 0);
    const Bytes frame = {0x01, 0x02, 0x12, 0x57, 0x44, 0x03, 0x06};
    // The frame sits right after the report ID. The zero padding after it counts as data too, so
    // each report adds 64 bytes.
    std::copy(frame.begin(), frame.end(), answer.begin() + 1);
    const Bytes next = InputReport(65, 100);

    platform.QueueInputReport(kDevicePath, answer);
    platform.QueueInputReport(kDevicePath, next);
    // Once the thread reads again, both reports have been taken off the fake and their bytes are
    // in the ring.
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));

    // 128 bytes: the padded answer followed directly by the second report.
    EXPECT_EQ(ReadAll(), Joined({DataOf(answer), DataOf(next)}));
    // ReadAll drains the ring, so a second call finds nothing.
    EXPECT_TRUE(ReadAll().empty());
}

TEST_F(ReportReadingTest, TracesEachRead) {
    driver.Initialize();
    Connect();
    // Waiting before queueing makes the first read block with nothing available, so the order of
    // the traces below is fixed.
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));
    platform.QueueInputReport(kDevicePath, InputReport(65, 0));
    // An empty report is traced as a zero length packet, and the thread then goes back to waiting
    // rather than ending.
    platform.QueueInputReport(kDevicePath, {});
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));

    const std::vector<std::string> expected = {
        "ReadLoop starting outer loop\n",          "ReadLoop: starting inner loop\n",
        "ReadLoop: waiting for an input report\n", "ReadLoop: read gave 65 bytes\n",
        "ReadLoop: waiting for an input report\n", "ReadLoop: read gave 0 bytes\n",
        "ReadLoop: zero length packet received\n", "ReadLoop: waiting for an input report\n",
    };
    // The second WaitUntilReading ensures the last trace is the third wait, so exactly eight lines
    // are expected.
    EXPECT_EQ(notifier.Traces(), expected);
}

TEST_F(ReportReadingTest, ShortAndEmptyReportsAddOnlyTheirDataBytes) {
    ConnectAndRead();
    const Bytes shortReport = InputReport(10, 1);

    // Neither the empty report nor the one holding only report ID 0 adds bytes. Only the 10-byte
    // report adds its 9 data bytes.
    platform.QueueInputReport(kDevicePath, {});
    platform.QueueInputReport(kDevicePath, {0});
    platform.QueueInputReport(kDevicePath, shortReport);
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));

    EXPECT_EQ(ReadAll(), DataOf(shortReport));
    // One signal for three reports: reports without data bytes do not call the notifier.
    EXPECT_EQ(dataReady.Count(), 1u);
}

TEST_F(ReportReadingTest, ReadBytesTakesNoMoreThanItsCapacity) {
    ConnectAndRead();
    const Bytes report = InputReport(65, 0);
    platform.QueueInputReport(kDevicePath, report);
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));

    Bytes first(30);
    // ReadBytes stops at its capacity. 30 of the 64 bytes come out, and the other 34 stay in the
    // ring in order.
    ASSERT_EQ(driver.ReadBytes(first.data(), first.size()), 30u);

    const Bytes data = DataOf(report);
    EXPECT_EQ(first, Bytes(data.begin(), data.begin() + 30));
    EXPECT_EQ(ReadAll(), Bytes(data.begin() + 30, data.end()));
}

TEST_F(ReportReadingTest, DataReadyComesWhenTheBytesCanBeRead) {
    ConnectAndRead();
    const Bytes report = InputReport(65, 7);

    platform.QueueInputReport(kDevicePath, report);
    // The notifier is the only wait here, so once it fired all 64 bytes must already be readable.
    ASSERT_TRUE(dataReady.WaitForCount(1));

    EXPECT_EQ(ReadAll(), DataOf(report));
}

TEST_F(ReportReadingTest, AClearedDataReadyNotifierIsNotCalledAgain) {
    ConnectAndRead();
    // Each 2-byte report carries one data byte, so 100 reports give 100 bytes and up to 100
    // data-ready calls.
    for (std::uint8_t i = 0; i < 100; ++i) {
        platform.QueueInputReport(kDevicePath, InputReport(2, i));
    }
    ASSERT_TRUE(dataReady.WaitForCount(1));

    // The notifier is cleared while the thread may still be handling reports. The count is taken
    // after clearing, so any later call would show as a rise.
    driver.SetDataReadyNotifier(nullptr);
    const std::uint64_t calls = dataReady.Count();
    Bytes received = ReadAll();
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));

    EXPECT_EQ(dataReady.Count(), calls);
    const Bytes rest = ReadAll();
    received.insert(received.end(), rest.begin(), rest.end());
    // No byte is lost across the notifier change: the reads before and after it together hold all
    // 100.
    EXPECT_EQ(received.size(), 100u);
}

// 17 reports of 64 data bytes: 1088 bytes, more than the 1023 the ring holds.
class FullRingTest : public DriverTest {
protected:
    static constexpr std::size_t kReports = 17;

    // Leaves the thread blocked for room. Fifteen reports give 960 bytes, and the 16th fills the
    // last 63 places. The remaining 65 bytes wait outside the ring.
    void FillTheRing() {
        ConnectAndRead();
        for (std::size_t i = 0; i < kReports; ++i) {
            // Report i starts its data at 65 * i modulo 256, so the reports differ and a misplaced
            // one shows up in the comparison.
            const Bytes report = InputReport(65, static_cast<std::uint8_t>(64 * i + i));
            platform.QueueInputReport(kDevicePath, report);
            // stream collects the data bytes in the order the driver should hand them out.
            stream.insert(stream.end(), report.begin() + 1, report.end());
        }
        // Fifteen whole reports, then the one that filled the ring.
        ASSERT_TRUE(dataReady.WaitForCount(16));
    }

    Bytes stream;
};

TEST_F(FullRingTest, BytesThatFindNoRoomWaitForItInsteadOfBeingLost) {
    FillTheRing();

    // The first ReadAll gets exactly what the ring holds, 1023 bytes. WaitUntilReading then
    // confirms the thread found room, stored the other 65 and went back to reading.
    const Bytes first = ReadAll();
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));
    const Bytes rest = ReadAll();

    EXPECT_EQ(first, Bytes(stream.begin(), stream.begin() + 1023));
    EXPECT_EQ(Joined({first, rest}), stream);
}

TEST_F(FullRingTest, ClosingLetsGoOfADeviceWaitingForRoom) {
    FillTheRing();

    // The thread is waiting for room, not in a read, yet closing must still end it and close the
    // device.
    driver.CloseDevice();

    EXPECT_TRUE(platform.WaitUntilClosed(kDevicePath));
    // What the ring took before the close can still be read out.
    EXPECT_FALSE(ReadAll().empty());
}

TEST_F(FullRingTest, DestructionEndsAThreadWaitingForRoom) {
    // A driver of its own, so that it is destroyed inside the test while its thread waits for
    // room.
    auto local = std::make_unique<CUSBHIDDriver>(platform, notifier);
    CDataReadySignal localDataReady;
    // The lambda holds a reference to localDataReady.
    local->SetDataReadyNotifier([&] { localDataReady.Notify(); });
    local->Initialize();
    platform.Plug({kDevicePath, kVendorId, kProductId});
    ASSERT_TRUE(local->OpenDevice(kVendorId, kProductId));
    for (std::size_t i = 0; i < kReports; ++i) {
        platform.QueueInputReport(kDevicePath, InputReport(65, 0));
    }
    ASSERT_TRUE(localDataReady.WaitForCount(16));

    // Reset here while localDataReady still exists. Locals are destroyed in reverse order, so at
    // scope end the signal would go before the driver.
    local.reset();

    EXPECT_TRUE(platform.WaitUntilClosed(kDevicePath));
}

TEST_F(ReportReadingTest, WhatADeviceSentBeforeItLeftIsStillRead) {
    // A device answers and then leaves the bus, as it does to restart; the
    // removal may be handled before the answer was read.
    ConnectAndRead();
    const Bytes answer = InputReport(65, 7);
    platform.QueueInputReport(kDevicePath, answer);
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));

    // The removal is handled while the answer's bytes are already in the ring. Detaching ends the
    // connection but leaves those bytes readable.
    ASSERT_EQ(driver.HandleDeviceChange({EDeviceNotice::Removal, kDevicePath, 0}),
              EDeviceChange::Detached);
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_EQ(ReadAll(), DataOf(answer));
}

TEST_F(ReportReadingTest, RemovalDuringAPendingReadClosesAndAReplugStartsAfresh) {
    ConnectAndRead();
    platform.QueueInputReport(kDevicePath, InputReport(65, 0));
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));

    // Detached comes back at once, while the thread may still be inside its read.
    ASSERT_EQ(driver.HandleDeviceChange({EDeviceNotice::Removal, kDevicePath, 0}),
              EDeviceChange::Detached);
    EXPECT_FALSE(driver.IsConnected());

    // Once the device is back, the bytes of the last connection are not
    // handed out any more, even before the thread let go of it.
    platform.Plug({kDevicePath, kVendorId, kProductId});
    ASSERT_EQ(driver.HandleDeviceChange({EDeviceNotice::Arrival, kDevicePath, 0}),
              EDeviceChange::Attached);
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));
    // The arrival drops the bytes of the earlier connection, so nothing is readable until the new
    // device sends.
    EXPECT_TRUE(ReadAll().empty());

    const Bytes report = InputReport(65, 50);
    platform.QueueInputReport(kDevicePath, report);
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));
    EXPECT_EQ(ReadAll(), DataOf(report));
    // The old thread ends as every connection does: woken, with no error traced.
    EXPECT_TRUE(notifier.WaitForTrace(kWokenTrace));
}

TEST_F(ReportReadingTest, ClosingWakesTheThreadWhichLetsGoOfTheDevice) {
    ConnectAndRead();

    driver.CloseDevice();

    EXPECT_TRUE(platform.WaitUntilClosed(kDevicePath));
    EXPECT_TRUE(notifier.WaitForTrace(kWokenTrace));
}

TEST_F(ReportReadingTest, ADeviceGoneUnderTheThreadIsNotReadAgainUntilFoundAgain) {
    ConnectAndRead();

    // Unplugging makes the blocked read fail, and the fake names the reason with kDeviceGone,
    // which the trace quotes.
    platform.Unplug(kDevicePath);
    ASSERT_TRUE(notifier.WaitForTrace(ReadErrorTrace(CFakeHidPlatform::kDeviceGone)));
    // The removal notice has not been handled yet: the device still counts as
    // connected, but the thread does not read it again.
    ASSERT_TRUE(notifier.WaitForTrace("ReadLoop: creating file failed\n"));
    // IsConnected follows handled notices, not the thread's failed read.
    EXPECT_TRUE(driver.IsConnected());

    // Handling the queued removal notice is what disconnects and closes the device.
    for (const DeviceNotice& notice : platform.TakeNotices()) {
        driver.HandleDeviceChange(notice);
    }
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_TRUE(platform.WaitUntilClosed(kDevicePath));

    platform.Plug({kDevicePath, kVendorId, kProductId});
    std::vector<EDeviceChange> changes;
    for (const DeviceNotice& notice : platform.TakeNotices()) {
        changes.push_back(driver.HandleDeviceChange(notice));
    }
    // The replug yields one arrival, which reconnects and starts reading again.
    EXPECT_EQ(changes, std::vector<EDeviceChange>{EDeviceChange::Attached});
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));
    const Bytes report = InputReport(65, 9);
    platform.QueueInputReport(kDevicePath, report);
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));
    EXPECT_EQ(ReadAll(), DataOf(report));
}

TEST_F(ReportReadingTest, ADeviceGoneWithoutRemovalNoticeIsClosedAndTheNextArrivalOpens) {
    CDeviceGoneLog gone;
    // The notifier receives the connection number the thread read under, which HandleDeviceGone
    // takes back.
    driver.SetDeviceGoneNotifier([&](std::uint32_t connection) { gone.Notify(connection); });
    ConnectAndRead();
    const std::uint32_t connection = driver.ConnectionNumber();

    // The removal notice is lost; only the read learns that the device left.
    platform.Unplug(kDevicePath);
    // Discarding the notices drops the removal, so only the device-gone call tells the driver.
    platform.TakeNotices();
    ASSERT_EQ(gone.WaitForCalls(1), std::vector<std::uint32_t>{connection});

    EXPECT_EQ(driver.HandleDeviceGone(connection), EDeviceChange::Detached);
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_TRUE(platform.WaitUntilClosed(kDevicePath));
    // Reported once: the same notice again is nothing new.
    EXPECT_EQ(driver.HandleDeviceGone(connection), EDeviceChange::Other);

    platform.Plug({kDevicePath, kVendorId, kProductId});
    ASSERT_EQ(driver.HandleDeviceChange({EDeviceNotice::Arrival, kDevicePath, 0}),
              EDeviceChange::Attached);
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));
    const Bytes report = InputReport(65, 21);
    platform.QueueInputReport(kDevicePath, report);
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));
    EXPECT_EQ(ReadAll(), DataOf(report));
    // Still a single call: the new connection, read without error, is not reported gone.
    EXPECT_EQ(gone.WaitForCalls(1).size(), 1u);
}

TEST_F(ReportReadingTest, AGoneNoticeLateForItsDeviceLeavesTheNextOneOpen) {
    CDeviceGoneLog gone;
    driver.SetDeviceGoneNotifier([&](std::uint32_t connection) { gone.Notify(connection); });
    ConnectAndRead();
    platform.Unplug(kDevicePath);
    const std::vector<std::uint32_t> connections = gone.WaitForCalls(1);
    ASSERT_EQ(connections.size(), 1u);

    // The removal notice came first, and the device is back already.
    for (const DeviceNotice& notice : platform.TakeNotices()) {
        driver.HandleDeviceChange(notice);
    }
    platform.Plug({kDevicePath, kVendorId, kProductId});
    ASSERT_EQ(driver.HandleDeviceChange({EDeviceNotice::Arrival, kDevicePath, 0}),
              EDeviceChange::Attached);

    // The gone notice names the first connection, while the arrival started a later one. It is
    // ignored, and the device stays open.
    EXPECT_EQ(driver.HandleDeviceGone(connections[0]), EDeviceChange::Other);
    EXPECT_TRUE(driver.IsConnected());
    EXPECT_TRUE(platform.WaitUntilReading(kDevicePath));
}

TEST_F(ReportReadingTest, DestructionEndsTheThreadAndClosesTheDevice) {
    // Here the thread is blocked in a read, not waiting for room, when the driver is destroyed.
    auto local = std::make_unique<CUSBHIDDriver>(platform, notifier);
    local->Initialize();
    platform.Plug({kDevicePath, kVendorId, kProductId});
    ASSERT_TRUE(local->OpenDevice(kVendorId, kProductId));
    ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));

    local.reset();

    EXPECT_TRUE(platform.WaitUntilClosed(kDevicePath));
}

}  // namespace
}  // namespace tarvik::test

/*
 * Tests the Linux hidraw device handles: report lengths taken from the report descriptor, the
 * texts of refused opens, writes, and reads that keep report boundaries, honour a wake and notice
 * a device that has left. HidrawDeviceTest opens nodes plugged into the fixture's testbed through
 * the platform, while HidrawReadTest reads from a CReportNode that hands out whole reports. Reads
 * run on their own thread through CPendingRead, so a read that never ends fails the test after a
 * bound and is woken, instead of hanging the run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "hidraw_fixture.h"
#include "report_node.h"
#include "usb/linux/hidraw_open.h"

namespace tarvik::test {
namespace {

using EReadResult = CHidDevice::EReadResult;

constexpr auto kGenerousBound = std::chrono::seconds(10);
// 64 data bytes plus the report id byte in front.
constexpr std::size_t kWardpostReportBytes = 65;

// Input report 1 of 32 bytes, output report 2 of 16 bytes.
const Bytes kNumberedDescriptor = {0x75, 0x08, 0x85, 0x01, 0x95, 0x20, 0x81,
                                   0x02, 0x85, 0x02, 0x95, 0x10, 0x91, 0x02};

// Bytes first, first plus one, and so on, wrapping past 255, so every position can be told apart;
// Counting(64, 65) carries on where Counting(64, 1) stops.
Bytes Counting(std::size_t length, std::uint8_t first) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// Puts report id 0 in front, as a device without numbered reports writes and reads its reports.
Bytes WithIdZero(Bytes report) {
    report.insert(report.begin(), 0);
    return report;
}

struct ReadOutcome {
    EReadResult result = EReadResult::Gone;
    Bytes report;
};

ReadOutcome ReadNow(CHidDevice& device) {
    ReadOutcome outcome;
    // 260 bytes is more than any report here, so no read is cut short; afterwards the buffer is
    // shrunk to the length read, or to nothing when no report came.
    outcome.report.resize(260);
    std::size_t length = 0;
    outcome.result = device.ReadReport(outcome.report.data(), outcome.report.size(), length);
    outcome.report.resize(outcome.result == EReadResult::Report ? length : 0);
    return outcome;
}

// A read on a thread of its own, as the receive thread does it.
class CPendingRead {
public:
    explicit CPendingRead(CHidDevice& device)
        : m_device(device), m_outcome(std::async(std::launch::async, ReadNow, std::ref(device))) {}

    // The outcome, once the read has ended; should it still wait after a
    // generous bound, the test fails and the read is woken.
    ReadOutcome Outcome() {
        if (m_outcome.wait_for(kGenerousBound) == std::future_status::timeout) {
            ADD_FAILURE() << "the read did not end";
            // Waking lets the get() below return, so a read that hangs fails the test instead of
            // blocking it forever.
            m_device.WakeRead();
        }
        return m_outcome.get();
    }

private:
    CHidDevice& m_device;
    std::future<ReadOutcome> m_outcome;
};

class HidrawDeviceTest : public HidrawTest {
protected:
    std::unique_ptr<CHidDevice> Open(const std::string& path) {
        std::string error;
        std::unique_ptr<CHidDevice> device = platform.OpenDevice(path, error);
        EXPECT_TRUE(device) << error;
        // A successful open must also leave the error text empty.
        EXPECT_EQ(error, "");
        return device;
    }
};

TEST_F(HidrawDeviceTest, ReportLengthsComeFromTheDescriptorWithTheIdByte) {
    const auto wardpost = Open(testbed.Plug({"hidraw0"}));
    // This node numbers its reports, so its lengths are the descriptor's 32 and 16 bytes plus one
    // byte each for the id.
    const auto numbered = Open(testbed.Plug({"hidraw1", 0x1209, 3, kNumberedDescriptor}));
    ASSERT_TRUE(wardpost && numbered);

    EXPECT_EQ(wardpost->Capabilities().inputReportLength, kWardpostReportBytes);
    EXPECT_EQ(wardpost->Capabilities().outputReportLength, kWardpostReportBytes);
    EXPECT_EQ(numbered->Capabilities().inputReportLength, 33u);
    EXPECT_EQ(numbered->Capabilities().outputReportLength, 17u);
}

TEST_F(HidrawDeviceTest, RefusalsNameTheNodeAndTheCause) {
    // The 4097 makes this node's descriptor one byte longer than the 4096 the expected text below
    // names as the limit.
    const std::string tooLong = testbed.Plug({"hidraw0", 0x1209, 2, WardpostDescriptor(64), 4097});
    const std::string malformed = testbed.Plug({"hidraw1", 0x1209, 2, {0x09, 0x01, 0xB4}});
    // A node with no one to answer its descriptor requests.
    testbed.AddRecords(
        "P: /devices/virtual/hidraw/hidraw2\n"
        "N: hidraw2\n"
        "E: SUBSYSTEM=hidraw\n"
        "E: DEVNAME=/dev/hidraw2\n");

    // Each refusal names the /dev node and its cause; hidraw9 was never plugged, so the open
    // itself fails.
    const std::pair<std::string, std::string> refusals[] = {
        {tooLong,
         "The report descriptor of /dev/hidraw0 is 4097 bytes long, more than the kernel's "
         "maximum of 4096"},
        {malformed,
         "The report descriptor of /dev/hidraw1 is malformed: Pop at offset 2 without a Push"},
        {"/dev/hidraw2",
         "Cannot read the report descriptor of /dev/hidraw2: Inappropriate ioctl for device"},
        {"/dev/hidraw9", "Cannot open /dev/hidraw9: No such file or directory"},
    };
    for (const auto& [path, text] : refusals) {
        std::string error;
        EXPECT_FALSE(platform.OpenDevice(path, error)) << path;
        EXPECT_EQ(error, text);
    }
}

TEST(HidrawOpenFailureText, PermissionDeniedNamesTheRuleToInstall) {
    // EACCES gets advice on installing the udev rule, while EBUSY gets the plain system error
    // text.
    EXPECT_EQ(OpenFailureText("/dev/hidraw3", EACCES),
              "Permission denied opening /dev/hidraw3: install resources/udev/70-wardpost.rules "
              "(see README) and plug the device in again");
    EXPECT_EQ(OpenFailureText("/dev/hidraw3", EBUSY),
              "Cannot open /dev/hidraw3: Device or resource busy");
}

TEST_F(HidrawDeviceTest, WritesTheWholeOutputReport) {
    const std::string path = testbed.Plug({"hidraw0"});
    const auto device = Open(path);
    ASSERT_TRUE(device);
    // A 65-byte report, id 0 and then bytes 1 to 64, which must reach the node whole, id included.
    const Bytes report = WithIdZero(Counting(64, 1));

    EXPECT_EQ(device->WriteReport(report.data(), report.size()), kWardpostReportBytes);
    EXPECT_EQ(testbed.ReceiveBytes(path, kWardpostReportBytes), report);
}

// Reading, on a node that keeps report boundaries as hidraw does.
class HidrawReadTest : public testing::Test {
protected:
    // Both lengths are 65, and the node does not number its reports.
    static constexpr ReportLengths kWardpostLengths{kWardpostReportBytes, kWardpostReportBytes,
                                                    false};

    // Reads as the receive thread does, so that a read left waiting for more
    // of a report fails the test instead of hanging it.
    static ReadOutcome Read(CReportNode& node) { return CPendingRead(node.Device()).Outcome(); }

    CReportNode wardpost{kWardpostLengths};
};

TEST_F(HidrawReadTest, ReadsOneReportPerCallWithReportIdZeroInFront) {
    // Two reports back to back.
    wardpost.SendReport(Counting(64, 1));
    // Sent back to back, the two still have to come out as two reads of one report each.
    wardpost.SendReport(Counting(64, 65));

    const ReadOutcome firstRead = Read(wardpost);
    EXPECT_EQ(firstRead.result, EReadResult::Report);
    EXPECT_EQ(firstRead.report, WithIdZero(Counting(64, 1)));
    const ReadOutcome secondRead = Read(wardpost);
    EXPECT_EQ(secondRead.result, EReadResult::Report);
    EXPECT_EQ(secondRead.report, WithIdZero(Counting(64, 65)));
}

TEST_F(HidrawReadTest, AShortReportIsReadAsTheWholeReportItIs) {
    wardpost.SendReport(Counting(10, 1));
    // The 10-byte report is read alone and is not filled up from the report after it.
    wardpost.SendReport(Counting(64, 11));

    EXPECT_EQ(Read(wardpost).report, WithIdZero(Counting(10, 1)));
    EXPECT_EQ(Read(wardpost).report, WithIdZero(Counting(64, 11)));
}

TEST_F(HidrawReadTest, NumberedReportsAreReadAsTheyCome) {
    // Input report 1 of 32 bytes and, shorter, input report 3 of 4 bytes.
    CReportNode numbered({33, 17, true});
    Bytes report = Counting(32, 0x40);
    // Numbered reports carry their own id in front, so no zero is added and each is read as sent.
    report.insert(report.begin(), 1);
    const Bytes shortReport = {3, 0xA1, 0xA2, 0xA3, 0xA4};
    numbered.SendReport(report);
    numbered.SendReport(shortReport);

    const ReadOutcome first = Read(numbered);
    EXPECT_EQ(first.result, EReadResult::Report);
    EXPECT_EQ(first.report, report);
    EXPECT_EQ(Read(numbered).report, shortReport);
}

TEST_F(HidrawReadTest, WakeReadEndsAWaitingReadAndIsKeptUntilOneWaits) {
    CPendingRead waiting(wardpost.Device());
    // The wake can land before the read starts waiting or while it waits; either way the read ends
    // Woken and keeps the EAGAIN text.
    wardpost.Device().WakeRead();
    EXPECT_EQ(waiting.Outcome().result, EReadResult::Woken);
    EXPECT_EQ(wardpost.Device().LastReadError(), "11 (Resource temporarily unavailable)");

    // Given before the read, the wake is kept: a report already waiting is
    // taken first, as a device that answered just before leaving is heard
    // out, and the read after it ends.
    wardpost.SendReport(Counting(64, 1));
    // A report is already waiting when this wake is given.
    wardpost.Device().WakeRead();
    EXPECT_EQ(Read(wardpost).report, WithIdZero(Counting(64, 1)));
    EXPECT_EQ(Read(wardpost).result, EReadResult::Woken);
}

TEST_F(HidrawReadTest, ReportsSentBeforeTheDeviceLeftAreReadBeforeItIsGone) {
    wardpost.SendReport(Counting(64, 1));
    // The report sent before the unplug stays readable; only the read after it is Gone, with the
    // ENODEV text.
    wardpost.Unplug();

    EXPECT_EQ(Read(wardpost).report, WithIdZero(Counting(64, 1)));
    EXPECT_EQ(Read(wardpost).result, EReadResult::Gone);
    EXPECT_EQ(wardpost.Device().LastReadError(), "19 (No such device)");
}

TEST_F(HidrawDeviceTest, AnUnpluggedDeviceIsGoneForGood) {
    const std::string path = testbed.Plug({"hidraw0"});
    const auto device = Open(path);
    ASSERT_TRUE(device);

    CPendingRead waiting(*device);
    // Unplugging ends a read that is already waiting.
    testbed.Unplug(path);

    EXPECT_EQ(waiting.Outcome().result, EReadResult::Gone);
    // The stand-in node reads as ended where hidraw says EIO.
    EXPECT_EQ(device->LastReadError(), "19 (No such device)");
    // Once gone, later reads stay Gone and writes take no bytes.
    EXPECT_EQ(ReadNow(*device).result, EReadResult::Gone);
    const Bytes report = WithIdZero(Counting(64, 1));
    EXPECT_EQ(device->WriteReport(report.data(), report.size()), 0u);
}

}  // namespace
}  // namespace tarvik::test

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "hidraw_fixture.h"
#include "usb/linux/hidraw_open.h"

namespace tarvik::test {
namespace {

using EReadResult = CHidDevice::EReadResult;

constexpr auto kGenerousBound = std::chrono::seconds(10);
constexpr std::size_t kWardpostReportBytes = 65;

// Input report 1 of 32 bytes, output report 2 of 16 bytes.
const Bytes kNumberedDescriptor = {0x75, 0x08, 0x85, 0x01, 0x95, 0x20, 0x81,
                                   0x02, 0x85, 0x02, 0x95, 0x10, 0x91, 0x02};

Bytes Counting(std::size_t length, std::uint8_t first) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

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
        EXPECT_EQ(error, "");
        return device;
    }
};

TEST_F(HidrawDeviceTest, ReportLengthsComeFromTheDescriptorWithTheIdByte) {
    const auto wardpost = Open(testbed.Plug({"hidraw0"}));
    const auto numbered = Open(testbed.Plug({"hidraw1", 0x1209, 3, kNumberedDescriptor}));
    ASSERT_TRUE(wardpost && numbered);

    EXPECT_EQ(wardpost->Capabilities().inputReportLength, kWardpostReportBytes);
    EXPECT_EQ(wardpost->Capabilities().outputReportLength, kWardpostReportBytes);
    EXPECT_EQ(numbered->Capabilities().inputReportLength, 33u);
    EXPECT_EQ(numbered->Capabilities().outputReportLength, 17u);
}

TEST_F(HidrawDeviceTest, RefusalsNameTheNodeAndTheCause) {
    const std::string tooLong = testbed.Plug({"hidraw0", 0x1209, 2, WardpostDescriptor(64), 4097});
    const std::string malformed = testbed.Plug({"hidraw1", 0x1209, 2, {0x09, 0x01, 0xB4}});
    // A node with no one to answer its descriptor requests.
    testbed.AddRecords(
        "P: /devices/virtual/hidraw/hidraw2\n"
        "N: hidraw2\n"
        "E: SUBSYSTEM=hidraw\n"
        "E: DEVNAME=/dev/hidraw2\n");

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
    const Bytes report = WithIdZero(Counting(64, 1));

    EXPECT_EQ(device->WriteReport(report.data(), report.size()), kWardpostReportBytes);
    EXPECT_EQ(testbed.ReceiveBytes(path, kWardpostReportBytes), report);
}

TEST_F(HidrawDeviceTest, ReadsOneReportPerCallWithReportIdZeroInFront) {
    const std::string path = testbed.Plug({"hidraw0"});
    const auto device = Open(path);
    ASSERT_TRUE(device);
    // Two reports back to back: the node does not keep them apart by itself.
    const Bytes both = Counting(128, 1);
    const Bytes first(both.begin(), both.begin() + 64);
    const Bytes second(both.begin() + 64, both.end());
    testbed.SendReport(path, both);

    const ReadOutcome firstRead = ReadNow(*device);
    EXPECT_EQ(firstRead.result, EReadResult::Report);
    EXPECT_EQ(firstRead.report, WithIdZero(first));
    const ReadOutcome secondRead = ReadNow(*device);
    EXPECT_EQ(secondRead.result, EReadResult::Report);
    EXPECT_EQ(secondRead.report, WithIdZero(second));
}

TEST_F(HidrawDeviceTest, AReportSentInPiecesIsReadWhole) {
    const std::string path = testbed.Plug({"hidraw0"});
    const auto device = Open(path);
    ASSERT_TRUE(device);
    const Bytes report = Counting(64, 1);

    testbed.SendReport(path, Bytes(report.begin(), report.begin() + 10));
    CPendingRead read(*device);
    testbed.SendReport(path, Bytes(report.begin() + 10, report.end()));

    const ReadOutcome outcome = read.Outcome();
    EXPECT_EQ(outcome.result, EReadResult::Report);
    EXPECT_EQ(outcome.report, WithIdZero(report));
}

TEST_F(HidrawDeviceTest, NumberedReportsAreReadAsTheyCome) {
    const std::string path = testbed.Plug({"hidraw0", 0x1209, 2, kNumberedDescriptor});
    const auto device = Open(path);
    ASSERT_TRUE(device);
    Bytes report = Counting(32, 0x40);
    report.insert(report.begin(), 1);
    testbed.SendReport(path, report);

    const ReadOutcome outcome = ReadNow(*device);
    EXPECT_EQ(outcome.result, EReadResult::Report);
    EXPECT_EQ(outcome.report, report);
}

TEST_F(HidrawDeviceTest, WakeReadEndsAWaitingReadAndIsKeptUntilOneWaits) {
    const std::string path = testbed.Plug({"hidraw0"});
    const auto device = Open(path);
    ASSERT_TRUE(device);

    CPendingRead waiting(*device);
    device->WakeRead();
    EXPECT_EQ(waiting.Outcome().result, EReadResult::Woken);

    // Given before the read, the wake ends it before the waiting report.
    testbed.SendReport(path, Counting(64, 1));
    device->WakeRead();
    EXPECT_EQ(ReadNow(*device).result, EReadResult::Woken);
    EXPECT_EQ(ReadNow(*device).report, WithIdZero(Counting(64, 1)));
}

TEST_F(HidrawDeviceTest, AnUnpluggedDeviceIsGoneForGood) {
    const std::string path = testbed.Plug({"hidraw0"});
    const auto device = Open(path);
    ASSERT_TRUE(device);

    CPendingRead waiting(*device);
    testbed.Unplug(path);

    EXPECT_EQ(waiting.Outcome().result, EReadResult::Gone);
    // The stand-in node reads as ended where hidraw says EIO.
    EXPECT_EQ(device->LastReadError(), "19 (No such device)");
    EXPECT_EQ(ReadNow(*device).result, EReadResult::Gone);
    const Bytes report = WithIdZero(Counting(64, 1));
    EXPECT_EQ(device->WriteReport(report.data(), report.size()), 0u);
}

}  // namespace
}  // namespace tarvik::test

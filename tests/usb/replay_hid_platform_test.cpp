/*
 * Tests the replay platform built from a list of captured events. Attach events become devices,
 * Output events are the requests expected in order, and Input events are the reports that answer
 * them. Requests are built with the real command parser, so recorded and sent bytes agree byte for
 * byte. The tests check that answers come in order, that a recorded restart becomes a removal
 * followed by a new device, and that a differing or extra request ends the replay. Ending passes
 * one message to the end callback and takes the device away. Recordings that do not start with a
 * device are refused.
 */
#include "sim/replay_hid_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/command_parser.h"

namespace tarvik::test {
namespace {

using capture::CCaptureEvent;
using EKind = CCaptureEvent::EKind;
using EReadResult = CHidDevice::EReadResult;
using sim::CReplayHidPlatform;
using Bytes = std::vector<std::uint8_t>;

// The vendor used by every recorded device. The first device has product 2, and the one after the
// restart has the boot product.
constexpr int kVendorId = 0x1209;
constexpr int kBootProductId = 3;

// Discards the parser's error text; a failed parse still fails the test through the EXPECT_TRUE in
// Request.
class CIgnoredErrors : public CErrorReporter {
public:
    void ShowError(const std::string&) override {}
};

// A request as the driver writes it, without the report ID: the frame of a
// command text, zero padding to 64 bytes.
Bytes Request(const std::string& text) {
    // ParseCommand fills the frame, and CompleteFrame's result gives the frame's size. That many
    // bytes are copied into 64 zeroed ones, so the rest is zero padding.
    CFrameBuffer frame{};
    CIgnoredErrors errors;
    EXPECT_TRUE(ParseCommand(text, frame, errors)) << text;
    const std::size_t size = *CompleteFrame(frame);
    Bytes data(64, 0);
    std::copy_n(frame.begin(), size, data.begin());
    return data;
}

// An input report's data bytes, padded to 64 as the device sends them.
Bytes Answer(std::initializer_list<std::uint8_t> bytes) {
    Bytes data(bytes);
    data.resize(64, 0);
    return data;
}

// The other event fields keep their default values; only kind, vendor and product matter for an
// attach.
CCaptureEvent Attach(int productId = 2) {
    CCaptureEvent event;
    event.kind = EKind::Attach;
    event.vendorId = kVendorId;
    event.productId = productId;
    return event;
}
CCaptureEvent Output(const std::string& text) {
    return {EKind::Output, 0, Request(text), 0, 0};
}
CCaptureEvent Input(const Bytes& data) {
    return {EKind::Input, 0, data, 0, 0};
}

const Bytes kGreeting = Answer({0x01, 0x00, 0x40, 0x03, 0x43});
const Bytes kSerialAnswer = Answer({0x01, 0x02, 0x12, 0x57, 0x44, 0x03, 0x06});
const Bytes kSecondHalf = Answer({0x77});
const Bytes kRestartAnswer = Answer({0x01, 0x00, 0xe8, 0x03, 0xeb});
const Bytes kBootAnswer = Answer({0x01, 0x00, 0xe9, 0x03, 0xea});

// A login's first request answered in two reports, an update's restart into
// the boot loader, and the boot loader's first answer.
std::vector<CCaptureEvent> Recording() {
    // The greeting comes before any request, so it is read on open. SR is answered by two reports,
    // PR 260 by none, and UC by one report after which the device restarts as the boot product,
    // where VR gets the boot answer.
    return {Attach(),
            Input(kGreeting),
            Output("SR"),
            Input(kSerialAnswer),
            Input(kSecondHalf),
            Output("PR 260"),
            Output("UC"),
            Input(kRestartAnswer),
            Attach(kBootProductId),
            Output("VR"),
            Input(kBootAnswer)};
}

class ReplayHidPlatformTest : public testing::Test {
protected:
    // A null platform carries the reason in `error`. Every end reason is appended to m_ended. The
    // loop in NamesARequestThatDiffersByItsCommandTextOrItsBytes calls this again to get a fresh
    // platform for each case.
    void SetUp() override {
        std::string error;
        m_platform = CReplayHidPlatform::Create(
            Recording(), [this](const std::string& why) { m_ended.push_back(why); }, error);
        ASSERT_TRUE(m_platform) << error;
    }

    // Expects exactly one device present and opens it, returning null when there is none or the
    // open fails.
    std::unique_ptr<CHidDevice> Open() {
        const std::vector<HidDeviceInfo> present = m_platform->EnumerateDevices();
        EXPECT_EQ(present.size(), 1u);
        if (present.empty()) {
            return nullptr;
        }
        std::string error;
        auto device = m_platform->OpenDevice(present[0].path, error);
        EXPECT_TRUE(device) << error;
        return device;
    }

    // Prepends report ID 0, so every request is written as 65 bytes.
    static std::size_t Write(CHidDevice& device, const std::string& text) {
        Bytes report = Request(text);
        report.insert(report.begin(), 0);
        return device.WriteReport(report.data(), report.size());
    }

    // The next report's data bytes; fails on anything but a report.
    static Bytes Read(CHidDevice& device) {
        // The buffer is larger than a report, so an overlong report would show up as a wrong
        // length instead of being cut to fit.
        std::uint8_t buffer[260] = {};
        std::size_t length = 0;
        EXPECT_EQ(device.ReadReport(buffer, sizeof buffer, length), EReadResult::Report);
        EXPECT_EQ(length, 65u);
        EXPECT_EQ(buffer[0], 0) << "report ID";
        // The max keeps the range valid if a failed read left length at 0; the report ID byte is
        // dropped.
        return Bytes(buffer + 1, buffer + std::max<std::size_t>(length, 1));
    }

    // What a read says when no report waits: woken first, so that it never blocks.
    static EReadResult ReadWhenIdle(CHidDevice& device) {
        // Calling WakeRead first makes ReadReport return at once when nothing is queued. Tests use
        // this to see whether the replay has more for the host without hanging.
        device.WakeRead();
        std::uint8_t buffer[65];
        std::size_t length = 0;
        return device.ReadReport(buffer, sizeof buffer, length);
    }

    // Exactly one end reason is allowed; a second one would mean the replay reported ending twice.
    void ExpectEndedWith(const std::string& why) {
        ASSERT_EQ(m_ended.size(), 1u);
        EXPECT_EQ(m_ended[0], why);
    }

    std::unique_ptr<CReplayHidPlatform> m_platform;
    std::vector<std::string> m_ended;
};

TEST_F(ReplayHidPlatformTest, AnswersEachRequestWithItsRecordedReportsInOrder) {
    const auto device = Open();
    ASSERT_TRUE(device);
    EXPECT_EQ(m_platform->EnumerateDevices()[0].vendorId, kVendorId);
    EXPECT_EQ(m_platform->EnumerateDevices()[0].productId, 2);
    EXPECT_EQ(device->Capabilities().inputReportLength, 65u);
    EXPECT_EQ(device->Capabilities().outputReportLength, 65u);

    // What came before the first request comes on open.
    EXPECT_EQ(Read(*device), kGreeting);
    // Nothing more comes before the first request is written.
    EXPECT_EQ(ReadWhenIdle(*device), EReadResult::Woken);
    EXPECT_EQ(Write(*device, "SR"), 65u);
    EXPECT_EQ(Read(*device), kSerialAnswer);
    EXPECT_EQ(Read(*device), kSecondHalf);
    // A request recorded without an answer gets none.
    EXPECT_EQ(Write(*device, "PR 260"), 65u);
    EXPECT_EQ(ReadWhenIdle(*device), EReadResult::Woken);
    EXPECT_TRUE(m_ended.empty());
    EXPECT_TRUE(m_platform->TakeNotices().empty());
}

// The removal and the new device appear only after the restart answer has been read and a further
// read found nothing. The old handle reads Gone from then on, its path can no longer be opened,
// and it writes nothing, while the new device has a different path and the boot product.
TEST_F(ReplayHidPlatformTest, LeavesAfterTheReportsBeforeALaterAttachAndComesBackAsANewDevice) {
    const auto device = Open();
    ASSERT_TRUE(device);
    const std::string firstPath = m_platform->EnumerateDevices()[0].path;
    Read(*device);
    Write(*device, "SR");
    Read(*device);
    Read(*device);
    Write(*device, "PR 260");
    ASSERT_EQ(Write(*device, "UC"), 65u);
    // The answer before the restart is heard out; the host's next read finds
    // the device gone.
    EXPECT_EQ(Read(*device), kRestartAnswer);
    EXPECT_TRUE(m_platform->TakeNotices().empty());
    EXPECT_EQ(ReadWhenIdle(*device), EReadResult::Woken);

    const std::vector<DeviceNotice> notices = m_platform->TakeNotices();
    ASSERT_EQ(notices.size(), 2u);
    std::uint8_t buffer[65];
    std::size_t length = 0;
    EXPECT_EQ(device->ReadReport(buffer, sizeof buffer, length), EReadResult::Gone);
    EXPECT_EQ(device->ReadReport(buffer, sizeof buffer, length), EReadResult::Gone);
    EXPECT_EQ(notices[0].kind, EDeviceNotice::Removal);
    EXPECT_EQ(notices[0].path, firstPath);
    EXPECT_EQ(notices[1].kind, EDeviceNotice::Arrival);
    const std::vector<HidDeviceInfo> present = m_platform->EnumerateDevices();
    ASSERT_EQ(present.size(), 1u);
    EXPECT_NE(present[0].path, firstPath);
    EXPECT_EQ(notices[1].path, present[0].path);
    EXPECT_EQ(present[0].productId, kBootProductId);
    std::string error;
    EXPECT_FALSE(m_platform->OpenDevice(firstPath, error));
    EXPECT_EQ(Write(*device, "VR"), 0u) << "the old handle writes nowhere";

    const auto boot = Open();
    ASSERT_TRUE(boot);
    EXPECT_EQ(Write(*boot, "VR"), 65u);
    EXPECT_EQ(Read(*boot), kBootAnswer);
    EXPECT_TRUE(m_ended.empty());
}

// Request 2 is counted from 1 and compared with the second recorded Output. The write is refused
// with 0, and the message shows both requests as the replay renders them. Reports queued before
// the mismatch are still delivered; after that come one Woken read, then Gone, a single removal
// notice and no device.
TEST_F(ReplayHidPlatformTest, ARequestThatDiffersEndsTheReplayNamingItsNumberAndBothTexts) {
    const auto device = Open();
    ASSERT_TRUE(device);
    Read(*device);
    Write(*device, "SR");

    EXPECT_EQ(Write(*device, "PR 261"), 0u);

    ExpectEndedWith(
        "Replay: request 2 differs from the recording: sent \"PR 61 02 00 00\", recorded \"PR 60 "
        "02 00 00\"");
    // The answers already sent are still read; then the device is gone for good.
    EXPECT_EQ(Read(*device), kSerialAnswer);
    EXPECT_EQ(Read(*device), kSecondHalf);
    EXPECT_EQ(ReadWhenIdle(*device), EReadResult::Woken);
    std::uint8_t buffer[65];
    std::size_t length = 0;
    EXPECT_EQ(device->ReadReport(buffer, sizeof buffer, length), EReadResult::Gone);
    const std::vector<DeviceNotice> notices = m_platform->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, EDeviceNotice::Removal);
    EXPECT_TRUE(m_platform->EnumerateDevices().empty());
    EXPECT_EQ(Write(*device, "PR 260"), 0u);
    EXPECT_EQ(m_ended.size(), 1u) << "told once";
}

// Writing VR before the answer to UC was read runs into the recorded restart instead of a request,
// so the replay ends as request 4 and no device remains.
TEST_F(ReplayHidPlatformTest, ARequestWhereTheRecordedDeviceRestartsEndsTheReplay) {
    const auto device = Open();
    ASSERT_TRUE(device);
    for (const char* request : {"SR", "PR 260", "UC"}) {
        ASSERT_EQ(Write(*device, request), 65u) << request;
    }

    // Sent before the answer that came before the restart was read.
    EXPECT_EQ(Write(*device, "VR"), 0u);

    ExpectEndedWith(
        "Replay: request 4 differs from the recording: sent \"VR\", recorded the device leaving "
        "and coming back first");
    EXPECT_TRUE(m_platform->EnumerateDevices().empty());
}

// A request is named as a command text where its bytes hold a frame of the
// command table, else by its bytes.
TEST_F(ReplayHidPlatformTest, NamesARequestThatDiffersByItsCommandTextOrItsBytes) {
    // padded differs from SR only in its last byte. noFrame holds no command frame, so it is shown
    // by its bytes up to where the zero padding starts: "42 00 07".
    Bytes padded = Request("SR");
    padded[63] = 0x5a;
    Bytes noFrame(64, 0);
    noFrame[0] = 0x42;
    noFrame[2] = 0x07;
    std::string zeros;
    // SR's frame is 5 bytes, and 58 zero bytes plus the changed last byte bring each request to
    // 64, which is why both texts show every byte.
    for (int i = 0; i < 58; ++i) {
        zeros += " 00";
    }
    const struct {
        const char* name;
        Bytes request;
        std::string why;
    } cases[] = {
        {"no frame at all: its bytes up to the padding", noFrame,
         "Replay: request 1 differs from the recording: sent \"42 00 07\", recorded \"SR\""},
        {"the password of a new one left out", Request("PS secret"),
         "Replay: request 1 differs from the recording: sent \"PS ********\", recorded \"SR\""},
        {"the padding alone differs: every byte of both", padded,
         "Replay: request 1 differs from the recording: sent \"01 00 12 03 11" + zeros +
             " 5a\", recorded \"01 00 12 03 11" + zeros + " 00\""},
    };
    for (const auto& c : cases) {
        // SetUp does not clear m_ended, so the clear at the end of each iteration is what lets the
        // next case expect exactly one reason.
        SetUp();
        const auto device = Open();
        ASSERT_TRUE(device);
        Read(*device);
        Bytes report = c.request;
        report.insert(report.begin(), 0);

        EXPECT_EQ(device->WriteReport(report.data(), report.size()), 0u) << c.name;

        ASSERT_EQ(m_ended.size(), 1u) << c.name;
        EXPECT_EQ(m_ended[0], c.why) << c.name;
        m_ended.clear();
    }
}

// The recording holds one request. A second SR is refused with 0, and the replay ends with a
// message naming request 2 and leaves no device.
TEST(ReplayHidPlatform, ARequestBeyondTheEndOfTheRecordingEndsTheReplay) {
    std::vector<std::string> ended;
    std::string error;
    auto platform = CReplayHidPlatform::Create(
        {Attach(), Output("SR"), Input(kSerialAnswer)},
        [&](const std::string& why) { ended.push_back(why); }, error);
    ASSERT_TRUE(platform) << error;
    auto device = platform->OpenDevice(platform->EnumerateDevices().at(0).path, error);
    ASSERT_TRUE(device);
    Bytes report = Request("SR");
    report.insert(report.begin(), 0);
    EXPECT_EQ(device->WriteReport(report.data(), report.size()), 65u);

    EXPECT_EQ(device->WriteReport(report.data(), report.size()), 0u);

    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "Replay: request 2 goes beyond the end of the recording: sent \"SR\"");
    EXPECT_TRUE(platform->EnumerateDevices().empty());
}

// An empty recording and one whose first event is a request are both refused with their own error
// text. An empty end callback is accepted here because no platform is built.
TEST(ReplayHidPlatform, RefusesARecordingWithNoDeviceToReplay) {
    std::string error;
    EXPECT_FALSE(CReplayHidPlatform::Create({}, {}, error));
    EXPECT_EQ(error, "No device in it: expected the device's descriptors first.");
    EXPECT_FALSE(CReplayHidPlatform::Create({Output("SR"), Attach()}, {}, error));
    EXPECT_EQ(error, "Reports come before the device's descriptors.");
}

}  // namespace
}  // namespace tarvik::test

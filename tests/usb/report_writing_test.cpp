/*
 * Checks how SendBytes turns a parsed frame into one output report. The report holds report ID 0,
 * then SOH, length, message id, payload, ETX and an XOR check byte, zero-padded to the device's
 * output report length. ParsedFrame builds the input the way the command parser leaves it, and
 * ExpectedReport builds the report the fake platform should record. Other tests cover
 * WriteInterruptReport's 256-byte limit and its silence while disconnected. A table of send
 * failures gives, for each one, the error code SendBytes sets and the messages SendBytes and
 * ShowPortError show.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "protocol/message_frame.h"

namespace tarvik::test {
namespace {

// A frame as the command parser leaves it: length, message id and payload.
CFrameBuffer ParsedFrame(std::uint8_t messageId, std::uint8_t payloadLength) {
    CFrameBuffer frame{};
    frame[kLengthOffset] = payloadLength;
    frame[kMessageIdOffset] = messageId;
    // Payload bytes count up from 0xA0. The loop stops at kMaxPayload, so a larger length byte, as
    // in the PayloadOf37 case, writes no more than the buffer holds.
    for (std::uint8_t i = 0; i < payloadLength && i < kMaxPayload; ++i) {
        frame[kPayloadOffset + i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    return frame;
}

// Report ID 0, the complete frame, zero bytes up to the report length.
Bytes ExpectedReport(std::uint8_t messageId, std::uint8_t payloadLength, std::size_t reportLength) {
    Bytes report(reportLength, 0);
    // Index 0 is left zero as the report ID.
    std::size_t at = 1;
    report[at++] = kSoh;
    report[at++] = payloadLength;
    report[at++] = messageId;
    // The check is the XOR of length, message id, ETX and every payload byte; SOH is not in it.
    // With message id 17 and no payload this gives 0x00 ^ 0x11 ^ 0x03 = 0x12.
    std::uint8_t check = payloadLength ^ messageId ^ kEtx;
    for (std::uint8_t i = 0; i < payloadLength; ++i) {
        report[at] = static_cast<std::uint8_t>(0xA0 + i);
        check ^= report[at++];
    }
    report[at++] = kEtx;
    // The frame is five bytes plus the payload, so reportLength must exceed that by at least one
    // for the report ID.
    report[at] = check;
    return report;
}

struct CReportCase {
    std::uint8_t payloadLength;
    std::size_t outputReportLength;
};

// Lets gtest print a case as its payload and report lengths when a test fails.
void PrintTo(const CReportCase& reportCase, std::ostream* out) {
    *out << "payload " << int{reportCase.payloadLength} << ", report "
         << reportCase.outputReportLength;
}

class ReportLayoutTest : public DriverTest, public testing::WithParamInterface<CReportCase> {};

TEST_P(ReportLayoutTest, SendsOneFrameInOneZeroPaddedReport) {
    const CReportCase& reportCase = GetParam();
    // Input reports stay 65 bytes; only the output report length varies from case to case.
    Connect({65, reportCase.outputReportLength});
    CFrameBuffer frame = ParsedFrame(18, reportCase.payloadLength);
    std::uint32_t error = 0;

    EXPECT_TRUE(driver.SendBytes(frame, error));

    // Exactly one write, holding the whole frame followed by zeros up to the output report length.
    EXPECT_EQ(platform.Writes(kDevicePath),
              std::vector<Bytes>{
                  ExpectedReport(18, reportCase.payloadLength, reportCase.outputReportLength)});
    // Success leaves error at 0 and shows no message.
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(notifier.Messages().empty());
}

// A payload of 36 gives 5 + 36 = 41 frame bytes, 42 with the report ID, so a 42-byte report holds
// it with no padding. A 6-byte report holds the empty frame exactly, and 260 shows that a report
// may be longer than 256 bytes.
INSTANTIATE_TEST_SUITE_P(Frames, ReportLayoutTest,
                         testing::Values(CReportCase{0, 65}, CReportCase{2, 65},
                                         CReportCase{36, 65},  // the longest frame, 41 bytes
                                         CReportCase{36, 42},  // just fits after the report ID
                                         CReportCase{0, 6},    // 5 bytes after the report ID
                                         CReportCase{36, 260}));

using ReportWritingTest = DriverTest;

TEST_F(ReportWritingTest, VersionRequestReadsAsTheDeviceExpectsIt) {
    Connect();
    CFrameBuffer frame = ParsedFrame(17, 0);
    std::uint32_t error = 0;

    ASSERT_TRUE(driver.SendBytes(frame, error));

    // Written out byte by byte rather than through ExpectedReport, so a mistake shared by the
    // helper and the driver would still show.
    Bytes expected(65, 0);
    expected[1] = 0x01;
    expected[2] = 0x00;
    expected[3] = 0x11;
    expected[4] = 0x03;
    expected[5] = 0x12;
    EXPECT_EQ(platform.Writes(kDevicePath), std::vector<Bytes>{expected});
}

TEST_F(ReportWritingTest, RefusesMoreThan256BytesEvenWhereTheReportIsLonger) {
    Connect({65, 260});
    const Bytes bytes(257, 0x55);

    // The limit is on the bytes handed in, not on the report. 257 are refused with a message and 0
    // is returned; 256 are sent as a 260-byte report and 260 is returned.
    EXPECT_EQ(driver.WriteInterruptReport(bytes.data(), 257), 0u);
    EXPECT_EQ(driver.WriteInterruptReport(bytes.data(), 256), 260u);

    EXPECT_EQ(notifier.Messages(),
              std::vector<std::string>{"WriteInterruptReport: Report too large"});
}

TEST_F(ReportWritingTest, WritesNothingSilentlyWhileNotConnected) {
    const Bytes bytes(5, 0x55);

    // Without a connection the write returns 0 and shows nothing, unlike the size check.
    EXPECT_EQ(driver.WriteInterruptReport(bytes.data(), 5), 0u);

    EXPECT_TRUE(notifier.Messages().empty());
}

// One row per failure: whether to connect and with which caps, whether the fake fails writes, the
// payload length put in the frame, and the expected code and messages.
struct CSendFailure {
    const char* name;
    bool connected;
    HidCapabilities caps;
    bool writesFail;
    std::uint8_t payloadLength;
    std::uint32_t error;
    // What SendBytes shows, then what ShowPortError adds.
    std::vector<std::string> messages;
};

// Only the name is printed; it is also the test name given at instantiation.
void PrintTo(const CSendFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class SendFailureTest : public DriverTest, public testing::WithParamInterface<CSendFailure> {};

TEST_P(SendFailureTest, ShowsItsMessagesAndReportsItsCode) {
    const CSendFailure& failure = GetParam();
    if (failure.connected) {
        Connect(failure.caps);
    }
    if (failure.writesFail) {
        platform.FailWrites(kDevicePath);
    }
    CFrameBuffer frame = ParsedFrame(18, failure.payloadLength);
    std::uint32_t error = 0;

    EXPECT_FALSE(driver.SendBytes(frame, error));
    // ShowPortError gets the code SendBytes left and adds the port message after SendBytes' own
    // message and beep.
    driver.ShowPortError(error);

    EXPECT_EQ(error, failure.error);
    EXPECT_EQ(notifier.Messages(), failure.messages);
    if (failure.connected) {
        // No case gets a report to the device; a failing write records nothing either.
        EXPECT_TRUE(platform.Writes(kDevicePath).empty());
    }
}

// In FrameNotShorterThanTheReport, the 41-byte frame plus the report ID needs 42 bytes but the
// report holds 41. WriteInterruptReport refuses it, and SendMessage then reports the failed write.
// PayloadOf37 is stopped earlier by SendBytes' own size check.
INSTANTIATE_TEST_SUITE_P(
    Failures, SendFailureTest,
    testing::Values(CSendFailure{"NoDevice",
                                 false,
                                 {},
                                 false,
                                 0,
                                 kSendNoDevice,
                                 {"SendBytes: USB device not available", CRecordingNotifier::kBeep,
                                  "USB Port not open"}},
                    CSendFailure{"PayloadOf37",
                                 true,
                                 CFakeHidPlatform::kFullSpeedReports,
                                 false,
                                 37,
                                 kSendFrameTooLong,
                                 {"SendBytes: size limit exceeded", CRecordingNotifier::kBeep,
                                  "Report Size exceeded"}},
                    CSendFailure{"FrameNotShorterThanTheReport",
                                 true,
                                 {65, 41},
                                 false,
                                 36,
                                 kSendReportNotWritten,
                                 {"WriteInterruptReport: Report too large",
                                  "SendMessage: cannot write a report", CRecordingNotifier::kBeep,
                                  "Unknown USB port error"}},
                    CSendFailure{"WriteFails",
                                 true,
                                 CFakeHidPlatform::kFullSpeedReports,
                                 true,
                                 0,
                                 kSendReportNotWritten,
                                 {"SendMessage: cannot write a report", CRecordingNotifier::kBeep,
                                  "Unknown USB port error"}}),
    [](const testing::TestParamInfo<CSendFailure>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace tarvik::test

/*
 * Tests the payload layouts of device answers. Writers must produce the listed bytes, and reading
 * those bytes and writing them again must give them back. Readers are also run on frames built by
 * Received, where ETX and a check byte sit right after the payload. This shows that fields past a
 * short payload read as zero, while a whole-frame view reads those trailing bytes. Events answers
 * and the display filter for device texts are checked last.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/boot_loader_answers.h"
#include "protocol/device_answers.h"
#include "protocol/events_answer.h"
#include "protocol/message_frame.h"

namespace tarvik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A received message with the payload, and the frame bytes after it as the
// receive parser leaves them: ETX, check byte (here 0xCC), zeros.
CTstMsg Received(const Bytes& payload) {
    // Fills the payload from kPayloadOffset and puts ETX and 0xCC right after it, so a reader that
    // ignored the length would see them.
    CTstMsg message;
    message.m_frame[0] = kSoh;
    message.m_frame[kLengthOffset] = static_cast<std::uint8_t>(payload.size());
    for (std::size_t j = 0; j < payload.size(); ++j) {
        message.m_frame[kPayloadOffset + j] = payload[j];
    }
    message.m_frame[kPayloadOffset + payload.size()] = kEtx;
    message.m_frame[kPayloadOffset + payload.size() + 1] = 0xCC;
    return message;
}

CPayloadView View(const Bytes& payload) {
    // A view of exactly the vector's bytes, with no frame around them.
    return {payload.data(), payload.size()};
}

// Each layout's bytes as the device sends them: the writer makes exactly these,
// and what the reader takes from them the writer makes again.
TEST(AnswerLayouts, WritersMakeTheDocumentedBytesAndReadersTakeThemBack) {
    CVersionAnswer version;
    version.hardwareVersion = 0x05;
    version.softwareVersion = 0x04;
    version.text = "0400240120241200";
    CBootInfo boot;
    boot.bootLoaderStart = 0x00100000;
    boot.bootLoaderSize = 0x2000;
    boot.applicationStart = 0x00102000;
    boot.applicationSize = 0x0001E000;
    boot.bootPassword = 0x12345678;
    boot.bytesPerCommand = 32;
    boot.deviceHardwareVersion = 3;
    const CClockFields clock{2024, 1, 31, 3, 15, 45, 2};

    // Each case checks the writer's output against the listed bytes, then reads those bytes and
    // writes them again, so a reader that drops or misplaces a field fails the second check.
    // Worked numbers: 3456 mV is 0x0d80, sent as 80 0d. The year 2024 is 0x07e8, sent as e8 07.
    // Parameter 0x260 is sent low byte first, while its value 0x0102ABCD is sent high byte first.
    const struct {
        const char* what;
        Bytes written;
        Bytes expected;
        Bytes (*rewritten)(const Bytes&);
    } cases[] = {
        {"SR serial number",
         WriteDeviceText("WD004711"),
         {0, 0, 0, 0, 'W', 'D', '0', '0', '4', '7', '1', '1'},
         [](const Bytes& b) { return WriteDeviceText(ReadDeviceText(View(b))); }},
        {"PG short password, zero after it",
         WriteDeviceText("abc"),
         {0, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0},
         [](const Bytes& b) { return WriteDeviceText(ReadDeviceText(View(b))); }},
        {"VR",
         WriteVersion(version),
         {5,   4,   0,   0,   '0', '4', '0', '0', '2', '4',
          '0', '1', '2', '0', '2', '4', '1', '2', '0', '0'},
         [](const Bytes& b) { return WriteVersion(ReadVersion(View(b))); }},
        {"BS 3456 mV 85 %",
         WriteBatteryStatus({3456, 85}),
         {0, 0, 0, 0, 0x80, 0x0d, 85},
         [](const Bytes& b) { return WriteBatteryStatus(ReadBatteryStatus(View(b))); }},
        {"TG",
         WriteClock(clock),
         {0, 0, 0, 0, 0xe8, 0x07, 1, 31, 3, 15, 45, 2},
         [](const Bytes& b) { return WriteClock(ReadClock(View(b))); }},
        {"WC",
         WriteFourCounters({1, 0x01020304, 0xFFFFFFFF, 0}),
         {0, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0},
         [](const Bytes& b) { return WriteFourCounters(ReadFourCounters(View(b))); }},
        {"PR number little-endian, value big-endian",
         WriteParameter({0x260, 0x0102ABCD}),
         {0x60, 0x02, 0, 0, 0x01, 0x02, 0xab, 0xcd},
         [](const Bytes& b) { return WriteParameter(ReadParameter(View(b))); }},
        {"WH",
         WriteSensorsFitted(0x00000106),
         {0, 0, 0, 0, 0x06, 0x01, 0, 0},
         [](const Bytes& b) { return WriteSensorsFitted(ReadSensorsFitted(View(b))); }},
        {"WR two records",
         WriteEventsAnswer({0x1e5314b2, 0x3bbff18f}),
         {2, 0, 0, 0, 0xb2, 0x14, 0x53, 0x1e, 0x8f, 0xf1, 0xbf, 0x3b},
         [](const Bytes& b) { return WriteEventsAnswer(ReadEventsAnswer(View(b)).records); }},
        {"WA no records",
         WriteEventsAnswer({}),
         {0, 0, 0, 0},
         [](const Bytes& b) { return WriteEventsAnswer(ReadEventsAnswer(View(b)).records); }},
        {"UC",
         WriteBootInfo(boot),
         {0,    0,    0,    0,    0x00, 0x00, 0x10, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20,
          0x10, 0x00, 0x00, 0xe0, 0x01, 0x00, 0x78, 0x56, 0x34, 0x12, 0,    0,    32,   3},
         [](const Bytes& b) { return WriteBootInfo(ReadBootInfo(View(b))); }},
        {"UA error 4, auxiliary info 12345678",
         WriteErrorReport({4, 0x12345678}),
         {0, 0, 0, 0, 4, 0, 0, 0, 0x78, 0x56, 0x34, 0x12},
         [](const Bytes& b) { return WriteErrorReport(ReadErrorReport(View(b))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.written, c.expected);
        // Starts from the listed bytes, so the reader is checked against the layout itself and not
        // only against the writer.
        EXPECT_EQ(c.rewritten(c.expected), c.expected);
    }
}

TEST(AnswerLayouts, ReadersTakeTheFieldsTheToolUses) {
    // The text starts at payload byte 4, and the zero after '0' '4' ends it, so the '9' is not
    // read.
    const CVersionAnswer version = ReadVersion(Received({5, 4, 0, 0, '0', '4', 0, '9'}));
    EXPECT_EQ(version.hardwareVersion, 5);
    EXPECT_EQ(version.softwareVersion, 4);
    EXPECT_EQ(version.text, "04");  // a zero byte ends the text

    // Millivolts are little-endian: bd 0b is 0x0bbd, which is 3005.
    const CBatteryStatus battery = ReadBatteryStatus(Received({0, 0, 0, 0, 0xbd, 0x0b, 20}));
    EXPECT_EQ(battery.millivolts, 3005);
    EXPECT_EQ(battery.percent, 20);

    // The value bytes 00 00 02 bc read big-endian give 0x2bc, which is 700.
    EXPECT_EQ(ReadParameter(Received({0x51, 0x02, 0, 0, 0, 0, 0x02, 0xbc})).value, 700u);
    // Only eight text bytes are read; the ninth, 'q', is left out.
    EXPECT_EQ(ReadDeviceText(Received({0, 0, 0, 0, 'p', 'p', 'p', 'p', 'p', 'p', 'p', 'p', 'q'})),
              "pppppppp");

    const CErrorReport report = ReadErrorReport(Received({0, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(report.number, 12u);
    EXPECT_EQ(report.auxInfo, 1u);
}

// A handler reads a short answer's missing fields as zero; the display shows
// the frame as it is, ETX and check byte included.
TEST(AnswerLayouts, AShortMessageReadsZeroPastItsPayloadButTheWholeFrameDoesNot) {
    // A 5-byte payload carries only the low millivolt byte. The high byte and the percent lie past
    // it and read as zero, giving 0x0080.
    const CTstMsg shortBattery = Received({0, 0, 0, 0, 0x80});
    EXPECT_EQ(ReadBatteryStatus(shortBattery).millivolts, 0x0080);
    EXPECT_EQ(ReadBatteryStatus(shortBattery).percent, 0);

    // The whole-frame view ignores the length, so ETX becomes the high millivolt byte and the 0xCC
    // check byte becomes the percent.
    const CBatteryStatus shown = ReadBatteryStatus(CPayloadView::WholeFrame(shortBattery.m_frame));
    EXPECT_EQ(shown.millivolts, kEtx << 8 | 0x80);
    EXPECT_EQ(shown.percent, 0xCC);
}

TEST(AnswerLayouts, AnEventsAnswerKeepsOnlyTheAnnouncedRecordsInsideItsPayload) {
    const struct {
        const char* what;
        Bytes payload;
        std::uint32_t count;
        std::size_t records;
    } cases[] = {
        {"count as carried", {1, 0, 0, 0, 0xb2, 0x14, 0x53, 0x1e}, 1, 1},
        {"count beyond the payload", {20, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 20, 2},
        {"fewer announced than carried", {1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 1, 1},
        {"a part record is none", {2, 0, 0, 0, 1, 2, 3, 4, 5, 6}, 2, 1},
        {"shorter than the count itself", {5, 0, 0}, 5, 0},
        {"count 0", {0, 0, 0, 0, 1, 2, 3, 4}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is returned as sent. Records are the whole 4-byte groups after it, limited
        // both by the count and by what the payload holds. Count 20 over 8 record bytes gives 2,
        // count 2 over 6 bytes gives 1, and a 3-byte payload gives none.
        const CEventsAnswer answer = ReadEventsAnswer(Received(c.payload));
        EXPECT_EQ(answer.count, c.count);
        EXPECT_EQ(answer.records.size(), c.records);
    }
    // Record bytes b2 14 53 1e read little-endian as 0x1e5314b2.
    EXPECT_EQ(ReadEventsAnswer(Received({1, 0, 0, 0, 0xb2, 0x14, 0x53, 0x1e})).records,
              std::vector<std::uint32_t>{0x1e5314b2});
}

TEST(AnswerLayouts, ADeviceTextIsShownWithLettersAndDigitsOnly) {
    // Characters other than ASCII letters and digits each show as '?': here the hyphen, the single
    // byte 0xC4 and the blank. An empty text stays empty.
    EXPECT_EQ(ShownDeviceText("AB12-X7Z"), "AB12?X7Z");
    EXPECT_EQ(ShownDeviceText("A\xC4z 9"), "A?z?9");
    EXPECT_EQ(ShownDeviceText(""), "");
}

}  // namespace
}  // namespace tarvik

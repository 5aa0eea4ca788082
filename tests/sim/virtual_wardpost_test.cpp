/*
 * Checks the virtual device's application against the host protocol. It covers the answer id and
 * payload layout of each command on the default profile, the raw frame bytes, and the texts the
 * response formatter makes of them. It also covers how requests change parameters, the password,
 * counters, events and the clock. Requests go through the shared helpers, so an Exchange answer
 * must be exactly one intact frame. Frames built with Frame reach the device with contents the
 * command parser would refuse. Time moves only through AdvanceTime, which drives both answer
 * latency and the device clock.
 */
#include "sim/virtual_wardpost.h"

#include <gtest/gtest.h>

#include "device_exchange.h"
#include "protocol/response_formatter.h"

namespace tarvik::sim::test {
namespace {

class VirtualWardpostTest : public testing::Test {
protected:
    CVirtualWardpost m_device{DefaultWardpostProfile()};
};

// One row of the answer table: the command text, the expected answer id and the expected payload.
struct CAnswerCase {
    const char* request;
    std::uint8_t messageId;
    Bytes payload;
};

// Lets gtest show a failing case by its request text instead of raw bytes.
void PrintTo(const CAnswerCase& answer, std::ostream* out) {
    *out << answer.request;
}

class DefaultDeviceAnswerTest : public testing::TestWithParam<CAnswerCase> {};

// Each case builds its own device, so no earlier request can change the answer under test.
TEST_P(DefaultDeviceAnswerTest, AnswersWithTheRequestIdAndItsLayout) {
    CVirtualWardpost device(DefaultWardpostProfile());
    const CAnswer answer = Exchange(device, GetParam().request);
    EXPECT_EQ(answer.messageId, GetParam().messageId);
    EXPECT_EQ(answer.payload, GetParam().payload);
}

// Take PR 251: the parameter number comes back little-endian in four bytes, then the value most
// significant first, 0x03e8 = 1000. BS carries 0x0d80 = 3456 mV and 85 %; TG carries 0x07e8 =
// 2024.
INSTANTIATE_TEST_SUITE_P(
    Requests, DefaultDeviceAnswerTest,
    testing::Values(
        CAnswerCase{"SR", 18, {0, 0, 0, 0, 'W', 'D', '0', '0', '4', '7', '1', '1'}},
        CAnswerCase{"VR", 17, {0x02, 0x05, 0,   0,   '0', '5', '0', '0', '2', '4',
                               '0',  '1',  '2', '0', '2', '4', '1', '2', '0', '0'}},
        CAnswerCase{"BS", 106, {0, 0, 0, 0, 0x80, 0x0d, 85}},
        CAnswerCase{"TG", 105, {0, 0, 0, 0, 0xe8, 0x07, 1, 31, 3, 15, 45, 2}},
        CAnswerCase{"WC", 96, {0, 0, 0,    0,    0xeb, 0x11, 0x01, 0,    0x4a, 0x03,
                               0, 0, 0x79, 0x01, 0,    0,    0x48, 0x04, 0,    0}},
        CAnswerCase{"WG", 97, {0, 0, 0, 0, 41, 0, 0, 0, 12, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0}},
        CAnswerCase{"PR 260", 1, {0x60, 0x02, 0, 0, 0, 0, 0x00, 0x87}},
        CAnswerCase{"PR 251", 1, {0x51, 0x02, 0, 0, 0, 0, 0x03, 0xe8}},
        CAnswerCase{"PR 232", 1, {0x32, 0x02, 0, 0, 0, 0, 0x01, 0xf4}},
        CAnswerCase{"PR 234", 1, {0x34, 0x02, 0, 0, 0, 0, 0x00, 0x03}},
        CAnswerCase{"PR 233", 1, {0x33, 0x02, 0, 0, 0, 0, 0x01, 0x90}},
        CAnswerCase{"PR 235", 1, {0x35, 0x02, 0, 0, 0, 0, 0x00, 0x02}},
        CAnswerCase{"PR 12345678", 1, {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}},  // unknown: 0
        CAnswerCase{"WH", 103, {0, 0, 0, 0, 7, 0, 0, 0}},
        CAnswerCase{"PG", 108, {0, 0, 0, 0, 'w', 'a', 'r', 'd', 'p', '0', 's', 't'}},
        // Commands without an answer layout of their own.
        CAnswerCase{"RS", 0, {}}, CAnswerCase{"TR", 22, {}}, CAnswerCase{"WT 1000", 101, {}},
        CAnswerCase{"UC", 232, {}}, CAnswerCase{"UA", 236, {}}, CAnswerCase{"EE", 255, {}}));

TEST_F(VirtualWardpostTest, SendsTheWholeFrameByteForByte) {
    Send(m_device, "SR");
    // SOH 0x01, length 0x0c = 12, id 0x12 = 18, the twelve payload bytes, ETX 0x03, then the check
    // byte.
    EXPECT_EQ(m_device.TakeDueBytes(), (Bytes{0x01, 0x0c, 0x12, 0, 0, 0, 0, 'W', 'D', '0', '0', '4',
                                              '7', '1', '1', 0x03, 0x0d}));
    // Taking the due bytes empties them, so a second take finds nothing.
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
}

TEST_F(VirtualWardpostTest, AnswersReadAsTheToolShowsThem) {
    const struct {
        const char* request;
        const char* text;
    } cases[] = {
        {"VR", "VR 00000502  05.00 24-01-2024 12:00"},
        {"SR", "SR WD004711"},
        {"BS", "BS 3456 mV   85 %"},
        {"TG", "TG 2024-01-31 3 15:45:02"},
        {"WG", "WG 41  12  3  7"},
        {"WH", "WH 00 00 00 07"},
        {"PG", "PG ********"},
    };
    for (const auto& c : cases) {
        Send(m_device, c.request);
        const Bytes bytes = m_device.TakeDueBytes();
        // The formatter reads a full zeroed frame buffer; the size check keeps the copy inside it.
        CFrameBuffer frame{};
        ASSERT_LE(bytes.size(), frame.size());
        std::copy(bytes.begin(), bytes.end(), frame.begin());
        std::string text;
        EXPECT_TRUE(FormatResponse(frame, text));
        EXPECT_EQ(text, c.text);
    }
}

// With zero latency both answers are due together, in request order: WH (103), then SR (18).
TEST_F(VirtualWardpostTest, AnswersInTheOrderOfTheRequests) {
    Send(m_device, "WH");
    Send(m_device, "SR");
    const std::vector<CAnswer> answers = ParseAnswers(m_device.TakeDueBytes());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].messageId, 103);
    EXPECT_EQ(answers[1].messageId, 18);
}

TEST_F(VirtualWardpostTest, IgnoresFramesThatDidNotArriveWhole) {
    const Bytes sr = CommandFrame("SR");  // 01 00 12 03 11
    const Bytes broken[] = {
        {},
        {0x02, 0x00, 0x12, 0x03, 0x11},  // no SOH
        {0x01, 0x00, 0x12, 0x04, 0x11},  // no ETX
        {0x01, 0x00, 0x12, 0x03, 0x12},  // wrong check byte
        {0x01, 0x00, 0x12, 0x03},        // cut short
        {0x01, 0x25, 0x12, 0x03, 0x34},  // length above 36
        Frame(14, {}),                   // a message id the device does not know
    };
    for (const Bytes& frame : broken) {
        Send(m_device, frame);
    }
    // None of the broken frames produced an answer.
    EXPECT_TRUE(m_device.TakeDueBytes().empty());

    Bytes padded = sr;  // an output report: the frame, then zeros
    padded.resize(64, 0);
    Send(m_device, padded);
    // The zeros after a whole frame do not stop it being taken.
    EXPECT_EQ(ParseAnswers(m_device.TakeDueBytes()).size(), 1u);
}

// At 29 ms nothing is due; the answer becomes due exactly at 30 ms.
TEST_F(VirtualWardpostTest, AnswersAfterItsLatency) {
    m_device.SetAnswerLatency(30);
    Send(m_device, "SR");
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    m_device.AdvanceTime(29);
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    m_device.AdvanceTime(1);
    EXPECT_EQ(ParseAnswers(m_device.TakeDueBytes()).size(), 1u);
}

TEST_F(VirtualWardpostTest, ParameterWriteIsReadBack) {
    // 00 00 0f ff becomes 0x0fff, which PR reads back with the number 0x260 little-endian in
    // front.
    EXPECT_EQ(Exchange(m_device, "PW 260 00 00 0f ff").payload, Bytes{});
    EXPECT_EQ(Exchange(m_device, "PR 260").payload, (Bytes{0x60, 0x02, 0, 0, 0, 0, 0x0f, 0xff}));
    EXPECT_EQ(m_device.Parameters().at(0x260), 0x0fffu);

    // The single token 12345678 gives value bytes 12 34 56 78, and the new number 0x777 is
    // answered as 77 07.
    Exchange(m_device, "PW 777 12345678");  // a parameter the device did not hold
    EXPECT_EQ(Exchange(m_device, "PR 777").payload,
              (Bytes{0x77, 0x07, 0, 0, 0x12, 0x34, 0x56, 0x78}));
}

// Only the first four value bytes count, most significant first. A single byte lands in the low
// end (7), and no bytes give 0.
TEST_F(VirtualWardpostTest, ParameterWriteTakesUpToFourValueBytesMostSignificantFirst) {
    const struct {
        const char* request;
        std::uint32_t value;
    } cases[] = {
        {"PW 251 00 00 01 f4", 500},
        {"PW 251 7", 7},
        {"PW 251 1 123 12345", 0x01012300},  // value bytes 01 01 23 00 01 23 45
        {"PW 251", 0},
    };
    for (const auto& c : cases) {
        Exchange(m_device, c.request);
        EXPECT_EQ(m_device.Parameters().at(0x251), c.value) << c.request;
    }
}

TEST_F(VirtualWardpostTest, ShortRequestsReadMissingBytesAsZero) {
    // The missing two bytes of the number read as zero, giving parameter 0x260, whose default
    // value is 0x87.
    Send(m_device, Frame(1, {0x60, 0x02}));  // PR with half a parameter number
    const std::vector<CAnswer> answers = ParseAnswers(m_device.TakeDueBytes());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].payload, (Bytes{0x60, 0x02, 0, 0, 0, 0, 0x00, 0x87}));
}

TEST_F(VirtualWardpostTest, PasswordSetIsReadBack) {
    // PG answers four zero bytes and then eight password bytes. Shorter passwords are padded with
    // zeros, and an eight-character one fills the field.
    EXPECT_EQ(Exchange(m_device, "PS abcde").payload, Bytes{});
    EXPECT_EQ(m_device.Password(), "abcde");
    EXPECT_EQ(Exchange(m_device, "PG").payload,
              (Bytes{0, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}));

    Exchange(m_device, "PS N3w!Pass");
    EXPECT_EQ(Exchange(m_device, "PG").payload,
              (Bytes{0, 0, 0, 0, 'N', '3', 'w', '!', 'P', 'a', 's', 's'}));
}

// The bytes after the first zero, 'x' and 'y', are dropped from the stored password.
TEST_F(VirtualWardpostTest, PasswordEndsAtTheFirstZeroByte) {
    Send(m_device, Frame(109, {0, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 'x', 'y'}));
    EXPECT_EQ(m_device.Password(), "abcde");
}

// The default profile starts with events, so the clearing is visible.
TEST_F(VirtualWardpostTest, WeClearsCountersAndEvents) {
    ASSERT_FALSE(m_device.Events().empty());
    EXPECT_EQ(Exchange(m_device, "WE").messageId, 98);
    EXPECT_EQ(m_device.Counters(), (std::array<std::uint32_t, kCounterCount>{}));
    EXPECT_TRUE(m_device.Events().empty());
    // WC and WG both become 20 zero bytes.
    EXPECT_EQ(Exchange(m_device, "WC").payload, Bytes(20, 0));
    EXPECT_EQ(Exchange(m_device, "WG").payload, Bytes(20, 0));
}

// An events answer of the device below, whose record i holds the value i + 1:
// the count, then records first to first + count - 1.
Bytes EventsAnswer(std::uint32_t first, std::uint32_t count) {
    // The count sits in the first byte of a four-byte word. Each record is a little-endian word
    // holding its index plus one, written in one byte, so values stay under 256. For example,
    // first 8 and count 8 give count 8 and then records 9 to 16.
    Bytes payload = {static_cast<std::uint8_t>(count), 0, 0, 0};
    for (std::uint32_t record = first + 1; record <= first + count; ++record) {
        payload.insert(payload.end(), {static_cast<std::uint8_t>(record), 0, 0, 0});
    }
    return payload;
}

// With 20 records, WR returns the first 8 and each WA returns the next 8, then 4, then 0, and
// stays at 0.
TEST(VirtualWardpostEvents, HandsOutTheEventMemoryEightRecordsAtATime) {
    CWardpostProfile profile = DefaultWardpostProfile();
    profile.events.clear();
    for (std::uint32_t record = 1; record <= 20; ++record) {
        profile.events.push_back(record);
    }
    CVirtualWardpost device(profile);
    const struct {
        const char* request;
        std::uint8_t messageId;
        Bytes payload;
    } exchanges[] = {
        {"WR", 99, EventsAnswer(0, 8)},
        {"WA", 100, EventsAnswer(8, 8)},
        {"WA", 100, EventsAnswer(16, 4)},
        {"WA", 100, EventsAnswer(20, 0)},
        {"WA", 100, EventsAnswer(20, 0)},
        // WR starts over; reading never changes the memory.
        {"WR", 99, EventsAnswer(0, 8)},
        {"WA", 100, EventsAnswer(8, 8)},
        {"WR", 99, EventsAnswer(0, 8)},
    };
    for (const auto& exchange : exchanges) {
        const CAnswer answer = Exchange(device, exchange.request);
        EXPECT_EQ(answer.messageId, exchange.messageId);
        EXPECT_EQ(answer.payload, exchange.payload);
    }
    // Reading moved only the reading position; the event memory is unchanged.
    EXPECT_EQ(device.Events(), profile.events);

    // After WE nothing is left, wherever the reading stood.
    Exchange(device, "WE");
    EXPECT_EQ(Exchange(device, "WA").payload, EventsAnswer(0, 0));
    EXPECT_EQ(Exchange(device, "WR").payload, EventsAnswer(0, 0));
}

// The default clock starts at second 2. At 999 ms it is still 2, and at 1000 ms it is 3. The 2500
// ms step brings it to 5 and keeps 500 ms, so 500 more make 6, at 4000 ms in all.
TEST_F(VirtualWardpostTest, ClockRunsByWholeSecondsAndKeepsTheRemainder) {
    m_device.AdvanceTime(999);
    EXPECT_EQ(m_device.Clock().seconds, 2);
    m_device.AdvanceTime(1);
    EXPECT_EQ(m_device.Clock().seconds, 3);
    m_device.AdvanceTime(2500);
    EXPECT_EQ(m_device.Clock().seconds, 5);
    m_device.AdvanceTime(500);
    EXPECT_EQ(m_device.Clock().seconds, 6);
    EXPECT_EQ(m_device.NowMs(), 4000u);
}

TEST_F(VirtualWardpostTest, ClockRunsOverMidnightAndTheAnswerFollows) {
    Exchange(m_device, "TS 2024 12 31 2 23 59 59");
    m_device.AdvanceTime(1000);
    // One second after 2024-12-31 23:59:59, the answer is 0x07e9 = 2025, January 1, weekday 3 (up
    // from 2), 00:00:00.
    EXPECT_EQ(Exchange(m_device, "TG").payload, (Bytes{0, 0, 0, 0, 0xe9, 0x07, 1, 1, 3, 0, 0, 0}));
}

// The 700 ms before TS are dropped. After the setting, 700 ms leave second 7, and 300 more reach
// 8.
TEST_F(VirtualWardpostTest, ClockSetIsReadBackAndRunsFromTheNewSecond) {
    m_device.AdvanceTime(700);
    EXPECT_EQ(Exchange(m_device, "TS 2031 7 4 5 9 8 7").payload, Bytes{});
    EXPECT_EQ(Exchange(m_device, "TG").payload, (Bytes{0, 0, 0, 0, 0xef, 0x07, 7, 4, 5, 9, 8, 7}));
    m_device.AdvanceTime(700);  // would complete a second had the remainder been kept
    EXPECT_EQ(m_device.Clock().seconds, 7);
    m_device.AdvanceTime(300);
    EXPECT_EQ(m_device.Clock().seconds, 8);
}

TEST(VirtualWardpostClock, FaultyClockIsAnsweredAsGivenAndStands) {
    CWardpostProfile profile = DefaultWardpostProfile();
    // Month 13, day 0, minute 75 and second 61 are out of range. TG returns them unchanged, with
    // 2099 as 0x0833, and a whole day of time does not move the clock.
    profile.clock = {2099, 13, 0, 9, 30, 75, 61};
    CVirtualWardpost device(profile);
    const Bytes faulty{0, 0, 0, 0, 0x33, 0x08, 13, 0, 9, 30, 75, 61};
    EXPECT_EQ(Exchange(device, "TG").payload, faulty);
    device.AdvanceTime(86'400'000);
    EXPECT_EQ(Exchange(device, "TG").payload, faulty);

    // A valid setting repairs it.
    Exchange(device, "TS 2024 2 29 4 23 59 59");
    device.AdvanceTime(1000);
    // Setting 2024-02-29 23:59:59 runs over into March 1 with weekday 5, since 2024 has a February
    // 29.
    EXPECT_EQ(device.Clock(), (CClockFields{2024, 3, 1, 5, 0, 0, 0}));
}

TEST_F(VirtualWardpostTest, ClockSetOutOfRangeStandsAsGiven) {
    // The command parser refuses these values; a frame built by hand carries them.
    Send(m_device, Frame(104, {0, 0, 0, 0, 0xe8, 0x07, 2, 30, 4, 12, 0, 0}));
    EXPECT_EQ(ParseAnswers(m_device.TakeDueBytes()).size(), 1u);
    m_device.AdvanceTime(5000);
    EXPECT_EQ(m_device.Clock(), (CClockFields{2024, 2, 30, 4, 12, 0, 0}));
}

TEST_F(VirtualWardpostTest, SpontaneousMessageComesAtOnceAheadOfPendingAnswers) {
    m_device.SetAnswerLatency(50);
    Send(m_device, "SR");
    // The spontaneous frame is due at once, while the SR answer still waits out its 50 ms latency.
    EXPECT_TRUE(m_device.SendSpontaneous(0x33, {1, 2, 3}));
    const std::vector<CAnswer> now = ParseAnswers(m_device.TakeDueBytes());
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].messageId, 0x33);
    EXPECT_EQ(now[0].payload, (Bytes{1, 2, 3}));

    // A payload one byte over kMaxPayload is refused and queues nothing, so only the SR answer
    // follows.
    EXPECT_FALSE(m_device.SendSpontaneous(0x33, Bytes(kMaxPayload + 1, 0)));
    m_device.AdvanceTime(50);
    const std::vector<CAnswer> later = ParseAnswers(m_device.TakeDueBytes());
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].messageId, 18);
}

}  // namespace
}  // namespace tarvik::sim::test

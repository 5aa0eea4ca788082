/*
 * Checks CompleteFrame and CReceiveParser, which cut a byte stream into frames of SOH, length, id,
 * payload, ETX and check byte. ParseReceivedBytes keeps a partial frame across calls, queues each
 * intact frame, and returns true when the call completes at least one. RemoveHead then hands the
 * frames out in arrival order until it returns null. A frame whose length exceeds 36, whose ETX is
 * missing or whose check is wrong is dropped, and the byte that broke it is consumed rather than
 * taken as a new start.
 */
#include "protocol/receive_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A complete frame with the given id and payload, as a device would send it.
Bytes Frame(std::uint8_t id, const Bytes& payload) {
    // Only the length, id and payload are set here; CompleteFrame adds the framing bytes and
    // returns the frame size, and value() throws if the length is refused.
    CFrameBuffer buffer{};
    buffer[kLengthOffset] = static_cast<std::uint8_t>(payload.size());
    buffer[kMessageIdOffset] = id;
    std::copy(payload.begin(), payload.end(), buffer.begin() + kPayloadOffset);
    const std::size_t size = CompleteFrame(buffer).value();
    return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<Bytes> Drain(CReceiveParser& parser) {
    std::vector<Bytes> frames;
    while (auto message = parser.RemoveHead()) {
        // The frame size is the payload length plus kFrameOverhead: 5 for the worked frames, so
        // length 0 gives 5 bytes and length 36 gives 41.
        const std::size_t size = message->Length() + kFrameOverhead;
        frames.emplace_back(message->m_frame.begin(),
                            message->m_frame.begin() + static_cast<std::ptrdiff_t>(size));
    }
    return frames;
}

TEST(MessageFrame, CompletesTheWorkedFrames) {
    // The check bytes match an XOR over the length, id, payload and ETX bytes: 0x00^0x12^0x03 =
    // 0x11, 0x00^0x11^0x03 = 0x12, and 0x04^0x01^0x60^0x02^0x03 = 0x64.
    EXPECT_EQ(Frame(0x12, {}), (Bytes{0x01, 0x00, 0x12, 0x03, 0x11}));
    EXPECT_EQ(Frame(0x11, {}), (Bytes{0x01, 0x00, 0x11, 0x03, 0x12}));
    EXPECT_EQ(Frame(0x01, {0x60, 0x02, 0x00, 0x00}),
              (Bytes{0x01, 0x04, 0x01, 0x60, 0x02, 0x00, 0x00, 0x03, 0x64}));
}

// 36 is the largest payload: it completes to 36 + 5 = 41 bytes, while 37 is refused.
TEST(MessageFrame, RefusesLengthsAboveThirtySix) {
    CFrameBuffer buffer{};
    buffer[kLengthOffset] = 36;
    EXPECT_EQ(CompleteFrame(buffer), std::optional<std::size_t>(41));
    buffer[kLengthOffset] = 37;
    EXPECT_EQ(CompleteFrame(buffer), std::nullopt);
}

struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<Bytes> expected;
};

class ReceiveParserStream : public testing::TestWithParam<StreamCase> {};

// The value returned reports whether any frame was completed, so a stream that yields nothing must
// return false. In WrongCheckIsNotAStart the bad check byte 0x01 is consumed, leaving 00 12 03 11
// with no SOH in front of them.
TEST_P(ReceiveParserStream, YieldsExactlyTheIntactFrames) {
    const StreamCase& c = GetParam();
    CReceiveParser parser;
    const bool completed = parser.ParseReceivedBytes(c.stream.data(), c.stream.size());
    EXPECT_EQ(completed, !c.expected.empty());
    EXPECT_EQ(Drain(parser), c.expected);
}

const Bytes kSr = {0x01, 0x00, 0x12, 0x03, 0x11};
// The payload holds SOH and ETX values (0x01, 0x03), which the parser must read by count rather
// than treat as frame boundaries.
const Bytes kPayloadWithSoh = Frame(0x01, {0x01, 0x01, 0x03, 0x01});
// Length 36 makes this the largest frame the parser accepts.
const Bytes kLongest = Frame(0x63, Bytes(36, 0x01));

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiveParserStream,
    testing::Values(
        StreamCase{"NoiseBeforeSoh", {0x7f, 0x01, 0x00, 0x12, 0x03, 0x11}, {kSr}},
        StreamCase{"TwoFramesInOrder", Concat({kSr, kPayloadWithSoh}), {kSr, kPayloadWithSoh}},
        StreamCase{"LengthAboveLimitDropped", Concat({{0x01, 0x25}, kSr}), {kSr}},
        StreamCase{"WrongCheckDropped", Concat({{0x01, 0x00, 0x12, 0x03, 0x10}, kSr}), {kSr}},
        StreamCase{"MissingEtxDropped", Concat({{0x01, 0x01, 0x12, 0x55, 0x04}, kSr}), {kSr}},
        StreamCase{"SohInsidePayloadKept", kPayloadWithSoh, {kPayloadWithSoh}},
        StreamCase{"LongestFrame", kLongest, {kLongest}},
        // The byte that breaks a frame is consumed: an SOH in the ETX position is not
        // taken as the start of a new frame, so the frame after it is lost as well.
        StreamCase{"BreakingByteConsumed", {0x01, 0x00, 0x12, 0x01, 0x00, 0x12, 0x03, 0x11}, {}},
        StreamCase{
            "WrongCheckIsNotAStart", {0x01, 0x00, 0x12, 0x03, 0x01, 0x00, 0x12, 0x03, 0x11}, {}}),
    [](const testing::TestParamInfo<StreamCase>& param) { return param.param.name; });

TEST(ReceiveParser, FrameSplitOverCallsCompletesOnTheLastPiece) {
    CReceiveParser parser;
    const Bytes first = {0x01, 0x00};
    const Bytes second = {0x12, 0x03, 0x11};
    // A partial frame is kept inside the parser but not queued, so IsEmpty holds until the last
    // byte arrives.
    EXPECT_FALSE(parser.ParseReceivedBytes(first.data(), first.size()));
    EXPECT_TRUE(parser.IsEmpty());
    EXPECT_TRUE(parser.ParseReceivedBytes(second.data(), second.size()));
    EXPECT_EQ(Drain(parser), std::vector<Bytes>{kSr});
}

TEST(ReceiveParser, EveryByteFedSeparatelyGivesTheSameFrames) {
    CReceiveParser parser;
    // The leading 0x00 and 0x7f come before any SOH and must be skipped.
    const Bytes stream = Concat({{0x00, 0x7f}, kLongest, kSr});
    for (std::uint8_t byte : stream) {
        parser.ParseReceivedBytes(&byte, 1);
    }
    EXPECT_EQ(Drain(parser), (std::vector<Bytes>{kLongest, kSr}));
}

TEST(ReceiveParser, EmptyCallChangesNothing) {
    CReceiveParser parser;
    const Bytes first = {0x01, 0x00, 0x12};
    parser.ParseReceivedBytes(first.data(), first.size());
    // A zero-length call with a null pointer leaves the three buffered bytes in place, so the next
    // two bytes still complete the frame.
    EXPECT_FALSE(parser.ParseReceivedBytes(nullptr, 0));
    const Bytes rest = {0x03, 0x11};
    EXPECT_TRUE(parser.ParseReceivedBytes(rest.data(), rest.size()));
}

TEST(ReceiveParser, ClearDropsQueuedAndPartialMessages) {
    CReceiveParser parser;
    const Bytes stream = Concat({kSr, kSr, {0x01, 0x00}});
    parser.ParseReceivedBytes(stream.data(), stream.size());
    // The trailing 01 00 is still partial, so only the two complete SR frames are counted.
    EXPECT_EQ(parser.QueuedCount(), 2u);
    parser.ClearReceiveQueue();
    EXPECT_TRUE(parser.IsEmpty());
    // The partial frame is gone: its remaining bytes no longer complete anything.
    const Bytes rest = {0x12, 0x03, 0x11};
    EXPECT_FALSE(parser.ParseReceivedBytes(rest.data(), rest.size()));
}

TEST(ReceiveParser, BytesAfterTheFrameStayZero) {
    CReceiveParser parser;
    parser.ParseReceivedBytes(kSr.data(), kSr.size());
    const auto message = parser.RemoveHead();
    // Every byte after the five-byte frame, up to the full buffer size kFrameBytes, must read as
    // zero.
    for (std::size_t i = kSr.size(); i < kFrameBytes; ++i) {
        EXPECT_EQ(message->m_frame[i], 0) << i;
    }
    EXPECT_EQ(parser.RemoveHead(), nullptr);
}

}  // namespace
}  // namespace tarvik

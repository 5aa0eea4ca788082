/*
 * Checks how faults injected into the virtual device change what happens to the next request:
 * whether it is carried out, whether and when its answer goes out, and what that answer looks
 * like. Each test drives the device through the shared helpers. Send pushes a frame, AdvanceTime
 * moves the simulated clock and TakeDueBytes collects what has become due; the test then reads the
 * device state to see whether the request took effect. Injected faults wait in a queue and each
 * one takes one accepted request, in the order given. Broken frames and requests sent while the
 * device is away take none. Fault rules in the profile instead pick requests by message id and
 * occurrence.
 */
#include "sim/device_faults.h"

#include <gtest/gtest.h>

#include "device_exchange.h"
#include "sim/virtual_wardpost.h"

namespace tarvik::sim::test {
namespace {

// Each test gets a fresh device from the default profile, so queued faults, time and parameter
// changes do not carry over between tests.
class DeviceFaultTest : public testing::Test {
protected:
    CVirtualWardpost m_device{DefaultWardpostProfile()};
};

// Dropping the answer does not undo the write: 00 00 01 f4 is 0x1f4 = 500, replacing the default
// 1000. Waiting 10 s shows the answer is gone, not just late.
TEST_F(DeviceFaultTest, DroppedAnswerStillCarriesOutTheRequest) {
    m_device.InjectFault(CFault::DropAnswer());
    Send(m_device, "PW 251 00 00 01 f4");
    m_device.AdvanceTime(10'000);
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    EXPECT_EQ(m_device.Parameters().at(0x251), 500u);
    // Exchange demands exactly one answer, so this also proves the drop took only the PW request.
    EXPECT_EQ(Exchange(m_device, "SR").messageId, 18);  // one request only
}

// Latency and delay add up, 10 + 500 = 510 ms, so nothing is due at 509 ms and the answer is due
// at 510 ms.
TEST_F(DeviceFaultTest, LateAnswerComesAfterTheLatencyAndTheDelay) {
    m_device.SetAnswerLatency(10);
    m_device.InjectFault(CFault::AnswerLate(500));
    Send(m_device, "SR");
    m_device.AdvanceTime(509);
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    m_device.AdvanceTime(1);
    EXPECT_EQ(ParseAnswers(m_device.TakeDueBytes()).size(), 1u);
}

// With the default latency the WH answer (103) is due at once, while the SR answer (18) waits 500
// ms, so answers leave request order.
TEST_F(DeviceFaultTest, LateAnswerIsOvertakenByLaterAnswers) {
    m_device.InjectFault(CFault::AnswerLate(500));
    Send(m_device, "SR");
    Send(m_device, "WH");
    const std::vector<CAnswer> first = ParseAnswers(m_device.TakeDueBytes());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].messageId, 103);
    m_device.AdvanceTime(500);
    const std::vector<CAnswer> second = ParseAnswers(m_device.TakeDueBytes());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].messageId, 18);
}

// Exchange requires the due bytes to be one whole frame, so the rewritten id still comes with a
// matching check byte. The payload is compared with that of an unfaulted SR answer.
TEST_F(DeviceFaultTest, AnswerWithAnotherIdIsAnIntactFrame) {
    const Bytes payload = Exchange(m_device, "SR").payload;
    m_device.InjectFault(CFault::AnswerWithId(17));
    const CAnswer answer = Exchange(m_device, "SR");
    EXPECT_EQ(answer.messageId, 17);
    EXPECT_EQ(answer.payload, payload);
}

// An unfaulted SR frame is kept as the reference. The faulted frame must match it byte for byte
// once its last byte is copied over, and the receive parser must then find no intact frame in it.
TEST_F(DeviceFaultTest, CorruptCheckByteBreaksOnlyTheCheckByte) {
    Send(m_device, "SR");
    Bytes expected = m_device.TakeDueBytes();
    m_device.InjectFault(CFault::CorruptCheckByte());
    Send(m_device, "SR");
    const Bytes bytes = m_device.TakeDueBytes();
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_NE(bytes.back(), expected.back());
    expected.back() = bytes.back();
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(ParseAnswers(bytes).empty());
}

// The garbage replaces the answer but keeps the 20 ms latency: nothing is due before, and exactly
// these four bytes are due after.
TEST_F(DeviceFaultTest, GarbageComesInsteadOfTheAnswer) {
    m_device.SetAnswerLatency(20);
    const Bytes garbage{0x7f, 0x01, 0x25, 0x00};
    m_device.InjectFault(CFault::SendGarbage(garbage));
    Send(m_device, "SR");
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    m_device.AdvanceTime(20);
    EXPECT_EQ(m_device.TakeDueBytes(), garbage);
}

TEST_F(DeviceFaultTest, ErrorReportRefusesTheRequest) {
    m_device.InjectFault(CFault::DeviceErrorReport(7, 0xdeadbeef));
    const CAnswer answer = Exchange(m_device, "PW 251 00 00 00 05");
    EXPECT_EQ(answer.messageId, 236);
    // The payload is four zero bytes, the code 7 as a little-endian 32-bit word, then 0xdeadbeef
    // little-endian.
    EXPECT_EQ(answer.payload, (Bytes{0, 0, 0, 0, 7, 0, 0, 0, 0xef, 0xbe, 0xad, 0xde}));
    // The parameter keeps its default 1000, so the refused write was not carried out.
    EXPECT_EQ(m_device.Parameters().at(0x251), 1000u);
}

TEST_F(DeviceFaultTest, DisconnectLosesPendingBytesUntilReattached) {
    m_device.SetAnswerLatency(100);
    // This answer is still pending under the 100 ms latency when the disconnect comes, and it
    // never shows up later.
    Send(m_device, "SR");
    m_device.InjectFault(CFault::Disconnect());
    m_device.InjectFault(CFault::DropAnswer());
    // Disconnect takes this PS request; DropAnswer stays queued for the next request the device
    // accepts.
    Send(m_device, "PS abcdef");
    EXPECT_FALSE(m_device.IsAttached());
    EXPECT_EQ(m_device.Password(), "wardp0st");  // the request went with the device

    Send(m_device, "SR");  // nobody listens, and the next fault stays in line
    // The device refuses spontaneous frames while it is away.
    EXPECT_FALSE(m_device.SendSpontaneous(0x33, {}));
    // Well past the 100 ms latency, still nothing is due: the pending SR answer was lost with the
    // disconnect.
    m_device.AdvanceTime(1000);
    EXPECT_TRUE(m_device.TakeDueBytes().empty());

    m_device.Reattach();
    EXPECT_TRUE(m_device.IsAttached());
    Send(m_device, "SR");  // dropped by the fault still waiting
    Send(m_device, "SR");
    m_device.AdvanceTime(100);
    // Only the second SR is answered, once its 100 ms latency has passed.
    EXPECT_EQ(ParseAnswers(m_device.TakeDueBytes()).size(), 1u);
}

TEST_F(DeviceFaultTest, FaultsHitOneRequestEachInTheOrderGiven) {
    m_device.InjectFault(CFault::AnswerWithId(5));
    m_device.InjectFault(CFault::DropAnswer());
    Send(m_device, Bytes{0x01, 0x00, 0x12, 0x03, 0x00});  // broken: takes no fault
    // Broken frame skipped, the first queued fault, the id rewrite, takes this SR; the drop then
    // takes the next one.
    EXPECT_EQ(Exchange(m_device, "SR").messageId, 5);
    Send(m_device, "SR");
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    // The queue is empty now, so the plain SR answer (18) comes back.
    EXPECT_EQ(Exchange(m_device, "SR").messageId, 18);
}

// LoseRequest behaves as though the frame never arrived: the parameter keeps 1000 and even 10 s
// later nothing is due.
TEST_F(DeviceFaultTest, LostRequestIsNeitherCarriedOutNorAnswered) {
    m_device.InjectFault(CFault::LoseRequest());
    Send(m_device, "PW 251 00 00 01 f4");
    m_device.AdvanceTime(10'000);
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    EXPECT_EQ(m_device.Parameters().at(0x251), 1000u);
}

// Forget answers with the request's answer id (2 for PW, 104 for TS) but keeps no change. Each
// Forget covers one request, so it is injected again for TS. No time passes, so the clock can be
// compared exactly.
TEST_F(DeviceFaultTest, ForgottenRequestIsAnsweredButNotKept) {
    const CClockFields clock = m_device.Clock();
    m_device.InjectFault(CFault::Forget());
    EXPECT_EQ(Exchange(m_device, "PW 251 00 00 01 f4").messageId, 2);
    EXPECT_EQ(m_device.Parameters().at(0x251), 1000u);
    m_device.InjectFault(CFault::Forget());
    EXPECT_EQ(Exchange(m_device, "TS 2024 03 05 1 07 09 30").messageId, 104);
    EXPECT_EQ(m_device.Clock(), clock);
}

// Replug carries out the write (500), drops the device from the bus at once and brings it back
// exactly 150 ms later. Attachments counts the first plug-in and the return, so it reads 2, and
// the answer is lost.
TEST_F(DeviceFaultTest, ReplugCarriesOutTheRequestAndComesBackWithoutTheAnswer) {
    m_device.InjectFault(CFault::Replug(150));
    Send(m_device, "PW 251 00 00 01 f4");
    EXPECT_FALSE(m_device.IsAttached());
    EXPECT_EQ(m_device.Parameters().at(0x251), 500u);
    m_device.AdvanceTime(149);
    EXPECT_FALSE(m_device.IsAttached());
    m_device.AdvanceTime(1);
    EXPECT_TRUE(m_device.IsAttached());
    EXPECT_EQ(m_device.Attachments(), 2u);
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    EXPECT_EQ(Exchange(m_device, "SR").messageId, 18);
}

// The spontaneous frame (48 with payload 1, 2) and the SR answer are due together, the spontaneous
// one first.
TEST_F(DeviceFaultTest, SpontaneousFrameComesJustBeforeTheAnswer) {
    m_device.InjectFault(CFault::SpontaneousFirst(48, {1, 2}));
    Send(m_device, "SR");
    const std::vector<CAnswer> answers = ParseAnswers(m_device.TakeDueBytes());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].messageId, 48);
    EXPECT_EQ(answers[0].payload, (Bytes{1, 2}));
    EXPECT_EQ(answers[1].messageId, 18);
}

TEST(DeviceFaultRules, HitTheChosenOccurrencesOfTheirCommand) {
    CWardpostProfile profile = DefaultWardpostProfile();
    CFaultRule secondWc;
    // after counts occurrences of this message id, and the rule fires on that occurrence, here the
    // second WC only.
    secondWc.messageId = 96;  // WC
    secondWc.after = 2;
    secondWc.fault = CFault::DropAnswer();
    CFaultRule everySrFromThird;
    everySrFromThird.messageId = 18;
    everySrFromThird.after = 3;
    // repeat keeps the rule firing on every later occurrence too, so SR number 3 and 4 both come
    // back as 17.
    everySrFromThird.repeat = true;
    everySrFromThird.fault = CFault::AnswerWithId(17);
    profile.faults = {secondWc, everySrFromThird};
    CVirtualWardpost device(profile);

    EXPECT_EQ(Exchange(device, "WC").messageId, 96);
    Send(device, "WC");
    EXPECT_TRUE(device.TakeDueBytes().empty());
    EXPECT_EQ(Exchange(device, "WC").messageId, 96);
    EXPECT_EQ(Exchange(device, "SR").messageId, 18);
    EXPECT_EQ(Exchange(device, "SR").messageId, 18);
    EXPECT_EQ(Exchange(device, "SR").messageId, 17);
    EXPECT_EQ(Exchange(device, "SR").messageId, 17);
}

TEST(DeviceFaultRules, RuleOnAnyCountsEveryRequest) {
    CWardpostProfile profile = DefaultWardpostProfile();
    // With no message id set, after counts every request, so the third request, VR, gets the
    // corrupted check byte. The next VR is answered normally, because the rule does not repeat.
    CFaultRule third;
    third.after = 3;
    third.fault = CFault::CorruptCheckByte();
    profile.faults = {third};
    CVirtualWardpost device(profile);
    EXPECT_EQ(Exchange(device, "SR").messageId, 18);
    EXPECT_EQ(Exchange(device, "WC").messageId, 96);
    Send(device, "VR");
    EXPECT_TRUE(ParseAnswers(device.TakeDueBytes()).empty());
    EXPECT_EQ(Exchange(device, "VR").messageId, 17);
}

}  // namespace
}  // namespace tarvik::sim::test

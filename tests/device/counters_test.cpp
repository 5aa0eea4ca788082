/*
 * Tests reading and clearing of the device's eight event counters through a CVirtualBench session.
 * After a login, ForgetCounters overwrites the session's values with 0xDEAD and its texts with
 * "stale", so anything that survives a run was not read back. ReadCounters sends WC, then WG; the
 * WC answer fills the first four counters and WG the rest, and the session adds a ninth value, the
 * total, which wraps modulo 2^32. Faults injected on the virtual device cover a dropped answer, an
 * unasked message and a slow erase. Clearing sends WE, then reads the counters back with WC and
 * WG.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Commands = std::vector<std::string>;
using Messages = std::vector<std::string>;
using Counters = std::array<std::uint32_t, 8>;
using CounterTexts = std::array<std::string, 9>;

// The nine texts are in the same order as the Counters array, with the total last.
CounterTexts ShownCounters(const CTarvikSession& s) {
    return {s.Fields().m_countBeacons, s.Fields().m_countRadar,  s.Fields().m_countInfrared,
            s.Fields().m_countSensor,  s.Fields().m_countKey,    s.Fields().m_countCover,
            s.Fields().m_countDummy,   s.Fields().m_countOthers, s.Fields().m_countTotal};
}

// A device that keeps no event memory, so that its counters may be cleared.
sim::CWardpostProfile DeviceWithCounters(const Counters& counters) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.counters = counters;
    profile.parameters[0x260] = 0x007;
    return profile;
}

// Forget what the login read, so that a readout must bring every value back.
void ForgetCounters(CTarvikSession& s) {
    // All nine values, the total included, get the marker, so an untouched slot reads 0xDEAD
    // afterwards.
    s.Fields().m_counterValues.fill(0xDEAD);
    for (std::string* text :
         {&s.Fields().m_countBeacons, &s.Fields().m_countRadar, &s.Fields().m_countInfrared,
          &s.Fields().m_countSensor, &s.Fields().m_countKey, &s.Fields().m_countCover,
          &s.Fields().m_countDummy, &s.Fields().m_countOthers, &s.Fields().m_countTotal}) {
        *text = "stale";
    }
    s.Fields().m_countersRead = false;
}

// The eight counters on the device, the total expected after 32-bit wrapping, and the nine texts
// the session should show.
struct CounterCase {
    Counters device;
    std::uint32_t total;
    CounterTexts shown;
};

// Gives gtest a short name for each case: the expected total text.
void PrintTo(const CounterCase& c, std::ostream* out) {
    *out << "total " << c.shown[8];
}

class CountersReadoutTest : public testing::TestWithParam<CounterCase> {};

TEST_P(CountersReadoutTest, ShowsEachCounterUnsignedAndTheirWrappedTotal) {
    const CounterCase& c = GetParam();
    CVirtualBench bench(DeviceWithCounters(c.device));
    ASSERT_TRUE(bench.LogIn());
    ForgetCounters(bench.session);
    bench.session.ReadCounters();
    // The bench time is in milliseconds; 200 is enough for both exchanges when no fault is
    // injected.
    bench.Run(200);

    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Messages{});
    const Commands sent = bench.SentCommands();
    // Only the last two commands are checked, since the login sent its own commands first.
    EXPECT_EQ(Commands(sent.end() - 2, sent.end()), (Commands{"WC", "WG"}));
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(bench.session.Fields().m_counterValues[k], c.device[k]) << k;
    }
    EXPECT_EQ(bench.session.Fields().m_counterValues[8], c.total);
    EXPECT_EQ(ShownCounters(bench.session), c.shown);
    EXPECT_TRUE(bench.session.Fields().m_countersRead);
}

// Worked totals: 4294967295 + 1 wraps to 0; eight times 4294967295 is 8·2^32 − 8, which wraps to
// 4294967288; 70123 + 842 + 377 + 1096 + 41 + 12 + 3 + 7 = 72501.
INSTANTIATE_TEST_SUITE_P(
    Values, CountersReadoutTest,
    testing::Values(
        CounterCase{{1, 2, 3, 4, 0, 0, 0, 0}, 10, {"1", "2", "3", "4", "0", "0", "0", "0", "10"}},
        // Bytes 00 00 00 01 on the wire: the last byte is the most significant.
        CounterCase{{0x01000000, 0, 0, 0, 0, 0, 0, 1},
                    16777217,
                    {"16777216", "0", "0", "0", "0", "0", "0", "1", "16777217"}},
        CounterCase{{4294967295u, 1, 0, 0, 0, 0, 0, 0},
                    0,
                    {"4294967295", "1", "0", "0", "0", "0", "0", "0", "0"}},
        CounterCase{{4294967295u, 4294967295u, 4294967295u, 4294967295u, 4294967295u, 4294967295u,
                     4294967295u, 4294967295u},
                    4294967288u,
                    {"4294967295", "4294967295", "4294967295", "4294967295", "4294967295",
                     "4294967295", "4294967295", "4294967295", "4294967288"}},
        CounterCase{{70123, 842, 377, 1096, 41, 12, 3, 7},
                    72501,
                    {"70123", "842", "377", "1096", "41", "12", "3", "7", "72501"}}));

// With the WG answer lost, the first four counters from WC are shown, while the rest and the total
// keep their markers. The session reports a timeout and leaves m_countersRead false.
TEST(CountersReadout, LostSecondHalfKeepsTheFirstAndLeavesTheTotalAlone) {
    CVirtualBench bench(DeviceWithCounters({1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(bench.LogIn());
    ForgetCounters(bench.session);
    bench.session.ReadCounters();
    bench.device.InjectFault(sim::CFault::DropAnswer());  // WG
    bench.Run(2000);

    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Messages{"Action terminated due to USB interface timeout"});
    EXPECT_EQ(ShownCounters(bench.session),
              (CounterTexts{"1", "2", "3", "4", "stale", "stale", "stale", "stale", "stale"}));
    EXPECT_EQ(bench.session.Fields().m_counterValues[8], 0xDEADu);
    EXPECT_FALSE(bench.session.Fields().m_countersRead);
}

TEST(CountersReadout, UnaskedMessageIsNotTakenForTheCounters) {
    CVirtualBench bench(DeviceWithCounters({1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(bench.LogIn());
    ForgetCounters(bench.session);
    // An unasked 20-byte message comes first and must not be taken for the WC answer; the session
    // reports it as illegal, and no counter value changes.
    bench.device.InjectFault(sim::CFault::SpontaneousFirst(48, sim::CPayload(20, 0)));  // WC
    bench.session.ReadCounters();
    bench.Run(2000);

    EXPECT_TRUE(bench.Idle());
    ASSERT_FALSE(bench.host.messages.empty());
    EXPECT_EQ(bench.host.messages[0], "Illegal response to WC command");
    EXPECT_EQ(bench.session.Fields().m_counterValues[0], 0xDEADu);
    EXPECT_FALSE(bench.session.Fields().m_countersRead);
}

// Both clear buttons erase the device's memory and read the counters back.
class ClearMemoryTest : public testing::TestWithParam<int> {};

// Both sequences must send WE, WC, WG and leave the device and the session at zero. The counters
// path needs one confirmation, answered yes.
TEST_P(ClearMemoryTest, SendsEraseThenReadsTheZeroCountersBack) {
    CVirtualBench bench(DeviceWithCounters({70123, 842, 377, 1096, 41, 12, 3, 7}));
    ASSERT_TRUE(bench.LogIn());
    // Only the commands sent after the login are compared.
    const std::size_t sentBefore = bench.SentCommands().size();
    if (GetParam() == kClearCountersSequence) {
        bench.host.confirmAnswers = {true};
        bench.session.ClearCounters();
    } else {
        bench.session.StartSequence(GetParam());
    }
    bench.Run(200);

    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Messages{});
    const Commands sent = bench.SentCommands();
    EXPECT_EQ(Commands(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()),
              (Commands{"WE", "WC", "WG"}));
    EXPECT_EQ(bench.device.Counters(), (Counters{}));
    EXPECT_TRUE(bench.device.Events().empty());
    EXPECT_EQ(bench.session.Fields().m_counterValues, (std::array<std::uint32_t, 9>{}));
    EXPECT_EQ(ShownCounters(bench.session),
              (CounterTexts{"0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_TRUE(bench.session.Fields().m_countersRead);
}

INSTANTIATE_TEST_SUITE_P(Sequences, ClearMemoryTest,
                         testing::Values(kClearCountersSequence, kClearEventsSequence));

TEST(CountersClear, EraseHasFourSecondsToAnswer) {
    CVirtualBench bench(DeviceWithCounters({1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(bench.LogIn());
    bench.host.confirmAnswers = {true};
    // The erase answer comes after 3.9 s and is still accepted; Run(4200) lets the timer pass that
    // point without a timeout message.
    bench.device.InjectFault(sim::CFault::AnswerLate(3900));
    bench.session.ClearCounters();
    bench.Run(4200);
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Messages{});
    EXPECT_EQ(bench.session.Fields().m_countTotal, "0");
}

}  // namespace
}  // namespace tarvik::test

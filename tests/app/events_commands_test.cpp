/*
 * Tests the events readout and events clear commands on a virtual bench. The cases cover refusals
 * that send nothing, a second press while a readout runs, a readout refused because the counters
 * sequence is busy, a clear that only erases after the technician confirms, and the note a
 * counters clear gives after an events clear. The fixture logs in with a readout directory and
 * records how many commands the login sent, so Sent compares only what the test itself caused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/readout_directory.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Commands = std::vector<std::string>;
using Messages = std::vector<std::string>;
using Command = CCommandOutcome (CTarvikSession::*)();

const std::string kLoginFirst = "Please do a Login first. ";
const std::string kNotEnabled = "This feature is not enabled";
// Clearing this bit from 0x87 leaves 0x07, the feature word for the "not enabled" rows.
constexpr std::uint32_t kEventsReadoutBit = 0x80;

// Starts from the default profile and replaces only parameter 0x260, the one a features write
// sends the feature word to.
sim::CWardpostProfile DeviceWithFeatures(std::uint32_t featureWord) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.parameters[0x260] = featureWord;
    return profile;
}

class EventsCommandsTest : public testing::Test {
protected:
    void LogIn(CVirtualBench& bench) {
        LogInForReadout(bench, m_directory);
        // Taken after the login has finished, so the login's own commands never show up in Sent.
        m_sentAtLogin = bench.SentCommands().size();
    }
    Commands Sent(const CVirtualBench& bench) const {
        return bench.SentCommandsAfter(m_sentAtLogin);
    }

    CReadoutDirectory m_directory;
    std::size_t m_sentAtLogin = 0;
};

TEST_F(EventsCommandsTest, RefusalsComeInTheirOrderAndSendNothing) {
    const struct {
        const char* name;
        Command command;
        bool logIn;
        std::uint32_t featureWord;
        ERefusal reason;
        std::string refusal;
    } cases[] = {
        {"readout before login", &CTarvikSession::ReadEvents, false, 0x87, ERefusal::NotLoggedIn,
         kLoginFirst},
        {"readout not enabled", &CTarvikSession::ReadEvents, true, 0x87 & ~kEventsReadoutBit,
         ERefusal::NotEnabled, kNotEnabled},
        {"clear before login", &CTarvikSession::ClearEvents, false, 0x87, ERefusal::NotLoggedIn,
         kLoginFirst},
        {"clear not enabled", &CTarvikSession::ClearEvents, true, 0x87 & ~kEventsReadoutBit,
         ERefusal::NotEnabled, kNotEnabled},
        {"clear before a readout", &CTarvikSession::ClearEvents, true, 0x87, ERefusal::NotReadFirst,
         "Please do a readout before clearing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVirtualBench bench(DeviceWithFeatures(c.featureWord));
        if (c.logIn) {
            LogIn(bench);
        }
        // A confirmation is offered so that a command that slipped past its refusal would go on
        // and send. The empty confirmations and the empty sent list then prove that the refusal
        // came first.
        bench.host.confirmAnswers = {true};
        const std::size_t before = bench.SentCommands().size();
        const CCommandOutcome outcome = (bench.session.*c.command)();
        // Gives the engine time to send anything it was going to send.
        bench.Run(100);
        EXPECT_EQ(outcome.refusal, c.reason);
        EXPECT_EQ(outcome.message, c.refusal);
        EXPECT_EQ(bench.host.messages, Messages{c.refusal});
        EXPECT_EQ(bench.SentCommandsAfter(before), Commands{});
        EXPECT_TRUE(bench.host.confirmations.empty());
        EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);
        EXPECT_EQ(m_directory.FileNames(), Commands{});
    }
}

TEST_F(EventsCommandsTest, ReadoutButtonDoesNothingWhileTheReadoutRuns) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    // Twenty copies of the first event, so the sequence is still running after 20 ms and a cancel
    // lands mid-transfer.
    profile.events.resize(20, profile.events.front());  // more than one answer holds
    CVirtualBench bench(profile);
    LogIn(bench);
    bench.session.ReadEvents();
    bench.Run(20);
    ASSERT_TRUE(bench.session.Running(kEventsReadoutSequence));
    bench.session.Cancel();
    bench.session.ReadEvents();  // neither restarts nor clears the cancel request
    EXPECT_TRUE(bench.session.Readout().m_cancelRequested);
    EXPECT_TRUE(bench.host.progressShown[EProgressWindow::Readout]);
    bench.Run(100);
    EXPECT_TRUE(bench.Idle());
    // The second press adds no message of its own: only the cancel notice and the incomplete-file
    // note appear, and the file keeps what arrived before the cancel.
    EXPECT_EQ(bench.host.messages,
              (Messages{"Events readout cancelled.", "The readout file " +
                                                         m_directory.PathOf(kReadoutFileName) +
                                                         " is incomplete: it holds 16 events."}));
    // A single WR: the second press did not restart the readout.
    EXPECT_EQ(Sent(bench), (Commands{"WR", "WA"}));
    EXPECT_EQ(m_directory.FileNames(), Commands{kReadoutFileName});
}

TEST_F(EventsCommandsTest, ReadoutRefusedByTheEngineTakesItsProgressWindowAway) {
    CVirtualBench bench;
    LogIn(bench);
    bench.session.ReadCounters();
    // Counters readout runs as sequence 3, so the events readout (sequence 5) is refused by the
    // engine, and the readout progress flag that was set for it is taken back.
    bench.session.ReadEvents();
    EXPECT_EQ(bench.host.messages,
              Messages{"Sequence 3 is active.\nSequence 5 not started\n"
                       "Reading the counters is under way: wait for it to end."});
    EXPECT_FALSE(bench.session.Readout().m_readoutProgressShown);
    EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);
    bench.Run(100);
    // Only the counters readout went out.
    EXPECT_EQ(Sent(bench), (Commands{"WC", "WG"}));
    EXPECT_EQ(m_directory.FileNames(), Commands{});
}

TEST_F(EventsCommandsTest, ClearAfterAReadoutAsksAndErasesOnlyOnOk) {
    CVirtualBench bench;
    LogIn(bench);
    bench.session.ReadEvents();
    RunUntilIdle(bench);
    ASSERT_TRUE(bench.session.Fields().m_eventsRead);
    ASSERT_FALSE(bench.device.Events().empty());
    const Commands readout = Sent(bench);

    // Answering No leaves both the sent commands and the device's events as they were.
    bench.host.confirmAnswers = {false};
    bench.session.ClearEvents();
    bench.Run(100);
    EXPECT_EQ(Sent(bench), readout);
    EXPECT_FALSE(bench.device.Events().empty());

    bench.host.confirmAnswers = {true};
    bench.session.ClearEvents();
    bench.Run(200);
    const std::pair<std::string, std::string> question = {
        "Do you really want to clear all events?\nThis can not be undone\n"
        "The counters are cleared with the events.",
        "Clear all events"};
    EXPECT_EQ(bench.host.confirmations,
              (std::vector<std::pair<std::string, std::string>>{question, question}));
    Commands expected = readout;
    // After the readout, the clear sends WE followed by WC and WG; counter 8 then reads 0.
    expected.insert(expected.end(), {"WE", "WC", "WG"});
    EXPECT_EQ(Sent(bench), expected);
    EXPECT_TRUE(bench.Idle());
    EXPECT_TRUE(bench.device.Events().empty());
    EXPECT_EQ(bench.session.Fields().m_counterValues[8], 0u);
    // The only message is the one from the readout; the clear shows none.
    EXPECT_EQ(bench.host.messages, Messages{"Events readout completed."});
}

// The events clear clears the counters too: the counters Clear that follows
// says so beside its rule, until the counters are read again or another
// device comes.
TEST_F(EventsCommandsTest, CountersClearAfterAnEventsClearSaysTheCountersWentWithThem) {
    // The rule text carries \r\n exactly as the session shows it, so it is compared byte for byte.
    const std::string rule = "You must read out and then\r\nclear the events";
    const std::string justCleared = rule + "\nThe counters were cleared with the events just now.";
    CVirtualBench bench;
    LogIn(bench);
    // First press: the device keeps events, so the clear is refused with the plain rule and sends
    // nothing.
    bench.session.ClearCounters();
    bench.session.ReadEvents();
    RunUntilIdle(bench);
    bench.host.confirmAnswers = {true};
    bench.session.ClearEvents();
    RunUntilIdle(bench);
    ASSERT_TRUE(bench.device.Events().empty());
    // Right after the events clear the rule carries the note. Once ReadCounters has run, the next
    // press shows the rule without it.
    bench.session.ClearCounters();
    bench.session.ReadCounters();
    RunUntilIdle(bench);
    bench.session.ClearCounters();
    EXPECT_EQ(bench.host.messages,
              (Messages{rule, "Events readout completed.", justCleared, rule}));

    const CCommandOutcome outcome = bench.session.ClearCounters();
    EXPECT_EQ(outcome.refusal, ERefusal::ClearsWithEvents);
    // The one confirmation is the events clear's own; no counters clear ever asked.
    EXPECT_EQ(bench.host.confirmations.size(), 1u);
    // WR WA is the readout, WE WC WG the events clear, and the last WC WG the counters readout. No
    // counters clear sent anything.
    EXPECT_EQ(Sent(bench), (Commands{"WR", "WA", "WE", "WC", "WG", "WC", "WG"}));
}

}  // namespace
}  // namespace tarvik::test

/*
 * Drives the session's sequence engine through a virtual bench: a simulated device, a host that
 * records messages, errors, traces, beeps and timers, and a clock that only moves when Run is
 * called. Most tests let one poll period pass, log in, inject a device fault, start a sequence and
 * then check what was sent, what the host showed, whether the engine is idle and which timers
 * remain. Faults are injected before the sequence starts so that they hit its first requests. The
 * fixture further down builds small step tables whose handlers record each response id, to test
 * rewinding, reattach waits, handlers that end their own sequence and nested timer ticks.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/timer_ids.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Commands = std::vector<std::string>;
using sim::CFault;

// Copies the default profile and changes only the software version, so cases differ in that alone.
sim::CWardpostProfile DeviceWithVersion(std::uint8_t softwareVersion) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.softwareVersion = softwareVersion;
    return profile;
}

// Logs in and lets the whole readout run.
void LoginAndSettle(CVirtualBench& bench) {
    // One poll period passes before the login, as in every test here;
    // NewlyConnectedDeviceNeedsANewLogin shows that a poll after a re-attach is what clears the
    // login.
    bench.Run(kPollPeriodMs);
    bench.session.Login();
    // With the default answer timing, 1000 ms lets the whole readout finish;
    // LoginReadsTheWholeDevice checks that the engine is idle by then.
    bench.Run(1000);
}

// A clean readout shows nothing to the host, fills the serial number from the default profile and
// leaves no step timer behind.
TEST(SequenceEngine, LoginReadsTheWholeDevice) {
    CVirtualBench bench;
    LoginAndSettle(bench);
    EXPECT_TRUE(bench.Idle());
    EXPECT_TRUE(bench.session.Fields().m_loggedIn);
    EXPECT_EQ(bench.session.Fields().m_serialNumber, "WD004711");
    EXPECT_EQ(bench.host.messages, Commands{});
    EXPECT_EQ(bench.host.timers.count(kStepTimer), 0u);
}

// Version 4 sends eight steps after SR and VR, and version 5 adds the four PR reads between WH and
// PG. Only the end mark decides m_loggedIn, while Succeeded() also depends on no step having been
// skipped.
TEST(SequenceEngine, StepsAreSkippedBySoftwareVersion) {
    const struct {
        std::uint8_t version;
        Commands sent;
        bool succeeded;  // no step skipped before the end mark
    } cases[] = {
        // Below 4 every later step is skipped; the end mark still completes the login.
        {3, {"SR", "VR"}, false},
        {4, {"SR", "VR", "BS", "TG", "WC", "WG", "PR 260", "PR 251", "WH", "PG"}, true},
        {5,
         {"SR", "VR", "BS", "TG", "WC", "WG", "PR 260", "PR 251", "WH", "PR 232", "PR 234",
          "PR 233", "PR 235", "PG"},
         true},
    };
    for (const auto& c : cases) {
        // The cast makes the uint8_t version print as a number rather than as a character.
        SCOPED_TRACE(int(c.version));
        CVirtualBench bench(DeviceWithVersion(c.version));
        LoginAndSettle(bench);
        EXPECT_EQ(bench.SentCommands(), c.sent);
        EXPECT_TRUE(bench.session.Fields().m_loggedIn);
        EXPECT_EQ(bench.session.Engine().Succeeded(), c.succeeded);
        EXPECT_TRUE(bench.Idle());
    }
}

// Each step has its own answer timeout, 1000 ms for SR and 4000 ms for WE. One millisecond before
// it the engine must still be busy and silent, and that one millisecond more ends it.
TEST(SequenceEngine, MissingAnswerEndsTheSequenceAfterTheStepTimeout) {
    const struct {
        const char* name;
        int sequence;
        std::uint32_t timeoutMs;
    } cases[] = {
        {"SR", kLoginReadoutSequence, 1000},
        // Erasing the memory takes the device longer.
        {"WE", kClearCountersSequence, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVirtualBench bench;
        LoginAndSettle(bench);
        bench.device.InjectFault(CFault::DropAnswer());
        bench.session.StartSequence(c.sequence);
        bench.Run(c.timeoutMs - 1);
        EXPECT_FALSE(bench.Idle());
        EXPECT_EQ(bench.host.messages, Commands{});
        bench.Run(1);
        EXPECT_TRUE(bench.Idle());
        EXPECT_EQ(bench.host.messages, Commands{"Action terminated due to USB interface timeout"});
        // The last command sent is the one left unanswered, named in the case.
        EXPECT_EQ(bench.SentCommands().back(), c.name);
    }
}

// The answer comes at 1500 ms, after SR's 1000 ms timeout has ended the login. It is then shown as
// spontaneous with its text, and the login stays unset.
TEST(SequenceEngine, AnswerAfterTheTimeoutIsSpontaneous) {
    CVirtualBench bench;
    bench.Run(kPollPeriodMs);
    bench.device.InjectFault(CFault::AnswerLate(1500));
    bench.session.Login();
    bench.Run(2000);
    EXPECT_EQ(bench.host.messages, (Commands{"Action terminated due to USB interface timeout",
                                             "Spontaneous response received\r\nSR WD004711"}));
    EXPECT_FALSE(bench.session.Fields().m_loggedIn);
}

// Id 14 is outside the command table, so the answer is refused and names the command it came for.
// The engine ends the sequence and removes its step timer.
TEST(SequenceEngine, UnknownMessageIdIsAnIllegalResponse) {
    CVirtualBench bench;
    bench.Run(kPollPeriodMs);
    bench.device.InjectFault(CFault::AnswerWithId(14));
    bench.session.Login();
    bench.Run(100);
    EXPECT_EQ(bench.host.messages, Commands{"Illegal response from\r\nSR"});
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.timers.count(kStepTimer), 0u);
}

// After the timeout caused by the unfinished frame, a second login must succeed with no message.
// That shows the leftover bytes are not joined to the next answer.
TEST(SequenceEngine, NoiseEndingInHalfAFrameDoesNotSwallowTheNextAnswer) {
    CVirtualBench bench;
    bench.Run(kPollPeriodMs);
    // SOH, a length and an id, then nothing: the start of a frame that never ends.
    bench.device.InjectFault(CFault::SendGarbage({0x55, 0x01, 0x04, 0x12}));
    bench.session.Login();
    bench.Run(2000);
    EXPECT_EQ(bench.host.messages, Commands{"Action terminated due to USB interface timeout"});
    bench.host.messages.clear();
    EXPECT_TRUE(bench.LogIn());
    EXPECT_EQ(bench.host.messages, Commands{});
}

// Numbers 4 and 9 have texts of their own, and 10 and 12 fall to the unknown-number text. The
// auxiliary value prints as eight lowercase hex digits, so 0xA shows as 0000000a. Only SR is sent
// because the report ends the sequence at its first step.
TEST(SequenceEngine, DeviceErrorReportsEndTheSequence) {
    const struct {
        std::uint32_t number;
        std::uint32_t aux;
        const char* text;
    } cases[] = {
        {4, 0x12345678, "Update Error:\nInvalid checksum\nAuxiliary info: 12345678"},
        {9, 0xA, "Update Error:\nIncompatible hardware versions:\nAuxiliary info: 0000000a"},
        {10, 0, "Unknown error number: 10"},
        {12, 0, "Unknown error number: 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        CVirtualBench bench;
        bench.Run(kPollPeriodMs);
        bench.device.InjectFault(CFault::DeviceErrorReport(c.number, c.aux));
        bench.session.Login();
        bench.Run(100);
        EXPECT_EQ(bench.host.messages, Commands{c.text});
        EXPECT_TRUE(bench.Idle());
        EXPECT_EQ(bench.SentCommands(), Commands{"SR"});
    }
}

TEST(SequenceEngine, DeviceErrorReportWhileIdleIsShownAndChangesNothing) {
    CVirtualBench bench;
    // Sent before anything runs, this payload gives the same text as the report with number 4 and
    // aux 0x12345678 above. It is shown, and the engine stays idle.
    bench.device.SendSpontaneous(236, {0, 0, 0, 0, 4, 0, 0, 0, 0x78, 0x56, 0x34, 0x12});
    bench.Run(kPollPeriodMs);
    EXPECT_EQ(bench.host.messages,
              Commands{"Update Error:\nInvalid checksum\nAuxiliary info: 12345678"});
    EXPECT_TRUE(bench.Idle());
}

// 0x12 is the id the engine names SR. Its empty payload is shown as "SR " with nothing after the
// space.
TEST(SequenceEngine, DiagnosticMessageEndsTheTickWithoutAWord) {
    CVirtualBench bench;
    bench.device.SendSpontaneous(0x12, {});
    bench.device.SendSpontaneous(250, {});
    bench.device.SendSpontaneous(0x12, {});
    // The first tick shows only the first 0x12, because message 250 ends the tick. The second 0x12
    // is shown on the next tick.
    bench.Run(kPollPeriodMs);
    EXPECT_EQ(bench.host.messages, Commands{"Spontaneous response received\r\nSR "});
    bench.Run(kPollPeriodMs);
    EXPECT_EQ(bench.host.messages.size(), 2u);
}

TEST(SequenceEngine, StartIsRefusedWhileASequenceRuns) {
    CVirtualBench bench;
    LoginAndSettle(bench);
    // A 100 ms answer latency keeps the counters readout (sequence 3) running while the next
    // starts are tried.
    bench.device.SetAnswerLatency(100);
    EXPECT_TRUE(bench.session.StartSequence(kCountersReadoutSequence));
    EXPECT_FALSE(bench.session.StartSequence(kSetClockSequence));
    // Numbers with no sequence, 10 and -1, get their own refusal rather than the "is active" text.
    EXPECT_FALSE(bench.session.StartSequence(10));
    EXPECT_FALSE(bench.session.StartSequence(-1));
    EXPECT_EQ(bench.host.messages,
              (Commands{"Sequence 3 is active.\nSequence 1 not started\n"
                        "Reading the counters is under way: wait for it to end.",
                        "Illegal sequence number: 10", "Illegal sequence number: -1"}));
    bench.Run(1000);
    EXPECT_TRUE(bench.Idle());
    // The count includes the login's commands sent by LoginAndSettle.
    EXPECT_EQ(bench.SentCommands().size(), 16u);  // the readout went on to its end
}

TEST(SequenceEngine, CanStartSaysWhyNotWithoutStartingOrShowingAnything) {
    CVirtualBench bench;
    LoginAndSettle(bench);
    bench.device.SetAnswerLatency(100);
    const CSequenceEngine& engine = bench.session.Engine();
    // Built here with no steps, it is refused as an unknown number even though 12 is taken by no
    // running sequence.
    CSequence stepless;
    stepless.number = 12;
    std::string refusal;
    EXPECT_TRUE(engine.CanStart(bench.session.Sequence(kSetClockSequence), refusal));
    // A start that would be allowed leaves the refusal empty.
    EXPECT_EQ(refusal, "");

    ASSERT_TRUE(bench.session.StartSequence(kCountersReadoutSequence));
    // Commands sent so far, taken after the readout's first command, so later checks show that
    // CanStart sent nothing.
    const std::size_t sent = bench.SentCommands().size();
    const struct {
        const CSequence& sequence;
        const char* refusal;
    } cases[] = {
        {bench.session.Sequence(kSetClockSequence),
         "Sequence 3 is active.\nSequence 1 not started\n"
         "Reading the counters is under way: wait for it to end."},
        {bench.session.Sequence(kCountersReadoutSequence),
         "Sequence 3 is active.\nSequence 3 not started\n"
         "Reading the counters is under way: wait for it to end."},
        // No steps: refused as an unknown number, whatever runs.
        {stepless, "Illegal sequence number: 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        EXPECT_FALSE(engine.CanStart(c.sequence, refusal));
        EXPECT_EQ(refusal, c.refusal);
    }
    EXPECT_EQ(bench.host.messages, Commands{});
    EXPECT_EQ(bench.SentCommands().size(), sent);
    EXPECT_TRUE(bench.session.Running(kCountersReadoutSequence));
    bench.Run(1000);
    EXPECT_TRUE(bench.Idle());
    // One more command is the rest of the counters readout after its first.
    EXPECT_EQ(bench.SentCommands().size(), sent + 1);  // the readout went on to its end
}

TEST(SequenceEngine, SendingToAnAbsentDeviceEndsTheSequence) {
    CVirtualBench bench;
    LoginAndSettle(bench);
    // The disconnect makes ReadCounters time out, but StartSequence then refuses on its own: the
    // failed send gives two messages and one beep, and no step timer is set.
    bench.device.InjectFault(CFault::Disconnect());
    bench.session.ReadCounters();
    bench.Run(1000);
    EXPECT_EQ(bench.host.messages, Commands{"Action terminated due to USB interface timeout"});
    bench.host.messages.clear();

    EXPECT_FALSE(bench.session.StartSequence(kCountersReadoutSequence));
    EXPECT_EQ(bench.host.messages,
              (Commands{"SendBytes: USB device not available", "USB Port not open"}));
    EXPECT_EQ(bench.host.beeps, 1);
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.timers.count(kStepTimer), 0u);
}

TEST(SequenceEngine, NewlyConnectedDeviceNeedsANewLogin) {
    CVirtualBench bench;
    LoginAndSettle(bench);
    ASSERT_TRUE(bench.session.Fields().m_loggedIn && bench.session.Fields().m_countersRead);
    bench.device.InjectFault(CFault::Disconnect());
    bench.session.ReadCounters();
    bench.Run(1000);
    // A disconnect alone keeps the login. Only the re-attach and the poll after it clear
    // m_loggedIn and m_countersRead, and ReadCounters then asks for a login.
    EXPECT_TRUE(bench.session.Fields().m_loggedIn);  // leaving the bus alone changes nothing
    bench.device.Reattach();
    bench.Run(kPollPeriodMs);
    EXPECT_FALSE(bench.session.Fields().m_loggedIn);
    EXPECT_FALSE(bench.session.Fields().m_countersRead);
    bench.session.ReadCounters();
    EXPECT_EQ(bench.host.messages.back(), "Please do a Login first. ");
}

// Sequences made for the engine's own tests, started on the session's
// engine. Their handlers record what they were handed in the fixture.
class SequenceEngineWithTable : public testing::Test {
protected:
    // A handler that records the id of each response it gets, then does `also`.
    ResponseHandler Counting(std::function<void(CStepContext&)> also = nullptr) {
        // Captures this, so the fixture must outlive the sequence. It records ids in arrival order
        // and always reports the response as handled.
        return [this, also](CStepContext& context, const CTstMsg& message, const std::string&) {
            handledIds.push_back(message.MessageId());
            if (also) {
                also(context);
            }
            return true;
        };
    }
    // The number of responses handled so far, used by handlers to act on the first one only.
    int Handled() const { return static_cast<int>(handledIds.size()); }

    // Numbered 1, as the clock's; one that resumes after a re-attach stands
    // in for the software update.
    static CSequence Numbered(CSteps steps, bool resumesAfterReattach = false) {
        CSequence sequence;
        sequence.number = 1;
        sequence.steps = std::move(steps);
        sequence.resumesAfterReattach = resumesAfterReattach;
        return sequence;
    }

    // As in the tables above, the third field is the command text and the fourth its timeout in
    // ms. "XX 1" is refused at build time with "Unknown command" in the error window.
    CSteps UnknownCommand() { return {{false, 0, "XX 1", 1000, {}, {}}, End()}; }
    CSteps RefusedBuild() {
        // The builder returns false, so Start fails before anything is sent.
        return {{false, 0, "SR", 1000, [](CStepContext&, std::string&) { return false; }, {}},
                End()};
    }
    CSteps Rewinding() {
        // On the first response only, the handler rewinds, so SR goes out twice and then VR, three
        // responses in all.
        return {{false, 0, "SR", 1000, {}, Counting([this](CStepContext& context) {
                     if (Handled() == 1) {
                         context.RepeatCurrentStep();
                     }
                 })},
                {false, 0, "VR", 1000, {}, Counting()},
                End()};
    }
    // Its answer id is forced illegal, to check that the password is masked in the message and
    // absent from every trace.
    CSteps PasswordLost() { return {{false, 0, "PS secret1", 1000, {}, {}}, End()}; }
    // Any command will do: the wait is the engine's, whatever the device does.
    CSteps Reattaching() {
        return {{false, 0, "VR", 1000, {}, Counting([this](CStepContext& context) {
                     if (Handled() == 1) {
                         // On the first answer only, the engine waits up to 5000 ms for a
                         // re-attach. After resuming, the resent VR's answer is the second, so the
                         // wait is not asked for again.
                         context.WaitForReattach(5000);
                     }
                 })},
                End()};
    }
    CSteps WithMessageBox() {
        return {{false, 0, "SR", 1000, {}, Counting([](CStepContext& context) {
                     // Opens a message box inside the handler, during which the host may run
                     // nested ticks.
                     context.Messages().ShowMessage("handler message");
                 })},
                {false, 0, "VR", 1000, {}, Counting()},
                End()};
    }
    // Closes every table, with no command and a zero timeout.
    static SequenceStep End() { return {true, 4, "", 0, {}, {}}; }

    // Response ids in the order handlers received them, across nested ticks.
    std::vector<int> handledIds;
};

TEST_F(SequenceEngineWithTable, RefusedCommandTextEndsTheSequenceInTheErrorWindow) {
    CVirtualBench bench;
    // Start returns false and shows the refusal in the error window, not as a message, leaving no
    // step timer.
    EXPECT_FALSE(bench.session.Engine().Start(Numbered(UnknownCommand())));
    EXPECT_EQ(bench.host.errors, Commands{"Unknown command"});
    EXPECT_EQ(bench.host.messages, Commands{});
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.timers.count(kStepTimer), 0u);
}

TEST_F(SequenceEngineWithTable, RefusingBuilderSendsNothing) {
    CVirtualBench bench;
    EXPECT_FALSE(bench.session.Engine().Start(Numbered(RefusedBuild())));
    EXPECT_EQ(bench.SentCommands(), Commands{});
    EXPECT_TRUE(bench.Idle());
}

TEST_F(SequenceEngineWithTable, HandlerThatStepsBackHasItsStepSentAgain) {
    CVirtualBench bench;
    bench.session.Engine().Start(Numbered(Rewinding()));
    bench.Run(200);
    EXPECT_EQ(bench.SentCommands(), (Commands{"SR", "SR", "VR"}));
    EXPECT_EQ(Handled(), 3);
    EXPECT_TRUE(bench.Idle());
}

TEST_F(SequenceEngineWithTable, PasswordIsMaskedInIllegalResponseAndTraces) {
    CVirtualBench bench;
    bench.device.InjectFault(CFault::AnswerWithId(14));
    bench.session.Engine().Start(Numbered(PasswordLost()));
    bench.Run(100);
    EXPECT_EQ(bench.host.messages, Commands{"Illegal response from\r\nPS ********"});
    for (const std::string& line : bench.host.traces) {
        EXPECT_EQ(line.find("secret1"), std::string::npos) << line;
    }
    EXPECT_EQ(bench.device.Password(), "secret1");
}

TEST_F(SequenceEngineWithTable, ReattachResumesTheUpdate) {
    CVirtualBench bench;
    bench.session.Engine().Start(Numbered(Reattaching(), true));
    bench.Run(1000);
    EXPECT_FALSE(bench.Idle());
    EXPECT_EQ(bench.host.timers.count(kReattachTimer), 1u);
    bench.session.OnDeviceAttached();
    EXPECT_EQ(bench.host.timers.count(kReattachTimer), 0u);
    // After the attach, VR is sent again exactly kResumeDelayMs later, not before.
    bench.Run(kResumeDelayMs - 1);
    EXPECT_EQ(bench.SentCommands(), Commands{"VR"});
    bench.Run(1);
    EXPECT_EQ(bench.SentCommands(), (Commands{"VR", "VR"}));
    bench.Run(100);
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Commands{});
}

TEST_F(SequenceEngineWithTable, DeviceThatStaysAwayEndsTheUpdate) {
    CVirtualBench bench;
    bench.session.Engine().Start(Numbered(Reattaching(), true));
    // The 5000 ms wait began with the first answer, a few ms after Start, so 4999 ms is still
    // inside it and 100 ms more is past it.
    bench.Run(4999);
    EXPECT_FALSE(bench.Idle());
    bench.Run(100);
    EXPECT_EQ(bench.host.messages, Commands{"USB device failed to re-attach"});
    EXPECT_TRUE(bench.Idle());
    // Any command can start again.
    EXPECT_TRUE(bench.session.StartSequence(kCountersReadoutSequence));
}

TEST_F(SequenceEngineWithTable, IllegalResponseDuringTheReattachWaitLeavesNoTimerBehind) {
    CVirtualBench bench;
    bench.session.Engine().Start(Numbered(Reattaching(), true));
    bench.Run(1000);
    ASSERT_EQ(bench.host.timers.count(kReattachTimer), 1u);
    // An illegal response ends the sequence during the wait. Running past the 5000 ms wait must
    // then add no re-attach failure, and only one timer is left registered.
    bench.device.SendSpontaneous(14, {});  // an id outside the command table
    bench.Run(kPollPeriodMs);
    EXPECT_TRUE(bench.Idle());
    // Nothing goes off later to report on, or end, whatever runs then.
    bench.Run(6000);
    EXPECT_EQ(bench.host.messages, Commands{"Illegal response from\r\nVR"});
    EXPECT_EQ(bench.host.timers.size(), 1u);
}

TEST_F(SequenceEngineWithTable, HandlerThatEndsItsOwnSequenceRunsToItsEnd) {
    CVirtualBench bench;
    // What the handler still reads after the end, held by the handler itself.
    const std::string said(64, 'x');
    bool ended = false;
    CSequence sequence =
        Numbered({{false,
                   0,
                   "SR",
                   1000,
                   {},
                   [said, this](CStepContext& context, const CTstMsg&, const std::string&) {
                       // Ending from inside the handler still lets the handler finish. onEnded
                       // runs, and only SR was sent.
                       context.EndSequence();
                       context.Messages().ShowMessage(said);
                       return true;
                   }},
                  End()});
    sequence.onEnded = [&ended](const CSequenceEnd&) { ended = true; };
    bench.session.Engine().Start(std::move(sequence));
    bench.Run(100);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Commands{said});
    EXPECT_EQ(bench.SentCommands(), Commands{"SR"});
}

TEST_F(SequenceEngineWithTable, NoMessageIsDispatchedTwiceWhenTicksNest) {
    CVirtualBench bench;
    // A second frame waits behind the answer to SR, and timer ticks keep
    // running while the handler's message box is open.
    bench.device.InjectFault(CFault::AnswerLate(0));
    bench.session.Engine().Start(Numbered(WithMessageBox()));
    bench.device.SendSpontaneous(0x30, {});
    // Each message box runs 200 ms of ticks inside the handler, so ticks nest. Each id must still
    // be handled once, in arrival order.
    bench.host.whileMessageShown = [&bench] { bench.Run(200); };
    bench.Run(200);
    EXPECT_EQ(handledIds, (std::vector<int>{0x12, 0x30, 0x11}));
    EXPECT_TRUE(bench.Idle());
}

}  // namespace
}  // namespace tarvik::test

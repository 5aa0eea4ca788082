// Cancelling what runs, as the progress windows' Cancel buttons and Ctrl-C
// on the command line do: one decision for both front ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/readout_directory.h"
#include "engine/timer_ids.h"
#include "support/every_step_setup.h"
#include "support/temp_file.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Messages = std::vector<std::string>;

constexpr int kNothing = -1;

TEST(Cancel, WindsDownATransferUnderWayAndEndsAnythingElseAtOnce) {
    const std::string image = WriteTempFile("image.bup", EveryStepImageFile());
    const std::string modification = WriteTempFile("changes.mod", kEveryStepModification);
    const struct {
        const char* name;
        int sequence;
        // Requests answered before the cancel.
        int answered;
        ECancel outcome;
        const char* notice;   // what the technician is told when it winds down
        Messages afterwards;  // by the end of the sequence
    } cases[] = {
        {"nothing runs", kNothing, 0, ECancel::Idle, "", {}},
        {"counters", kCountersReadoutSequence, 0, ECancel::Ended, "", {}},
        {"modification", kModificationSequence, 1, ECancel::Ended, "", {}},
        {"readout",
         kEventsReadoutSequence,
         1,
         ECancel::WindsDown,
         "",
         {"Events readout cancelled."}},
        // UC answered: the device waits in its boot loader, nothing written yet.
        {"update before its image",
         kSoftwareUpdateSequence,
         1,
         ECancel::Ended,
         "",
         {kBootLoaderRecoveryAdvice}},
        {"update sending its image",
         kSoftwareUpdateSequence,
         4,
         ECancel::WindsDown,
         "Canceling the update after the block on its way",
         {"Update canceled", kBootLoaderRecoveryAdvice}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVirtualBench bench(EveryStepDevice());
        CReadoutDirectory directory;
        bench.session.Readout().m_readoutDirectory = directory.Path();
        ASSERT_TRUE(bench.LogIn());
        bench.host.messages.clear();
        if (c.sequence != kNothing) {
            StartAsItsCommand(bench, c.sequence, image, modification);
            for (int answers = 0; answers < c.answered; ++answers) {
                const std::size_t sent = bench.transport.sentFrames.size();
                while (bench.transport.sentFrames.size() == sent && !bench.Idle()) {
                    bench.Run(kPollPeriodMs);
                }
            }
            ASSERT_TRUE(bench.session.Running(static_cast<ESequenceId>(c.sequence)));
        }
        const CSequence* running = bench.session.Engine().Running();
        const std::string notice = running != nullptr ? running->windDownNotice : "";

        const ECancel outcome = bench.session.Cancel();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(outcome == ECancel::WindsDown ? notice : "", c.notice);
        EXPECT_EQ(bench.Idle(), c.outcome != ECancel::WindsDown);
        for (int tick = 0; tick < 500 && !bench.Idle(); ++tick) {
            bench.Run(kPollPeriodMs);
        }
        bench.session.ShowRecoveryAdviceIfDue();
        EXPECT_TRUE(bench.Idle());
        // Messages of the transfer's own end, such as the incomplete readout
        // file, are its own tests' business.
        ASSERT_GE(bench.host.messages.size(), c.afterwards.size());
        EXPECT_EQ(Messages(bench.host.messages.begin(),
                           bench.host.messages.begin() +
                               static_cast<std::ptrdiff_t>(c.afterwards.size())),
                  c.afterwards);
        // Nothing left to go off later: no step timeout reports on a
        // sequence that was ended.
        bench.Run(6000);
        EXPECT_EQ(bench.host.timers.count(kStepTimer), 0u);
        EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);
        EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Update]);
    }
}

}  // namespace
}  // namespace tarvik::test

// The device leaving the bus in the middle of a sequence: whatever runs ends
// with the engine's timeout message, and the device is worked with again once
// it is back.
#include <gtest/gtest.h>

#include "device/readout_directory.h"
#include "engine/timer_ids.h"
#include "support/virtual_bench.h"
#include "usb/port_error.h"

namespace tarvik::test {
namespace {

using sim::CFault;

TEST(Unplug, EndsEverySequenceWithTheTimeoutMessage) {
    const struct {
        int sequence;
        int answeredFirst;  // requests answered before the device goes
    } cases[] = {
        {kLoginReadoutSequence, 5},    {kSetClockSequence, 0},      {kSetPasswordSequence, 0},
        {kCountersReadoutSequence, 1}, {kClearCountersSequence, 1}, {kEventsReadoutSequence, 1},
        {kClearEventsSequence, 2},     {kWriteSettingsSequence, 3}, {kModificationSequence, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        CVirtualBench bench;
        CReadoutDirectory directory;
        bench.Run(kPollPeriodMs);
        bench.session.Login();
        bench.Run(1000);
        ASSERT_TRUE(bench.session.Fields().m_loggedIn);
        bench.session.Readout().m_readoutDirectory = directory.Path();
        bench.session.Passwords().m_newPassword = "newpass1";
        bench.session.Modification().m_modLine = "SR\n";

        for (int i = 0; i < c.answeredFirst; ++i) {
            bench.device.InjectFault(CFault::AnswerLate(0));
        }
        bench.device.InjectFault(CFault::Disconnect());
        ASSERT_TRUE(bench.session.StartSequence(c.sequence));
        bench.Run(5000);
        EXPECT_TRUE(bench.Idle());
        EXPECT_EQ(bench.host.messages.back(), "Action terminated due to USB interface timeout");
        EXPECT_FALSE(bench.session.Engine().Succeeded());
        EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);

        // Plugged in again: a new login, which works.
        bench.device.Reattach();
        bench.Run(kPollPeriodMs);
        EXPECT_FALSE(bench.session.Fields().m_loggedIn);
        bench.session.Login();
        bench.Run(1000);
        EXPECT_TRUE(bench.session.Fields().m_loggedIn);
    }
}

TEST(Unplug, AFailedSendShowsNoTimeoutInsideItsBox) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    // Pulled just before a sequence starts, too late for the command's own
    // check. Timers run on while a message box is open, and the technician
    // reads this one for longer than the step's answer may take.
    bench.device.Detach();
    const std::size_t shownBefore = bench.host.messages.size();
    bench.host.whileMessageShown = [&bench] { bench.Run(5000); };
    bench.session.StartSequence(kCountersReadoutSequence);
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(std::vector<std::string>(
                  bench.host.messages.begin() + static_cast<std::ptrdiff_t>(shownBefore),
                  bench.host.messages.end()),
              (std::vector<std::string>{"SendBytes: USB device not available",
                                        PortErrorText(kSendNoDevice)}));
}

}  // namespace
}  // namespace tarvik::test

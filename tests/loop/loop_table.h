// The same cases over every event loop a session runs on: each loop drives
// the whole threaded program (the virtual Wardpost behind the simulated HID
// backend, the receive thread, the session) on the real clock, and every loop
// must give the same result.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/session_status.h"
#include "device/readout_directory.h"
#include "sim/device_faults.h"
#include "support/every_step_setup.h"
#include "support/threaded_bench_on.h"

namespace tarvik::test {

using namespace std::chrono_literals;

// `TLoopKind` names the runtime of one loop (`Runtime`), what that loop
// needs to exist while it runs (`Application`), the simulated HID services it
// runs on (`Platform`: notices looked for on every poll tick, or waited on)
// and, as `kName`, which of these it is.
template <class TLoopKind>
class LoopTable : public testing::Test {
protected:
    // Handles events until `done` holds; a limit far beyond what a case takes.
    template <class TDone>
    bool RunUntil(TDone done) {
        return bench.RunUntil(done, 5s);
    }
    EConnection Connection() { return bench.Session().Status().connection; }

    typename TLoopKind::Application application;
    // Twenty events, read in a WR and three WA.
    CThreadedBenchOn<typename TLoopKind::Runtime, typename TLoopKind::Platform> bench{
        EveryStepDevice(), sim::CUsbTiming{}};
};

struct CLoopKindNames {
    template <class TLoopKind>
    static std::string GetName(int) {
        return TLoopKind::kName;
    }
};

TYPED_TEST_SUITE_P(LoopTable);

TYPED_TEST_P(LoopTable, LogsIn) {
    ASSERT_TRUE(this->bench.Connect());
    EXPECT_TRUE(this->bench.LogIn());
    EXPECT_EQ(this->bench.Host().messages, std::vector<std::string>{});
    EXPECT_EQ(this->Connection(), EConnection::Device);
    EXPECT_TRUE(this->bench.Session().Status().loggedIn);
}

TYPED_TEST_P(LoopTable, CancelsAReadoutUnderWay) {
    CReadoutDirectory directory;
    this->bench.Session().Readout().m_readoutDirectory = directory.Path();
    ASSERT_TRUE(this->bench.Connect());
    ASSERT_TRUE(this->bench.LogIn());
    this->bench.Host().messages.clear();

    const CSequenceEngine& engine = this->bench.Session().Engine();
    const std::size_t sentBefore = engine.CommandsSent();
    ASSERT_TRUE(this->bench.Session().ReadEvents().Started());
    // WR answered, the first WA on its way.
    ASSERT_TRUE(this->RunUntil([&] { return engine.CommandsSent() >= sentBefore + 2; }));
    EXPECT_EQ(this->bench.Session().Cancel(), ECancel::WindsDown);
    EXPECT_TRUE(this->bench.WaitIdle(5s));

    ASSERT_FALSE(this->bench.Host().messages.empty());
    EXPECT_EQ(this->bench.Host().messages.front(), "Events readout cancelled.");
    EXPECT_FALSE(this->bench.Session().Fields().m_eventsRead);
    EXPECT_FALSE(this->bench.Host().progressShown[EProgressWindow::Readout]);
}

TYPED_TEST_P(LoopTable, FollowsTheDevicePulledAndPluggedBack) {
    ASSERT_TRUE(this->bench.Connect());
    ASSERT_TRUE(this->bench.LogIn());

    this->bench.Platform().WithDevice([](sim::CVirtualWardpost& device) { device.Detach(); });
    EXPECT_TRUE(this->RunUntil([this] { return this->Connection() == EConnection::None; }));
    this->bench.Platform().WithDevice([](sim::CVirtualWardpost& device) { device.Reattach(); });
    // Back on the line as a device no login has read yet (the session sees
    // that by the next poll), and worked with again after a new login.
    EXPECT_TRUE(this->RunUntil([this] {
        return this->Connection() == EConnection::Device &&
               !this->bench.Session().Status().FieldsCurrent();
    }));
    EXPECT_TRUE(this->bench.LogIn());
    EXPECT_EQ(this->bench.Host().messages, std::vector<std::string>{});
}

TYPED_TEST_P(LoopTable, EndsAStepTheDeviceDoesNotAnswer) {
    ASSERT_TRUE(this->bench.Connect());
    this->bench.Platform().WithDevice(
        [](sim::CVirtualWardpost& device) { device.InjectFault(sim::CFault::LoseRequest()); });

    // The login's first step waits its second in vain.
    EXPECT_FALSE(this->bench.LogIn());
    EXPECT_TRUE(this->bench.Session().Engine().Idle());
    EXPECT_EQ(this->bench.Host().messages,
              std::vector<std::string>{"Action terminated due to USB interface timeout"});

    // Nothing left over: the next login works.
    this->bench.Host().messages.clear();
    EXPECT_TRUE(this->bench.LogIn());
    EXPECT_EQ(this->bench.Host().messages, std::vector<std::string>{});
}

REGISTER_TYPED_TEST_SUITE_P(LoopTable, LogsIn, CancelsAReadoutUnderWay,
                            FollowsTheDevicePulledAndPluggedBack, EndsAStepTheDeviceDoesNotAnswer);

}  // namespace tarvik::test

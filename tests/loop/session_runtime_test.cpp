// The runtime both programs create: the session on the simulated HID
// backend, with its receive thread, on Qt's event loop.
#include "loop/session_runtime.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "sim/simulated_hid_platform.h"
#include "support/threaded_bench.h"

namespace tarvik::test {
namespace {

constexpr int kOtherVendorId = 0x0001;

class SessionRuntimeTest : public testing::Test {
protected:
    // A runtime on the default virtual device, found under `vendorId`.
    std::unique_ptr<CSessionRuntime> Make(int vendorId = CSettings{}.usbVendorId) {
        auto runtime = std::make_unique<CSessionRuntime>(
            std::make_unique<sim::CSimulatedHidPlatform>(sim::DefaultWardpostProfile(), vendorId),
            host, CSettings{});
        host.UseTimers(runtime->Loop());
        return runtime;
    }

    CLoopHost host;

private:
    int m_argc = 1;
    char m_name[24] = "session_runtime_test";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_application{m_argc, m_argv};
};

TEST_F(SessionRuntimeTest, StartOpensTheDeviceAndTheSessionRunsOnIt) {
    const std::unique_ptr<CSessionRuntime> runtime = Make();
    ASSERT_TRUE(runtime->Start());
    CTarvikSession& session = runtime->Session();
    session.Login();
    const CSequenceEngine& engine = session.Engine();
    EXPECT_TRUE(runtime->Loop().RunUntil([&] { return engine.Idle(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(session.Fields().m_loggedIn);
    EXPECT_EQ(host.messages, std::vector<std::string>{});
}

TEST_F(SessionRuntimeTest, StartWithoutTheDeviceSaysSoAndSendsNothing) {
    const std::unique_ptr<CSessionRuntime> runtime = Make(kOtherVendorId);
    EXPECT_FALSE(runtime->Start());
    EXPECT_EQ(runtime->Driver().LastOpenError(), "");
    runtime->Session().Login();
    EXPECT_EQ(host.messages, std::vector<std::string>{"No USB device connected."});
    EXPECT_EQ(runtime->Session().Engine().CommandsSent(), 0u);
}

// Ended in the middle of a login, with answers still coming in on the
// receive thread: nothing that was on its way reaches the session or the
// host once the runtime has gone.
TEST_F(SessionRuntimeTest, GoesWithAnswersStillOnTheirWay) {
    std::unique_ptr<CSessionRuntime> runtime = Make();
    ASSERT_TRUE(runtime->Start());
    runtime->Session().Login();
    const CSequenceEngine& engine = runtime->Session().Engine();
    ASSERT_TRUE(runtime->Loop().RunUntil([&] { return engine.CommandsSent() >= 3; },
                                         std::chrono::seconds(5)));
    const std::size_t shown = host.messages.size();
    runtime.reset();
    // The receive thread has stopped: whatever it posted is in the queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.messages.size(), shown);
}

}  // namespace
}  // namespace tarvik::test

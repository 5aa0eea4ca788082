#include "device_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/readout_file.h"
#include "repeating_timer.h"
#include "sim/simulated_hid_platform.h"

namespace tarvik::cli {
namespace {

// A device session on the virtual Wardpost, on the Asio loop as tarvik-cli
// runs it.
class DeviceSessionTest : public testing::Test {
protected:
    // The simulated bus stays reachable through `bus` for faults.
    CDeviceSession& Open(const sim::CWardpostProfile& profile) {
        auto platform = std::make_unique<sim::CSimulatedHidPlatform>(profile, 0x1209);
        bus = platform.get();
        GlobalOptions options;
        options.simulate = true;
        m_device =
            std::make_unique<CDeviceSession>(std::move(platform), options, ConsoleAnswers{}, err);
        return *m_device;
    }

    std::ostringstream err;
    sim::CSimulatedHidPlatform* bus = nullptr;

private:
    std::unique_ptr<CDeviceSession> m_device;
};

// A device pulled out right after it was opened, before the event loop ever
// ran: the command line must neither wait for it forever nor report success.
TEST_F(DeviceSessionTest, DeviceLeavingRightAfterOpeningEndsTheLoginWithAMessage) {
    CDeviceSession& device = Open(sim::DefaultWardpostProfile());
    ASSERT_TRUE(device.Connect());
    bus->WithDevice([](sim::CVirtualWardpost& wardpost) { wardpost.Detach(); });

    EXPECT_FALSE(device.LogIn());
    EXPECT_TRUE(device.Session().Engine().Idle());
    EXPECT_FALSE(device.Host().Messages().empty()) << err.str();
}

// Ctrl-C during a readout works as the progress window's Cancel: the answer
// on its way is still written, the file is closed with whole lines only, and
// the command ends as interrupted.
TEST_F(DeviceSessionTest, CtrlCDuringAReadoutKeepsEveryEventReadInAClosedFile) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    const std::vector<std::uint32_t> some = profile.events;
    while (profile.events.size() < 400) {
        profile.events.insert(profile.events.end(), some.begin(), some.end());
    }
    CDeviceSession& device = Open(profile);
    ASSERT_TRUE(device.Connect());
    ASSERT_TRUE(device.LogIn());
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "tarvik-interrupted-readout";
    std::filesystem::create_directories(dir);
    CEventsReadout& readout = device.Session().Readout();
    readout.m_readoutDirectory = dir.string();

    // The signal comes once the first records are in, through the real
    // signal path: blocked, then read from its descriptor by the event loop.
    bool raised = false;
    const CRepeatingTimer watch(device.Loop().Context(), std::chrono::milliseconds(1), [&] {
        if (readout.m_eventsReadCount > 0 && !raised) {
            raised = true;
            std::raise(SIGINT);
        }
    });
    EXPECT_FALSE(device.Run([](CTarvikSession& s) { return s.ReadEvents(); }));

    EXPECT_TRUE(device.Interrupted());
    EXPECT_FALSE(readout.m_readoutFile.IsOpen());
    EXPECT_FALSE(device.Session().Fields().m_eventsRead);
    EXPECT_NE(err.str().find("Events readout cancelled."), std::string::npos) << err.str();
    ASSERT_GT(readout.m_eventsReadCount, 0u);
    EXPECT_LT(readout.m_eventsReadCount, profile.events.size());
    std::ifstream file(dir / device.Session().Fields().m_destinationFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");  // no partial line
    // The header, then a line for every event read.
    const auto lines = [](const std::string& bytes) {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) {
            ++count;
        }
        return count;
    };
    EXPECT_EQ(lines(text), lines(ReadoutHeaderText(CReadoutHeader{})) + readout.m_eventsReadCount);
}

}  // namespace
}  // namespace tarvik::cli

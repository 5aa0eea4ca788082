#include "device_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <sstream>

#include "sim/simulated_hid_platform.h"

namespace tarvik::cli {
namespace {

// A device pulled out right after it was opened, before the event loop ever
// ran: the command line must neither wait for it forever nor report success.
TEST(DeviceSession, DeviceLeavingRightAfterOpeningEndsTheLoginWithAMessage) {
    int argc = 1;
    char name[] = "device_session_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    auto platform =
        std::make_unique<sim::CSimulatedHidPlatform>(sim::DefaultWardpostProfile(), 0x1209);
    sim::CSimulatedHidPlatform& bus = *platform;
    GlobalOptions options;
    options.simulate = true;
    std::ostringstream err;
    CDeviceSession device(std::move(platform), options, ConsoleAnswers{}, err);
    ASSERT_TRUE(device.Connect());
    bus.WithDevice([](sim::CVirtualWardpost& wardpost) { wardpost.Detach(); });

    EXPECT_FALSE(device.LogIn());
    EXPECT_TRUE(device.Session().Engine().Idle());
    EXPECT_FALSE(device.Host().Messages().empty()) << err.str();
}

}  // namespace
}  // namespace tarvik::cli

// A short soak on real threads: every cycle ends, and nothing is left behind.
#include "support/soak.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "device/readout_directory.h"

namespace tarvik::test {
namespace {

// QCoreApplication takes argc by reference and argv as char**, so both are built from locals that
// outlive RunSoak.
TEST(Soak, ShortRunLeavesNoDescriptorOrThreadBehind) {
    int argc = 1;
    char name[] = "soak_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    CReadoutDirectory directory;
    CSoakPlan plan;
    plan.logins = 20;
    plan.replugCycles = 2;
    plan.readouts = 3;
    plan.eventsPerReadout = 100;
    const CSoakResult result = RunSoak(plan, directory.Path());
    EXPECT_EQ(result.firstProblem, "");
    EXPECT_EQ(result.loginsDone, plan.logins);
    EXPECT_EQ(result.cyclesEnded, plan.replugCycles);
    EXPECT_EQ(result.readoutsDone, plan.readouts);
    // Descriptors and threads are counted before and after the run; equal counts mean no cycle
    // left a file or worker thread open.
    EXPECT_EQ(result.after.openDescriptors, result.before.openDescriptors);
    EXPECT_EQ(result.after.threads, result.before.threads);
}

}  // namespace
}  // namespace tarvik::test

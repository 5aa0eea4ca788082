// The whole program on real threads for a long while: logins, the device
// leaving and coming back in the middle of sequences, and events readouts.
// Prints what the process holds before and after, and how long any sequence
// ran beyond the timeout that ended it.
//
//   soak [LOGINS [REPLUG_CYCLES [READOUTS]]]     (default 10000 1000 100)
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/soak.h"

namespace {

void Print(const char* when, const tarvik::test::CProcessFigures& figures) {
    std::printf("%-7s resident %7.1f MiB, %3d open descriptors, %2d threads\n", when,
                static_cast<double>(figures.residentBytes) / (1024.0 * 1024.0),
                figures.openDescriptors, figures.threads);
}

double Ms(std::chrono::microseconds time) {
    return static_cast<double>(time.count()) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    tarvik::test::CSoakPlan plan;
    if (argc > 1)
        plan.logins = std::atoi(argv[1]);
    if (argc > 2)
        plan.replugCycles = std::atoi(argv[2]);
    if (argc > 3)
        plan.readouts = std::atoi(argv[3]);

    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("tarvik-soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    std::printf("soak: %d logins, %d re-plug cycles, %d readouts of %d events, 1 ms frames\n",
                plan.logins, plan.replugCycles, plan.readouts, plan.eventsPerReadout);
    const tarvik::test::CSoakResult result = tarvik::test::RunSoak(plan, directory.string());
    std::filesystem::remove_all(directory);

    Print("before", result.before);
    Print("after", result.after);
    std::printf("done: %d logins, %d re-plug cycles ended, %d readouts\n", result.loginsDone,
                result.cyclesEnded, result.readoutsDone);
    std::printf(
        "longest beyond its timeouts: login %.1f ms, re-plug cycle %.1f ms, readout %.1f ms\n",
        Ms(result.loginOverrun), Ms(result.cycleOverrun), Ms(result.readoutOverrun));
    if (!result.firstProblem.empty()) {
        std::printf("PROBLEM: %s\n", result.firstProblem.c_str());
        return 1;
    }
    return 0;
}

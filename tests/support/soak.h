#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvik::test {

// How much a soak runs.
struct CSoakPlan {
    int logins = 10000;
    int replugCycles = 1000;  // the device leaves and comes back in the middle of a login
    int readouts = 100;
    int eventsPerReadout = 1000;
};

// What the process holds, from /proc.
struct CProcessFigures {
    std::size_t residentBytes = 0;
    int openDescriptors = 0;
    int threads = 0;
};
CProcessFigures MeasureProcess();

struct CSoakResult {
    CProcessFigures before;
    CProcessFigures after;
    int loginsDone = 0;
    int cyclesEnded = 0;  // re-plug cycles whose sequence ended and whose next login worked
    int readoutsDone = 0;
    // The longest a sequence ran beyond the response timeout that ended it
    // (zero for one that ended on its answers), per kind.
    std::chrono::microseconds loginOverrun{0};
    std::chrono::microseconds cycleOverrun{0};
    std::chrono::microseconds readoutOverrun{0};
    std::string firstProblem;  // empty when every run went as it should
};

// Runs the plan on real threads: the simulated backend with a 1 ms frame
// interval, the USB HID driver and its receive thread, the Qt Core event
// loop, the session. A QCoreApplication must exist.
CSoakResult RunSoak(const CSoakPlan& plan, const std::string& readoutDirectory);

}  // namespace tarvik::test

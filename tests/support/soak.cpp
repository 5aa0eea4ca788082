/*
 * Drives one threaded bench through three phases in turn: repeated logins, re-plug cycles in which
 * the device leaves in the middle of a login, and event readouts. Each phase stops at its first
 * failure, but the later phases still run. `problem` keeps only the first failure text. For each
 * kind, the result counts the runs that went right and keeps the longest time. Process figures
 * from /proc are taken before the bench exists and after it is gone, so a difference between them
 * shows what the runs left behind.
 */
#include "support/soak.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/device_faults.h"
#include "support/threaded_bench.h"

namespace tarvik::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The one message a re-plug cycle may leave: the host's messages must equal exactly this
// one-element list.
constexpr const char* kTimeout = "Action terminated due to USB interface timeout";
// The response timeout of the login's steps: what a re-plug cycle waits at least.
constexpr milliseconds kLoginStepTimeout{1000};
// Upper bound for every wait on the event loop; a sequence still running after it counts as a
// problem.
constexpr milliseconds kLimit{30000};
// The device comes back this long after it left.
constexpr std::uint32_t kReplugMs = 50;

// Returns the integer after "name:" in /proc/self/status, or -1 when no line starts with it.
// std::stoi skips the leading blanks and stops at the unit, so "VmRSS:    2048 kB" gives 2048.
int StatusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stoi(line.substr(name.size() + 1));
        }
    }
    return -1;
}

microseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<microseconds>(Clock::now() - start);
}

// The default profile with its event log made of `events` copies of one entry, and the first
// counter set to that count. Every other counter is zero, so each readout has the same known size.
sim::CWardpostProfile SoakDevice(int events) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.events.assign(static_cast<std::size_t>(events), 0x00A04314);
    profile.counters.fill(0);
    profile.counters[0] = static_cast<std::uint32_t>(events);
    return profile;
}

}  // namespace

// VmRSS is in kB, hence the factor 1024. Descriptors are counted as the entries of /proc/self/fd.
CProcessFigures MeasureProcess() {
    CProcessFigures figures;
    figures.residentBytes = static_cast<std::size_t>(StatusField("VmRSS")) * 1024;
    figures.threads = StatusField("Threads");
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++figures.openDescriptors;
    }
    return figures;
}

// The bench is built inside the inner block, so it is destroyed before `result.after` is measured.
// If Connect fails, the function returns early and `after` stays zero.
CSoakResult RunSoak(const CSoakPlan& plan, const std::string& readoutDirectory) {
    CSoakResult result;
    result.before = MeasureProcess();
    // Keeps only the first problem; later ones are dropped.
    const auto problem = [&result](const std::string& what) {
        if (result.firstProblem.empty()) {
            result.firstProblem = what;
        }
    };
    {
        CThreadedBench bench(SoakDevice(plan.eventsPerReadout), sim::CUsbTiming{});
        // Each readout writes into this directory, which is emptied again after every readout.
        bench.Session().Readout().m_readoutDirectory = readoutDirectory;
        if (!bench.Connect()) {
            problem("no device");
            return result;
        }
        for (int i = 0; i < plan.logins; ++i) {
            const Clock::time_point start = Clock::now();
            if (!bench.LogIn(kLimit)) {
                problem("login " + std::to_string(i) + " failed");
                break;
            }
            // No response timeout ends a login, so the whole elapsed time counts as its overrun.
            result.loginOverrun = std::max(result.loginOverrun, Since(start));
            ++result.loginsDone;
        }
        for (int i = 0; i < plan.replugCycles; ++i) {
            // The device leaves instead of answering the cycle's request and is
            // back 50 ms later; the login ends on its timeout, the next one works.
            const int hit = i % 13;
            bench.Platform().WithDevice([hit](sim::CVirtualWardpost& device) {
                for (int k = 0; k < hit; ++k) {
                    device.InjectFault(sim::CFault::AnswerLate(0));
                }
                device.InjectFault(sim::CFault::Replug(kReplugMs));
            });
            // Cleared so that only this cycle's messages are compared below.
            bench.Host().messages.clear();
            const Clock::time_point start = Clock::now();
            bench.Session().Login();
            if (!bench.WaitIdle(kLimit)) {
                problem("re-plug cycle " + std::to_string(i) + " never ended");
                break;
            }
            const microseconds took = Since(start);
            if (bench.Host().messages != std::vector<std::string>{kTimeout}) {
                problem("re-plug cycle " + std::to_string(i) + " ended otherwise");
            }
            // A cycle is expected to last at least the step timeout. A cycle of 1040 ms gives an
            // overrun of 40 ms, and a shorter one gives a negative value that max against zero
            // discards.
            result.cycleOverrun = std::max(result.cycleOverrun, took - kLoginStepTimeout);
            // The device is back by now, so the next login must work before the cycle counts as
            // ended.
            if (!bench.LogIn(kLimit)) {
                problem("no login after re-plug cycle " + std::to_string(i));
                break;
            }
            ++result.cyclesEnded;
        }
        for (int i = 0; i < plan.readouts; ++i) {
            bench.Host().messages.clear();
            const Clock::time_point start = Clock::now();
            bench.Session().ReadEvents();
            // A readout must both end within kLimit and leave exactly the completion message.
            if (!bench.WaitIdle(kLimit) ||
                bench.Host().messages != std::vector<std::string>{"Events readout completed."}) {
                problem("readout " + std::to_string(i) + " did not complete");
                break;
            }
            result.readoutOverrun = std::max(result.readoutOverrun, Since(start));
            ++result.readoutsDone;
            // Removes the readout's files, so the directory does not grow over a run of many
            // readouts.
            for (const auto& entry : std::filesystem::directory_iterator(readoutDirectory)) {
                std::filesystem::remove(entry.path());
            }
        }
    }
    result.after = MeasureProcess();
    return result;
}

}  // namespace tarvik::test

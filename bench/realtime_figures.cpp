// The whole threaded program against the simulated Wardpost, on the real
// clock: the USB HID driver and its receive thread and ring, the Qt Core event
// loop, the session. Prints, from one run, the events readout and update
// rates with a 1 ms frame interval and with none, round trips per second and
// the CPU time each costs, and the readout with only the 20 ms poll tick (no
// poll when bytes arrive), each beside the limit it is measured against.
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/threaded_bench.h"
#include "update/update_image_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using tarvik::test::CThreadedBench;

constexpr int kEvents = 20000;
constexpr int kTickOnlyEvents = 2000;  // the tick-only readout is slow: fewer events
constexpr std::size_t kImageBytes = 128 * 1024;
constexpr std::uint32_t kBytesPerCommand = 32;
constexpr int kRoundTrips = 3000;
constexpr std::uint32_t kMagic = 0x4711;
constexpr std::int32_t kBootPassword = 271828;
constexpr double kEventsPerAnswer = 8;

double Seconds(Clock::duration time) {
    return std::chrono::duration<double>(time).count();
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

tarvik::sim::CWardpostProfile Device(int events) {
    tarvik::sim::CWardpostProfile profile = tarvik::sim::DefaultWardpostProfile();
    profile.events.assign(static_cast<std::size_t>(events), 0x00A04314);
    profile.counters.fill(0);
    profile.counters[0] = static_cast<std::uint32_t>(events);
    profile.bootLoader.bytesPerCommand = kBytesPerCommand;
    return profile;
}

tarvik::sim::CUsbTiming Frames(microseconds interval) {
    tarvik::sim::CUsbTiming timing;
    timing.frameInterval = interval;
    return timing;
}

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::exit(1);
    }
}

// A logged-in bench.
struct CStack {
    CStack(int events, microseconds frameInterval, const std::string& directory)
        : bench(Device(events), Frames(frameInterval)) {
        bench.Session().Readout().m_readoutDirectory = directory;
        Require(bench.Connect(), "connect");
        Require(bench.LogIn(), "login");
    }
    CThreadedBench bench;
};

// Events per second of a whole readout.
double ReadoutRate(int events, microseconds frameInterval, bool immediatePoll,
                   const std::string& directory) {
    CStack stack(events, frameInterval, directory);
    if (!immediatePoll) {
        stack.bench.DisableImmediatePoll();
    }
    const Clock::time_point start = Clock::now();
    stack.bench.Session().ReadEvents();
    Require(stack.bench.WaitIdle(milliseconds(600000)), "readout ends");
    const double seconds = Seconds(Clock::now() - start);
    Require(stack.bench.Session().Fields().m_eventsRead, "readout completes");
    return events / seconds;
}

// Image bytes per second from the announcement to the end of the update.
double UpdateRate(microseconds frameInterval, const std::string& directory) {
    CStack stack(0, frameInterval, directory);
    const std::vector<std::uint8_t> image = tarvik::test::ImageBytes(kImageBytes);
    tarvik::UpdateImageHeader header;
    header.hardwareVersion = 2;
    header.startAddress = 0x00104000;
    header.imageSize = static_cast<std::uint32_t>(kImageBytes);
    header.magicNumber = kMagic;
    header.checksum = tarvik::test::ImageChecksum(image);
    const std::string path = directory + "/image.bup";
    std::ofstream(path, std::ios::binary) << tarvik::test::UpdateImageFileBytes(header, image);

    stack.bench.Host().updateDialogEntry =
        tarvik::CUpdateDialogValues{path, kBootPassword, static_cast<std::int32_t>(kMagic)};
    stack.bench.Session().Update();
    Require(stack.bench.WaitIdle(milliseconds(600000)), "update ends");
    const Clock::time_point end = Clock::now();
    Require(stack.bench.Session().Engine().Succeeded(), "update completes");
    const auto opened =
        stack.bench.Host().progressOpened.find(tarvik::EProgressWindow::Update)->second;
    return kImageBytes / Seconds(end - opened);
}

struct CRoundTrips {
    double perSecond;
    double cpuMicroseconds;
};

// SR answered kRoundTrips times in one sequence.
CRoundTrips RoundTrips(microseconds frameInterval, const std::string& directory) {
    CStack stack(0, frameInterval, directory);
    tarvik::CSequence roundTrips;
    roundTrips.number = tarvik::kTechnicianStepsNumber;
    roundTrips.steps.assign(kRoundTrips, tarvik::SequenceStep{false, 0, "SR", 1000, {}, {}});
    roundTrips.steps.push_back({true, 0, "", 0, {}, {}});
    const double cpuStart = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    Require(stack.bench.Session().Engine().Start(roundTrips), "start");
    Require(stack.bench.WaitIdle(milliseconds(600000)), "round trips end");
    const double seconds = Seconds(Clock::now() - start);
    const double cpu = ProcessCpuSeconds() - cpuStart;
    return {kRoundTrips / seconds, cpu / kRoundTrips * 1e6};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("tarvik-figures-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const std::string dir = directory.string();
    const microseconds oneMs(1000);
    const microseconds none(0);

    const double readout1 = ReadoutRate(kEvents, oneMs, true, dir);
    const double readout0 = ReadoutRate(kEvents, none, true, dir);
    const double update1 = UpdateRate(oneMs, dir);
    const double update0 = UpdateRate(none, dir);
    const CRoundTrips trips1 = RoundTrips(oneMs, dir);
    const CRoundTrips trips0 = RoundTrips(none, dir);
    const double tickOnly = ReadoutRate(kTickOnlyEvents, oneMs, false, dir);
    std::filesystem::remove_all(directory);

    // One round trip per frame: the most a 1 ms frame interval allows.
    const double readoutLimit = kEventsPerAnswer * 1000;
    const double updateLimit = kBytesPerCommand * 1000.0;
    std::printf("%-44s %14s %14s %10s\n", "", "1 ms frames", "no interval", "of limit");
    std::printf("%-44s %14.0f %14.0f %9.0f %%\n", "events readout, events/s (20,000 events)",
                readout1, readout0, 100 * readout1 / readoutLimit);
    std::printf("%-44s %14.0f %14.0f %9.0f %%\n", "update, image bytes/s (128 KiB, 32 B/UD)",
                update1, update0, 100 * update1 / updateLimit);
    std::printf("%-44s %14.0f %14.0f %9.0f %%\n", "round trips/s (SR)", trips1.perSecond,
                trips0.perSecond, 100 * trips1.perSecond / 1000);
    std::printf("%-44s %14.1f %14.1f\n", "CPU time per round trip, us (both threads)",
                trips1.cpuMicroseconds, trips0.cpuMicroseconds);
    std::printf("%-44s %14.0f %14s\n", "readout with the 20 ms tick only, events/s", tickOnly, "");
    std::printf("poll when bytes arrive / tick only (1 ms frames): %.1f x\n", readout1 / tickOnly);
    return 0;
}

// Device bytes where they really go: a session logged in to the virtual
// Wardpost runs one of its ten sequences, and the answer to one of its
// requests is replaced by arbitrary bytes, which pass through the receive
// parser, the response formatter and the current step's handler together.
// Whatever the bytes, the sequence must end, leaving only the poll timer, no
// progress window and no open readout file, and a login must work after it.
//
// Input: byte 0 picks the sequence, byte 1 how many of its requests are
// answered as usual first; the rest replaces the next answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/timer_ids.h"
#include "support/every_step_setup.h"
#include "support/temp_directory.h"
#include "support/virtual_bench.h"

namespace {

using tarvik::test::CVirtualBench;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A directory for the readout files and the image and modification files,
// made once per process.
struct CScratch {
    CScratch() {
        directory = tarvik::test::MakeTempDirectory("tarvik-fuzz-");
        Require(!directory.empty());
        imagePath = directory + "/image.bup";
        modificationPath = directory + "/changes.mod";
        std::ofstream(imagePath, std::ios::binary) << tarvik::test::EveryStepImageFile();
        std::ofstream(modificationPath, std::ios::binary) << tarvik::test::kEveryStepModification;
    }
    ~CScratch() { std::filesystem::remove_all(directory); }

    void RemoveReadouts() const {
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            if (entry.path().extension() == ".txt") {
                std::filesystem::remove(entry.path());
            }
        }
    }

    std::string directory;
    std::string imagePath;
    std::string modificationPath;
};

const CScratch& Scratch() {
    static const CScratch scratch;
    return scratch;
}

void RunUntilIdle(CVirtualBench& bench) {
    for (int tick = 0; tick < 3000 && !bench.Idle(); ++tick) {
        bench.Run(tarvik::kPollPeriodMs);
    }
    Require(bench.Idle());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const CScratch& scratch = Scratch();
    const int sequence = data[0] % tarvik::kSequenceCount;
    const int answeredFirst = data[1] % 8;

    CVirtualBench bench(tarvik::test::EveryStepDevice());
    bench.session.Readout().m_readoutDirectory = scratch.directory;
    bench.Run(tarvik::kPollPeriodMs);
    if (sequence != tarvik::kLoginReadoutSequence) {
        Require(bench.LogIn());
    }
    for (int i = 0; i < answeredFirst; ++i) {
        bench.device.InjectFault(tarvik::sim::CFault::AnswerLate(0));
    }
    bench.device.InjectFault(
        tarvik::sim::CFault::SendGarbage(std::vector<std::uint8_t>(data + 2, data + size)));
    tarvik::test::StartAsItsCommand(bench, sequence, scratch.imagePath, scratch.modificationPath);
    RunUntilIdle(bench);
    bench.Run(3000);  // anything still on its way arrives while idle
    RunUntilIdle(bench);

    Require(bench.host.timers.size() == 1 && bench.host.timers.count(tarvik::kPollTimer) == 1);
    for (const auto& [window, shown] : bench.host.progressShown) {
        Require(!shown);
    }
    Require(!bench.session.Readout().m_readoutFile.IsOpen());

    // The device is still there and talks: a login works, unless an update
    // left it in its boot loader. Faults meant for requests the sequence
    // never sent must not hit the login's.
    bench.device.ClearFaults();
    if (!bench.device.InBootLoader()) {
        Require(bench.LogIn());
    }
    scratch.RemoveReadouts();
    return 0;
}

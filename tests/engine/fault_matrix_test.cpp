// Every request of every sequence, hit by every fault a USB device can
// produce: whatever happens, the session ends up idle with nothing left open,
// keeps every record it was sent, claims no success it did not have, and
// works with the device again at once.
//
// The cases come from the step table: a clean run of each sequence records
// which step sent each request, and each request is then hit in a run of its
// own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "device/readout_directory.h"
#include "engine/timer_ids.h"
#include "protocol/command_table.h"
#include "support/every_step_setup.h"
#include "support/local_time_of.h"
#include "support/temp_file.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using sim::CFault;

constexpr std::size_t kRecordsPerAnswer = 8;
constexpr const char* kUpdateDone = "Update completed successfully";
constexpr const char* kModificationDone = "Modification terminated successfully";
constexpr const char* kReadoutDone = "Events readout completed.";
// What the device holds after the modification file.
const std::map<std::uint32_t, std::uint32_t> kModifiedParameters = {
    {0x251, 600}, {0x232, 300}, {0x235, 7}};

struct CNamedFault {
    const char* name;
    // The fault for a request answered by a step with this timeout.
    std::function<CFault(std::uint32_t timeoutMs)> make;
};

// An unasked message: a command of the table the tool never sends, with
// eight zero bytes, which read as "no records" or "nothing" to a handler
// that does not look at the id.
constexpr std::uint8_t kUnaskedId = 48;
// Noise that ends in the middle of a frame header.
const std::vector<std::uint8_t> kGarbage = {0x55, 0x01, 0x25, 0x7f, 0x01, 0x04, 0x12};

const CNamedFault kFaults[] = {
    {"no answer", [](std::uint32_t) { return CFault::DropAnswer(); }},
    {"request lost", [](std::uint32_t) { return CFault::LoseRequest(); }},
    {"answer after the timeout",
     [](std::uint32_t timeoutMs) { return CFault::AnswerLate(timeoutMs + 300); }},
    {"answer with another id", [](std::uint32_t) { return CFault::AnswerWithId(16); }},
    {"bad check byte", [](std::uint32_t) { return CFault::CorruptCheckByte(); }},
    {"garbage", [](std::uint32_t) { return CFault::SendGarbage(kGarbage); }},
    {"spontaneous message first",
     [](std::uint32_t) { return CFault::SpontaneousFirst(kUnaskedId, sim::CPayload(8, 0)); }},
    {"device error report", [](std::uint32_t) { return CFault::DeviceErrorReport(5, 0x1234); }},
    {"unplug", [](std::uint32_t) { return CFault::Disconnect(); }},
    {"unplug and re-plug", [](std::uint32_t) { return CFault::Replug(120); }},
};

// A step of the table that sent a request.
struct CSentStep {
    int sequence;
    std::size_t step;
};

// The real step table, with every step noting when it sends.
CSequenceTableMaker RecordingTable(std::vector<CSentStep>& sent) {
    return [&sent](const CSequenceState& state) {
        CSequenceTable table = MakeSequenceTable(state);
        for (int number = 0; number < kSequenceCount; ++number) {
            CSteps& steps = table[static_cast<std::size_t>(number)].steps;
            for (std::size_t index = 0; index < steps.size(); ++index) {
                SequenceStep& step = steps[index];
                if (step.endMark) {
                    continue;
                }
                step.builder = [&sent, number, index, inner = step.builder,
                                text = step.commandText](CStepContext& context,
                                                         std::string& commandText) {
                    const bool send =
                        inner ? inner(context, commandText) : (commandText = text, true);
                    if (send) {
                        sent.push_back({number, index});
                    }
                    return send;
                };
            }
        }
        return table;
    };
}

// One run of one sequence on a fresh bench, with an optional fault on its
// `faultAt`th request.
class CMatrixRun {
public:
    CMatrixRun() : m_bench(EveryStepDevice(), RecordingTable(m_sent)) {
        m_bench.host.localTime = LocalTimeOf(2024, 1, 31);
        m_bench.session.Readout().m_readoutDirectory = m_directory.Path();
    }

    CVirtualBench& Bench() { return m_bench; }
    const CReadoutDirectory& Directory() const { return m_directory; }

    // Logs in, unless the sequence is the login itself.
    void Prepare(int sequence) {
        m_bench.Run(kPollPeriodMs);
        if (sequence != kLoginReadoutSequence) {
            ASSERT_TRUE(m_bench.LogIn());
        }
    }

    // Starts the sequence the way its command does.
    void Start(int sequence, const std::string& imagePath, const std::string& modPath) {
        m_bench.host.messages.clear();
        m_sent.clear();
        m_firstRequest = m_bench.transport.sentFrames.size();
        StartAsItsCommand(m_bench, sequence, imagePath, modPath);
        ASSERT_TRUE(m_bench.session.Running(static_cast<ESequenceId>(sequence)));
    }

    // Runs until the sequence has ended, and on long enough for a late answer
    // to arrive and a re-plugged device to be back.
    void RunToTheEnd() {
        for (int tick = 0; tick < 2000 && !m_bench.Idle(); ++tick) {
            m_bench.Run(kPollPeriodMs);
        }
        m_bench.Run(6000);
    }

    void KeepMessages() { m_messages = m_bench.host.messages; }
    const std::vector<std::string>& Messages() const { return m_messages; }

    // The steps that sent the requests since Start, in order.
    const std::vector<CSentStep>& SentSteps() const { return m_sent; }
    std::size_t RequestsSent() const {
        return m_bench.transport.sentFrames.size() - m_firstRequest;
    }

private:
    std::vector<CSentStep> m_sent;
    CReadoutDirectory m_directory;
    CVirtualBench m_bench;
    std::size_t m_firstRequest = 0;
    std::vector<std::string> m_messages;
};

// What a login read is what the device holds.
void ExpectLoginMatchesDevice(CVirtualBench& bench) {
    const CDeviceFields& fields = bench.session.Fields();
    EXPECT_EQ(fields.m_serialNumber, "WD004711");
    EXPECT_EQ(fields.m_softwareVersionNumber, 5);
    EXPECT_EQ(fields.m_sensorPause, bench.device.Parameters().at(0x232));
    EXPECT_EQ(bench.session.Passwords().m_devicePassword, bench.device.Password());
}

bool Shown(const CVirtualBench& bench, const std::string& text) {
    const auto& messages = bench.host.messages;
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

class FaultMatrix : public testing::Test {
protected:
    void SetUp() override {
        m_imagePath = WriteTempFile("image.bup", EveryStepImageFile());
        m_modPath = WriteTempFile("changes.mod", kEveryStepModification);
    }

    // The readout file of a run: its one file, whole.
    static std::string ReadoutFile(const CMatrixRun& run) {
        const std::vector<std::string> names = run.Directory().FileNames();
        return names.size() == 1 ? run.Directory().Read(names[0]) : std::string();
    }

    void CheckInvariants(CMatrixRun& run, int sequence, std::size_t faultAt,
                         const CNamedFault& fault, const std::string& cleanReadout);
    void CheckFreshLogin(CMatrixRun& run);

    std::string m_imagePath;
    std::string m_modPath;
};

void FaultMatrix::CheckInvariants(CMatrixRun& run, int sequence, std::size_t faultAt,
                                  const CNamedFault&, const std::string& cleanReadout) {
    CVirtualBench& bench = run.Bench();
    CTarvikSession& session = bench.session;
    sim::CVirtualWardpost& device = bench.device;

    EXPECT_TRUE(bench.Idle());
    std::set<int> timers;
    for (const auto& [id, timer] : bench.host.timers) {
        timers.insert(id);
    }
    EXPECT_EQ(timers, std::set<int>{kPollTimer});
    for (const auto& [window, shown] : bench.host.progressShown) {
        EXPECT_FALSE(shown) << "progress window " << static_cast<int>(window) << " left open";
    }

    if (sequence == kEventsReadoutSequence) {
        EXPECT_FALSE(session.Readout().m_readoutFile.IsOpen());
        // The header and the records of every answer before the fault, whole
        // lines only: the clean file cut after that many event lines.
        const std::size_t kept =
            std::min<std::size_t>(faultAt * kRecordsPerAnswer, kEveryStepEvents);
        const std::size_t listStart = cleanReadout.find("Events List:\r\n\r\n") + 16;
        std::size_t end = listStart;
        for (std::size_t line = 0; line < kept; ++line) {
            end = cleanReadout.find("\r\n", end) + 2;
        }
        EXPECT_EQ(ReadoutFile(run), cleanReadout.substr(0, end));
    }

    // No success is claimed for what was not done.
    if (Shown(bench, kUpdateDone) ||
        (sequence == kSoftwareUpdateSequence && session.Engine().Succeeded())) {
        std::map<std::uint32_t, std::uint8_t> image;
        const std::vector<std::uint8_t> bytes = EveryStepImage();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            image[kEveryStepImageStart + static_cast<std::uint32_t>(i)] = bytes[i];
        }
        EXPECT_EQ(device.Flash(), image) << "update reported done but not written";
    }
    if (Shown(bench, kModificationDone)) {
        for (const auto& [number, value] : kModifiedParameters) {
            EXPECT_EQ(device.Parameters().at(number), value) << "modification reported done";
        }
    }

    // The flags that gate the commands vouch for what they stand for.
    const CDeviceFields& fields = session.Fields();
    if (fields.m_eventsRead) {
        EXPECT_TRUE(Shown(bench, kReadoutDone));
        EXPECT_EQ(ReadoutFile(run), cleanReadout) << "events marked read but not all in the file";
    }
    // A clear whose erase was done but not answered leaves the counters the
    // tool showed before: only a readout vouches for them.
    if (fields.m_countersRead &&
        (sequence == kCountersReadoutSequence || session.Engine().Succeeded())) {
        for (std::size_t k = 0; k < sim::kCounterCount; ++k) {
            EXPECT_EQ(fields.m_counterValues[k], device.Counters()[k]) << "counter " << k;
        }
    }
    // A login that ends as done read every field from the device's own answers.
    if (sequence == kLoginReadoutSequence && fields.m_loggedIn) {
        ExpectLoginMatchesDevice(bench);
    }
}

void FaultMatrix::CheckFreshLogin(CMatrixRun& run) {
    CVirtualBench& bench = run.Bench();
    run.KeepMessages();
    if (!bench.device.IsAttached()) {
        bench.device.Reattach();  // the technician plugs it in again
    }
    bench.Run(kPollPeriodMs);
    if (bench.device.InBootLoader()) {
        // Left waiting in its boot loader: the update is done again first.
        bench.host.updateDialogEntry = CUpdateDialogValues{
            m_imagePath, kEveryStepBootPassword, static_cast<std::int32_t>(kEveryStepMagic)};
        bench.host.messages.clear();
        bench.session.Update();
        for (int tick = 0; tick < 500 && !bench.Idle(); ++tick) {
            bench.Run(kPollPeriodMs);
        }
        EXPECT_EQ(bench.host.messages, std::vector<std::string>{kUpdateDone});
        // The device restarts into its application.
        for (int tick = 0;
             tick < 500 && (bench.device.InBootLoader() || !bench.device.IsAttached()); ++tick) {
            bench.Run(kPollPeriodMs);
        }
    }
    bench.host.messages.clear();
    EXPECT_TRUE(bench.LogIn()) << testing::PrintToString(bench.host.messages) << " earlier "
                               << testing::PrintToString(run.Messages()) << " sent "
                               << testing::PrintToString(bench.SentCommands());
    EXPECT_TRUE(bench.Idle());
    ExpectLoginMatchesDevice(bench);
}

TEST_F(FaultMatrix, EveryFaultOnEveryRequestOfEverySequence) {
    int cases = 0;
    for (int sequence = 0; sequence < kSequenceCount; ++sequence) {
        // A clean run: which steps send, and what a whole readout holds.
        CMatrixRun clean;
        clean.Prepare(sequence);
        clean.Start(sequence, m_imagePath, m_modPath);
        clean.RunToTheEnd();
        ASSERT_TRUE(clean.Bench().session.Engine().Succeeded()) << "sequence " << sequence;
        const std::vector<CSentStep> sent = clean.SentSteps();
        ASSERT_EQ(sent.size(), clean.RequestsSent()) << "sequence " << sequence;
        const std::string cleanReadout = ReadoutFile(clean);
        // The session's own steps, for their names and timeouts.
        const CSteps steps =
            clean.Bench().session.Sequence(static_cast<ESequenceId>(sequence)).steps;

        // Every step of the table but the end mark sends in it.
        for (std::size_t index = 0; index + 1 < steps.size(); ++index) {
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                                    [&](const CSentStep& step) { return step.step == index; }))
                << "sequence " << sequence << " step " << index << " never sent";
        }

        for (std::size_t faultAt = 0; faultAt < sent.size(); ++faultAt) {
            const SequenceStep& step = steps[sent[faultAt].step];
            for (const CNamedFault& fault : kFaults) {
                SCOPED_TRACE(testing::Message()
                             << "sequence " << sequence << ", step " << sent[faultAt].step << " ("
                             << step.commandText << "), request " << faultAt + 1 << " of "
                             << sent.size() << ", fault: " << fault.name);
                CMatrixRun run;
                run.Prepare(sequence);
                for (std::size_t i = 0; i < faultAt; ++i) {
                    run.Bench().device.InjectFault(CFault::AnswerLate(0));  // none
                }
                run.Bench().device.InjectFault(fault.make(step.timeoutMs));
                run.Start(sequence, m_imagePath, m_modPath);
                run.RunToTheEnd();
                CheckInvariants(run, sequence, faultAt, fault, cleanReadout);
                CheckFreshLogin(run);
                ++cases;
                if (HasFailure()) {
                    return;  // the first broken case says enough
                }
            }
        }
    }
    RecordProperty("cases", cases);
}

}  // namespace
}  // namespace tarvik::test

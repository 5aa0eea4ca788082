#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/event_sink.h"
#include "device/new_file.h"
#include "device/readout_directory.h"
#include "device/readout_file.h"
#include "sim/device_frames.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Commands = std::vector<std::string>;
using Messages = std::vector<std::string>;
using Counters = std::array<std::uint32_t, 8>;

const std::string kCompleted = "Events readout completed.";
const std::string kCancelled = "Events readout cancelled.";
constexpr std::uint8_t kWaId = 100;

// What the user is told when a readout ends before the device's last record.
std::string Incomplete(const std::string& path, std::size_t events) {
    return "The readout file " + path + " is incomplete: it holds " + std::to_string(events) +
           (events == 1 ? " event." : " events.");
}

// --- what the file must hold, written out here independently of the tool ---

struct Event {
    unsigned type, year, month, day, hour, minute;
};

std::uint32_t Pack(const Event& e) {
    return e.type | (e.year - 2000) << 4 | e.month << 10 | e.day << 14 | e.hour << 19 |
           e.minute << 24;
}

std::string Digits(std::uint32_t value, std::size_t width) {
    const std::string digits = std::to_string(value);
    return std::string(digits.size() < width ? width - digits.size() : 0, '0') + digits;
}

std::string ExpectedLine(const Event& e) {
    static const char* const kNames[] = {
        "Beacon     ", "Radar      ", "Infrared   ", "Sensor     ", "Key        ", "Cover ON   ",
        "Cover OFF  ", "Dummy      ", "Precip ON  ", "Precip OFF ", "Type 10    ", "Type 11    ",
        "Type 12    ", "Type 13    ", "Type 14    ", "None       "};
    return std::string(kNames[e.type]) + "\t" + std::to_string(e.year) + "-" + Digits(e.month, 2) +
           "-" + Digits(e.day, 2) + "\t" + Digits(e.hour, 2) + ":" + Digits(e.minute, 2) + "\r\n";
}

// The default device after a login, with these counters.
std::string ExpectedHeader(const Counters& counters) {
    std::string text =
        "Readout Date         \t2024-01-31 15:45:02\r\n\r\n"
        "Serial Number        \tWD004711\r\n"
        "Software Version     \t0x05\r\n"
        "Hardware Version     \t0x02\r\n\r\n"
        "Battery Status       \t3.456 V  85 %\r\n\r\n"
        "Features Setting:\r\n"
        "  Beacon Always On   \tOFF\r\n"
        "  Radar Sensor       \tON\r\n"
        "  Infrared Sensor    \tON\r\n"
        "  Key Sensor         \tOFF\r\n"
        "  Combine Sensors    \tOFF\r\n"
        "  Out 2 Pulsed       \tOFF\r\n"
        "  Events Readout     \tON\r\n"
        "\r\n"
        "Out 2 Pulse Width    \t1000 ms\r\n"
        "Sensor Blink Count   \t3\r\n"
        "Sensor Pause         \t500 ms\r\n"
        "Key Blink Count      \t2\r\n"
        "Key Pause            \t400 ms\r\n"
        "\r\n";
    const char* const names[] = {
        "Beacons Count      ", "Radar Count        ", "Infrared Count     ",
        "Sensor Count       ", "Key Count          ", "Cover On/Off Count ",
        "Dummy Count        ", "Others Count       ", "Total Count        "};
    std::uint32_t total = 0;
    for (std::size_t k = 0; k < 9; ++k) {
        const std::uint32_t value = k < 8 ? counters[k] : total;
        total += value;
        text += std::string(names[k]) + " \t" + Digits(value, 5) + "\r\n";
    }
    return text + "\r\nEvents List:\r\n\r\n";
}

std::string ExpectedFile(const Counters& counters, const std::vector<Event>& events,
                         std::size_t lines) {
    std::string text = ExpectedHeader(counters);
    for (std::size_t i = 0; i < lines; ++i) {
        text += ExpectedLine(events[i]);
    }
    return text;
}

// Every field runs through its whole range, unusual values included (month 0
// and 13 to 15, day 0, hour 24 to 31, minute 60 to 63): they are printed as
// they are.
std::vector<Event> MakeEvents(std::size_t count) {
    std::vector<Event> events;
    for (unsigned i = 0; i < count; ++i) {
        events.push_back(
            {i % 16, 2000 + (i * 7) % 64, (i / 3) % 16, (i * 5) % 32, (i / 2) % 32, (i * 11) % 64});
    }
    return events;
}

// Counters whose total is `total`, all in the beacon counter.
Counters TotalOf(std::uint32_t total) {
    return {total, 0, 0, 0, 0, 0, 0, 0};
}

sim::CWardpostProfile DeviceWith(const std::vector<Event>& events, const Counters& counters) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.events.clear();
    for (const Event& e : events) {
        profile.events.push_back(Pack(e));
    }
    profile.counters = counters;
    return profile;
}

Commands SentAfterLogin(const CVirtualBench& bench) {
    const Commands sent = bench.SentCommands();
    const auto pg = std::find(sent.begin(), sent.end(), "PG");
    return pg == sent.end() ? sent : Commands(pg + 1, sent.end());
}

// WR, then one WA per further answer.
Commands Requests(std::size_t answers) {
    Commands requests{"WR"};
    requests.resize(answers, "WA");
    return requests;
}

class EventsReadoutTest : public testing::Test {
protected:
    // A bench logged in to a device with these events and counters.
    CVirtualBench& Bench(const std::vector<Event>& events, const Counters& counters) {
        m_bench = std::make_unique<CVirtualBench>(DeviceWith(events, counters));
        LogInForReadout(*m_bench, m_directory);
        return *m_bench;
    }

    CReadoutDirectory m_directory;
    std::unique_ptr<CVirtualBench> m_bench;
};

// --- the file's text ---

TEST(ReadoutFile, EventLinesShowTheFieldsAsTheyAre) {
    const struct {
        std::uint32_t record;
        const char* line;
    } cases[] = {
        {Pack({4, 2024, 3, 5, 7, 9}), "Key        \t2024-03-05\t07:09\r\n"},
        {Pack({0, 2000, 0, 31, 0, 0}), "Beacon     \t2000-00-31\t00:00\r\n"},
        {Pack({15, 2011, 13, 1, 23, 59}), "None       \t2011-13-01\t23:59\r\n"},
        // Bits 30 and 31 are not part of any field.
        {0xFFFFFFFF, "None       \t2063-15-31\t31:63\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventLine(DecodeEventRecord(c.record)), c.line) << c.record;
    }
}

TEST(ReadoutFile, TypeNamesAreTheEventLinesNamesWithoutPadding) {
    EXPECT_EQ(EventTypeName(0), "Beacon");
    EXPECT_EQ(EventTypeName(5), "Cover ON");
    EXPECT_EQ(EventTypeName(9), "Precip OFF");
    EXPECT_EQ(EventTypeName(15), "None");
    for (int type = 0; type < 16; ++type) {
        const std::string line = EventLine({type, 2024, 3, 5, 7, 9});
        EXPECT_EQ(line.substr(0, line.find_last_not_of(' ', line.find('\t') - 1) + 1),
                  EventTypeName(type));
    }
}

TEST(ReadoutFile, CountersAndSettingsAreUnsignedAndThePulseWidthSigned) {
    CReadoutHeader header;
    header.counters = {42, 4294967295u, 123456, 0, 0, 0, 0, 0, 123498};
    header.sensorPause = 4294967295u;
    header.keyBlinkCount = 2147483648u;
    header.pulseWidth = -1;
    const std::string text = ReadoutHeaderText(header);
    for (const char* line : {
             "Beacons Count       \t00042\r\n",
             "Radar Count         \t4294967295\r\n",
             "Infrared Count      \t123456\r\n",
             "Sensor Count        \t00000\r\n",
             "Total Count         \t123498\r\n",
             "Sensor Pause         \t4294967295 ms\r\n",
             "Key Blink Count      \t2147483648\r\n",
             "Out 2 Pulse Width    \t-1 ms\r\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

// --- whole readouts against the virtual Wardpost ---

TEST_F(EventsReadoutTest, CopiesTheWholeEventMemoryIntoTheFile) {
    const struct {
        std::size_t events;
        std::size_t answers;  // WR and WA answers, the last one with no records
    } cases[] = {{0, 1}, {20, 4}, {5000, 626}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        const std::vector<Event> events = MakeEvents(c.events);
        const Counters counters = {static_cast<std::uint32_t>(c.events), 0, 0, 0, 0, 0, 0, 0};
        CVirtualBench& bench = Bench(events, counters);
        bench.session.ReadEvents();
        EXPECT_TRUE(bench.host.progressShown[EProgressWindow::Readout]);
        RunUntilIdle(bench);

        EXPECT_EQ(bench.host.messages, Messages{kCompleted});
        EXPECT_EQ(SentAfterLogin(bench), Requests(c.answers));
        EXPECT_EQ(bench.session.Fields().m_destinationFile, kReadoutFileName);
        EXPECT_EQ(m_directory.FileNames(), Commands{kReadoutFileName});
        EXPECT_EQ(m_directory.Read(kReadoutFileName), ExpectedFile(counters, events, c.events));
        EXPECT_TRUE(bench.session.Fields().m_eventsRead);
        EXPECT_TRUE(bench.session.Engine().Succeeded());
        EXPECT_EQ(bench.session.Readout().m_eventsReadCount, c.events);
        EXPECT_FALSE(bench.session.Readout().m_readoutFile.IsOpen());
        EXPECT_FALSE(bench.session.Readout().m_readoutProgressShown);
        EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);
        // Reading leaves the device's memory as it was.
        EXPECT_EQ(bench.device.Events().size(), c.events);
        std::filesystem::remove(m_directory.PathOf(kReadoutFileName));
    }
}

// The bar measures the total the device's counters reported; the line under
// it says how many events have been read, of that total while it can be the
// goal.
TEST_F(EventsReadoutTest, ProgressFollowsTheTotalCountAndNeverGoesBack) {
    const auto texts = [](std::vector<std::string> counts) {
        for (std::string& count : counts) {
            count = "Reading events: " + count;
        }
        return counts;
    };
    const struct {
        std::uint32_t total;
        std::vector<int> progress;
        std::vector<std::string> texts;
    } cases[] = {
        {20, {40, 80, 100}, texts({"0 of 20", "8 of 20", "16 of 20", "20 of 20"})},
        {40, {20, 40, 50}, texts({"0 of 40", "8 of 40", "16 of 40", "20 of 40"})},
        {20000, {}, texts({"0 of 20,000", "8 of 20,000", "16 of 20,000", "20 of 20,000"})},
        // More records than counted (events since the counters were read): 100 at most.
        {10,
         {80, 100},
         texts({"0 of 10", "8 of 10", "16 so far (the counters reported 10)",
                "20 so far (the counters reported 10)"})},
        // Nothing to measure against: the bar stays where it is.
        {0,
         {},
         texts({"0 of 0", "8 so far (the counters reported 0)",
                "16 so far (the counters reported 0)", "20 so far (the counters reported 0)"})},
    };
    const std::vector<Event> events = MakeEvents(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        CVirtualBench& bench = Bench(events, TotalOf(c.total));
        bench.session.ReadEvents();
        RunUntilIdle(bench);
        EXPECT_EQ(bench.host.progress[EProgressWindow::Readout], c.progress);
        EXPECT_EQ(bench.host.progressTexts[EProgressWindow::Readout], c.texts);
        EXPECT_EQ(bench.host.messages, Messages{kCompleted});
        EXPECT_EQ(m_directory.Read(bench.session.Fields().m_destinationFile),
                  ExpectedFile(TotalOf(c.total), events, 20));
    }
}

TEST_F(EventsReadoutTest, CancelEndsTheReadoutAfterTheCurrentBatch) {
    const std::vector<Event> events = MakeEvents(20);
    CVirtualBench& bench = Bench(events, TotalOf(20));
    bench.session.ReadEvents();
    bench.Run(20);  // the WR answer: 8 records
    bench.session.Cancel();
    bench.Run(20);  // the first WA answer: 8 more, then the cancel
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages,
              (Messages{kCancelled, Incomplete(m_directory.PathOf(kReadoutFileName), 16)}));
    EXPECT_EQ(SentAfterLogin(bench), Requests(2));
    EXPECT_EQ(m_directory.Read(kReadoutFileName), ExpectedFile(TotalOf(20), events, 16));
    EXPECT_EQ(bench.host.progress[EProgressWindow::Readout], (std::vector<int>{40, 80}));
    EXPECT_FALSE(bench.session.Fields().m_eventsRead);
    EXPECT_FALSE(bench.session.Engine().Succeeded());
    EXPECT_FALSE(bench.session.Readout().m_cancelRequested);
    EXPECT_FALSE(bench.session.Readout().m_readoutFile.IsOpen());
    EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);
}

TEST_F(EventsReadoutTest, CancelJustBeforeTheLastAnswerOnlySaysTheFileIsIncomplete) {
    const struct {
        std::size_t events;
        std::size_t answersBeforeCancel;
        Commands requests;
    } cases[] = {
        {20, 3, Requests(4)},
        // Cancelled before the WR answer: WA is asked once more, then the end.
        {0, 0, Requests(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        const std::vector<Event> events = MakeEvents(c.events);
        const auto total = static_cast<std::uint32_t>(c.events);
        CVirtualBench& bench = Bench(events, TotalOf(total));
        bench.session.ReadEvents();
        bench.Run(static_cast<std::uint32_t>(20 * c.answersBeforeCancel));
        bench.session.Cancel();
        RunUntilIdle(bench);
        // The file may hold every record, but the device never said so.
        EXPECT_EQ(bench.host.messages,
                  Messages{Incomplete(m_directory.PathOf(kReadoutFileName), c.events)});
        EXPECT_EQ(SentAfterLogin(bench), c.requests);
        EXPECT_FALSE(bench.session.Fields().m_eventsRead);
        // A cancelled readout never counts as done, however little was left.
        EXPECT_FALSE(bench.session.Engine().Succeeded());
        EXPECT_EQ(m_directory.Read(kReadoutFileName),
                  ExpectedFile(TotalOf(total), events, c.events));
        EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);
        std::filesystem::remove(m_directory.PathOf(kReadoutFileName));
    }
}

// --- other sinks beside the readout file ---

// Keeps, as event lines, what a readout hands it; it may refuse to begin, or
// fail on one answer, keeping half of that answer's records.
class CRecordingSink : public CEventSink {
public:
    bool Begin(const CReadoutStart& start) override {
        begun.push_back(start.header.serialNumber + " " + start.filePath);
        return !refuseBegin;
    }
    std::size_t Take(const std::vector<CEventRecord>& records) override {
        ++answers;
        const std::size_t kept = answers == failingAnswer ? records.size() / 2 : records.size();
        for (std::size_t i = 0; i < kept; ++i) {
            lines += EventLine(records[i]);
        }
        return kept;
    }
    bool End(bool complete) override {
        ends.push_back(complete);
        return true;
    }

    bool refuseBegin = false;
    int failingAnswer = 0;  // 1 for the first answer with records
    int answers = 0;
    std::vector<std::string> begun;
    std::string lines;
    std::vector<bool> ends;
};

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(EventsReadoutTest, OtherSinkGetsExactlyTheRecordsTheFileGot) {
    const std::vector<Event> events = MakeEvents(20);
    const struct {
        const char* name;
        std::function<void(CVirtualBench&)> readOut;
        std::size_t eventsInFile;
        bool complete;
    } cases[] = {
        {"complete",
         [](CVirtualBench& bench) {
             bench.session.ReadEvents();
             RunUntilIdle(bench);
         },
         20, true},
        {"cancelled after the first WA answer",
         [](CVirtualBench& bench) {
             bench.session.ReadEvents();
             bench.Run(20);
             bench.session.Cancel();
             RunUntilIdle(bench);
         },
         16, false},
        {"WA unanswered",
         [](CVirtualBench& bench) {
             bench.device.InjectFault(sim::CFault::AnswerLate(0));
             bench.device.InjectFault(sim::CFault::DropAnswer());
             bench.session.ReadEvents();
             RunUntilIdle(bench);
         },
         8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVirtualBench& bench = Bench(events, TotalOf(20));
        const auto sink = std::make_shared<CRecordingSink>();
        bench.session.Readout().AddSink(sink);
        c.readOut(bench);

        const std::string path = m_directory.PathOf(kReadoutFileName);
        const std::string file = m_directory.Read(kReadoutFileName);
        EXPECT_EQ(file, ExpectedFile(TotalOf(20), events, c.eventsInFile));
        EXPECT_EQ(sink->begun, std::vector<std::string>{"WD004711 " + path});
        EXPECT_EQ(ExpectedHeader(TotalOf(20)) + sink->lines, file);
        EXPECT_EQ(sink->ends, std::vector<bool>{c.complete});
        const CReadoutResult& result = bench.session.Readout().Result();
        EXPECT_EQ(result.path, path);
        EXPECT_EQ(result.eventsWritten, c.eventsInFile);
        EXPECT_EQ(result.complete, c.complete);
        std::filesystem::remove(path);
    }
}

// A sink that fails says so itself: the readout, its file, its messages and
// its result go on as if the sink were not there.
TEST_F(EventsReadoutTest, FailingOtherSinkChangesNothingForTheFile) {
    const std::vector<Event> events = MakeEvents(20);
    CVirtualBench& bench = Bench(events, TotalOf(20));
    const auto refusing = std::make_shared<CRecordingSink>();
    refusing->refuseBegin = true;
    const auto failing = std::make_shared<CRecordingSink>();
    failing->failingAnswer = 2;
    const auto sound = std::make_shared<CRecordingSink>();
    for (const auto& sink : {refusing, failing, sound}) {
        bench.session.Readout().AddSink(sink);
    }
    bench.session.ReadEvents();
    RunUntilIdle(bench);

    EXPECT_EQ(bench.host.messages, Messages{kCompleted});
    EXPECT_TRUE(bench.session.Fields().m_eventsRead);
    EXPECT_EQ(m_directory.Read(kReadoutFileName), ExpectedFile(TotalOf(20), events, 20));
    EXPECT_TRUE(bench.session.Readout().Result().complete);
    EXPECT_EQ(bench.session.Readout().Result().eventsWritten, 20u);
    // Refused at the start: nothing more, not even an end.
    EXPECT_EQ(refusing->answers, 0);
    EXPECT_TRUE(refusing->ends.empty());
    // Failed on the second answer: it kept 8 + 4 and took no more.
    EXPECT_EQ(failing->answers, 2);
    EXPECT_EQ(LineCount(failing->lines), 12u);
    EXPECT_EQ(failing->ends, std::vector<bool>{false});
    EXPECT_EQ(LineCount(sound->lines), 20u);
    EXPECT_EQ(sound->ends, std::vector<bool>{true});
}

// A WA answer made by hand: the count, then the records that follow it.
std::vector<std::uint8_t> WaFrame(std::uint32_t count, std::size_t recordsCarried) {
    sim::CPayload payload(4 + 4 * recordsCarried, 0);
    sim::PutLittleEndian(payload, 0, count, 4);
    for (std::size_t i = 0; i < recordsCarried; ++i) {
        sim::PutLittleEndian(payload, 4 + 4 * i, Pack({4, 2024, 3, 5, 7, 9}), 4);
    }
    return sim::BuildFrame(kWaId, payload);
}

TEST_F(EventsReadoutTest, AnswerWithAWrongCountEndsTheReadoutWithoutItsRecords) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> answer;
        std::string message;
    } cases[] = {
        {"nine records", WaFrame(9, 8), "Too many records in WR message"},
        {"three announced, one carried", WaFrame(3, 1), "WR message shorter than its record count"},
    };
    const std::vector<Event> events = MakeEvents(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVirtualBench& bench = Bench(events, TotalOf(20));
        bench.device.InjectFault(sim::CFault::AnswerLate(0));  // WR answers as it should
        bench.device.InjectFault(sim::CFault::SendGarbage(c.answer));
        bench.session.ReadEvents();
        RunUntilIdle(bench);
        const std::string path = m_directory.PathOf(bench.session.Fields().m_destinationFile);
        EXPECT_EQ(bench.host.messages, (Messages{c.message, Incomplete(path, 8)}));
        EXPECT_EQ(SentAfterLogin(bench), Requests(2));
        EXPECT_EQ(m_directory.Read(bench.session.Fields().m_destinationFile),
                  ExpectedFile(TotalOf(20), events, 8));
        EXPECT_FALSE(bench.session.Fields().m_eventsRead);
        EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);
    }
}

TEST_F(EventsReadoutTest, UnaskedMessageIsNeverTakenForTheLastAnswer) {
    // An unasked message reading as "no records" arrives before the answer to
    // WR, or to the first WA: the readout must not end as complete, or the
    // events could be cleared unread.
    const std::vector<Event> events = MakeEvents(20);
    const struct {
        int answeredFirst;
        const char* message;
        std::size_t records;
    } cases[] = {{0, "Illegal response to WR command", 0},
                 {1, "Illegal response to WA command", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CVirtualBench& bench = Bench(events, TotalOf(20));
        for (int i = 0; i < c.answeredFirst; ++i) {
            bench.device.InjectFault(sim::CFault::AnswerLate(0));
        }
        bench.device.InjectFault(sim::CFault::SpontaneousFirst(48, sim::CPayload(8, 0)));
        bench.session.ReadEvents();
        RunUntilIdle(bench);
        ASSERT_FALSE(bench.host.messages.empty());
        EXPECT_EQ(bench.host.messages[0], c.message);
        EXPECT_FALSE(bench.session.Fields().m_eventsRead);
        EXPECT_EQ(m_directory.Read(bench.session.Fields().m_destinationFile),
                  ExpectedFile(TotalOf(20), events, c.records));
    }
}

TEST_F(EventsReadoutTest, UnansweredWaEndsAfterTwoSecondsKeepingEveryRecordReceived) {
    const std::vector<Event> events = MakeEvents(20);
    CVirtualBench& bench = Bench(events, TotalOf(20));
    bench.device.InjectFault(sim::CFault::AnswerLate(0));
    bench.device.InjectFault(sim::CFault::DropAnswer());
    bench.session.ReadEvents();
    bench.Run(20 + 1999);  // the WR answer, then the WA wait
    EXPECT_FALSE(bench.Idle());
    // Already on disk while the readout still runs.
    EXPECT_EQ(m_directory.Read(kReadoutFileName), ExpectedFile(TotalOf(20), events, 8));
    bench.Run(1);
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, (Messages{Incomplete(m_directory.PathOf(kReadoutFileName), 8),
                                             "Action terminated due to USB interface timeout"}));
    EXPECT_EQ(m_directory.Read(kReadoutFileName), ExpectedFile(TotalOf(20), events, 8));
    EXPECT_FALSE(bench.session.Readout().m_readoutFile.IsOpen());
    EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);
}

// A device that leaves the bus in mid-readout (the fifth WA is carried out,
// its answer lost): the window and the command line both learn, once, that
// the file is incomplete and how many events it holds.
TEST_F(EventsReadoutTest, ReadoutCutShortByAReplugSaysOnceThatTheFileIsIncomplete) {
    const std::vector<Event> events = MakeEvents(500);
    sim::CWardpostProfile profile = DeviceWith(events, TotalOf(500));
    profile.faults.push_back({kWaId, 5, false, sim::CFault::Replug(800)});
    m_bench = std::make_unique<CVirtualBench>(profile);
    LogInForReadout(*m_bench, m_directory);
    CVirtualBench& bench = *m_bench;
    bench.session.ReadEvents();
    RunUntilIdle(bench);
    EXPECT_EQ(bench.host.messages, (Messages{Incomplete(m_directory.PathOf(kReadoutFileName), 40),
                                             "Action terminated due to USB interface timeout"}));
    EXPECT_EQ(m_directory.Read(kReadoutFileName), ExpectedFile(TotalOf(500), events, 40));
    EXPECT_FALSE(bench.session.Fields().m_eventsRead);
}

// Windows has no limit on the size of a process's files to make a write fail.
#ifndef _WIN32
// Runs a readout of 20 events in a child process whose files may not grow
// beyond `limit` bytes; the child exits with 0 when the readout ended with
// exactly the write failure, asked the device for `requests` and counted
// `eventsKept` events in the file.
void ReadOutWithFileSizeLimit(const CReadoutDirectory& directory, rlim_t limit,
                              const Commands& requests, std::uint32_t eventsKept) {
    CVirtualBench bench(DeviceWith(MakeEvents(20), TotalOf(20)));
    LogInForReadout(bench, directory);
    const auto sink = std::make_shared<CRecordingSink>();
    bench.session.Readout().AddSink(sink);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    rlimit fileSize{};
    getrlimit(RLIMIT_FSIZE, &fileSize);
    fileSize.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &fileSize);
    bench.session.ReadEvents();
    RunUntilIdle(bench);
    for (const std::string& message : bench.host.messages) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    const std::string path = directory.PathOf(kReadoutFileName);
    const CReadoutResult& result = bench.session.Readout().Result();
    // Another sink gets the records whose lines are in the file, once the
    // header is.
    const bool sinkAsFile =
        LineCount(sink->lines) == eventsKept &&
        sink->ends == (requests.empty() ? std::vector<bool>{} : std::vector<bool>{false});
    const bool asExpected =
        bench.host.messages == Messages{"Can not write to file " + path + "\nFolder: " +
                                            directory.Path() + "\nReason: File too large",
                                        Incomplete(path, eventsKept)} &&
        bench.session.Readout().m_eventsReadCount == eventsKept && result.path == path &&
        result.eventsWritten == eventsKept && !result.complete && sinkAsFile &&
        SentAfterLogin(bench) == requests && !bench.session.Fields().m_eventsRead &&
        !bench.session.Readout().m_readoutFile.IsOpen() &&
        !bench.session.Readout().m_readoutProgressShown;
    std::_Exit(asExpected ? 0 : 1);
}

// A full disk: the file keeps whole lines only, and the count and the message
// say how many events it really holds.
TEST_F(EventsReadoutTest, FailedWriteLeavesWholeLinesAndSaysHowManyEventsTheFileHolds) {
    const std::vector<Event> events = MakeEvents(20);
    const std::string header = ExpectedHeader(TotalOf(20));
    const struct {
        const char* name;
        rlim_t limit;
        Commands requests;
        std::uint32_t eventsKept;
        std::string text;
    } cases[] = {
        // Nothing is asked of the device.
        {"the header does not fit", 100, Commands{}, 0,
         header.substr(0, header.rfind('\n', 99) + 1)},
        // Ten lines and part of the eleventh fit: the part is cut off again.
        {"the second answer fits in part", ExpectedFile(TotalOf(20), events, 10).size() + 10,
         Requests(2), 10, ExpectedFile(TotalOf(20), events, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(ReadOutWithFileSizeLimit(m_directory, c.limit, c.requests, c.eventsKept),
                    testing::ExitedWithCode(0), "Can not write to file");
        EXPECT_EQ(m_directory.Read(kReadoutFileName), c.text);
        std::filesystem::remove(m_directory.PathOf(kReadoutFileName));
    }
}

#endif

// --- a disk that fails where a real one seldom does ---

bool g_syncFails = false;
bool g_closeFails = false;

// A failing call says why, as the system's calls do.
bool FailsWithIoError() {
    errno = EIO;
    return false;
}

bool SyncThatMayFail(int descriptor) {
    return SystemFileCalls().sync(descriptor) && (!g_syncFails || FailsWithIoError());
}

bool CloseThatMayFail(int descriptor) {
    return SystemFileCalls().close(descriptor) && (!g_closeFails || FailsWithIoError());
}

// The events may be cleared only after a complete readout: the file's lines
// must be on the storage device and the file closed without an error first.
TEST_F(EventsReadoutTest, ReadoutCompletesOnlyOnceItsFileIsSyncedAndClosed) {
    const CFileSystemCalls& system = SystemFileCalls();
    const CFileSystemCalls failingDisk = {system.createNew, system.write, system.truncate,
                                          SyncThatMayFail, CloseThatMayFail};
    const struct {
        const char* name;
        bool syncFails;
        bool closeFails;
    } cases[] = {{"sync fails", true, false}, {"close fails", false, true}};
    const std::vector<Event> events = MakeEvents(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_syncFails = c.syncFails;
        g_closeFails = c.closeFails;
        CVirtualBench& bench = Bench(events, TotalOf(20));
        bench.session.Readout().m_fileCalls = &failingDisk;
        bench.session.ReadEvents();
        RunUntilIdle(bench);
        const std::string path = m_directory.PathOf(kReadoutFileName);
        EXPECT_EQ(bench.host.messages,
                  (Messages{"Can not write to file " + path + "\nFolder: " + m_directory.Path() +
                                "\nReason: Input/output error",
                            Incomplete(path, 20)}));
        EXPECT_FALSE(bench.session.Fields().m_eventsRead);
        EXPECT_FALSE(bench.session.Engine().Succeeded());
        EXPECT_FALSE(bench.session.Readout().m_readoutFile.IsOpen());

        bench.host.messages.clear();
        bench.session.ClearEvents();
        bench.Run(100);
        EXPECT_EQ(bench.host.messages, Messages{"Please do a readout before clearing"});
        EXPECT_EQ(bench.device.Events().size(), 20u);
        std::filesystem::remove(path);
    }
    g_syncFails = false;
    g_closeFails = false;
}

// Windows lets only some users make symbolic links.
#ifndef _WIN32
std::string g_otherFile;

// Right after the file is made, someone moves it away and puts a symbolic
// link to another file under its name.
int CreateThenLoseTheName(const char* path) {
    const int descriptor = SystemFileCalls().createNew(path);
    std::filesystem::rename(path, std::string(path) + ".moved");
    std::filesystem::create_symlink(g_otherFile, path);
    return descriptor;
}

// The file is written through what made it: a symbolic link put under its
// name, before or after it was made, never leads the readout to another file.
TEST_F(EventsReadoutTest, ReadoutNeverWritesThroughALinkPutUnderItsName) {
    const std::vector<Event> events = MakeEvents(3);
    const std::string expected = ExpectedFile(TotalOf(3), events, 3);
    g_otherFile = m_directory.PathOf("someone-else.txt");
    std::ofstream(g_otherFile) << "not the readout's";

    // A link there before: the name counts as taken.
    std::filesystem::create_symlink(g_otherFile, m_directory.PathOf(kReadoutFileName));
    CVirtualBench& before = Bench(events, TotalOf(3));
    before.session.ReadEvents();
    RunUntilIdle(before);
    EXPECT_EQ(before.host.messages, Messages{kCompleted});
    EXPECT_EQ(m_directory.Read("WD004711_20240131_154502_2.txt"), expected);
    std::filesystem::remove(m_directory.PathOf(kReadoutFileName));
    std::filesystem::remove(m_directory.PathOf("WD004711_20240131_154502_2.txt"));

    // A link put there once the file is made.
    const CFileSystemCalls& system = SystemFileCalls();
    const CFileSystemCalls nameLost = {CreateThenLoseTheName, system.write, system.truncate,
                                       system.sync, system.close};
    CVirtualBench& after = Bench(events, TotalOf(3));
    after.session.Readout().m_fileCalls = &nameLost;
    after.session.ReadEvents();
    RunUntilIdle(after);
    EXPECT_EQ(after.host.messages, Messages{kCompleted});
    EXPECT_EQ(m_directory.Read(kReadoutFileName + ".moved"), expected);

    EXPECT_EQ(m_directory.Read("someone-else.txt"), "not the readout's");
}
#endif

TEST_F(EventsReadoutTest, SecondReadoutInTheSameSecondGetsAFileOfItsOwn) {
    const std::vector<Event> first = MakeEvents(3);
    CVirtualBench& bench = Bench(first, TotalOf(3));
    const auto sink = std::make_shared<CRecordingSink>();
    bench.session.Readout().AddSink(sink);
    bench.session.ReadEvents();
    RunUntilIdle(bench);
    const std::string firstText = m_directory.Read(kReadoutFileName);
    ASSERT_EQ(firstText, ExpectedFile(TotalOf(3), first, 3));

    bench.session.ReadEvents();
    RunUntilIdle(bench);
    bench.session.ReadEvents();
    RunUntilIdle(bench);
    EXPECT_EQ(bench.host.messages, (Messages{kCompleted, kCompleted, kCompleted}));
    EXPECT_EQ(bench.session.Fields().m_destinationFile, "WD004711_20240131_154502_3.txt");
    EXPECT_EQ(m_directory.FileNames(), (Commands{kReadoutFileName, "WD004711_20240131_154502_2.txt",
                                                 "WD004711_20240131_154502_3.txt"}));
    EXPECT_EQ(m_directory.Read(kReadoutFileName), firstText);
    EXPECT_EQ(m_directory.Read("WD004711_20240131_154502_2.txt"), firstText);
    // A sink stays for every readout, and learns each one's file.
    EXPECT_EQ(sink->begun,
              (std::vector<std::string>{
                  "WD004711 " + m_directory.PathOf(kReadoutFileName),
                  "WD004711 " + m_directory.PathOf("WD004711_20240131_154502_2.txt"),
                  "WD004711 " + m_directory.PathOf("WD004711_20240131_154502_3.txt")}));
    EXPECT_EQ(sink->ends, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(LineCount(sink->lines), 9u);
}

int CreateRefused(const char*) {
    errno = EACCES;
    return -1;
}

// The file's name stays the first line; the folder and the system's reason
// follow on lines of their own.
TEST_F(EventsReadoutTest, FileThatCannotBeCreatedStopsBeforeAnythingIsSent) {
    std::ofstream(m_directory.PathOf("plain-file")) << "not a folder";
    const CFileSystemCalls& system = SystemFileCalls();
    const CFileSystemCalls refusingDisk = {CreateRefused, system.write, system.truncate,
                                           system.sync, system.close};
    const struct {
        const char* name;
        std::string folder;
        const CFileSystemCalls* calls;
        std::string reason;
    } cases[] = {
        {"missing folder", m_directory.PathOf("missing"), &system, "No such file or directory"},
#ifdef _WIN32
        // Windows finds no such path where a file stands for the folder.
        {"a file, not a folder", m_directory.PathOf("plain-file"), &system,
         "No such file or directory"},
#else
        {"a file, not a folder", m_directory.PathOf("plain-file"), &system, "Not a directory"},
#endif
        {"folder not writable", m_directory.Path(), &refusingDisk, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVirtualBench& bench = Bench(MakeEvents(3), TotalOf(3));
        const auto sink = std::make_shared<CRecordingSink>();
        bench.session.Readout().AddSink(sink);
        bench.session.Readout().m_readoutDirectory = c.folder;
        bench.session.Readout().m_fileCalls = c.calls;
        bench.session.ReadEvents();
        bench.Run(100);
        EXPECT_TRUE(bench.Idle());
        EXPECT_EQ(bench.host.messages,
                  Messages{"Can not open file " +
                           (std::filesystem::path(c.folder) / kReadoutFileName).string() +
                           "\nFolder: " + c.folder + "\nReason: " + c.reason});
        EXPECT_EQ(SentAfterLogin(bench), Commands{});
        EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);
        EXPECT_FALSE(bench.session.Readout().m_readoutProgressShown);
        // No file, so nothing to name and no other sink begun.
        EXPECT_EQ(bench.session.Readout().Result().path, "");
        EXPECT_TRUE(sink->begun.empty());
    }
    EXPECT_EQ(m_directory.FileNames(), Commands{"plain-file"});
}

TEST_F(EventsReadoutTest, WithoutADestinationNameNothingIsSent) {
    CVirtualBench& bench = Bench(MakeEvents(3), TotalOf(3));
    bench.session.Fields().m_destinationFile.clear();
    bench.session.ReadEvents();
    bench.Run(100);
    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Messages{"No destination file name available"});
    EXPECT_EQ(SentAfterLogin(bench), Commands{});
    EXPECT_EQ(m_directory.FileNames(), Commands{});
    EXPECT_FALSE(bench.host.progressShown[EProgressWindow::Readout]);
}

TEST_F(EventsReadoutTest, WithoutADirectoryTheFileGoesToTheCurrentOne) {
    CVirtualBench& bench = Bench({}, TotalOf(0));
    bench.session.Readout().m_readoutDirectory.clear();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_directory.Path());
    bench.session.ReadEvents();
    RunUntilIdle(bench);
    std::filesystem::current_path(before);
    EXPECT_EQ(bench.host.messages, Messages{kCompleted});
    EXPECT_EQ(m_directory.Read(kReadoutFileName), ExpectedFile(TotalOf(0), {}, 0));
}

}  // namespace
}  // namespace tarvik::test

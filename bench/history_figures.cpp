// The device history's figures, for SQLite and, when TARVIK_TEST_POSTGRES
// names a server (scripts/with-postgres.sh starts one), PostgreSQL: readout
// files imported per second, a count per day and type over millions of
// stored events, what recording adds to a readout, and the time to draw a
// two-year chart. Each figure is printed beside its goal.
//
//   history_figures [EVENTS_TO_QUERY]   (default 10,000,000)
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "device/readout_file.h"
#include "history/history_location.h"
#include "history/history_store.h"
#include "history/readout_import.h"
#include "history/readout_rows.h"
#include "history/session_history.h"
#include "support/threaded_bench.h"
#include "window/history_chart.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace tarvik;
namespace fs = std::filesystem;

// Events per readout file and per stored readout. The last batch of a range may be smaller,
// because ReadoutSize caps it at what is left.
constexpr std::uint32_t kEventsPerReadout = 20000;
// Events imported from files before the rest are written directly. It is also the floor for the
// total, so a smaller EVENTS_TO_QUERY still counts over 1,000,000 events.
constexpr std::uint32_t kImported = 1000000;
// One serial for every file, stored readout and chart, so CountPerDayAndType covers all stored
// events.
constexpr const char* kSerial = "WD004711";

double Seconds(Clock::duration time) {
    return std::chrono::duration<double>(time).count();
}

// Ends the whole run with status 1 at the first failure, so no figure is printed for a step that
// failed.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "failed: %s\n", what.c_str());
    std::exit(1);
}

// Events as a device counts them: times only move on, over two years from
// 2025-01-01 for `total` events, so each readout covers the days since the
// one before. Months of 28 days keep the dates simple.
std::vector<CEventRecord> EventsOf(std::uint64_t first, std::uint32_t count, std::uint64_t total) {
    // Seeded from the first event's index, so the same range always yields the same types, both in
    // files and in the store.
    std::mt19937 random(static_cast<std::uint32_t>(first));
    constexpr std::uint64_t kMinutes = 2 * 12 * 28 * 24 * 60;
    std::vector<CEventRecord> events;
    events.reserve(count);
    for (std::uint64_t k = first; k < first + count; ++k) {
        // Spreads index k evenly over the two years. With total 10,000,000, event 5,000,000 lands
        // on minute 483,840, which is day 336, or 2026-01-01.
        const auto minute = static_cast<int>(k * kMinutes / total);
        const int day = minute / (24 * 60);
        // The type is 0 to 7 from the generator. The fields after it follow the 28-day calendar:
        // year, month, day, hour and minute.
        events.push_back({static_cast<int>(random() % 8), 2025 + day / (12 * 28), 1 + day / 28 % 12,
                          1 + day % 28, minute / 60 % 24, minute % 60});
    }
    return events;
}

// Gives a full 20,000 unless fewer remain before `last`. The difference is positive because
// callers only loop while stored < last.
std::uint32_t ReadoutSize(std::uint64_t stored, std::uint64_t last) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(kEventsPerReadout, last - stored));
}

// Readout files of events `first` to `last` of `total`, 20,000 a file.
std::vector<std::string> WriteReadoutFiles(const fs::path& folder, std::uint64_t first,
                                           std::uint64_t last, std::uint64_t total) {
    std::vector<std::string> paths;
    for (std::uint64_t stored = first; stored < last; stored += kEventsPerReadout) {
        CReadoutHeader header;
        // tm_year counts from 1900, so every file is read out in 2026; the day of the month cycles
        // 1 to 28 with the file's position.
        header.readoutTime.tm_year = 126;
        header.readoutTime.tm_mday = 1 + static_cast<int>(paths.size() % 28);
        header.serialNumber = kSerial;
        std::string text = ReadoutHeaderText(header);
        for (const CEventRecord& event : EventsOf(stored, ReadoutSize(stored, last), total)) {
            text += EventLine(event);
        }
        // Each file is named by its first event index, so every range gets its own file name in
        // the shared folder.
        paths.push_back((folder / ("readout-" + std::to_string(stored) + ".txt")).string());
        std::ofstream(paths.back(), std::ios::binary) << text;
    }
    return paths;
}

// Events `first` to `last` of `total` stored in readouts of 20,000, a write each.
void StoreEvents(history::CHistoryStore& store, std::uint64_t first, std::uint64_t last,
                 std::uint64_t total) {
    // Each batch goes through its own store.Write, so storing the remaining 9,000,000 events by
    // default makes 450 writes.
    for (std::uint64_t stored = first; stored < last; stored += kEventsPerReadout) {
        history::CStoredReadout readout;
        readout.stamp = {"bench-" + std::to_string(stored),
                         "events-readout",
                         kSerial,
                         "2026-12-15T12:00:00Z",
                         "bench",
                         "bench",
                         "0",
                         "done",
                         "Readout complete."};
        // Start, end and recorded time all equal the stamp's recorded time, and the readout is
        // marked complete with every generated event written.
        readout.startedUtc = readout.endedUtc = readout.stamp.recordedUtc;
        readout.complete = true;
        readout.events = EventsOf(stored, ReadoutSize(stored, last), total);
        readout.eventsWritten = static_cast<std::uint32_t>(readout.events.size());
        std::string error;
        // WriteReadoutRows runs inside the store's Write and reports its reason through `why`; a
        // false result ends the run with that error.
        if (!store.Write(
                [&](std::string& why) { return history::WriteReadoutRows(store, readout, why); },
                error)) {
            Fail("storing a readout: " + error);
        }
    }
}

// The fastest of a few counts per day and type over all of a device's days.
double CountPerDayAndType(history::CHistoryStore& store) {
    double best = 1e9;
    // Five runs, keeping the fastest, so a single slow run does not set the figure.
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        // Only the serial is set in the filter, so every stored day of the device is counted,
        // grouped per day.
        const auto counts = store.CountEvents({kSerial, {}, {}, {}}, history::EPeriod::Day);
        best = std::min(best, Seconds(Clock::now() - start));
        // An empty answer is a failure too: after storing, the device always has days to count.
        if (!counts || counts->empty()) {
            Fail("counting: " + store.LastError());
        }
    }
    return best;
}

// Seconds a readout of 20,000 events takes at one report a 1 ms frame, with
// the session recording into `history` or into none.
double ReadoutSeconds(const history::CHistoryLocation* history, const fs::path& folder) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    // The simulated device gets 20,000 identical events, so the readout has a fixed size.
    profile.events.assign(kEventsPerReadout, 0x00A04314);
    sim::CUsbTiming timing;
    timing.frameInterval = std::chrono::microseconds(1000);
    test::CThreadedBench bench(profile, timing);
    // A null history leaves `recording` empty, which gives the bare baseline. Otherwise the
    // session records into the same store the figures were just measured on, and any warning from
    // it ends the run.
    std::unique_ptr<history::CSessionHistory> recording;
    if (history != nullptr) {
        recording = history::CSessionHistory::Open(
            *history, history::LocalRecordingContext("bench"),
            [](const std::string& warning) { Fail("recording: " + warning); });
        recording->Record(bench.Session());
    }
    // Readout files land in the bench folder, which main removes at the end.
    bench.Session().Readout().m_readoutDirectory = folder.string();
    if (!bench.Connect() || !bench.LogIn()) {
        Fail("a login");
    }
    const Clock::time_point start = Clock::now();
    bench.Session().ReadEvents();
    // The readout gets up to ten minutes. A timeout, or a readout that did not finish reading
    // events, ends the run.
    if (!bench.WaitIdle(std::chrono::milliseconds(600000)) ||
        !bench.Session().Fields().m_eventsRead) {
        Fail("a readout");
    }
    return Seconds(Clock::now() - start);
}

void Figures(const char* name, const history::CHistoryLocation& where, std::uint64_t toQuery,
             const fs::path& folder) {
    std::string error;
    const auto store = history::CHistoryStore::Open(where, error);
    if (!store) {
        Fail(std::string(name) + ": " + error);
    }
    // The total is at least the imported million. With the default 10,000,000, the import covers
    // events 0 to 999,999 and StoreEvents the remaining 9,000,000, all spread over the same two
    // years.
    const std::uint64_t total = std::max<std::uint64_t>(toQuery, kImported);
    const std::vector<std::string> files = WriteReadoutFiles(folder, 0, kImported, total);
    const history::CRecordingContext context = history::LocalRecordingContext("bench");
    // Only the import loop is timed; writing the files is not.
    const Clock::time_point start = Clock::now();
    for (const std::string& file : files) {
        if (!history::ImportReadoutFile(*store, file, context, error)) {
            Fail("importing: " + error);
        }
    }
    const double importing = Seconds(Clock::now() - start);
    // For example, 1,000,000 events imported in 1.6 s prints 625,000 events/s.
    std::printf(
        "%-10s  import 1,000,000 events from readout files: %8.0f events/s"
        "   (goal >= 500,000)\n",
        name, kImported / importing);
    StoreEvents(*store, kImported, total, total);
    std::printf("%-10s  count per day and type over %llu events: %6.1f ms   (goal <= 100)\n", name,
                static_cast<unsigned long long>(total), CountPerDayAndType(*store) * 1000);

    // The bare run comes first. With bare 2.000 s and recorded 2.030 s, the line shows 1.5 %.
    const double bare = ReadoutSeconds(nullptr, folder);
    const double recorded = ReadoutSeconds(&where, folder);
    std::printf(
        "%-10s  a 20,000-event readout: %.3f s, recorded %.3f s: recording adds %.1f %%"
        "   (goal <= 2)\n",
        name, bare, recorded, (recorded - bare) / bare * 100);
}

// The fastest of a few drawings of two years of a device: 730 days of eight
// event types and a login a fortnight.
double ChartMilliseconds(qreal pixelRatio) {
    history::CDeviceChartData data;
    data.serialNumber = kSerial;
    for (int day = 0; day < 730; ++day) {
        for (int type = 0; type < 8; ++type) {
            // Dates are YYYYMMDD on the 28-day calendar: day 29 gives 20250202 and day 336 gives
            // 20260101. Counts run from 10 to 49.
            data.days.push_back({20250101 + day / 336 * 10000 + day / 28 % 12 * 100 + day % 28,
                                 type, 10 + (day * 7 + type * 3) % 40});
        }
    }
    for (int visit = 0; visit < 52; ++visit) {
        char when[32];
        // Visit 3, for example, gives 2025-02-15T10:00:00Z.
        std::snprintf(when, sizeof when, "%04d-%02d-%02dT10:00:00Z", 2025 + visit / 26,
                      1 + visit / 2 % 12, 1 + visit % 2 * 14);
        data.visits.push_back({when, 3600 - visit * 5, visit * 2 - 40});
    }
    double best = 1e9;
    // Ten drawings, keeping the fastest.
    for (int run = 0; run < 10; ++run) {
        const Clock::time_point start = Clock::now();
        // Drawn into an image of 1100 x 700 logical pixels at the given ratio, with the default
        // font; a null image ends the run.
        const QImage image = HistoryChartsImage(data, QSize(1100, 700), pixelRatio, QFont());
        best = std::min(best, Seconds(Clock::now() - start));
        if (image.isNull()) {
            Fail("a chart");
        }
    }
    return best * 1000;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, so the chart can be drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // EVENTS_TO_QUERY comes from the first argument, and Figures raises it to at least 1,000,000.
    const std::uint64_t toQuery = argc > 1 ? std::stoull(argv[1]) : 10000000u;
    const fs::path folder =
        fs::temp_directory_path() / ("tarvik-history-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    // The chart is measured at pixel ratios 1 and 2, before any database work.
    std::printf("two-year chart, 1100 x 700: %.1f ms at 100 %%, %.1f ms at 200 %%   (goal <= 30)\n",
                ChartMilliseconds(1), ChartMilliseconds(2));

    history::CHistoryLocation sqlite;
    // A fresh SQLite file inside the bench folder, removed along with it.
    sqlite.sqlitePath = (folder / "history.sqlite").string();
    Figures("SQLite", sqlite, toQuery, folder);

    // An unset or empty variable skips PostgreSQL; a value that does not parse as a location ends
    // the run.
    if (const char* uri = std::getenv("TARVIK_TEST_POSTGRES"); uri != nullptr && *uri != '\0') {
        std::string error;
        const auto server = history::ParseHistoryLocation(uri, error);
        if (!server) {
            Fail(error);
        }
        // The readout files are written again under the same names, with the same content, since
        // each range's generator seed is fixed.
        Figures("PostgreSQL", *server, toQuery, folder);
    } else {
        std::printf("PostgreSQL  not measured: TARVIK_TEST_POSTGRES names no server\n");
    }
    fs::remove_all(folder);
    return 0;
}

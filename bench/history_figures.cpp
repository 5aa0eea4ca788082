// The device history's figures, for SQLite and, when TARVIK_TEST_POSTGRES
// names a server (scripts/with-postgres.sh starts one), PostgreSQL: events
// stored per second, a count per day and type over millions of stored
// events. Each figure is printed beside its goal.
//
//   history_figures [EVENTS_TO_QUERY]   (default 10,000,000)
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "history/history_location.h"
#include "history/history_store.h"
#include "history/readout_rows.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace tarvik;

constexpr std::uint32_t kEventsPerReadout = 20000;
constexpr const char* kSerial = "WD004711";

double Seconds(Clock::duration time) {
    return std::chrono::duration<double>(time).count();
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "failed: %s\n", what.c_str());
    std::exit(1);
}

// Events as a device counts them: times only move on, over two years from
// 2025-01-01 for `total` events, so each readout covers the days since the
// one before. Whole calendar days of 28 to a month keep the dates simple.
std::vector<CEventRecord> EventsOf(std::uint64_t first, std::uint32_t count, std::uint64_t total) {
    std::mt19937 random(static_cast<std::uint32_t>(first));
    constexpr std::uint64_t kMinutes = 2 * 12 * 28 * 24 * 60;
    std::vector<CEventRecord> events;
    events.reserve(count);
    for (std::uint64_t k = first; k < first + count; ++k) {
        const auto minute = static_cast<int>(k * kMinutes / total);
        const int day = minute / (24 * 60);
        events.push_back({static_cast<int>(random() % 8), 2025 + day / (12 * 28), 1 + day / 28 % 12,
                          1 + day % 28, minute / 60 % 24, minute % 60});
    }
    return events;
}

// Stores events `first` to `last` of `total` in readouts of 20,000, one
// write each; seconds taken.
double StoreEvents(history::CHistoryStore& store, std::uint64_t first, std::uint64_t last,
                   std::uint64_t total) {
    const Clock::time_point start = Clock::now();
    for (std::uint64_t stored = first; stored < last; stored += kEventsPerReadout) {
        const auto readouts = stored / kEventsPerReadout;
        history::CStoredReadout readout;
        readout.stamp = {"bench-" + std::to_string(readouts),
                         "events-readout",
                         kSerial,
                         "2026-12-15T12:00:00Z",
                         "bench",
                         "bench",
                         "0",
                         "done",
                         "Readout complete."};
        readout.startedUtc = readout.endedUtc = readout.stamp.recordedUtc;
        readout.complete = true;
        readout.events = EventsOf(
            stored,
            static_cast<std::uint32_t>(std::min<std::uint64_t>(kEventsPerReadout, last - stored)),
            total);
        readout.eventsWritten = static_cast<std::uint32_t>(readout.events.size());
        std::string error;
        const bool written = store.Write(
            [&](std::string& why) { return history::WriteReadoutRows(store, readout, why); },
            error);
        if (!written) {
            Fail("storing a readout: " + error);
        }
    }
    return Seconds(Clock::now() - start);
}

// The fastest of a few counts per day and type over all of a device's days.
double CountPerDayAndType(history::CHistoryStore& store) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        const auto counts = store.CountEvents({kSerial, {}, {}, {}}, history::EPeriod::Day);
        best = std::min(best, Seconds(Clock::now() - start));
        if (!counts || counts->empty()) {
            Fail("counting: " + store.LastError());
        }
    }
    return best;
}

void Figures(const char* name, const history::CHistoryLocation& where, std::uint32_t toQuery) {
    std::string error;
    const auto store = history::CHistoryStore::Open(where, error);
    if (!store) {
        Fail(std::string(name) + ": " + error);
    }
    constexpr std::uint32_t kTimed = 1000000;
    const std::uint64_t total = std::max(toQuery, kTimed);
    const double storing = StoreEvents(*store, 0, kTimed, total);
    std::printf("%-10s  store 1,000,000 events: %9.0f events/s   (goal >= 500,000)\n", name,
                kTimed / storing);
    if (toQuery > kTimed) {
        StoreEvents(*store, kTimed, toQuery, total);
    }
    std::printf("%-10s  count per day and type over %u events: %7.1f ms   (goal <= 100)\n", name,
                std::max(toQuery, kTimed), CountPerDayAndType(*store) * 1000);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::uint32_t toQuery =
        argc > 1 ? static_cast<std::uint32_t>(std::stoul(argv[1])) : 10000000u;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tarvik-history-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    history::CHistoryLocation sqlite;
    sqlite.sqlitePath = (folder / "history.sqlite").string();
    Figures("SQLite", sqlite, toQuery);
    std::filesystem::remove_all(folder);

    if (const char* uri = std::getenv("TARVIK_TEST_POSTGRES"); uri != nullptr && *uri != '\0') {
        std::string error;
        const auto server = history::ParseHistoryLocation(uri, error);
        if (!server) {
            Fail(error);
        }
        Figures("PostgreSQL", *server, toQuery);
    } else {
        std::printf("PostgreSQL  not measured: TARVIK_TEST_POSTGRES names no server\n");
    }
    return 0;
}

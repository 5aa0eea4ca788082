/*
 * Exercises the history store against each database in kBothDatabases, opening it through the
 * HistoryDatabaseTest fixture's History(). Most tests build readouts with Readout and Event, write
 * them through Store, then compare the store's counts and events as text lines made by Counts and
 * Stored. The rest write raw SQL through History().Run to set up a schema the store must refuse or
 * cannot finish. They then check that Open fails with the expected message and leaves the data,
 * and for a file database its bytes, unchanged. The last test checks that several programs opening
 * a new history at once all succeed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "history/history_schema.h"
#include "history/readout_rows.h"
#include "history_databases.h"

namespace tarvik::test {
namespace {

using history::CEventCount;
using history::CEventQuery;
using history::CHistoryStore;
using history::CStoredEvent;
using history::CStoredReadout;
using history::EPeriod;

// Serial used for every readout here and as the key of most queries.
constexpr const char* kSerial = "WD123456";

// Brace-initializes the record in field order: type first, then date and minute.
CEventRecord Event(int type, int year, int month, int day, int hour, int minute) {
    return {type, year, month, day, hour, minute};
}

// Builds a complete readout whose start, end and recorded time are all recordedUtc, with a file
// path taken from uid ("r1" gives "/readouts/r1.txt") and a 64-character digest, the length of a
// hex SHA-256.
CStoredReadout Readout(const std::string& uid, const std::string& recordedUtc,
                       std::vector<CEventRecord> events) {
    CStoredReadout readout;
    readout.stamp = {uid,      "events-readout", kSerial, recordedUtc,       "tech",
                     "laptop", "1.2.3",          "done",  "Readout complete"};
    readout.startedUtc = recordedUtc;
    readout.endedUtc = recordedUtc;
    readout.complete = true;
    // The count is taken before events is moved into the readout, because a moved-from vector's
    // size can no longer be relied on.
    readout.eventsWritten = static_cast<std::uint32_t>(events.size());
    readout.filePath = "/readouts/" + uid + ".txt";
    readout.fileSha256 = std::string(64, 'a');
    readout.events = std::move(events);
    return readout;
}

// Writes the readout's rows inside store.Write, which hands the callback its own error string; a
// failed ASSERT_TRUE here records the failure and returns from Store only.
void Store(CHistoryStore& store, const CStoredReadout& readout) {
    std::string error;
    ASSERT_TRUE(store.Write(
        [&](std::string& writeError) { return WriteReadoutRows(store, readout, writeError); },
        error))
        << error;
}

// One line per count as "period type count", so "2026-12-14 1 2" means two type 1 events on that
// day.
std::vector<std::string> Counts(const std::vector<CEventCount>& counts) {
    std::vector<std::string> lines;
    for (const CEventCount& count : counts) {
        lines.push_back(count.period + " " + std::to_string(count.type) + " " +
                        std::to_string(count.count));
    }
    return lines;
}

// One line per event as "at type ordinal", with at shown as yyyymmddhhmm; the ordinal numbers
// equal events of one minute from 0.
std::vector<std::string> Stored(const std::vector<CStoredEvent>& events) {
    std::vector<std::string> lines;
    for (const CStoredEvent& event : events) {
        lines.push_back(std::to_string(event.at) + " " + std::to_string(event.type) + " " +
                        std::to_string(event.ordinal));
    }
    return lines;
}

// Reads the whole file in binary, so a before/after comparison catches any change to the database
// file.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using HistoryStoreTest = HistoryDatabaseTest;

TEST_P(HistoryStoreTest, CountsARecordedReadoutsEventsPerDayWeekAndMonth) {
    auto store = History().Open();
    ASSERT_TRUE(store);
    // Two equal events in one minute, a day across a year's end whose ISO
    // week is the year before's, and one of another type.
    Store(*store, Readout("r1", "2027-01-05T10:00:00Z",
                          {Event(1, 2026, 12, 14, 10, 0), Event(1, 2026, 12, 14, 10, 0),
                           Event(2, 2026, 12, 14, 11, 30), Event(1, 2026, 12, 31, 23, 59),
                           Event(1, 2027, 1, 1, 0, 0), Event(1, 2027, 1, 4, 8, 0)}));
    const CEventQuery all{kSerial, {}, {}, {}};
    // The two equal events at 10:00 on 2026-12-14 count as 2, and the other type on the same day
    // is counted apart.
    EXPECT_EQ(Counts(*store->CountEvents(all, EPeriod::Day)),
              (std::vector<std::string>{"2026-12-14 1 2", "2026-12-14 2 1", "2026-12-31 1 1",
                                        "2027-01-01 1 1", "2027-01-04 1 1"}));
    // 2026-12-31 and 2027-01-01 both fall in ISO week 2026-W53, giving "2026-W53 1 2", while
    // 2027-01-04 starts 2027-W01.
    EXPECT_EQ(
        Counts(*store->CountEvents(all, EPeriod::Week)),
        (std::vector<std::string>{"2026-W51 1 2", "2026-W51 2 1", "2026-W53 1 2", "2027-W01 1 1"}));
    // December holds three type 1 events (two on the 14th, one on the 31st) and January two.
    EXPECT_EQ(Counts(*store->CountEvents(all, EPeriod::Month)),
              (std::vector<std::string>{"2026-12 1 3", "2026-12 2 1", "2027-01 1 2"}));
    // Dates 20261214 to 20261231 and type 1: both end days are included, the type 2 event and
    // January are not, and the equal pair comes back with ordinals 0 and 1.
    EXPECT_EQ(
        Stored(*store->Events({kSerial, 20261214, 20261231, 1})),
        (std::vector<std::string>{"202612141000 1 0", "202612141000 1 1", "202612312359 1 0"}));
    // An unknown serial gives an empty list, not a failed query, since the result is dereferenced.
    EXPECT_TRUE(store->CountEvents({"WD000001", {}, {}, {}}, EPeriod::Day)->empty());

    const auto devices = store->Devices();
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 1u);
    EXPECT_EQ(devices->front().serialNumber, kSerial);
    EXPECT_EQ(devices->front().lastVisitUtc, "2027-01-05T10:00:00Z");
    // With no earlier visit, all six events of the only readout count as new.
    EXPECT_EQ(devices->front().eventsSincePreviousVisit, 6);
    EXPECT_FALSE(devices->front().softwareVersion);
    EXPECT_TRUE(devices->front().daysSinceLastService);

    const auto timeline = store->Timeline(kSerial);
    ASSERT_TRUE(timeline);
    ASSERT_EQ(timeline->size(), 1u);
    EXPECT_EQ(timeline->front().kind, "events-readout");
    EXPECT_EQ(timeline->front().details,
              "6 events, complete, /readouts/r1.txt, SHA-256 " + std::string(64, 'a'));
    const auto chart = store->ChartData(kSerial);
    ASSERT_TRUE(chart);
    // Five distinct event days among the six events.
    EXPECT_EQ(chart->days.size(), 5u);
    // An empty string means the integrity check found nothing.
    EXPECT_EQ(store->IntegrityProblems(), std::string());
}

TEST_P(HistoryStoreTest, AnOverlappingReadoutAndTheSameReadoutAgainDoubleNothing) {
    auto store = History().Open();
    ASSERT_TRUE(store);
    const CStoredReadout first = Readout(
        "r1", "2026-12-01T08:00:00Z",
        {Event(3, 2026, 11, 30, 9, 0), Event(3, 2026, 11, 30, 9, 5), Event(4, 2026, 12, 1, 7, 0)});
    Store(*store, first);
    // Writing the same readout again, with the same uid, must add neither events nor a timeline
    // entry.
    Store(*store, first);
    // Read again without a clear, with one more of an equal pair and a new event.
    Store(*store, Readout("r2", "2026-12-02T08:00:00Z",
                          {Event(3, 2026, 11, 30, 9, 5), Event(4, 2026, 12, 1, 7, 0),
                           Event(4, 2026, 12, 1, 7, 0), Event(5, 2026, 12, 2, 6, 0)}));
    // Events are merged by minute and type, keeping the most copies any readout saw: one at 9:00,
    // one at 9:05, two of type 4 at 7:00 and one new, five in all.
    EXPECT_EQ(Counts(*store->CountEvents({kSerial, {}, {}, {}}, EPeriod::Day)),
              (std::vector<std::string>{"2026-11-30 3 2", "2026-12-01 4 2", "2026-12-02 5 1"}));
    EXPECT_EQ(store->Events({kSerial, {}, {}, {}})->size(), 5u);
    EXPECT_EQ(store->Timeline(kSerial)->size(), 2u);
    EXPECT_EQ(store->IntegrityProblems(), std::string());
}

TEST_P(HistoryStoreTest, PruneRemovesOldRecordsWithTheirEventsAndTheirDays) {
    auto store = History().Open();
    ASSERT_TRUE(store);
    Store(*store, Readout("old", "2025-01-01T00:00:00Z", {Event(1, 2024, 12, 30, 1, 0)}));
    Store(*store, Readout("new", "2026-06-01T00:00:00Z",
                          {Event(1, 2024, 12, 30, 2, 0), Event(1, 2026, 5, 30, 1, 0)}));
    // Only the record older than the cutoff goes. The 01:00 event it alone held goes with it, but
    // the 02:00 event of the same day stays, held by the newer record.
    EXPECT_EQ(store->Prune("2026-01-01T00:00:00Z"), 1);
    EXPECT_EQ(Counts(*store->CountEvents({kSerial, {}, {}, {}}, EPeriod::Day)),
              (std::vector<std::string>{"2024-12-30 1 1", "2026-05-30 1 1"}));
    EXPECT_EQ(store->Timeline(kSerial)->size(), 1u);
    EXPECT_EQ(store->IntegrityProblems(), std::string());
    EXPECT_EQ(store->SchemaVersion(), history::ProgramSchemaVersion());
}

TEST_P(HistoryStoreTest, AHistoryOfANewerSchemaIsRefusedAndLeftUntouched) {
    {
        // The store lives in this block, so it is closed before the raw SQL below runs.
        auto store = History().Open();
        ASSERT_TRUE(store);
        Store(*store, Readout("r1", "2026-12-01T08:00:00Z", {Event(1, 2026, 11, 30, 9, 0)}));
    }
    // Claims a schema version above any this program knows.
    ASSERT_TRUE(History().Run("INSERT INTO schema_version (version, applied_utc) VALUES (99, '')"));
    // A server database has no file to compare, so the byte check is made only for SQLite.
    const std::string before =
        History().Location().onServer ? std::string() : FileBytes(History().Location().sqlitePath);
    std::string error;
    EXPECT_FALSE(CHistoryStore::Open(History().Location(), error));
    EXPECT_NE(error.find("has schema version 99, newer than this program's"), std::string::npos)
        << error;
    if (!History().Location().onServer) {
        EXPECT_EQ(FileBytes(History().Location().sqlitePath), before);
    }
    std::string events;
    // The event written before is still there after the refused open.
    ASSERT_TRUE(History().Run("SELECT COUNT(*) FROM events", &events));
    EXPECT_EQ(events, "1");
}

TEST_P(HistoryStoreTest, AFailedSchemaStepLeavesTheDatabaseAsItWas) {
    // A table of the same name as one of the history's makes its first step fail.
    ASSERT_TRUE(History().Run("CREATE TABLE event_days (note TEXT)"));
    ASSERT_TRUE(History().Run("INSERT INTO event_days (note) VALUES ('kept')"));
    const std::string before =
        History().Location().onServer ? std::string() : FileBytes(History().Location().sqlitePath);
    std::string error;
    EXPECT_FALSE(CHistoryStore::Open(History().Location(), error));
    EXPECT_NE(error.find("could not be brought to schema version 1"), std::string::npos) << error;
    EXPECT_NE(error.find("It was left as it was."), std::string::npos) << error;
    if (!History().Location().onServer) {
        EXPECT_EQ(FileBytes(History().Location().sqlitePath), before);
    }
    std::string note;
    ASSERT_TRUE(History().Run("SELECT note FROM event_days", &note));
    EXPECT_EQ(note, "kept");
    // Run fails for a missing table, so neither the next step's table nor the version table was
    // left behind.
    EXPECT_FALSE(History().Run("SELECT COUNT(*) FROM service_records"));
    EXPECT_FALSE(History().Run("SELECT COUNT(*) FROM schema_version"));
}

TEST_P(HistoryStoreTest, ProgramsOpeningANewHistoryAtOnceAllFindItReady) {
    // Two technicians' first runs against a new team server, say: each
    // program makes the schema unless another has.
    constexpr int kPrograms = 4;
    // Each thread counts down, then spins until all have, so the four Open calls start as close
    // together as possible.
    std::atomic<int> waiting{kPrograms};
    std::vector<std::string> errors(kPrograms);
    std::vector<std::thread> programs;
    for (int k = 0; k < kPrograms; ++k) {
        programs.emplace_back([&, k] {
            --waiting;
            while (waiting > 0) {
                std::this_thread::yield();
            }
            std::string error;
            if (!CHistoryStore::Open(History().Location(), error)) {
                // An empty error from a failed Open still marks the failure, as "not opened".
                errors[static_cast<std::size_t>(k)] = error.empty() ? "not opened" : error;
            }
        });
    }
    for (std::thread& program : programs) {
        program.join();
    }
    for (const std::string& error : errors) {
        EXPECT_EQ(error, "");
    }
    std::string steps;
    ASSERT_TRUE(History().Run("SELECT COUNT(*) FROM schema_version", &steps));
    // One schema_version row per step shows each step was recorded once, however many programs
    // raced to open.
    EXPECT_EQ(steps, std::to_string(history::SchemaSteps().size()));
}

// Runs every test once per database, named by DatabaseName.
INSTANTIATE_TEST_SUITE_P(Databases, HistoryStoreTest, kBothDatabases, DatabaseName);

}  // namespace
}  // namespace tarvik::test

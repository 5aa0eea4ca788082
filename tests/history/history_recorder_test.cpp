/*
 * Tests CHistoryRecorder, which writes logins, event readouts and service actions into a history
 * store and reports failures through a warning callback. The main test runs on SQLite and
 * PostgreSQL through HistoryDatabaseTest, then reads the records back as a device summary, a
 * timeline and chart data. A server-only test ends the store's backend connection between two
 * records. Two SQLite tests hold the write lock from a second connection to see how records that
 * cannot be written are kept, written later, and counted in warnings.
 */
#include <gtest/gtest.h>

#include "history/history_recorder.h"
#include "history_databases.h"

namespace tarvik::test {
namespace {

using history::CHistoryRecorder;
using history::CRecordingContext;

constexpr const char* kSerial = "WD654321";

// A login of kSerial with the given battery reading and clock drift. The rest is fixed: software
// 42, battery 80 %, radar counter 7.
CLoginRecord Login(std::uint32_t batteryMillivolts, std::int64_t drift) {
    CLoginRecord login;
    login.device.serialNumber = kSerial;
    login.device.softwareVersion = 42;
    login.device.batteryMillivolts = batteryMillivolts;
    login.device.batteryPercent = 80;
    login.device.clockDriftSeconds = drift;
    login.device.counters.radar = 7;
    return login;
}

// Times that follow each other, one second apart, from a fixed start.
CRecordingContext Context() {
    // The count lives in a shared_ptr, so every copy of the clock function advances the same one.
    // Calls yield 10:00:00Z, 10:00:01Z and so on, with seconds under 10 padded by a zero.
    auto second = std::make_shared<int>(0);
    return {"tech", "laptop", "1.2.3", [second] {
                const int s = (*second)++;
                return "2026-12-15T10:00:" + std::string(s < 10 ? "0" : "") + std::to_string(s) +
                       "Z";
            }};
}

// Feeds one readout through the recorder's event sink: Begin, a single Take that must accept every
// event, and End with the completeness flag. It then calls RecordReadout with a fixed file path
// and a 64-character hash.
void ReadOut(CHistoryRecorder& recorder, std::vector<CEventRecord> events, bool complete) {
    const std::shared_ptr<CEventSink> sink = recorder.EventSink();
    CReadoutStart start;
    start.header.serialNumber = kSerial;
    ASSERT_TRUE(sink->Begin(start));
    EXPECT_EQ(sink->Take(events), events.size());
    EXPECT_TRUE(sink->End(complete));
    recorder.RecordReadout({kSerial, complete, static_cast<std::uint32_t>(events.size()),
                            "/r/WD654321.txt", std::string(64, 'b'), "done"});
}

using HistoryRecorderTest = HistoryDatabaseTest;

TEST_P(HistoryRecorderTest, KeepsLoginsReadoutsAndActionsWithWhoAndWhere) {
    auto store = History().Open();
    ASSERT_TRUE(store);
    std::vector<std::string> warnings;
    {
        // The recorder lives in its own scope, so it is gone before the store is read back.
        // Warnings are collected so the test can require that none occurred.
        CHistoryRecorder recorder(*store, Context(),
                                  [&](const std::string& text) { warnings.push_back(text); });
        recorder.RecordLogin(Login(3600, -4));
        // Three events, two of them identical; all three count in eventsSincePreviousVisit below.
        ReadOut(recorder,
                {{1, 2026, 12, 14, 9, 0}, {1, 2026, 12, 14, 9, 0}, {2, 2026, 12, 15, 8, 0}}, true);
        recorder.RecordAction({EServiceAction::ClockSet,
                               kSerial,
                               EActionOutcome::Done,
                               "Clock set",
                               "2026-12-15 09:59:00",
                               "2026-12-15 10:00:00",
                               "",
                               "",
                               {}});
        recorder.RecordAction({EServiceAction::PasswordChanged,
                               kSerial,
                               EActionOutcome::Refused,
                               "Wrong password",
                               "",
                               "",
                               "",
                               "",
                               {}});
        recorder.RecordLogin(Login(3550, 2));
    }
    EXPECT_TRUE(warnings.empty());

    // One device: its battery is the last login's 3550 mV, and the trend is 3550 - 3600 = -50.
    const auto devices = store->Devices();
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 1u);
    const history::CDeviceSummary& device = devices->front();
    EXPECT_EQ(device.softwareVersion, 42);
    EXPECT_EQ(device.batteryMillivolts, 3550);
    EXPECT_EQ(device.batteryTrendMillivolts, -50);
    // Seconds 06 is the seventh value handed out by Context's clock.
    EXPECT_EQ(device.lastVisitUtc, "2026-12-15T10:00:06Z");
    EXPECT_EQ(device.eventsSincePreviousVisit, 3);

    const auto timeline = store->Timeline(kSerial);
    ASSERT_TRUE(timeline);
    std::vector<std::string> lines;
    for (const history::CTimelineEntry& entry : *timeline) {
        // Each entry carries a 32-character uid and the operator, host and tool version from
        // Context.
        EXPECT_EQ(entry.uid.size(), 32u);
        EXPECT_EQ(entry.operatorName + "@" + entry.host + " " + entry.toolVersion,
                  "tech@laptop 1.2.3");
        lines.push_back(entry.kind + " " + entry.outcome + ": " + entry.details);
    }
    // Entries appear in recording order. The refused action keeps its kind and outcome but gets
    // empty details, and the clock change shows its before and after times.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "login done: software 42, battery 3600 mV (80 %), clock drift -4 s",
                         "events-readout done: 3 events, complete, /r/WD654321.txt, SHA-256 " +
                             std::string(64, 'b'),
                         "clock-set done: 2026-12-15 09:59:00 → 2026-12-15 10:00:00",
                         "password-changed refused: ",
                         "login done: software 42, battery 3550 mV (80 %), clock drift 2 s"}));
    const auto chart = store->ChartData(kSerial);
    ASSERT_TRUE(chart);
    // One visit per login; the second keeps its 2 s drift.
    ASSERT_EQ(chart->visits.size(), 2u);
    EXPECT_EQ(chart->visits[1].clockDriftSeconds, 2);
    EXPECT_EQ(chart->days.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Databases, HistoryRecorderTest, kBothDatabases, DatabaseName);

using HistoryRecorderOnServerTest = HistoryDatabaseTest;

// The server ended the connection (a restart, an administrator): the next
// record goes through a new one, without a warning.
TEST_P(HistoryRecorderOnServerTest, ALostConnectionIsMadeAgain) {
    auto store = History().Open();
    ASSERT_TRUE(store);
    std::vector<std::string> warnings;
    CHistoryRecorder recorder(*store, Context(),
                              [&](const std::string& text) { warnings.push_back(text); });
    recorder.RecordLogin(Login(3600, 0));
    std::string backend;
    {
        std::string error;
        // Asks the server for the process id behind the store's own connection, so it can be ended
        // from outside.
        const auto pid = store->Connection().FirstValue("SELECT pg_backend_pid()", {}, error);
        ASSERT_TRUE(pid) << error;
        backend = history::TextOf(*pid);
    }
    // Run goes through a separate connection, so only the store's connection is terminated.
    ASSERT_TRUE(History().Run("SELECT pg_terminate_backend(" + backend + ")"));
    recorder.RecordLogin(Login(3500, 0));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // The second login went through a new connection, so both logins are in the timeline.
    EXPECT_EQ(store->Timeline(kSerial)->size(), 2u);
}

// Runs only on PostgreSQL, since pg_backend_pid and pg_terminate_backend exist only there.
INSTANTIATE_TEST_SUITE_P(Server, HistoryRecorderOnServerTest,
                         ::testing::Values(EDatabase::Postgres), DatabaseName);

// Another program holds the file's write lock past the busy timeout.
TEST(HistoryRecorderLocked, WarnsOnceKeepsTheRecordsAndWritesThemOnceItCan) {
    CFreshHistory history(EDatabase::Sqlite);
    auto store = history.Open();
    ASSERT_TRUE(store);
    std::vector<std::string> warnings;
    {
        CHistoryRecorder recorder(*store, Context(),
                                  [&](const std::string& text) { warnings.push_back(text); });
        {
            const auto other = history.Connect();
            ASSERT_TRUE(other) << history.Problem();
            std::string error;
            // BEGIN IMMEDIATE takes SQLite's write lock on the second connection and keeps it
            // until ROLLBACK. The recorder's writes meanwhile fail as locked.
            ASSERT_TRUE(other->Execute("BEGIN IMMEDIATE", {}, error)) << error;
            recorder.RecordLogin(Login(3600, 0));
            recorder.RecordAction({EServiceAction::CountersCleared,
                                   kSerial,
                                   EActionOutcome::Done,
                                   "Counters cleared",
                                   "",
                                   "",
                                   "",
                                   "",
                                   {}});
            // Two failed records produce just one warning.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("cannot be written: database is locked"), std::string::npos)
                << warnings[0];
            // Once the lock is released, the next action is written together with the held login
            // and action, in order, giving three timeline entries.
            ASSERT_TRUE(other->Execute("ROLLBACK", {}, error)) << error;
        }
        recorder.RecordAction({EServiceAction::EventsCleared,
                               kSerial,
                               EActionOutcome::Done,
                               "Events cleared",
                               "",
                               "",
                               "",
                               "",
                               {}});
    }
    // Writing the held records later adds no further warning.
    EXPECT_EQ(warnings.size(), 1u);
    const auto timeline = store->Timeline(kSerial);
    ASSERT_TRUE(timeline);
    ASSERT_EQ(timeline->size(), 3u);
    EXPECT_EQ((*timeline)[0].kind, "login");
    EXPECT_EQ((*timeline)[2].kind, "events-cleared");
}

TEST(HistoryRecorderLocked, SaysHowManyRecordsWereNotKeptAtTheEnd) {
    CFreshHistory history(EDatabase::Sqlite);
    auto store = history.Open();
    ASSERT_TRUE(store);
    std::vector<std::string> warnings;
    {
        const auto other = history.Connect();
        ASSERT_TRUE(other) << history.Problem();
        std::string error;
        // The lock outlives the recorder, so neither login is ever written.
        ASSERT_TRUE(other->Execute("BEGIN IMMEDIATE", {}, error)) << error;
        {
            CHistoryRecorder recorder(*store, Context(),
                                      [&](const std::string& text) { warnings.push_back(text); });
            recorder.RecordLogin(Login(3600, 0));
            recorder.RecordLogin(Login(3600, 0));
        }
        other->Execute("ROLLBACK", {}, error);
    }
    // One warning comes from the first failure, and one from the recorder's end, counting the two
    // records it could not write.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[1].find("2 records of this run could not be written"), std::string::npos)
        << warnings[1];
}

}  // namespace
}  // namespace tarvik::test

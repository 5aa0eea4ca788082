// A real readout of the virtual Wardpost, its records handed to the history
// through the recorder's event sink, and its end reported as a session
// reports it.
#include <gtest/gtest.h>

#include "device/readout_directory.h"
#include "history/history_recorder.h"
#include "history_databases.h"
#include "sim/wardpost_profile.h"

namespace tarvik::test {
namespace {

using history::CHistoryRecorder;

// Starts an events readout, runs the bench until idle, then reports the readout's end to the
// recorder with the device serial, completeness, event count and file path.
void ReadOutAndRecord(CVirtualBench& bench, CHistoryRecorder& recorder) {
    bench.session.ReadEvents();
    RunUntilIdle(bench);
    const CReadoutResult& result = bench.session.Readout().Result();
    recorder.RecordReadout({bench.session.Device().serialNumber, result.complete,
                            result.eventsWritten, result.path, "", "Events readout completed."});
}

using RecordedReadoutTest = HistoryDatabaseTest;

TEST_P(RecordedReadoutTest, KeepsEveryEventTheDeviceSentOnceThoughReadTwice) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    // Two equal events among them: the same type in the same minute.
    profile.events.push_back(profile.events.back());
    CReadoutDirectory files;
    CVirtualBench bench(profile);
    // Readout files are written into the directory that files owns.
    bench.session.Readout().m_readoutDirectory = files.Path();
    auto store = History().Open();
    ASSERT_TRUE(store);
    std::vector<std::string> warnings;
    {
        // The recorder's scope ends before the store is checked; any warnings it reports are
        // collected in warnings.
        CHistoryRecorder recorder(*store, history::CRecordingContext{"tech", "laptop", "1.0", {}},
                                  [&](const std::string& text) { warnings.push_back(text); });
        // The sink is added before login and readout, so every event the session receives reaches
        // the recorder.
        bench.session.Readout().AddSink(recorder.EventSink());
        ASSERT_TRUE(bench.LogIn());
        ReadOutAndRecord(bench, recorder);
        // Read again without a clear: the same events.
        ReadOutAndRecord(bench, recorder);
    }
    EXPECT_TRUE(warnings.empty());

    const std::string serial = bench.session.Device().serialNumber;
    std::vector<std::int64_t> expected;
    for (const std::uint32_t packed : profile.events) {
        const CEventRecord event = DecodeEventRecord(packed);
        // Packs date, minute and type into one decimal number, so type 3 at 2026-12-15 10:05 gives
        // 20261215100503. The stored at times 100 plus type gives the same number.
        expected.push_back(
            ((((std::int64_t{event.year} * 100 + event.month) * 100 + event.day) * 100 +
              event.hour) *
                 100 +
             event.minute) *
                100 +
            event.type);
    }
    // The expected list is sorted, so the comparison holds only if the store returns events in
    // ascending order of this key; the second readout must add none.
    std::sort(expected.begin(), expected.end());
    const auto stored = store->Events({serial, {}, {}, {}});
    ASSERT_TRUE(stored) << store->LastError();
    std::vector<std::int64_t> got;
    for (const history::CStoredEvent& event : *stored) {
        got.push_back(event.at * 100 + event.type);
    }
    EXPECT_EQ(got, expected);
    const auto timeline = store->Timeline(serial);
    ASSERT_TRUE(timeline);
    // One timeline entry per readout, both made from the same device events.
    ASSERT_EQ(timeline->size(), 2u);
    EXPECT_NE(timeline->front().details.find(std::to_string(profile.events.size()) + " events"),
              std::string::npos)
        << timeline->front().details;
    EXPECT_EQ(store->IntegrityProblems(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Databases, RecordedReadoutTest, kBothDatabases, DatabaseName);

}  // namespace
}  // namespace tarvik::test

/*
 * Drives a service visit end to end against the simulated device bench and checks what it leaves
 * behind. Each test builds a device profile, a visit plan and scripted host answers, then runs the
 * visit one step at a time until no step starts. It checks each step's state and text, the
 * report's totals, what the device still holds, the readout and report files in a fresh directory,
 * and the single service-visit record the log receives. Further cases cover a replug during the
 * readout, a device without event memory, settings writes that fail and a visit stopped halfway.
 */
#include "app/service_visit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/readout_directory.h"
#include "files/sha256.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using State = EVisitStepState;
using States = std::vector<State>;

// Used only as the first field of the replug fault injected in the cut-readout test.
constexpr std::uint8_t kWaId = 100;
// Parameter key that the no-event-memory and beacon-only cases overwrite to change what the device
// reports it has.
constexpr std::uint32_t kFeatureWord = 0x260;
// Parameter key read back after the whole visit, where template slot 0 (600) must have replaced
// the device's 1000.
constexpr std::uint32_t kPulseWidth = 0x251;
// A device whose clock is five minutes behind the bench's PC.
sim::CWardpostProfile DriftingDevice() {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    // Only the minutes change, so against the visit's PC time of 15:45:02 the device reads
    // 15:40:02.
    profile.clock.minutes = 40;
    return profile;
}
// Drift is device minus PC, negative when behind: 15:40:02 − 15:45:02 = −300 s.
constexpr std::int64_t kDrift = -300;

// Service log that keeps only ServiceVisit actions, so a test can assert exactly one visit record;
// login and readout records are dropped.
class CVisitLog : public CServiceLog {
public:
    void RecordLogin(const CLoginRecord&) override {}
    void RecordReadout(const CReadoutRecord&) override {}
    void RecordAction(const CActionRecord& action) override {
        if (action.action == EServiceAction::ServiceVisit) {
            visits.push_back(action);
        }
    }
    // Kept in arrival order and never cleared by the fixture, so the table test clears it before
    // each case.
    std::vector<CActionRecord> visits;
};

class ServiceVisitTest : public testing::Test {
protected:
    // Runs a whole visit as a front end does: each step's sequence to its end.
    const CVisitReport& Visit(CVirtualBench& bench, CVisitPlan plan) {
        // PC time, readout directory and log are all set before the bench runs and the visit is
        // built, so the file names carry 20240131_154502 and the visit's record reaches m_log.
        bench.host.localTime = LocalTimeOf(2024, 1, 31, 15, 45, 2);
        bench.session.Readout().m_readoutDirectory = m_directory.Path();
        bench.session.SetServiceLog(&m_log);
        bench.Run(20);
        // Held by the fixture so that the returned report reference stays valid after Visit
        // returns.
        m_visit = std::make_unique<CServiceVisit>(bench.session, std::move(plan));
        // StartNextStep returns false once nothing is left. Each started step is driven to idle
        // before the next one is asked for.
        while (m_visit->StartNextStep()) {
            RunUntilIdle(bench);
        }
        return m_visit->Report();
    }

    // One state per report step, in step order, so it compares directly against a States literal
    // of seven entries.
    static States StatesOf(const CVisitReport& report) {
        States states;
        for (const CVisitStepResult& step : report.steps) {
            states.push_back(step.state);
        }
        return states;
    }
    // Indexes by the enum's value, so report.steps must hold one entry per EVisitStep in enum
    // order.
    static const std::string& TextOf(const CVisitReport& report, EVisitStep step) {
        return report.steps[static_cast<std::size_t>(step)].text;
    }

    CReadoutDirectory m_directory;
    CVisitLog m_log;
    std::unique_ptr<CServiceVisit> m_visit;
};

TEST_F(ServiceVisitTest, WholeVisitReadsClearsSetsWarnsWritesAndReadsBack) {
    sim::CWardpostProfile profile = DriftingDevice();
    // A low battery of 2900 mV at 15 % must give the fifth step its Warning and the report its
    // only warning text.
    profile.batteryMillivolts = 2900;
    profile.batteryPercent = 15;
    CVirtualBench bench(profile);
    // The single true answers the confirmation to clear; the password is for the settings write.
    bench.host.confirmAnswers = {true};
    bench.host.typedPasswords = {"wardp0st"};
    CVisitPlan plan;
    plan.settingsTemplate.emplace();
    plan.settingsTemplate->parameters[0] = 600;  // pulseWidth, 1000 on the device
    plan.applySettings = true;

    const CVisitReport& report = Visit(bench, plan);

    EXPECT_EQ(StatesOf(report), (States{State::Done, State::Done, State::Done, State::Done,
                                        State::Warning, State::Done, State::Done}));
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.serialNumber, "WD004711");
    // Empty events after the visit show the clear step ran, and only after a complete readout.
    EXPECT_TRUE(bench.device.Events().empty());
    EXPECT_EQ(bench.device.Parameters().at(kPulseWidth), 600u);
    EXPECT_EQ(report.readoutFile, m_directory.PathOf("WD004711_20240131_154502.txt"));
    // The default profile's six events.
    EXPECT_EQ(report.eventsRead, 6u);
    EXPECT_EQ(report.clockDriftBefore, kDrift);
    // After the clock step the device matches the PC, so the drift measured afterwards is 0.
    EXPECT_EQ(report.clockDriftAfter, 0);
    EXPECT_EQ(report.batteryMillivolts, 2900u);
    EXPECT_EQ(report.settingsDifferences,
              (std::vector<CSettingDifference>{{"pulseWidth", "1000", "600"}}));
    EXPECT_TRUE(report.settingsApplied);
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_NE(report.warnings[0].find("2900 mV (15 %)"), std::string::npos) << report.warnings[0];

    // The report beside the readout file, as the terminal shows it, and kept
    // once in the history with its file's hash.
    EXPECT_EQ(report.reportFile, m_directory.PathOf("WD004711_20240131_154502_visit.txt"));
    const std::string text = m_directory.Read("WD004711_20240131_154502_visit.txt");
    EXPECT_EQ(text, VisitReportText(report));
    ASSERT_EQ(m_log.visits.size(), 1u);
    const CActionRecord& record = m_log.visits[0];
    EXPECT_EQ(record.serialNumber, "WD004711");
    EXPECT_EQ(record.outcome, EActionOutcome::Done);
    // The log message counts the warnings, so one warning reads "(1 warning)".
    EXPECT_EQ(record.message, "Service visit done (1 warning)");
    // The record keeps the whole report text and a SHA-256 of exactly that text, so the stored
    // file can be checked against the history later.
    EXPECT_EQ(record.newValue, text);
    EXPECT_EQ(record.fileName, report.reportFile);
    EXPECT_EQ(record.fileSha256, Sha256Hex(text));
}

TEST_F(ServiceVisitTest, ReadoutCutByAReplugClearsNothingAndTouchesTheDeviceNoMore) {
    sim::CWardpostProfile profile = DriftingDevice();
    // 500 copies of the first event, with the first counter matching, make the readout long enough
    // for the replug fault to cut it after 40 events.
    profile.events.assign(500, profile.events[0]);
    profile.counters = {500, 0, 0, 0, 0, 0, 0, 0};
    profile.faults.push_back({kWaId, 5, false, sim::CFault::Replug(800)});
    CVirtualBench bench(profile);
    bench.host.confirmAnswers = {true};

    const CVisitReport& report = Visit(bench, CVisitPlan{});

    EXPECT_EQ(StatesOf(report), (States{State::Done, State::Failed, State::Skipped, State::Skipped,
                                        State::Done, State::Skipped, State::Skipped}));
    EXPECT_FALSE(report.ok);
    // All 500 events stay on the device: a failed readout must skip the clear.
    EXPECT_EQ(bench.device.Events().size(), 500u);
    // No confirmation was even asked, even though a yes was queued.
    EXPECT_TRUE(bench.host.confirmations.empty());
    EXPECT_EQ(TextOf(report, EVisitStep::ClearEvents), "not cleared: the readout did not complete");
    // The clock step does not retry on the device that came back; its text says the device left or
    // was replaced.
    EXPECT_NE(TextOf(report, EVisitStep::SetClock).find("left or was replaced"), std::string::npos);
    EXPECT_FALSE(report.readoutComplete);
    EXPECT_EQ(report.eventsRead, 40u);
    ASSERT_EQ(m_log.visits.size(), 1u);
    EXPECT_EQ(m_log.visits[0].outcome, EActionOutcome::Failed);
    // The message names the first failed step.
    EXPECT_EQ(m_log.visits[0].message, "Service visit failed: Readout (1 warning)");
}

TEST_F(ServiceVisitTest, DeviceWithoutAnEventMemoryHasNoReadoutAndIsStillOk) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    // This feature word makes the device report no event memory, so readout and clear are skipped
    // yet the visit stays ok.
    profile.parameters[kFeatureWord] = 0x07;
    CVirtualBench bench(profile);

    const CVisitReport& report = Visit(bench, CVisitPlan{});

    EXPECT_EQ(StatesOf(report), (States{State::Done, State::Skipped, State::Skipped, State::Done,
                                        State::Done, State::Skipped, State::Done}));
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(TextOf(report, EVisitStep::Readout), "the device keeps no event memory");
    EXPECT_EQ(TextOf(report, EVisitStep::ClearEvents), "the device keeps no event memory");
    // No host message appeared, so a missing event memory is not treated as an error.
    EXPECT_TRUE(bench.host.messages.empty()) << bench.host.messages[0];
    // Only the visit report is written, with no readout file beside it.
    EXPECT_EQ(m_directory.FileNames(),
              std::vector<std::string>{"WD004711_20240131_154502_visit.txt"});
}

TEST_F(ServiceVisitTest, FailedStepSaysWhyAndTheSafeStepsStillRun) {
    // Each case sets up one failing step, states why it failed, and lists the full state list the
    // visit must end with.
    const struct {
        const char* name;
        bool logIn;
        // A beacon-only device asked for radar and infrared; otherwise pulse
        // width 600 asked of the default device.
        bool beaconOnlyWantsRadarAndInfrared;
        std::deque<std::string> passwords;
        EVisitStep failed;
        std::string why;
        States states;
    } cases[] = {
        {"a template the sensors fitted cannot take",
         true,
         true,
         {"wardp0st"},
         EVisitStep::Settings,
         "not possible on this device",
         {State::Done, State::Done, State::Done, State::Done, State::Done, State::Failed,
          State::Done}},
        {"no password for the write",
         true,
         false,
         {},
         EVisitStep::Settings,
         "the password was not given",
         {State::Done, State::Done, State::Done, State::Done, State::Done, State::Failed,
          State::Done}},
        {"no login asked for and none there",
         false,
         false,
         {},
         EVisitStep::Readout,
         "no login",
         {State::Skipped, State::Skipped, State::Skipped, State::Skipped, State::Skipped,
          State::Skipped, State::Skipped}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
        CVisitPlan plan;
        plan.settingsTemplate.emplace();
        // One sensor with feature word 0x81 makes a beacon-only device, which the template then
        // asks for radar and infrared.
        if (c.beaconOnlyWantsRadarAndInfrared) {
            profile.sensorsFitted = 1;
            profile.parameters[kFeatureWord] = 0x81;
            plan.settingsTemplate->features[static_cast<std::size_t>(EFeature::RadarAndInfrared)] =
                true;
        } else {
            plan.settingsTemplate->parameters[0] = 600;
        }
        // With login turned off and no login present, every step is skipped and the readout text
        // says "no login".
        plan.steps[static_cast<std::size_t>(EVisitStep::Login)] = c.logIn;
        plan.applySettings = true;
        CVirtualBench bench(profile);
        bench.host.confirmAnswers = {true};
        bench.host.typedPasswords = c.passwords;
        // The fixture's log spans every case, so old records are dropped here to keep the
        // one-record check per case.
        m_log.visits.clear();

        const CVisitReport& report = Visit(bench, plan);

        EXPECT_EQ(StatesOf(report), c.states);
        EXPECT_FALSE(report.ok);
        EXPECT_NE(TextOf(report, c.failed).find(c.why), std::string::npos)
            << TextOf(report, c.failed);
        // In every case the device's parameters are exactly the profile's, so a failed settings
        // step wrote nothing.
        EXPECT_EQ(bench.device.Parameters(), profile.parameters);
        ASSERT_EQ(m_log.visits.size(), 1u);
        EXPECT_EQ(m_log.visits[0].outcome, EActionOutcome::Failed);
    }
}

TEST_F(ServiceVisitTest, StoppedVisitSkipsWhatIsLeftAndKeepsItsReport) {
    sim::CWardpostProfile profile = DriftingDevice();
    profile.events.assign(500, profile.events[0]);
    profile.counters = {500, 0, 0, 0, 0, 0, 0, 0};
    CVirtualBench bench(profile);
    // Repeats the fixture's setup by hand, because this test starts each step itself to stop the
    // visit partway.
    bench.host.localTime = LocalTimeOf(2024, 1, 31, 15, 45, 2);
    bench.session.Readout().m_readoutDirectory = m_directory.Path();
    bench.session.SetServiceLog(&m_log);
    bench.Run(20);
    CServiceVisit visit(bench.session, CVisitPlan{});
    ASSERT_TRUE(visit.StartNextStep());
    RunUntilIdle(bench);
    // Run(200) leaves the 500-event readout unfinished, then the session's sequence is cancelled
    // before the visit is stopped.
    ASSERT_TRUE(visit.StartNextStep());  // the readout
    bench.Run(200);
    bench.session.Cancel();
    visit.Stop("stopped by the technician");
    RunUntilIdle(bench);

    // After Stop no further step starts and the visit reports ended.
    EXPECT_FALSE(visit.StartNextStep());
    EXPECT_TRUE(visit.Ended());
    const CVisitReport& report = visit.Report();
    EXPECT_EQ(StatesOf(report), (States{State::Done, State::Failed, State::Skipped, State::Skipped,
                                        State::Skipped, State::Skipped, State::Skipped}));
    // The stop reason becomes the text of the clock step that was not yet run; the readout itself
    // shows Failed.
    EXPECT_EQ(TextOf(report, EVisitStep::SetClock), "stopped by the technician");
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(bench.device.Events().size(), 500u);
    // A report file is still written for a stopped visit, and the log still gets its single Failed
    // record.
    EXPECT_FALSE(report.reportFile.empty());
    ASSERT_EQ(m_log.visits.size(), 1u);
    EXPECT_EQ(m_log.visits[0].outcome, EActionOutcome::Failed);
}

}  // namespace
}  // namespace tarvik::test

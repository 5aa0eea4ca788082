/*
 * Runs the command-line tool's visit command against a simulated device (Profile or --simulate)
 * and checks what it leaves behind: the text report on stdout and in the fixture's directory, the
 * readout file beside it, the JSON output, the history timeline and the exit status. The fixture
 * helpers all work inside m_dir: they write a template file, list its entries by suffix and read
 * them back byte for byte. The exit statuses tested are 0 when every step asked for did its work,
 * 1 when a step failed or a readout was cut, and 2 for bad options, which leave no file at all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "files/sha256.h"

namespace tarvik::cli {
namespace {

using Json = nlohmann::json;

// Each helper works inside m_dir, so a test sees only the files its own runs of the tool wrote
// there.
class VisitCommand : public CliTest {
protected:
    // Every call writes the same template.json, so a later call replaces the earlier template; the
    // returned path is what the test passes after --template.
    std::string Template(const std::string& json) {
        const fs::path path = m_dir / "template.json";
        std::ofstream(path) << json;
        return path.string();
    }
    // Keeps only names strictly longer than the suffix, so a file named exactly "_visit.txt" is
    // not counted. The order follows directory_iterator and is not fixed, which is why callers
    // only index into the result when exactly one name matches. ".txt" also matches the visit
    // report itself.
    std::vector<std::string> Files(const std::string& suffix) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }
    // Binary mode keeps line endings exactly as written, which the equality with stdout and the
    // SHA-256 check below depend on; a file that cannot be opened reads as an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream file(m_dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
};

TEST_F(VisitCommand, WholeVisitKeepsItsReportBesideTheReadoutAndOnceInTheHistory) {
    // The default device's clock is years behind; its battery is low, and its
    // pulse width is not the template's.
    const std::string history = "--history=" + (m_dir / "history.sqlite").string();
    // The history database lives in m_dir, so the "history show" run below reads only this visit's
    // entries.
    const Result result = RunTool({Profile(R"({"batteryMillivolts": 2900, "batteryPercent": 15})"),
                                   history, "--password", "wardp0st", "--yes", "visit",
                                   "--template", Template(R"({"parameters": {"pulseWidth": 600}})"),
                                   "--apply-settings", "--dir", m_dir.string()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const std::vector<std::string> reports = Files("_visit.txt");
    ASSERT_EQ(reports.size(), 1u);
    // rfind with position 0 is a prefix test: the report's name starts with the device's serial
    // and an underscore.
    EXPECT_EQ(reports[0].rfind("WD004711_", 0), 0u);
    const std::string report = Read(reports[0]);
    // The text printed on stdout and the saved report are expected to be the same bytes.
    EXPECT_EQ(result.out, report);
    // Each step's line is searched as a substring. The Settings line shows the device's value,
    // 1000, beside the template's, 600.
    for (const char* line :
         {"Readout: done - 6 events read into ", "Clear events: done - events and counters cleared",
          "Set clock: done - clock set to the PC's",
          "Battery: warning - Battery low: 2900 mV (15 %)",
          "Settings: done - written as the template: pulseWidth 1000 (template: 600)",
          "Final login: done - read back: clock ", "settings as written", "Result: OK"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
    // The readout file beside it.
    std::vector<std::string> readouts;
    // The ".txt" match also finds the report, so it is skipped, which leaves only the readout
    // file.
    for (const std::string& name : Files(".txt")) {
        if (name != reports[0]) {
            readouts.push_back(name);
        }
    }
    ASSERT_EQ(readouts.size(), 1u);
    // The trailing newline makes the whole path match, so a path that merely starts the same way
    // fails the check.
    EXPECT_NE(report.find("6 events read into " + (m_dir / readouts[0]).string() + "\n"),
              std::string::npos)
        << report;

    // Only the "timeline" array of the history JSON is kept; entries of any other kind are skipped
    // below.
    const Json timeline =
        ParseJson(RunTool({history, "history", "show", "WD004711", "--json"}))["timeline"];
    std::vector<Json> visits;
    for (const Json& entry : timeline) {
        if (entry["kind"] == "service-visit") {
            visits.push_back(entry);
        }
    }
    // Exactly one service-visit entry: the visit is recorded once, not once per step.
    ASSERT_EQ(visits.size(), 1u) << timeline.dump(1);
    EXPECT_EQ(visits[0]["outcome"], "done");
    EXPECT_EQ(visits[0]["message"], "Service visit done (1 warning)");
    const std::string details = visits[0]["details"];
    // The history entry's details carry the SHA-256 of the report's exact bytes, which ties the
    // record to that file.
    EXPECT_NE(details.find("SHA-256 " + Sha256Hex(report)), std::string::npos) << details;
}

TEST_F(VisitCommand, JsonHasTheVisitBesideTheDeviceFieldsAsTheFinalLoginReadThem) {
    // With the default device's 3456 mV and a threshold of 3500, the battery step gives a warning,
    // since 3456 < 3500.
    const Result result =
        RunTool({"--simulate", "--no-history", "--password", "wardp0st", "--yes", "visit",
                 "--template", Template(R"({"parameters": {"pulseWidth": 600}})"),
                 "--apply-settings", "--battery-below", "3500", "--dir", m_dir.string(), "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Json report = ParseJson(result);
    // These top-level fields come from the final login, so pulseWidth already shows the 600
    // written from the template.
    EXPECT_EQ(report["pulseWidth"], 600);
    // After clear-events the final login reads a total of 0.
    EXPECT_EQ(report["counters"]["total"], 0);
    const Json& visit = report["visit"];
    std::vector<std::string> states;
    for (const Json& step : visit["steps"]) {
        states.push_back(step["step"].get<std::string>() + " " + step["state"].get<std::string>());
    }
    // The steps come in this fixed order, and each one keeps its own state.
    EXPECT_EQ(states, (std::vector<std::string>{"login done", "readout done", "clear-events done",
                                                "set-clock done", "battery warning",
                                                "settings done", "final-login done"}));
    EXPECT_EQ(visit["eventsRead"], 6);
    EXPECT_EQ(visit["readoutComplete"], true);
    // The clock runs on between the set and the read-back.
    EXPECT_LT(std::abs(visit["clockDriftAfter"].get<int>()), 2) << visit["clockDriftAfter"];
    EXPECT_EQ(visit["batteryMillivolts"], 3456);
    EXPECT_EQ(visit["settingsDifferences"],
              Json::parse(R"([{"name": "pulseWidth", "device": "1000", "wanted": "600"}])"));
    EXPECT_EQ(visit["settingsApplied"], true);
    EXPECT_EQ(visit["warnings"].size(), 1u);
    // at(0) throws if no report was written, so a missing file fails the test instead of indexing
    // past the end.
    EXPECT_EQ(visit["reportFile"], (m_dir / Files("_visit.txt").at(0)).string());
    EXPECT_EQ(visit["ok"], true);
    EXPECT_EQ(report["ok"], true);
}

TEST_F(VisitCommand, ExitStatusSaysWhetherEveryStepAskedForDidItsWork) {
    const struct {
        const char* name;
        std::string profile;
        std::vector<std::string> options;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {"no event memory: nothing to read, no failure",
         R"({"parameters": {"260": 7}})",
         {},
         0,
         {"Readout: skipped - the device keeps no event memory",
          "Clear events: skipped - the device keeps no event memory", "Result: OK"}},
        {"software too old to report its clock and battery",
         R"({"softwareVersion": 3})",
         {},
         0,
         {"Login: done - logged in to WD004711",
          "Set clock: skipped - the login read no clock, so its drift is not known",
          "Battery: skipped - the device's software reports no battery", "Result: OK"}},
        {"a template the device cannot take",
         R"({"sensorsFitted": 1, "parameters": {"260": 129}})",
         {"--template", "{\"features\": {\"radarAndInfrared\": true}}", "--apply-settings"},
         1,
         {"Settings: failed - nothing written: the template's features are not possible on this "
          "device.",
          "Final login: done", "Result: FAILED"}},
        {"no password for the settings",
         "{}",
         {"--template", "{\"parameters\": {\"pulseWidth\": 600}}", "--apply-settings"},
         1,
         {"Settings: failed - nothing written: the password was not given", "Result: FAILED"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {
            Profile(c.profile), "--no-history", "--yes", "visit", "--dir", m_dir.string()};
        for (const std::string& option : c.options) {
            // An option that starts with '{' is template JSON: it is written to template.json and
            // replaced by that file's path. Every other option is passed unchanged.
            args.push_back(option.front() == '{' ? Template(option) : option);
        }
        const Result result = RunTool(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        for (const std::string& line : c.lines) {
            EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
        }
    }
}

// Builds a JSON array of 500 event values. The fault entry makes the device replug during the WA
// exchange, so the readout ends before its last answer.
TEST_F(VisitCommand, ReadoutCutByAReplugClearsNothing) {
    std::string events = "[";
    for (int i = 0; i < 500; ++i) {
        events += (i == 0 ? "" : ",") + std::to_string(0x4000 * (i % 28 + 1));
    }
    const Result result = RunTool(
        {Profile(R"({"events": )" + events +
                 R"(], "faults": [{"on": "WA", "after": 5, "fault": "replug", "ms": 800}]})"),
         "--no-history", "--yes", "visit", "--dir", m_dir.string()});
    // A readout that was cut makes the visit fail with status 1.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("Clear events: skipped - not cleared: the readout did not complete"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("The device left or was replaced during the visit"),
              std::string::npos)
        << result.out;
    // Clearing is skipped before the confirmation question, so that question never reaches stderr.
    EXPECT_EQ(result.err.find("Do you really want to clear all events?"), std::string::npos);
    // Even a failed visit writes its report file.
    EXPECT_EQ(Files("_visit.txt").size(), 1u);
}

TEST_F(VisitCommand, BadOptionsAreUsageErrorsBeforeTheDeviceIsTouched) {
    const struct {
        std::vector<std::string> options;
        std::string error;
    } cases[] = {
        {{"--apply-settings"}, "--apply-settings needs --template FILE"},
        {{"--template", "{\"features\": {\"warpDrive\": true}}"}, "warpDrive"},
        {{"--template", (fs::temp_directory_path() / "no-such-template.json").string()},
         "no-such-template.json"},
        {{"--clock-threshold", "2s"}, "--clock-threshold takes a whole number of seconds"},
        {{"--battery-below", "-1"}, "--battery-below takes a whole number of millivolts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // No --yes, password or profile is given: each case must fail while parsing options,
        // before any device is used.
        std::vector<std::string> args = {"--simulate", "--no-history", "visit", "--dir",
                                         m_dir.string()};
        for (const std::string& option : c.options) {
            args.push_back(option.front() == '{' ? Template(option) : option);
        }
        const Result result = RunTool(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        // A usage error writes no report and no readout.
        EXPECT_TRUE(Files(".txt").empty());
    }
}

}  // namespace
}  // namespace tarvik::cli

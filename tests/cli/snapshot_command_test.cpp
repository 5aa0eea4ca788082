#include <gtest/gtest.h>
#include <cstdlib>

#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_runner.h"
#include "protocol/calendar_days.h"
#include "protocol/event_record.h"

namespace tarvik::cli {
namespace {

using Snapshot = CliTest;
using nlohmann::json;

// Another device than the virtual Wardpost by default in everything a login
// and a readout read. Its feature word has the radar on, which it does not
// have fitted: the login clears that bit, and so must the snapshot's device.
json OtherDevice() {
    json events = json::array();
    for (const CEventRecord& record :
         {CEventRecord{0, 2023, 10, 30, 6, 5}, CEventRecord{4, 2023, 11, 2, 13, 59},
          CEventRecord{5, 2023, 11, 4, 23, 0}, CEventRecord{2, 2023, 11, 5, 0, 1}}) {
        events.push_back(EncodeEventRecord(record));
    }
    return {{"serialNumber", "WD009876"},
            {"hardwareVersion", 3},
            {"softwareVersion", 6},
            {"batteryMillivolts", 3111},
            {"batteryPercent", 42},
            {"clock",
             {{"year", 2023},
              {"month", 11},
              {"date", 5},
              {"day", 7},
              {"hours", 22},
              {"minutes", 10},
              {"seconds", 40}}},
            {"counters", {5, 0, 9, 1, 17, 2, 0, 4}},
            {"parameters",
             {{"260", 0x8B}, {"251", 1750}, {"232", 650}, {"234", 5}, {"233", 250}, {"235", 1}}},
            {"sensorsFitted", 5},
            {"password", "s3cr3t42"},
            {"events", events}};
}

std::string TextOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The keys of the JSON report that show the device's clock.
constexpr const char* kClockKeys[] = {
    "clock",     "clockYear",  "clockMonth", "clockDay",  "clockHour", "clockMinute", "clockSecond",
    "yearIndex", "monthIndex", "dayIndex",   "hourIndex", "minutes",   "seconds"};

// The report's "clock" ("2023-11-05 22:10:40") in seconds since 1970.
std::int64_t ClockSeconds(const json& report) {
    std::tm clock{};
    std::istringstream(report["clock"].get<std::string>()) >>
        std::get_time(&clock, "%Y-%m-%d %H:%M:%S");
    return ((DaysFromCivil(clock.tm_year + 1900, clock.tm_mon + 1, clock.tm_mday) * 24 +
             clock.tm_hour) *
                60 +
            clock.tm_min) *
               60 +
           clock.tm_sec;
}

json WithoutClock(json report) {
    for (const char* key : kClockKeys) {
        EXPECT_TRUE(report.contains(key)) << key;
        report.erase(key);
    }
    return report;
}

class SnapshotOfDevice : public Snapshot {
protected:
    // --json info of a device.
    json Info(const std::string& simulate) {
        const Result info = RunTool({simulate, "--json", "info"});
        EXPECT_EQ(info.status, 0) << info.err;
        return json::parse(info.out);
    }
    // The readout file a readout of the device writes, without its first
    // line: the PC's time of the readout.
    std::string ReadoutWithoutItsTime(const std::string& simulate, const std::string& name) {
        const fs::path dir = m_dir / name;
        fs::create_directories(dir);
        const Result readout = RunTool({simulate, "readout", "--dir", dir.string()});
        EXPECT_EQ(readout.status, 0) << readout.err;
        const fs::directory_iterator file(dir);
        const std::string text = TextOf(file->path());
        EXPECT_EQ(text.rfind("Readout Date", 0), 0u) << text;
        return text.substr(text.find("\r\n"));
    }
    // Takes a snapshot of the device as the file S.json; its exit status.
    fs::path Take(const std::string& simulate, std::vector<std::string> options) {
        const fs::path file = m_dir / "S.json";
        std::vector<std::string> args = {simulate, "snapshot", "--out", file.string()};
        args.insert(args.end(), options.begin(), options.end());
        const Result taken = RunTool(args);
        EXPECT_EQ(taken.status, 0) << taken.err;
        EXPECT_EQ(taken.out.substr(taken.out.find("Snapshot")),
                  "Snapshot saved to " + file.string() + "\n");
        return file;
    }
};

// Loaded again, the snapshot is the device it was taken of: the same login
// readout and the same readout file. Only its clock has run on meanwhile: the
// snapshot keeps the clock's distance from the PC's, so the device loaded a
// moment later shows a clock that much later, as the real one would by then.
TEST_F(SnapshotOfDevice, LoadsAsTheSameDeviceItsClockAsFarFromThePcs) {
    const std::string original = Profile(OtherDevice().dump());
    const std::time_t before = std::time(nullptr);
    const json infoBefore = Info(original);
    const std::string readoutBefore = ReadoutWithoutItsTime(original, "before");
    const fs::path readouts = m_dir / "snapshot";
    fs::create_directories(readouts);
    const fs::path file = Take(original, {"--events", "--dir", readouts.string()});
    const std::string loaded = "--simulate=" + file.string();
    const json infoAfter = Info(loaded);
    const std::time_t after = std::time(nullptr);

    EXPECT_EQ(WithoutClock(infoAfter), WithoutClock(infoBefore));
    EXPECT_EQ(infoBefore["serialNumber"], "WD009876");
    EXPECT_EQ(infoBefore["radarSensor"], 0);
    // Either device's login may have seen its clock turn a second.
    const std::int64_t later = ClockSeconds(infoAfter) - ClockSeconds(infoBefore);
    EXPECT_GE(later, -1);
    EXPECT_LE(later, after - before + 1);
    EXPECT_EQ(ReadoutWithoutItsTime(loaded, "after"), readoutBefore);
    const std::string snapshotReadout = TextOf(fs::directory_iterator(readouts)->path());
    EXPECT_EQ(snapshotReadout.substr(snapshotReadout.find("\r\n")), readoutBefore);

    const json profile = json::parse(TextOf(file));
    EXPECT_FALSE(profile.contains("password")) << profile;
    EXPECT_EQ(profile["clock"], OtherDevice()["clock"]);
    EXPECT_TRUE(profile["clockOffsetSeconds"].is_number_integer());
    EXPECT_EQ(profile["events"], OtherDevice()["events"]);
}

// A clock out of its calendar does not run: it is kept as it was read, with no
// offset from the PC's, and the loaded device shows it exactly.
TEST_F(SnapshotOfDevice, KeepsAStoppedClockAsItWasRead) {
    json device = OtherDevice();
    device["clock"]["month"] = 13;
    device["clock"]["date"] = 0;
    const std::string original = Profile(device.dump());
    const fs::path file = Take(original, {});
    const json profile = json::parse(TextOf(file));
    EXPECT_EQ(profile["clock"], device["clock"]);
    EXPECT_FALSE(profile.contains("clockOffsetSeconds")) << profile;
    EXPECT_EQ(profile["events"], json::array());
    EXPECT_EQ(Info("--simulate=" + file.string()), Info(original));
}

// The PC's local time in seconds since 1970, as a device clock counts them.
std::int64_t PcSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ((DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 24 +
             local.tm_hour) *
                60 +
            local.tm_min) *
               60 +
           local.tm_sec;
}

// However long ago the profile was written, its device's clock starts that
// far from the PC's; "clock" then says nothing.
TEST_F(SnapshotOfDevice, ClockOffsetIsFromThePcsClockWhenLoaded) {
    json device = OtherDevice();
    device["clockOffsetSeconds"] = -90061;  // a day, an hour, a minute and a second behind
    const std::string loaded = Profile(device.dump());
    const std::int64_t before = PcSeconds();
    const json info = Info(loaded);
    const std::int64_t after = PcSeconds();
    EXPECT_GE(ClockSeconds(info), before - 90061);
    EXPECT_LE(ClockSeconds(info), after - 90061);
}

TEST_F(Snapshot, HoldsThePasswordOnlyWhenAskedAndNeverShowsItElsewhere) {
    const std::string device = Profile(OtherDevice().dump());
    const fs::path withPassword = m_dir / "with.json";
    const Result saved = RunTool(
        {device, "snapshot", "--include-password", "--out", withPassword.string(), "--verbose"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(json::parse(TextOf(withPassword))["password"], "s3cr3t42");
    EXPECT_EQ(saved.out.find("s3cr3t42"), std::string::npos) << saved.out;
    EXPECT_EQ(saved.err.find("s3cr3t42"), std::string::npos) << saved.err;
    // A file with a secret is its owner's only.
    EXPECT_EQ(
        fs::status(withPassword).permissions() & (fs::perms::group_all | fs::perms::others_all),
        fs::perms::none);

    // Without --out the profile is all of standard output.
    const Result printed = RunTool({device, "snapshot"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const json profile = json::parse(printed.out);
    EXPECT_EQ(profile["serialNumber"], "WD009876");
    EXPECT_FALSE(profile.contains("password")) << printed.out;
    EXPECT_EQ(printed.out.find("s3cr3t42"), std::string::npos);

    const Result printedWith = RunTool({device, "snapshot", "--include-password"});
    ASSERT_EQ(printedWith.status, 0) << printedWith.err;
    EXPECT_EQ(json::parse(printedWith.out)["password"], "s3cr3t42");
    EXPECT_EQ(printedWith.err.find("s3cr3t42"), std::string::npos) << printedWith.err;

    // --json: the command's report, the profile in it.
    const Result report = RunTool({device, "--json", "snapshot"});
    ASSERT_EQ(report.status, 0) << report.err;
    const json reported = json::parse(report.out);
    EXPECT_EQ(reported["ok"], true);
    EXPECT_EQ(reported["passwordIncluded"], false);
    // Two runs read the clock each at its own second of the PC's clock: the
    // offset may differ by one between them, and nothing else may.
    json reportedProfile = reported["profile"];
    json printedProfile = profile;
    const auto offsetOf = [](json& snapshot) {
        const auto offset = snapshot.value("clockOffsetSeconds", 0LL);
        snapshot.erase("clockOffsetSeconds");
        return offset;
    };
    EXPECT_LE(std::llabs(offsetOf(reportedProfile) - offsetOf(printedProfile)), 1);
    EXPECT_EQ(reportedProfile, printedProfile);
}

TEST_F(Snapshot, NeverReplacesAFileUnlessForced) {
    const fs::path file = m_dir / "S.json";
    std::ofstream(file) << "kept";
    const Result refused = RunTool({"--simulate", "snapshot", "--out", file.string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "snapshot: " + file.string() + " exists: give --force to replace it\n");
    EXPECT_EQ(TextOf(file), "kept");

    const Result forced = RunTool({"--simulate", "snapshot", "--out", file.string(), "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(json::parse(TextOf(file))["serialNumber"], "WD004711");

    EXPECT_EQ(RunTool({"--simulate", "snapshot", "--force"}).status, 2);
}

// The events are read out as readout reads them, and the readout file is kept
// as readout keeps it, so that the history's record of the readout names a
// file that is there. Standard output holds the profile alone.
TEST_F(Snapshot, WithEventsKeepsTheReadoutFileAsReadoutDoes) {
    const fs::path readouts = m_dir / "readouts";
    fs::create_directories(readouts);
    const Result taken =
        RunTool({"--simulate", "snapshot", "--events", "--dir", readouts.string()});
    ASSERT_EQ(taken.status, 0) << taken.err;
    EXPECT_EQ(json::parse(taken.out)["events"].size(), 6u);
    const fs::directory_iterator file(readouts);
    ASSERT_NE(file, fs::directory_iterator());
    EXPECT_EQ(taken.err,
              "Events readout completed.\nReadout file: " + file->path().string() + "\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(readouts), {}), 1);

    EXPECT_EQ(RunTool({"--simulate", "snapshot", "--dir", readouts.string()}).status, 2);
}

// Events readout off: the device keeps no event memory to read.
TEST_F(Snapshot, WithEventsOfADeviceThatRefusesTheReadoutWritesNothing) {
    const fs::path file = m_dir / "S.json";
    const Result taken = RunTool(
        {Profile(R"({"parameters": {"260": 7}})"), "snapshot", "--events", "--out", file.string()});
    EXPECT_EQ(taken.status, 1);
    EXPECT_EQ(taken.err,
              "This feature is not enabled\n"
              "No snapshot written: the event memory could not be read whole.\n");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Snapshot, OfADeviceInItsBootLoaderSaysSoAndWritesNothing) {
    const fs::path file = m_dir / "S.json";
    const Result info = RunTool({Profile(R"({"inBootLoader": true})"), "info"});
    const Result taken =
        RunTool({Profile(R"({"inBootLoader": true})"), "snapshot", "--out", file.string()});
    EXPECT_EQ(taken.status, info.status);
    EXPECT_EQ(taken.status, 1);
    EXPECT_EQ(taken.out, "");
    EXPECT_NE(taken.err.find("A device in its boot loader answers no login"), std::string::npos)
        << taken.err;
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace tarvik::cli

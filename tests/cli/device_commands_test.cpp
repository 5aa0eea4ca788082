/*
 * Tests the device commands against the simulated device. It covers what info reports, where
 * global options may stand, how a profile shapes the device, and which exit status each failure
 * gives. Usage errors give 2 and never reach the device, while refusals by the device or its rules
 * give 1. It also covers the order of the value and password checks and the read-back after each
 * write. Faults named in a profile make the device forget a write, so the read-back check can be
 * seen failing, and --no-verify shows the same write passing unchecked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "cli_runner.h"

namespace tarvik::cli {
namespace {

using DeviceCommands = CliTest;

TEST_F(DeviceCommands, InfoPrintsTheVirtualWardpostsFields) {
    const Result result = RunTool({"--simulate", "info", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json fields = ParseJson(result);
    EXPECT_EQ(fields["serialNumber"], "WD004711");
    EXPECT_EQ(fields["softwareVersionNumber"], 5);
    // The counter block holds nine values.
    EXPECT_EQ(fields["counterValues"].size(), 9u);
    EXPECT_EQ(fields["beaconSensor"], 1);
    EXPECT_EQ(fields["loggedIn"], true);
    EXPECT_EQ(fields["messages"], nlohmann::json::array());
    EXPECT_EQ(fields["ok"], true);
    // Only the presence of each of these keys is checked, not its value.
    for (const char* key :
         {"softwareVersion", "hardwareVersion", "batteryVoltage", "batteryLevel", "yearIndex",
          "monthIndex", "dayIndex", "hourIndex", "minutes", "seconds", "pulseWidth",
          "sensorBlinkCount", "sensorPause", "keyBlinkCount", "keyBlinkPause", "sensorsFitted",
          "feature11", "radarAndInfrared"}) {
        EXPECT_TRUE(fields.contains(key)) << key;
    }
    // No file was written.
    EXPECT_FALSE(fields.contains("destinationFile"));
}

TEST_F(DeviceCommands, GlobalOptionsMayStandAfterTheCommand) {
    const Result before = RunTool({"--simulate", "--json", "counters"});
    // The same global options given after the command, in another order, must give the same
    // counters.
    const Result after = RunTool({"counters", "--json", "--simulate"});
    ASSERT_EQ(before.status, 0);
    // Only the counters are compared, since fields such as the clock may differ between the two
    // runs.
    EXPECT_EQ(ParseJson(before)["counterValues"], ParseJson(after)["counterValues"]);
}

TEST_F(DeviceCommands, ProfileShapesTheDevice) {
    const Result result = RunTool(
        {Profile(R"({"serialNumber": "WD000042", "batteryPercent": 15})"), "info", "--json"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(ParseJson(result)["serialNumber"], "WD000042");
    // A low battery is reported as the window would, and the login goes on.
    EXPECT_EQ(ParseJson(result)["messages"], nlohmann::json{"The batteries shold be replaced !"});
    EXPECT_NE(result.err.find("The batteries shold be replaced !"), std::string::npos);
}

TEST_F(DeviceCommands, ExitStatusSaysWhatStoppedTheCommand) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;  // part of standard error
    } cases[] = {
        // Preconditions and confirmations of the window.
        {{"--simulate", "clear-counters"}, 1, "You must read out and then"},
        {{"--simulate", "clear-events"}, 1, "Please do a readout before clearing"},
        {{"--simulate", "set-features", "--pulse-width", "700"}, 1, "give it with --password"},
        {{"--simulate", "set-features", "--pulse-width", "499", "--password", "wardp0st"},
         1,
         "The pulse width must be\n500 ms to 10000 ms"},
        {{"--simulate", "password", "abc", "--password", "wardp0st"}, 1, "at least 5 characters"},
        // The pulse width edit takes five characters.
        {{"--simulate", "set-features", "--pulse-width", "123456"}, 2, "at most 5 digits"},
        // Usage errors never reach the device.
        {{"--simulate", "set-clock", "2041-01-01", "00:00:00"}, 2, "2010 to 2040"},
        {{"--simulate", "set-clock", "tomorrow"}, 2, "YYYY-MM-DD"},
        {{"--simulate", "set-features", "--beacon-sensor", "maybe"}, 2, "on or off"},
        {{"--simulate", "set-features", "--pulse-width", "-5"}, 2, "whole number"},
        {{"--simulate", "update", "image.bup"}, 2, "--boot-password N --magic N"},
        {{"--simulate", "send"}, 2, "at least one command text"},
        // Command texts can write anything: they pass the password gate.
        {{"--simulate", "send", "PR 260"}, 1, "give it with --password"},
        {{"--simulate", "--password", "wrong", "send", "PR 260"}, 1, "Incorrect password!"},
        {{"--simulate", "--service-password=", "info"}, 2, "must not be empty"},
        {{"--simulate", "frobnicate"}, 2, "Unknown command"},
        {{"--vendor-id", "0x1ffff", "--simulate", "info"}, 2, "vendor ID"},
        {{"--simulate=/nonexistent/profile.json", "info"}, 2, "Can not open the profile"},
        {{"--simulate=/dev/zero", "info"}, 2, "not a regular file"},
        // --device says why the node will not do.
        {{"--device", "/nonexistent/hidraw0", "info"}, 1, "No such file or directory"},
        {{"--device", "/dev/null", "info"}, 1, "not a hidraw device node"},
        {{"--device", "/", "info"}, 1, "not a device node"},
    };
    // args[1] names each case in a failure: the command, or the next argument after a leading
    // global option.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const Result result = RunTool(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

// A script learns from one exit status that the time it gave is wrong, and
// the device is not touched for it.
TEST_F(DeviceCommands, EveryInvalidTimeIsAUsageError) {
    // 2024-02-30 fails on the length of February, 2025-02-29 because 2025 is not a leap year, and
    // 2024-04-31 because April has 30 days.
    const struct {
        std::vector<std::string> time;
        const char* err;  // part of standard error
    } cases[] = {
        {{"2024-02-30", "10:00:00"}, "Too many days for the month"},
        {{"2025-02-29", "10:00:00"}, "Too many days for the month"},
        {{"2024-04-31", "10:00:00"}, "Too many days for the month"},
        {{"2024-01-32", "10:00:00"}, "Too many days for the month"},
        {{"2024-01-00", "10:00:00"}, "the day of the month is 1 to 31"},
        {{"2024-13-01", "10:00:00"}, "the month is 1 to 12"},
        {{"2024-01-01", "24:00:00"}, "the hour is 0 to 23"},
        {{"2024-01-01", "10:60:00"}, "The minutes range is [00 ... 59]"},
        {{"2024-01-01", "10:59:60"}, "The seconds range is [00 ... 59]"},
        {{"2024-01-01", "10:00"}, "YYYY-MM-DD HH:MM:SS"},
        {{"2024-01-01 10:00:00:00"}, "YYYY-MM-DD HH:MM:SS"},
        {{"2024-01-01", "-1:00:00"}, "YYYY-MM-DD HH:MM:SS"},
        {{"tomorrow"}, "YYYY-MM-DD HH:MM:SS"},
        {{"2009-12-31", "23:59:59"}, "2010 to 2040"},
        {{"2041-01-01", "00:00:00"}, "2010 to 2040"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--simulate", "set-clock"};
        args.insert(args.end(), c.time.begin(), c.time.end());
        SCOPED_TRACE(args.back());
        const Result result = RunTool(args);
        // Every invalid time must exit 2, and the message must start with "set-clock: ".
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.err.rfind("set-clock: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
    // The last day of February in a leap year, and the last second of a day.
    const Result leapDay = RunTool({"--simulate", "set-clock", "2024-02-29", "23:59:59"});
    EXPECT_EQ(leapDay.status, 0) << leapDay.err;
    EXPECT_NE(leapDay.out.find("Clock set to 2024-02-29 23:59:59"), std::string::npos);
}

// A script is not asked for a password only to be told that a value is
// wrong: the window's message comes first.
TEST_F(DeviceCommands, ValuesAreCheckedBeforeThePasswordIsAsked) {
    // No case gives a password: each must exit 1 with the value's own message and must never ask
    // for a password.
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"set-features", "--pulse-width", "99999"}, "The pulse width must be\n500 ms to 10000 ms"},
        {{"set-features", "--pulse-width", "499"}, "The pulse width must be\n500 ms to 10000 ms"},
        {{"set-features", "--sensor-blink-count", "0"}, "1 <= Sensor Blink Count <= 10"},
        {{"set-features", "--sensor-pause", "10001"}, "100 <= Sensor Pause <= 10'000"},
        {{"set-features", "--key-blink-count", "11"}, "1 <= Key Blink Count <= 10"},
        {{"set-features", "--key-blink-pause", "99"}, "100 <= Key Pause <= 10'000"},
        {{"password", "abc"}, "The password must be at least 5 characters."},
        {{"password", "a b c d e"}, "The password must be at most 8 characters."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--simulate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        const Result result = RunTool(args);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("A password is needed"), std::string::npos) << result.err;
    }
}

TEST_F(DeviceCommands, WritesReachTheDevice) {
    ASSERT_EQ(RunTool({"--simulate", "set-clock", "2024-03-05", "07:09:30"}).status, 0);
    const Result features = RunTool({"--simulate", "--password", "#k7p=w", "set-features",
                                     "--pulse-width", "700", "--key-sensor", "on", "--json"});
    ASSERT_EQ(features.status, 0) << features.err;
    EXPECT_EQ(ParseJson(features)["pulseWidth"], 700);
    EXPECT_EQ(ParseJson(features)["keySensor"], 1);
    // The password change takes its new value as the command's argument and the current password
    // with --password.
    EXPECT_EQ(RunTool({"--simulate", "password", "newpass1", "--password", "wardp0st"}).status, 0);
}

// A login after the write reads back what the device kept, as a technician
// would check it; the clock may have run on by the time it is read.
TEST_F(DeviceCommands, WrittenValuesAreReadBack) {
    Result result = RunTool({"--simulate", "set-clock", "2024-03-05", "07:09:30"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The seconds are matched only up to their tens digit, because the simulated clock may tick
    // between setting and reading.
    EXPECT_NE(result.out.find("Read back 2024-03-05 07:09:3"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("(within 5 seconds of the clock set"), std::string::npos);

    result = RunTool({"--simulate", "--password", "wardp0st", "set-features", "--pulse-width",
                      "700", "--key-sensor", "on", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ParseJson(result)["verified"], true);
}

TEST_F(DeviceCommands, WriteTheDeviceDidNotKeepFailsTheCommand) {
    const struct {
        const char* what;
        const char* profile;
        std::vector<std::string> args;
        // This is a part of standard error, checked with find; some messages stop before the value
        // the device reads back.
        std::string err;
    } cases[] = {
        {"clock",
         R"({"faults": [{"on": "TS", "fault": "forget"}]})",
         {"set-clock", "2024-03-05", "07:09:30"},
         // The device's clock runs on from 15:45:02.
         "The device did not keep the clock: it was set to 2024-03-05 07:09:30 but reads "
         "2024-01-31 15:45:0"},
        {"feature word",
         R"({"faults": [{"on": "PW", "fault": "forget"}]})",
         {"set-features", "--key-sensor", "on", "--pulse-width", "700"},
         "The device did not keep what was written:\n  Key sensor: written on, read back off\n"},
        {"sensor pause, the third write",
         R"({"faults": [{"on": "PW", "after": 3, "fault": "forget"}]})",
         {"set-features", "--sensor-pause", "900"},
         "did not keep what was written:\n  Sensor pause: written 900 ms, read back 500 ms\n"},
        {"pulse width, the second write of software version 4",
         R"({"softwareVersion": 4, "faults": [{"on": "PW", "after": 2, "fault": "forget"}]})",
         {"set-features", "--pulse-width", "700"},
         "did not keep what was written:\n  OUT 2 pulse width: written 700 ms, read back "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {Profile(c.profile), "--password", "wardp0st"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result result = RunTool(args);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // Nothing goes to standard output when the read-back disagrees.
        EXPECT_EQ(result.out, "");

        args.push_back("--json");
        // With --json the same failure is reported as verified false.
        EXPECT_EQ(ParseJson(RunTool(args))["verified"], false);

        // Without the read-back the write looks done.
        args.back() = "--no-verify";
        result = RunTool(args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.find("Read back"), std::string::npos) << result.out;
    }
}

TEST_F(DeviceCommands, ClickedBoxGoesThroughItsInterlock) {
    // Beacon only: switching the beacon on switches "always on" with it.
    const Result result =
        RunTool({Profile(R"({"softwareVersion": 4, "sensorsFitted": 1, "parameters": {"260": 0}})"),
                 "--password", "#k7p=w", "set-features", "--pulse-width", "600", "--beacon-sensor",
                 "on", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ParseJson(result)["beaconSensor"], 1);
    EXPECT_EQ(ParseJson(result)["beaconAlwaysOn"], 1);
}

TEST_F(DeviceCommands, SendPrintsEveryAnswer) {
    const Result result = RunTool({"--simulate", "--password", "wardp0st", "send", "PR 260", "SR"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The PR answer shows the ID padded to eight digits, then the value bytes, each followed by a
    // space. Each answer ends its own line.
    EXPECT_EQ(result.out, "PR 00000260  00 00 00 87 \nSR WD004711\n");
    const Result refused = RunTool({"--simulate", "--password", "wardp0st", "send", "SR", "XX"});
    EXPECT_EQ(refused.status, 1);
    // The answer to SR is printed before the refusal of XX, which goes to standard error with exit
    // 1.
    EXPECT_EQ(refused.out, "SR WD004711\n");
    EXPECT_NE(refused.err.find("Unknown command"), std::string::npos);
}

TEST_F(DeviceCommands, ListShowsTheSimulatedDevice) {
    const Result result = RunTool({"--simulate", "list"});
    EXPECT_EQ(result.status, 0);
    // The simulated device is listed as its path, a tab, and the vendor and product IDs in
    // hexadecimal.
    EXPECT_EQ(result.out, "sim://wardpost\t0x1209:0x0002\n");
}

}  // namespace
}  // namespace tarvik::cli

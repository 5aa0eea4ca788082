/*
 * Tests what the command line prints and how it exits. Each test builds arguments, usually for a
 * simulated device shaped by a JSON profile in the scratch folder. It runs the tool in-process and
 * checks the exit status, standard output, standard error or the JSON report. Helpers read a
 * file's lines, build a small update image, count substrings and fake a stream that refuses every
 * write. Modification files are written in binary mode, so their line endings and zero bytes reach
 * the tool exactly as given.
 */
#include <gtest/gtest.h>

#include <streambuf>

#include "cli_runner.h"
#include "modification/modification_sequence.h"

namespace tarvik::cli {
namespace {

using CommandOutput = CliTest;

// Binary mode keeps any carriage return at the end of a line, so the files below are compared byte
// for byte apart from the newlines that getline drops.
std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(CommandOutput, ReadoutClearsOnlyAfterACompleteReadoutAndWhenConfirmed) {
    const std::string profile = Profile(R"({"events": [1, 2, 3]})");
    const std::string dir = m_dir.string();
    // Without --yes the clear is not confirmed: the command exits 1 and keeps the events, yet it
    // still writes a readout file and names it in the report.
    const Result unconfirmed = RunTool({profile, "readout", "--dir", dir, "--clear", "--json"});
    EXPECT_EQ(unconfirmed.status, 1);
    EXPECT_EQ(ParseJson(unconfirmed)["eventsCleared"], false);
    EXPECT_EQ(ParseJson(unconfirmed)["eventsInFile"], 3);

    const Result cleared =
        RunTool({profile, "readout", "--dir", dir, "--clear", "--yes", "--json"});
    ASSERT_EQ(cleared.status, 0) << cleared.err;
    const nlohmann::json report = ParseJson(cleared);
    EXPECT_EQ(report["readoutComplete"], true);
    EXPECT_EQ(report["eventsCleared"], true);
    // The device's total counter reads zero once the confirmed clear has run.
    EXPECT_EQ(report["counters"]["total"], 0);
    // Both files end with every event: the clear came after.
    const std::vector<std::string> first =
        Lines(ParseJson(unconfirmed)["readoutFile"].get<std::string>());
    const std::vector<std::string> second = Lines(report["readoutFile"].get<std::string>());
    ASSERT_GE(first.size(), 3u);
    ASSERT_EQ(first.size(), second.size());
    // Only the last three lines are compared, since there may be other lines above the events;
    // equal sizes and equal endings show the second readout took all three events before they were
    // cleared.
    EXPECT_TRUE(std::equal(first.end() - 3, first.end(), second.end() - 3));
}

TEST_F(CommandOutput, RefusedFeatureValuesExitOneWriteNothingAndShowTheDevicesValues) {
    const struct {
        const char* what;
        std::string profile;
        std::vector<std::string> options;
        const char* field;
        // The value the report must show is the device's own, unchanged value, not the one the
        // options asked for.
        int deviceValue;
    } cases[] = {
        {"combining sensors switches the radar back on",
         R"({})",
         {"--radar-sensor", "off", "--radar-and-infrared", "on"},
         "radarSensor",
         1},
        {"a sensor the device lacks",
         R"({"sensorsFitted": 1, "parameters": {"260": 1}})",
         {"--radar-sensor", "on"},
         "radarSensor",
         0},
        {"a beacon without its sensor",
         R"({"sensorsFitted": 6, "parameters": {"260": 2}})",
         {"--beacon-sensor", "on"},
         "beaconSensor",
         0},
        {"a pulse width out of range", R"({})", {"--pulse-width", "499"}, "pulseWidth", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh profile is written for every case, because Profile overwrites the one file.
        std::vector<std::string> args = {Profile(c.profile), "--password", "wardp0st", "--json",
                                         "set-features"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result result = RunTool(args);
        EXPECT_EQ(result.status, 1) << result.err;
        // For example, the refused pulse width of 499 ms leaves the report showing 1000, the
        // device's value.
        EXPECT_EQ(ParseJson(result)[c.field], c.deviceValue);
        EXPECT_EQ(ParseJson(result)["ok"], false);
    }
}

TEST_F(CommandOutput, EachCommandSaysWhatItDid) {
    const std::string dir = m_dir.string();
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--simulate", "info"}, "Clock                  2024-01-31 15:45:02\n"},
        {{"--simulate", "info"}, "  Total                72501\n"},
        {{"--simulate", "info"}, "  Key sensor           off\n"},
        {{"--simulate", "info"}, "  Sensor pause         500 ms\n"},
        {{"--simulate", "set-clock", "2024-03-05", "07:09:30"},
         "Clock set to 2024-03-05 07:09:30\n"},
        {{"--simulate", "readout", "--dir", dir}, " (6 events)\n"},
        {{"--simulate", "--password", "wardp0st", "password", "newpass1"}, "Password changed.\n"},
        {{"--simulate", "--password", "wardp0st", "set-features", "--pulse-width", "700"},
         "  OUT 2 pulse width    700 ms\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result result = RunTool(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
    }
}

TEST_F(CommandOutput, EveryJsonOutputIsOneDocumentWithoutPlaceholders) {
    const std::vector<std::vector<std::string>> commands = {
        {"--simulate", "list"},
        {"encode", "PR 260"},
        {"encode", "XX"},
        {"decode", "01 00 12 03 11"},
        {"--simulate", "info"},
        {"--simulate", "--password", "wardp0st", "send", "SR"},
        {"--simulate", "clear-events"},
    };
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args.back());
        // --json is appended last, after the command's own arguments.
        args.push_back("--json");
        const Result result = RunTool(args);
        EXPECT_NO_THROW(ParseJson(result)) << result.out;
    }
    const nlohmann::json info = ParseJson(RunTool({"--simulate", "info", "--json"}));
    EXPECT_EQ(info["clock"], "2024-01-31 15:45:02");
    EXPECT_EQ(info["counters"]["beacons"], 70123);
    EXPECT_EQ(info["counters"]["total"], 72501);
    // No device, no device data: the defaults of the window are not the device's.
    const nlohmann::json nothing =
        ParseJson(RunTool({"--device", "/nonexistent/hidraw", "info", "--json"}));
    EXPECT_FALSE(nothing.contains("serialNumber"));
    EXPECT_EQ(nothing["loggedIn"], false);
    EXPECT_EQ(ParseJson(RunTool({"encode", "PR 260", "--json"}))["frame"],
              "01 04 01 60 02 00 00 03 64");
    // answers is a JSON array with one entry for each command text sent.
    EXPECT_EQ(ParseJson(RunTool(
                  {"--simulate", "--password", "wardp0st", "send", "SR", "--json"}))["answers"],
              nlohmann::json{"SR WD004711"});
}

// A stream whose every write fails, as standard output on a full disk does.
class CFullDisk : public std::streambuf {
protected:
    // std::streambuf has no put area here, so every character written goes through overflow, and
    // returning eof makes the stream fail at its first write.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(CommandOutput, OutputThatCannotBeWrittenFailsTheCommand) {
    CFullDisk disk;
    std::ostream out(&disk);
    std::ostringstream err;
    // The device info was read, yet the command must exit 1 because standard output could not take
    // it.
    EXPECT_EQ(RunCli({"--simulate", "info"}, out, err), 1);
    EXPECT_NE(err.str().find("cannot write to standard output"), std::string::npos);
}

TEST_F(CommandOutput, ModifyCheckNamesEachRefusedLine) {
    const fs::path file = m_dir / "changes.mod";
    std::ofstream(file, std::ios::binary) << "PW 251 00 00 01 f4\nXX 1\nPR\n\nPW 232 00 00 00 c8\n";
    const Result result = RunTool({"modify", "--check", file.string()});
    EXPECT_EQ(result.status, 1);
    const std::string name = file.string();
    EXPECT_EQ(result.err, name + ":2: Unknown command\n" + name + ":3: No parameter ID given\n" +
                              name + ":5: not sent: the empty line 4 ends the list\n");
    EXPECT_EQ(result.out, "3 modifications in " + name + ", 3 problems\n");

    // The same valid command with CRLF line endings, followed by SR, passes the check with status
    // 0.
    std::ofstream(file, std::ios::binary) << "PW 251 00 00 01 f4\r\nSR\r\n";
    EXPECT_EQ(RunTool({"modify", "--check", file.string()}).status, 0);
}

// A file as large as the tool takes: checked in seconds when each line costs
// the same, in many minutes when each costs as much as the lines before it.
TEST_F(CommandOutput, ModifyCheckNumbersTheLinesOfALargeFile) {
    const fs::path file = m_dir / "large.mod";
    const std::string line = "PW 251 00 00 05 dc\n";
    // line.size() is 19. Leaving 64 bytes under the limit lets the final five-byte "XX 1\n" still
    // fit, and with N lines written the refused line is number N + 1.
    const std::size_t lines = (kMaxModificationFileBytes - 64) / line.size();
    {
        std::ofstream out(file, std::ios::binary);
        for (std::size_t i = 0; i < lines; ++i) {
            out << line;
        }
        out << "XX 1\n";
    }
    const Result result = RunTool({"modify", "--check", file.string()});
    EXPECT_EQ(result.status, 1);
    const std::string name = file.string();
    // Only the last line is refused, and its number must still be exact after every line before it
    // has been counted.
    EXPECT_EQ(result.err, name + ":" + std::to_string(lines + 1) + ": Unknown command\n");
    // With no empty line, every line is counted, the refused one too, giving N + 1.
    EXPECT_EQ(result.out,
              std::to_string(lines + 1) + " modifications in " + name + ", 1 problems\n");
}

TEST_F(CommandOutput, ModifyWarnsOfLinesAfterTheEmptyLine) {
    const fs::path file = m_dir / "changes.mod";
    std::ofstream(file, std::ios::binary) << "SR\n\nPW 232 00 00 00 c8\n";
    const Result result = RunTool({"--simulate", "modify", file.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("line 3 and after are not sent: the empty line 2 ends the list"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "1 modifications sent from " + file.string() + "\n");
}

// A zero byte ends the text of its line: a line that starts with one is read
// as empty and ends the list, although a command follows the zero byte.
TEST_F(CommandOutput, ModifyNamesALineStartingWithAZeroByteAsTheEndOfTheList) {
    const fs::path file = m_dir / "changes.mod";
    // The length 14 keeps the embedded zero byte, where a C string would stop: "SR\n" is 3 bytes,
    // "\0VR\n" is 4 and "PR 260\n" is 7.
    std::ofstream(file, std::ios::binary) << std::string("SR\n\0VR\nPR 260\n", 14);
    const std::string name = file.string();
    const std::string why =
        "line 2 starts with a zero byte, which ends the text of a line: the line counts as empty "
        "and ends the list";

    // --check runs without a device and counts the zero-byte line as a problem, so it exits 1.
    const Result check = RunTool({"modify", "--check", name});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, name + ":2: not sent: " + why + "\n");
    EXPECT_EQ(check.out, "1 modifications in " + name + ", 1 problems\n");

    // Sending only warns about the line and the ones after it, and exits 0 after the one command
    // before it.
    const Result sent = RunTool({"--simulate", "modify", name});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_NE(sent.err.find("line 2 and after are not sent: " + why + "."), std::string::npos)
        << sent.err;
    EXPECT_EQ(sent.out, "1 modifications sent from " + name + "\n");
}

// An update image for hardware `hardware`, at the default device's application
// start, magic number 0x1234.
std::string UpdateImageFile(std::uint32_t hardware) {
    // The image is 64 bytes of 0x5a, so its byte sum is 64 × 90 = 5760, the value the two-byte
    // field below carries.
    const std::string image(64, '\x5a');
    std::string bytes;
    // put appends value low byte first, width bytes long: put(0x1234, 4) appends 34 12 00 00.
    const auto put = [&bytes](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            bytes.push_back(static_cast<char>(value >> (8 * i)));
        }
    };
    // The header holds, in order: the hardware, a zero word, the start address 0x00104000, the
    // image length of 64, the magic number, the two-byte sum of the image bytes and a zero half
    // word. The image follows it.
    put(hardware, 4);
    put(0, 4);
    put(0x00104000, 4);
    put(static_cast<std::uint32_t>(image.size()), 4);
    put(0x1234, 4);
    put(64 * 0x5a, 2);
    put(0, 2);
    return bytes + image;
}

TEST_F(CommandOutput, UpdateThatFailsInTheBootLoaderSaysHowToRecover) {
    const fs::path file = m_dir / "app.bup";
    std::ofstream(file, std::ios::binary) << UpdateImageFile(2);
    // The boot loader's password is checked by the boot loader's answer.
    const Result result = RunTool({"--simulate", "--json", "update", file.string(),
                                   "--boot-password", "1", "--magic", "4660"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Invalid password"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("left in its boot loader"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\nIn a new run of the command line: tarvik-cli update FILE "
                              "--in-boot-loader --boot-password N --magic N"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ParseJson(result)["deviceInBootLoader"], true);
}

// The magic number as make-bup.sh prints it, in hexadecimal, or in decimal;
// an image for other hardware is refused before the device is touched.
TEST_F(CommandOutput, UpdateTakesTheMagicNumberEitherWayAndRefusesOtherHardwareFirst) {
    const fs::path image = m_dir / "app.bup";
    std::ofstream(image, std::ios::binary) << UpdateImageFile(2);
    const fs::path other = m_dir / "other.bup";
    std::ofstream(other, std::ios::binary) << UpdateImageFile(9);
    const struct {
        const char* name;
        fs::path file;
        std::string magic;
        int status;
        std::string err;  // a part of it
    } cases[] = {
        {"decimal", image, "4660", 0, ""},
        {"hexadecimal", image, "0x1234", 0, ""},
        {"upper-case hexadecimal", image, "0X1234", 0, ""},
        {"neither", image, "1234h", 2,
         "--magic takes a number from 0 to 2147483647, decimal or 0x hexadecimal"},
        {"hexadecimal too large", image, "0x80000000", 2, "decimal or 0x hexadecimal"},
        {"other hardware", other, "4660", 1,
         "Incompatible hardware versions:\nThis device: 2   .bup file: 9\n"
         "Nothing was sent to the device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = RunTool({"--simulate", "--json", "update", c.file.string(),
                                       "--boot-password", "271828", "--magic", c.magic});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // Usage errors are not parsed as a report; the other cases must show the device was not
        // left in its boot loader.
        if (c.status != 2) {
            EXPECT_EQ(ParseJson(result)["deviceInBootLoader"], false);
        }
    }
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    // The next search starts one character after a match, so overlapping matches are counted:
    // Occurrences("aaa", "aa") is 2.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

// A device that a failed update left in its boot loader answers no login in
// the next run; --in-boot-loader updates it without one.
TEST_F(CommandOutput, DeviceLeftInItsBootLoaderIsUpdatedInANewRunWithInBootLoader) {
    const fs::path image = m_dir / "app.bup";
    std::ofstream(image, std::ios::binary) << UpdateImageFile(2);
    const std::vector<std::string> update = {
        "--verbose", "update", image.string(), "--boot-password", "271828", "--magic", "4660"};
    // Each run writes its profile anew, then adds the shared update arguments, then any extra
    // options.
    const auto run = [&](const std::string& profile, std::vector<std::string> extra) {
        std::vector<std::string> args = {Profile(profile)};
        args.insert(args.end(), update.begin(), update.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return RunTool(args);
    };
    // The outer brace is left open so that each run can append its own keys and the closing brace.
    const std::string device = R"({"bootLoader": {"bytesPerCommand": 16, "reattachDelayMs": 100})";

    // The error report comes in the middle of the image.
    const Result failed = run(
        device + R"(, "faults": [{"on": "UD", "after": 2, "fault": "error-report", "number": 5}]})",
        {});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("--in-boot-loader"), std::string::npos) << failed.err;

    // The next run, as the device now is.
    const std::string leftThere = device + R"(, "inBootLoader": true})";
    // Without --in-boot-loader the tool tries to log in, times out, suggests the option, and never
    // reaches UC.
    const Result withLogin = run(leftThere, {});
    EXPECT_EQ(withLogin.status, 1);
    EXPECT_NE(withLogin.err.find("Action terminated due to USB interface timeout\n"
                                 "A device in its boot loader answers no login: if an update "
                                 "did not complete, add --in-boot-loader.\n"),
              std::string::npos)
        << withLogin.err;
    EXPECT_EQ(Occurrences(withLogin.err, "Send: UC"), 0u) << withLogin.err;

    // Without a login, in its boot loader or still in its application.
    const struct {
        const char* name;
        std::string profile;
        std::size_t connects;  // UC to the application, then to its boot loader
    } cases[] = {
        {"in its boot loader", leftThere, 1},
        {"in its application", device + "}", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = run(c.profile, {"--in-boot-loader"});
        EXPECT_EQ(result.status, 0) << result.err;
        // No SR in the trace shows that no login was attempted.
        EXPECT_EQ(Occurrences(result.err, "Send: SR"), 0u) << result.err;
        EXPECT_EQ(Occurrences(result.err, "Send: UC"), c.connects) << result.err;
        // 64 bytes, 16 to a command, each answered; the boot loader's sum of
        // them matched the announced checksum.
        EXPECT_EQ(Occurrences(result.err, "Send: UD"), 4u) << result.err;
        EXPECT_NE(result.err.find("Update completed successfully"), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "Update loaded from " + image.string() + "\n");
    }
}

// Software too old for the update's steps: refused before the device is
// sent into its boot loader.
TEST_F(CommandOutput, UpdateOfADeviceTooOldIsRefusedBeforeItsBootLoader) {
    const fs::path image = m_dir / "app.bup";
    std::ofstream(image, std::ios::binary) << UpdateImageFile(2);
    const fs::path profile = m_dir / "profile.json";
    // This is the same file Profile writes; the --simulate option is built by hand here.
    std::ofstream(profile) << R"({"softwareVersion": 3})";
    const Result result =
        RunTool({"--simulate=" + profile.string(), "--json", "--verbose", "update", image.string(),
                 "--boot-password", "271828", "--magic", "4660"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("The update needs device software version 4 or later; this device "
                              "has version 3."),
              std::string::npos)
        << result.err;
    // No UC in the trace: the version check refuses the update before the device is sent into its
    // boot loader.
    EXPECT_EQ(result.err.find("Send: UC"), std::string::npos) << result.err;
    EXPECT_EQ(ParseJson(result)["deviceInBootLoader"], false);
}

// The device leaves the bus after taking the 20th data command, whose answer
// is lost, and its boot loader comes back having forgotten the image: the
// update starts again from UC and sends the whole image again.
TEST_F(CommandOutput, UpdateWhoseDeviceLeavesTheBusMidTransferSendsTheWholeImageAgain) {
    const fs::path image = m_dir / "app.bup";
    std::ofstream(image, std::ios::binary) << UpdateImageFile(2);
    const fs::path profile = m_dir / "profile.json";
    // One byte per command makes 64 UD commands for the image, and the replug fault fires after
    // the 20th has been taken.
    std::ofstream(profile)
        << R"({"bootLoader": {"bytesPerCommand": 1, "reattachDelayMs": 100},)"
        << R"( "faults": [{"on": "UD", "after": 20, "fault": "replug", "ms": 500}]})";
    const Result result = RunTool({"--simulate=" + profile.string(), "--verbose", "update",
                                   image.string(), "--boot-password", "271828", "--magic", "4660"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Counts matches the same way Occurrences does.
    const auto count = [&](const std::string& text) {
        std::size_t found = 0;
        for (auto at = result.err.find(text); at != std::string::npos;
             at = result.err.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    // 64 one-byte commands, 20 of them twice; UC to the application, to the
    // boot loader, and to the boot loader back on the bus.
    EXPECT_EQ(count("Send: UD"), 20u + 64u) << result.err;
    EXPECT_EQ(count("Send: UC"), 3u) << result.err;
    // Two US appear in the trace, one for each of the two passes over the image.
    EXPECT_EQ(count("Send: US"), 2u) << result.err;
    EXPECT_NE(result.out.find("Update loaded from"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace tarvik::cli

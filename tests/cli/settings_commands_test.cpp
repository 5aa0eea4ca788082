/*
 * Runs the tool's settings save, diff and apply commands against the simulated device or against a
 * device profile given as JSON, and checks their output, files and exit status. Save writes a
 * template, and diff and apply compare that template with a device. Exit status 0 means nothing
 * differs, 1 means settings differ or were refused, and 2 means the command could not compare or
 * write at all. ProfileHolding turns one run's JSON report into a device profile, so a later run
 * sees the device as that report read it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_runner.h"
#include "device/feature_word.h"

namespace tarvik::cli {
namespace {

using SettingsCommands = CliTest;

// Another device than the virtual Wardpost by default: its key sensor on
// (feature word 0x8F, not 0x87) and its pulse width 700 ms, not 1000; its
// blink settings the same.
constexpr const char* kOtherDevice = R"({"serialNumber": "WD000042", "parameters":
    {"260": 143, "251": 700, "232": 500, "234": 3, "233": 400, "235": 2}})";

// Reads the whole file as text; a missing file yields an empty string.
std::string TextOf(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A device whose settings are those a command's JSON report read from it.
std::string ProfileHolding(const nlohmann::json& fields) {
    // Starts from zero so that only fields reported as 1 set their bit.
    std::uint32_t word = 0;
    for (std::size_t bit = 0; bit < kFeatureBits.size(); ++bit) {
        // Sets bit i when the report's field for kFeatureBits[i] equals 1; for example, fields 0
        // and 3 at 1 with the rest 0 give a word of 0b1001 = 9.
        word |= fields[kFeatureBits[bit].name] == 1 ? 1u << bit : 0u;
    }
    // Uses the same numbered parameter keys as kOtherDevice, with the feature word under "260" and
    // the pulse width under "251".
    return nlohmann::json{{"parameters",
                           {{"260", word},
                            {"251", fields["pulseWidth"]},
                            {"232", fields["sensorPause"]},
                            {"234", fields["sensorBlinkCount"]},
                            {"233", fields["keyBlinkPause"]},
                            {"235", fields["keyBlinkCount"]}}}}
        .dump();
}

TEST_F(SettingsCommands, SavedTemplateMatchesItsDeviceAndNamesWhereAnotherDiffers) {
    const std::string file = (m_dir / "fleet.json").string();
    const Result saved = RunTool({"--simulate", "settings", "save", file});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "Settings saved to " + file + "\n");
    const std::string text = TextOf(file);
    EXPECT_NE(text.find("\"eventsReadout\": true"), std::string::npos) << text;
    EXPECT_NE(text.find("\"keyBlinkPause\": 400"), std::string::npos) << text;
    // The template must hold no password: neither the word, with either capital, nor the password
    // value used with --password elsewhere.
    EXPECT_EQ(text.find("assword"), std::string::npos) << text;
    EXPECT_EQ(text.find("wardp0st"), std::string::npos) << text;

    // A template diffed against the device it was saved from must match it exactly.
    const Result same = RunTool({"--simulate", "settings", "diff", file});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "No differences.\n");

    // Only the two settings that differ get a row, and the columns are padded to the longest name;
    // the blink settings match and are left out.
    const Result other = RunTool({Profile(kOtherDevice), "settings", "diff", file});
    EXPECT_EQ(other.status, 1) << other.err;
    EXPECT_EQ(other.out,
              "SETTING     DEVICE  TEMPLATE\n"
              "keySensor   on      off\n"
              "pulseWidth  700     1000\n");

    // Values are compared as strings under "wanted". "ok" stays true with exit status 1, because
    // differing settings are not a failure of the command.
    const Result json = RunTool({Profile(kOtherDevice), "settings", "diff", file, "--json"});
    EXPECT_EQ(json.status, 1) << json.err;
    const nlohmann::json report = ParseJson(json);
    EXPECT_EQ(report["differences"], nlohmann::json::parse(R"([
        {"name": "keySensor", "device": "on", "wanted": "off"},
        {"name": "pulseWidth", "device": "700", "wanted": "1000"}])"));
    EXPECT_EQ(report["serialNumber"], "WD000042");
    EXPECT_EQ(report["ok"], true);
}

// A device before software version 5 keeps no blink and pause settings:
// its template has none, and a template's are neither compared nor written.
TEST_F(SettingsCommands, BlinkSettingsOnlyWhereTheDeviceKeepsThem) {
    const std::string old = (m_dir / "old.json").string();
    const std::string current = (m_dir / "current.json").string();
    const std::string oldDevice = Profile(R"({"softwareVersion": 4})");
    ASSERT_EQ(RunTool({oldDevice, "settings", "save", old}).status, 0);
    // Checks that blink and pause names are absent from a template saved from a software version 4
    // device.
    EXPECT_EQ(TextOf(old).find("Blink"), std::string::npos) << TextOf(old);
    EXPECT_EQ(TextOf(old).find("sensorPause"), std::string::npos) << TextOf(old);
    ASSERT_EQ(RunTool({"--simulate", "settings", "save", current}).status, 0);

    // The current template names blink settings the old device lacks; they are skipped, so the
    // rest matches and diff exits 0.
    const Result diff = RunTool({oldDevice, "settings", "diff", current});
    EXPECT_EQ(diff.status, 0) << diff.out;
    const Result apply = RunTool({oldDevice, "settings", "apply", current});
    EXPECT_EQ(apply.status, 0) << apply.err;
    // Works in the other direction too: the old template names no blink settings, so the simulated
    // device matches it.
    EXPECT_EQ(RunTool({"--simulate", "settings", "diff", old}).status, 0);
}

// As diff(1): 2 when there was nothing to compare, so that a script tells
// it from a device that differs.
TEST_F(SettingsCommands, DiffThatCouldNotCompareExitsWithTwo) {
    const std::string good = (m_dir / "good.json").string();
    std::ofstream(good) << R"({"features": {"keySensor": false}})";
    const std::string bad = (m_dir / "bad.json").string();
    const struct {
        const char* what;
        std::string text;  // of the template; empty: none
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {"not JSON", "{\"features\": ", {"--simulate"}, "bad.json: not valid JSON"},
        {"a misspelt name",
         R"({"features": {"keySensr": true}})",
         {"--simulate"},
         "unknown feature \"keySensr\""},
        {"a value out of range",
         R"({"parameters": {"pulseWidth": -1}})",
         {"--simulate"},
         "\"pulseWidth\" takes a whole number"},
        {"no template", "", {"--simulate"}, "No such file or directory"},
        {"no device", "good", {"--device", "/nonexistent/hidraw0"}, "No such file or directory"},
        {"a failed login",
         "good",
         {Profile(R"({"faults": [{"on": "SR", "fault": "error-report", "number": 4}]})")},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each round, so the "no template" case, which writes nothing, really finds no
        // file.
        fs::remove(bad);
        // An empty text writes no file, and "good" means the prepared good.json; any other text
        // becomes bad.json.
        if (!c.text.empty() && c.text != "good") {
            std::ofstream(bad) << c.text;
        }
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"settings", "diff", c.text == "good" ? good : bad});
        const Result result = RunTool(args);
        EXPECT_EQ(result.status, 2) << result.err;
        // The failed-login case expects an empty message; find("") always matches, so only its
        // status and empty output are checked.
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(SettingsCommands, ApplyWritesOnlyWhatTheTemplateNames) {
    const std::string file = (m_dir / "template.json").string();
    std::ofstream(file)
        << R"({"features": {"keySensor": true}, "parameters": {"sensorPause": 900}})";
    // Read before applying, so settings the template does not name can be compared afterwards.
    const nlohmann::json before = ParseJson(RunTool({"--simulate", "info", "--json"}));

    const Result applied =
        RunTool({"--simulate", "--password", "wardp0st", "settings", "apply", file, "--json"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    nlohmann::json after = ParseJson(applied);
    EXPECT_EQ(after["verified"], true);
    // Exactly the two named settings were written, which means the simulated device held neither
    // value before.
    EXPECT_EQ(after["differences"].size(), 2u);
    EXPECT_EQ(after["keySensor"], 1);
    EXPECT_EQ(after["sensorPause"], 900);
    for (const char* key : {"pulseWidth", "sensorBlinkCount", "keyBlinkCount", "keyBlinkPause"}) {
        EXPECT_EQ(after[key], before[key]) << key;
    }
    for (const FeatureBit& bit : kFeatureBits) {
        if (std::string(bit.name) != "keySensor") {
            EXPECT_EQ(after[bit.name], before[bit.name]) << bit.name;
        }
    }

    // The device as the read-back found it holds the template, and a second
    // apply has nothing to write: it asks for no password.
    const std::string written = Profile(ProfileHolding(after));
    // The profile rebuilt from the read-back has to satisfy the template.
    EXPECT_EQ(RunTool({written, "settings", "diff", file}).status, 0);
    const Result again = RunTool({written, "settings", "apply", file});
    EXPECT_EQ(again.status, 0) << again.err;
    // rfind with position 0 checks that the output starts with this line.
    EXPECT_EQ(again.out.rfind("The device holds the template's settings: nothing written.\n", 0),
              0u)
        << again.out;
    // What the template leaves out is not compared: the other device's pulse width neither.
    const Result other = RunTool({Profile(kOtherDevice), "settings", "diff", file});
    EXPECT_EQ(other.status, 1) << other.err;
    // Only sensorPause differs: kOtherDevice already has its key sensor on, and its pulse width of
    // 700 is not named by the template.
    EXPECT_EQ(other.out, "SETTING      DEVICE  TEMPLATE\nsensorPause  500     900\n");
}

TEST_F(SettingsCommands, ApplyWritesNothingTheDeviceCannotTakeAsAsked) {
    const std::string file = (m_dir / "template.json").string();
    const struct {
        const char* what;
        const char* profile;
        const char* settings;
        std::string err;
    } cases[] = {
        {"a sensor it lacks", R"({"sensorsFitted": 1})", R"({"features": {"radarSensor": true}})",
         "No radar sensor available on this wardpost\nNothing written: the feature settings asked "
         "for are not possible on this device.\n"},
        {"a value out of range", "{}", R"({"parameters": {"pulseWidth": 499}})",
         "The pulse width must be\n500 ms to 10000 ms\n"},
    };
    // The same template file is overwritten for each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file) << c.settings;
        const Result result =
            RunTool({Profile(c.profile), "--password", "wardp0st", "settings", "apply", file});
        // A refused apply exits 1 with nothing on standard output, and only the messages shown are
        // on standard error.
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(SettingsCommands, SaveNeverOverwritesUnlessForced) {
    const fs::path file = m_dir / "fleet.json";
    std::ofstream(file) << "keep";
    Result result = RunTool({"--simulate", "settings", "save", file.string()});
    // Exit status 2 leaves the existing file untouched.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "settings save: " + file.string() + " exists: give --force to replace it\n");
    EXPECT_EQ(TextOf(file), "keep");

    result = RunTool({"--simulate", "settings", "save", file.string(), "--force"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(TextOf(file).find("\"pulseWidth\": 1000"), std::string::npos);
    // Exactly one entry in m_dir: the forced save replaced the file and left no other file beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    // The parent directory does not exist, so the save fails with 2 and the message names the
    // missing part.
    result = RunTool({"--simulate", "settings", "save", (m_dir / "none" / "t.json").string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("none"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace tarvik::cli

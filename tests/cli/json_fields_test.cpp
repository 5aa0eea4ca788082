// What a script reads from --json: numbers where the device gave numbers,
// file names only for files that exist, and paths whose bytes survive.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli_runner.h"

namespace tarvik::cli {
namespace {

using JsonFields = CliTest;

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// A field's value, or a text that says it is not there.
nlohmann::json Field(const nlohmann::json& document, const char* key) {
    return document.contains(key) ? document[key] : nlohmann::json("(absent)");
}

TEST_F(JsonFields, BatteryAsNumbersWithItsLowFlag) {
    const struct {
        const char* profile;
        nlohmann::json millivolts;
        nlohmann::json percent;
        nlohmann::json low;
    } cases[] = {
        {R"({"batteryMillivolts": 3456, "batteryPercent": 85})", 3456, 85, false},
        {R"({"batteryMillivolts": 3005, "batteryPercent": 21})", 3005, 21, false},
        // The device asks for new batteries from 20 % down.
        {R"({"batteryMillivolts": 2900, "batteryPercent": 20})", 2900, 20, true},
        {R"({"batteryMillivolts": 2500, "batteryPercent": 3})", 2500, 3, true},
        // Software before version 4 reports no battery: nothing is made up.
        {R"({"softwareVersion": 3})", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const Result result = RunTool({Profile(c.profile), "info", "--json"});
        ASSERT_EQ(result.status, 0) << result.err;
        const nlohmann::json info = ParseJson(result);
        EXPECT_EQ(Field(info, "batteryMillivolts"), c.millivolts);
        EXPECT_EQ(Field(info, "batteryPercent"), c.percent);
        EXPECT_EQ(Field(info, "batteryLow"), c.low);
        // The texts stay beside the numbers.
        EXPECT_TRUE(info["batteryVoltage"].is_string());
        EXPECT_TRUE(info["batteryLevel"].is_string());
    }
}

TEST_F(JsonFields, ClockPartsAsNumbersBesideTheText) {
    const Result result = RunTool({Profile(R"({"clock": {"year": 2031, "month": 2, "date": 9,
                                                        "hours": 7, "minutes": 5, "seconds": 4}})"),
                                   "info", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json info = ParseJson(result);
    EXPECT_EQ(info["clock"], "2031-02-09 07:05:04");
    EXPECT_EQ(Field(info, "clockYear"), 2031);
    EXPECT_EQ(Field(info, "clockMonth"), 2);
    EXPECT_EQ(Field(info, "clockDay"), 9);
    EXPECT_EQ(Field(info, "clockHour"), 7);
    EXPECT_EQ(Field(info, "clockMinute"), 5);
    EXPECT_EQ(Field(info, "clockSecond"), 4);
}

TEST_F(JsonFields, DestinationFileOnlyWhenAFileWasWritten) {
    const Result info = RunTool({"--simulate", "info", "--json"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_FALSE(ParseJson(info).contains("destinationFile")) << info.out;

    const Result refused = RunTool(
        {Profile(R"({"parameters": {"260": 1}})"), "readout", "--dir", m_dir.string(), "--json"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("This feature is not enabled"), std::string::npos) << refused.err;
    EXPECT_FALSE(ParseJson(refused).contains("destinationFile")) << refused.out;

    const Result failed =
        RunTool({"--simulate", "readout", "--dir", (m_dir / "missing").string(), "--json"});
    // A folder it cannot write to is refused before the login.
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.out.find("destinationFile"), std::string::npos) << failed.out;

    const Result written = RunTool({"--simulate", "readout", "--dir", m_dir.string(), "--json"});
    ASSERT_EQ(written.status, 0) << written.err;
    const nlohmann::json report = ParseJson(written);
    ASSERT_TRUE(report.contains("destinationFile")) << written.out;
    const fs::path file = report["readoutFile"].get<std::string>();
    EXPECT_TRUE(fs::exists(file));
    EXPECT_NE(report["destinationFile"].get<std::string>().find(file.filename().string()),
              std::string::npos);
}

TEST_F(JsonFields, PathThatIsNotUtf8KeepsItsBytes) {
    // A folder named in Latin-1, as an old system may have made it.
    const fs::path folder = m_dir / "caf\xE9";
    fs::create_directories(folder);
    const Result result = RunTool({"--simulate", "readout", "--dir", folder.string(), "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json report = ParseJson(result);
    // Readable: the stray byte is read as Latin-1 ...
    const std::string shown = report["readoutFile"];
    EXPECT_NE(shown.find("caf\xC3\xA9/"), std::string::npos) << shown;
    // ... and exact: the bytes in hex name the file that was written.
    ASSERT_TRUE(report.contains("readoutFileBytes"));
    const std::string bytes = FromHex(report["readoutFileBytes"].get<std::string>());
    EXPECT_EQ(fs::path(bytes).parent_path(), folder);
    EXPECT_TRUE(fs::exists(bytes));
    // A message that names it reads the same way.
    const Result incomplete =
        RunTool({Profile(R"({"faults": [{"on": "WA", "fault": "error-report", "number": 1}]})"),
                 "readout", "--dir", folder.string(), "--json"});
    EXPECT_EQ(incomplete.status, 1);
    EXPECT_NE(ParseJson(incomplete)["messages"].dump().find("caf\xC3\xA9/"), std::string::npos)
        << incomplete.out;
    const Result noNode = RunTool({"--device", (folder / "hidraw0").string(), "info", "--json"});
    EXPECT_EQ(noNode.status, 1);
    EXPECT_NE(ParseJson(noNode)["messages"].dump().find("caf\xC3\xA9/hidraw0"), std::string::npos)
        << noNode.out;
    // A path that is UTF-8 has no second field.
    const Result plain = RunTool({"--simulate", "readout", "--dir", m_dir.string(), "--json"});
    EXPECT_FALSE(ParseJson(plain).contains("readoutFileBytes"));
    EXPECT_FALSE(ParseJson(plain).contains("destinationFileBytes"));
}

}  // namespace
}  // namespace tarvik::cli

#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

namespace tarvik::cli {

// What stands for the PC's time in a command's output. The PC's clock, not
// the device, names a readout file (SERIAL_YYYYMMDD_HHMMSS.txt) and dates it
// on its "Readout Date" line, so a replay, run later, cannot repeat it; every
// other byte it can.
constexpr const char* kPcTime = "{pc time}";
// What stands for the folder a run's readout file went into.
constexpr const char* kReadoutFolder = "{dir}";

// The --json output of a command with the PC's time in the readout file's
// names replaced, and the folder it went into. A name without the time stamp
// in its place fails the test.
inline nlohmann::json WithoutPcTime(nlohmann::json report, const std::filesystem::path& folder) {
    static const std::regex kStampedName(R"(([^/]*_)\d{8}_\d{6}(\.txt))");
    for (const char* key : {"readoutFile", "destinationFile"}) {
        if (!report.contains(key)) {
            continue;
        }
        std::string name = report[key].get<std::string>();
        const std::string prefix = folder.string() + "/";
        const bool inFolder = name.rfind(prefix, 0) == 0;
        if (inFolder) {
            name.erase(0, prefix.size());
        }
        std::smatch parts;
        EXPECT_TRUE(std::regex_match(name, parts, kStampedName)) << key << ": " << name;
        report[key] = (inFolder ? std::string(kReadoutFolder) + "/" : std::string()) +
                      parts[1].str() + kPcTime + parts[2].str();
    }
    return report;
}

// A readout file with the PC's time on its "Readout Date" line replaced.
inline std::string ReadoutWithoutPcTime(const std::string& text) {
    static const std::regex kDateLine(R"((Readout Date\s+)\d{4}-\d\d-\d\d \d\d:\d\d:\d\d(\r?))");
    std::istringstream lines(text);
    std::string result;
    std::string line;
    bool dated = false;
    while (std::getline(lines, line)) {
        std::smatch parts;
        if (!dated && std::regex_match(line, parts, kDateLine)) {
            line = parts[1].str() + kPcTime + parts[2].str();
            dated = true;
        }
        result += line + "\n";
    }
    EXPECT_TRUE(dated) << "no Readout Date line in\n" << text;
    return result;
}

}  // namespace tarvik::cli

// Every capture kept under tests/fixtures/replay, replayed through tarvik-cli,
// gives the --json output (and the readout file) of the run that recorded it.
// scripts/record-replay-fixture.sh records one; README.md says how to add one
// from a capture someone sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "replay_output.h"
#include "support/temp_directory.h"

namespace tarvik::cli {
namespace {

const fs::path kFixtures = fs::path(TARVIK_SOURCE_DIR) / "tests" / "fixtures" / "replay";

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The fixtures' names: NAME.pcapng, with NAME.args and NAME.json beside it.
std::vector<std::string> FixtureNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kFixtures)) {
        if (entry.path().extension() == ".pcapng") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The command of a fixture, an argument a line, with {dir} standing for the
// folder the readout file goes into and {fixtures} for the fixtures' own.
std::vector<std::string> FixtureCommand(const fs::path& base, const fs::path& scratch) {
    std::vector<std::string> args;
    std::istringstream lines(ReadText(base.string() + ".args"));
    for (std::string line; std::getline(lines, line);) {
        for (const auto& [word, value] :
             {std::pair<std::string, std::string>{"{dir}", scratch.string()},
              {"{fixtures}", kFixtures.string()}}) {
            for (auto at = line.find(word); at != std::string::npos; at = line.find(word, at)) {
                line.replace(at, word.size(), value);
                at += value.size();
            }
        }
        args.push_back(line);
    }
    return args;
}

class ReplayFixture : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { m_scratch = test::MakeTempDirectory("tarvik-replay-"); }
    void TearDown() override { fs::remove_all(m_scratch); }

    fs::path m_scratch;
};

TEST_P(ReplayFixture, GivesTheOutputOfTheRunThatRecordedIt) {
    const fs::path base = kFixtures / GetParam();
    std::vector<std::string> args = {"--replay", base.string() + ".pcapng", "--no-history",
                                     "--json"};
    const std::vector<std::string> command = FixtureCommand(base, m_scratch);
    args.insert(args.end(), command.begin(), command.end());
    const nlohmann::json expected = nlohmann::json::parse(ReadText(base.string() + ".json"));

    const Result result = RunTool(args);

    EXPECT_EQ(result.status, expected.at("ok").get<bool>() ? 0 : 1) << result.err;
    EXPECT_EQ(WithoutPcTime(ParseJson(result), m_scratch).dump(2), expected.dump(2));
    const fs::path readout = base.string() + ".readout.txt";
    if (fs::exists(readout)) {
        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(m_scratch)) {
            written.push_back(entry.path());
        }
        ASSERT_EQ(written.size(), 1u) << "one readout file";
        EXPECT_EQ(ReadoutWithoutPcTime(ReadText(written[0])), ReadText(readout));
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, ReplayFixture, testing::ValuesIn(FixtureNames()),
                         [](const testing::TestParamInfo<std::string>& fixture) {
                             std::string name = fixture.param;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
                             return name;
                         });

}  // namespace
}  // namespace tarvik::cli

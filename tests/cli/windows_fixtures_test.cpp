// The Windows build, run under wine, is held to what this build makes from
// examples/profile.json, kept under tests/fixtures/windows: the info output
// and the readout file, the PC's time on its "Readout Date" line kept as
// {pc time}. This build must still make them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "replay_output.h"
#include "support/temp_directory.h"

namespace tarvik::cli {
namespace {

const fs::path kSource = fs::path(TARVIK_SOURCE_DIR);
const std::string kProfile = "--simulate=" + (kSource / "examples" / "profile.json").string();

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Fixture(const std::string& name) {
    return ReadText(kSource / "tests" / "fixtures" / "windows" / name);
}

TEST(WindowsFixtures, AreWhatThisBuildMakesFromTheExampleProfile) {
    const Result info = RunTool({kProfile, "--no-history", "info"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, Fixture("profile.info.txt"));

    const fs::path folder = test::MakeTempDirectory("tarvik-windows-fixtures-");
    const Result readout = RunTool({kProfile, "--no-history", "readout", "--dir", folder.string()});
    EXPECT_EQ(readout.status, 0) << readout.err;
    std::vector<fs::path> written;
    for (const auto& entry : fs::directory_iterator(folder)) {
        written.push_back(entry.path());
    }
    ASSERT_EQ(written.size(), 1u) << "one readout file";
    const std::string text = ReadText(written[0]);
    fs::remove_all(folder);
    EXPECT_EQ(ReadoutWithoutPcTime(text), Fixture("profile.readout.txt"));
}

}  // namespace
}  // namespace tarvik::cli

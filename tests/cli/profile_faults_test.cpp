// A profile's "faults" rehearse a flaky device through the command line: the
// command stops with the message the device caused, and what it read before
// is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli_app.h"

namespace tarvik::cli {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under the system temp directory. The name joins the run's random
// seed with the test's name, so tests in one run never share a profile or readout files.
class ProfileFaults : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_dir =
            fs::temp_directory_path() /
            ("tarvik-faults-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
             "-" + test->name());
        // create_directories does not fail when the folder is already there, as it can be after an
        // earlier run with the same seed.
        fs::create_directories(m_dir);
    }
    // Removes the profile and any readout files that the command wrote.
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs tarvik-cli on a virtual Wardpost with these faults.
    int Run(const std::string& faults, std::vector<std::string> args) {
        // Each call rewrites the same profile, so a test can call Run several times with different
        // faults.
        const fs::path profile = m_dir / "profile.json";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before RunCli reads it. The faults text goes in as it is and must be JSON itself:
        // "[...]" gives {"faults": [...]}.
        std::ofstream(profile) << R"({"faults": )" << faults << "}";
        args.insert(args.begin(), "--simulate=" + profile.string());
        std::ostringstream out;
        std::ostringstream err;
        // The outputs are kept in members so that failed expectations can print standard error.
        const int status = RunCli(args, out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    // Looks only at the top level of the folder. The ".txt" check leaves out profile.json.
    std::vector<fs::path> ReadoutFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            if (entry.path().extension() == ".txt") {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    fs::path m_dir;
    std::string m_out;
    std::string m_err;
};

TEST_F(ProfileFaults, StopTheCommandWithTheDevicesMessage) {
    const struct {
        const char* faults;
        const char* command;
        const char* err;  // part of standard error
    } cases[] = {
        {R"([{"on": "VR", "fault": "error-report", "number": 4}])", "info",
         "Update Error:\nInvalid checksum"},
        {R"([{"on": "SR", "fault": "spontaneous"}])", "info", "Illegal response to SR command"},
        {R"([{"on": "WC", "fault": "wrong-id", "id": 14}])", "counters", "Illegal response from"},
        {R"([{"on": "any", "after": 2, "fault": "garbage"}])", "info",
         "Action terminated due to USB interface timeout"},
        {R"([{"on": "WG", "fault": "replug", "ms": 100}])", "counters",
         "Action terminated due to USB interface timeout"},
    };
    // All cases share one test, so SCOPED_TRACE tags each failure with the faults that caused it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        // A device fault ends with status 1. A malformed profile gives 2 instead, as the last test
        // shows.
        EXPECT_EQ(Run(c.faults, {c.command}), 1) << m_err;
        EXPECT_NE(m_err.find(c.err), std::string::npos) << m_err;
    }
}

// Every request is answered 30 ms late, yet the command still exits 0.
TEST_F(ProfileFaults, LateAnswerWithinTheTimeoutIsNoFault) {
    EXPECT_EQ(Run(R"([{"on": "any", "fault": "late", "ms": 30, "repeat": true}])", {"counters"}), 0)
        << m_err;
}

TEST_F(ProfileFaults, ReadoutKeepsTheRecordsBeforeTheFault) {
    // Twenty events: the first WA answer is the device's error report, so the
    // eight records of the WR answer are all the file can hold.
    std::string events = "[";
    // Builds "[16384,32768,...]": twenty multiples of 0x4000, with a comma before each one but the
    // first.
    for (int i = 0; i < 20; ++i) {
        events += (i == 0 ? "" : ",") + std::to_string(0x4000 * (i + 1));
    }
    events += "]";
    const fs::path profile = m_dir / "profile.json";
    // Written by hand rather than through Run, because this profile needs an "events" key beside
    // "faults".
    std::ofstream(profile)
        << R"({"events": )" << events
        << R"(, "faults": [{"on": "WA", "fault": "error-report", "number": 5}]})";
    std::ostringstream out;
    std::ostringstream err;
    // The command fails even though the readout file is still written.
    EXPECT_EQ(
        RunCli({"--simulate=" + profile.string(), "readout", "--dir", m_dir.string()}, out, err),
        1);
    EXPECT_NE(err.str().find("Flash programming failed"), std::string::npos) << err.str();
    const std::vector<fs::path> files = ReadoutFiles();
    // ASSERT stops the test here, so files[0] is never read from an empty list.
    ASSERT_EQ(files.size(), 1u);
    std::ifstream file(files[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The offset 16 skips "Events List:" (12 characters) and the two CRLF pairs that follow it
    // (4).
    const std::string list = text.substr(text.find("Events List:\r\n\r\n") + 16);
    // Each record ends its own line, so eight line feeds mean eight records.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 8) << list;
    // The list ends on a line feed, so the last record was written whole.
    EXPECT_EQ(list.back(), '\n');
}

TEST_F(ProfileFaults, ReadoutCutShortByAReplugSaysOnceThatTheFileIsIncomplete) {
    // 500 events: the fifth WA is carried out, then the device leaves the bus
    // for 800 ms and its answer is lost.
    std::string events = "[";
    for (int i = 0; i < 500; ++i) {
        // i % 28 + 1 cycles through 1..28, so the 500 values repeat the multiples 0x4000 to 28 ×
        // 0x4000.
        events += (i == 0 ? "" : ",") + std::to_string(0x4000 * (i % 28 + 1));
    }
    events += "]";
    const fs::path profile = m_dir / "profile.json";
    std::ofstream(profile)
        << R"({"events": )" << events
        << R"(, "faults": [{"on": "WA", "after": 5, "fault": "replug", "ms": 800}]})";
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(
        RunCli({"--simulate=" + profile.string(), "readout", "--dir", m_dir.string()}, out, err),
        1);
    const std::vector<fs::path> files = ReadoutFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string incomplete =
        "The readout file " + files[0].string() + " is incomplete: it holds 40 events.\n";
    const std::string said = err.str();
    // The message must be there, and a second search from just past it must find nothing, so it is
    // printed exactly once.
    const std::size_t at = said.find(incomplete);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(incomplete, at + 1), std::string::npos) << said;
    EXPECT_NE(said.find("Action terminated due to USB interface timeout"), std::string::npos)
        << said;
}

// A malformed entry is a usage error (status 2). The message names it by its zero-based index:
// faults[1] is the second entry, the "late" one without "ms".
TEST_F(ProfileFaults, MalformedEntryIsAUsageErrorNamingIt) {
    EXPECT_EQ(Run(R"([{"on": "WA", "fault": "drop"}, {"on": "WA", "fault": "late"}])", {"info"}),
              2);
    EXPECT_NE(m_err.find(R"("faults[1]": the fault "late" needs "ms")"), std::string::npos)
        << m_err;
}

}  // namespace
}  // namespace tarvik::cli

/*
 * Checks how readout treats the folder given with --dir. A missing folder, or a path that is a
 * plain file, is refused with status 2 and a three-line message before any login, and nothing is
 * created. On non-Windows systems, a folder without write permission is refused the same way. A
 * writable folder receives a file whose name begins with WD. The fixture comes from cli_runner.h
 * as CliTest and supplies m_dir and RunTool.
 */
#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "cli_runner.h"

namespace tarvik::cli {
namespace {

using ReadoutFolder = CliTest;

// A folder where no readout file can be made is refused as bad input before
// the device is logged in: nothing is read, nothing is written.
TEST_F(ReadoutFolder, FolderThatCannotTakeTheFileIsRefusedBeforeTheLogin) {
    const fs::path file = m_dir / "plain-file";
    std::ofstream(file) << "not a folder";
    const struct {
        const char* name;
        fs::path folder;
        const char* reason;
    } cases[] = {
        {"missing", m_dir / "missing", "No such file or directory"},
        {"a file", file, "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result =
            RunTool({"--simulate", "-v", "readout", "--dir", c.folder.string(), "--json"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "readout: Can not make files in the folder\nFolder: " +
                                  c.folder.string() + "\nReason: " + c.reason + "\n");
        EXPECT_EQ(result.out, "");
    }
    // The refusal must not create the missing folder as a side effect.
    EXPECT_EQ(fs::exists(m_dir / "missing"), false);
}

#ifndef _WIN32
TEST_F(ReadoutFolder, FolderWithoutWriteAccessIsRefused) {
    // Root ignores permission bits, so the refusal could never happen and the test is skipped.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write into any folder";
    }
    const fs::path locked = m_dir / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const Result result = RunTool({"--simulate", "readout", "--dir", locked.string()});
    // Write access is given back straight after the run, before any check, so the folder stays
    // removable whatever the checks find.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("\nFolder: " + locked.string() + "\nReason: Permission denied\n"),
              std::string::npos)
        << result.err;
}
#endif

TEST_F(ReadoutFolder, WritableFolderTakesTheReadoutFile) {
    const Result result = RunTool({"--simulate", "readout", "--dir", m_dir.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    // The file goes directly into the given folder, and its name starts with WD.
    EXPECT_NE(result.out.find("Readout file: " + m_dir.string() + "/WD"), std::string::npos)
        << result.out;
}

}  // namespace
}  // namespace tarvik::cli

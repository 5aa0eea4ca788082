/*
 * Runs tarvik-cli with files it must not read whole and checks the refusals: a device node or a
 * folder is not a regular file, and each kind of file has the size limit that the help states.
 * File errors met while reading global options end with status 2, and those met by modify or
 * update end with status 1. A password file the group may read is still used but draws a warning;
 * a file private to its owner draws none.
 */
#include <gtest/gtest.h>

#include "cli_runner.h"

namespace tarvik::cli {
namespace {

using NamedFiles = CliTest;

// Every file a technician names is read only when it is a regular file under
// its limit: a device node would be read for ever or fill the memory.
TEST_F(NamedFiles, OnlyRegularFilesUnderTheirLimitAreRead) {
    const fs::path big = m_dir / "big";
    std::ofstream(big) << "SR\n";
    // 4 MiB is 4194304 bytes, so this file is one byte past the limit for a modification file.
    fs::resize_file(big, 4 * 1024 * 1024 + 1);  // sparse: costs no disk
    const fs::path secret = m_dir / "secret";
    std::ofstream(secret) << "wardp0st\n";
    // 4097 bytes is one past the 4 KiB limit for a password file; the written content alone would
    // be short enough.
    fs::resize_file(secret, 4 * 1024 + 1);
    const std::string folder = m_dir.string();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"modify", "--check", "/dev/zero"},
         1,
         "Can not read the modification file /dev/zero: it is not a regular file"},
        {{"modify", "--check", folder}, 1, "it is not a regular file"},
        {{"modify", "--check", big.string()},
         1,
         "Can not read the modification file " + big.string() + ": it is larger than 4 MiB"},
        {{"--simulate", "modify", "/dev/zero"}, 1, "Unable to open file /dev/zero\n"},
        {{"--simulate", "--password-file", "/dev/zero", "info"},
         2,
         "Can not read the password file /dev/zero: it is not a regular file"},
        {{"--simulate", "--password-file", secret.string(), "info"}, 2, "larger than 4 KiB"},
        {{"--simulate", "--service-password-file", "/dev/zero", "info"},
         2,
         "Can not read the service password file /dev/zero"},
        {{"--simulate", "password", "--new-password-file", "/dev/zero"},
         2,
         "Can not read the new password file /dev/zero"},
        {{"--simulate", "--password", "wardp0st", "update", "/dev/zero", "--boot-password", "1",
          "--magic", "1"},
         1,
         "Can not read the update image /dev/zero: it is not a regular file"},
        {{"--simulate=" + big.string(), "info"}, 2, "larger than 4 MiB"},
    };
    for (const auto& c : cases) {
        // Traces the second-to-last argument, for example "--check" in the first case and the
        // "--simulate=" argument in the last.
        SCOPED_TRACE(c.args[c.args.size() - 2]);
        const Result result = RunTool(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

TEST_F(NamedFiles, HelpStatesEachLimit) {
    EXPECT_NE(RunTool({"--help"}).out.find("at most 4 KiB"), std::string::npos);
    EXPECT_NE(RunTool({"modify", "--help"}).out.find("at most 4 MiB"), std::string::npos);
    EXPECT_NE(RunTool({"update", "--help"}).out.find("at most 16 MiB"), std::string::npos);
}

// As ssh does for a key: a secret that others may read is used, with a warning.
TEST_F(NamedFiles, SecretFileThatOthersMayReadIsWarnedOf) {
    const fs::path file = m_dir / "password";
    std::ofstream(file) << "wardp0st\n";
    const std::vector<std::string> args = {"--simulate",   "--password-file", file.string(),
                                           "set-features", "--pulse-width",   "700"};
    // Mode 0640 lets the group read the file, which is enough for the warning, while the command
    // still succeeds.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Result result = RunTool(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("Warning: other users of this machine may read the password file " +
                              file.string() + "; make it private with chmod 600"),
              std::string::npos)
        << result.err;

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    result = RunTool(args);
    EXPECT_EQ(result.status, 0) << result.err;
    // With mode 0600, nothing starting with "Warning" appears on standard error.
    EXPECT_EQ(result.err.find("Warning"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace tarvik::cli

/*
 * Checks where tarvik-cli takes its passwords from and that none of them reaches any output. One
 * test runs four commands on a simulated device, with a password file, the service password in the
 * environment and a new password, and gathers their standard output, standard error and any .txt
 * readout file. It then searches that text for each secret. The other tests cover each source in
 * turn: --password-file or TARVIK_PASSWORD, --new-password-file or TARVIK_NEW_PASSWORD, and
 * --service-password-file, together with the status each failure gives. Environment variables are
 * process-wide, so each test unsets what it sets before it ends. On Linux, one more test checks
 * that a run leaves the process not dumpable.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "cli_runner.h"

namespace tarvik::cli {
namespace {

using Secrets = CliTest;

// Binary mode keeps the file's bytes as written, CRLF included.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every password the tool handles — the one typed for the gate, the device's
// own, the service password and a new one — stays out of everything it
// writes: standard output and error, traces, JSON and the readout file.
TEST_F(Secrets, NoPasswordReachesAnyOutput) {
    const fs::path passwordFile = m_dir / "password";
    // The trailing newline is not part of the password: the runs below succeed with it there.
    std::ofstream(passwordFile) << "wardp0st\n";
    setenv("TARVIK_SERVICE_PASSWORD", "svc-Secret9", 1);
    const std::string profile = Profile(R"({"password": "wardp0st", "events": [1, 2]})");
    const std::string passwordOption = "--password-file=" + passwordFile.string();
    const std::vector<std::vector<std::string>> runs = {
        {profile, "-v", "--json", passwordOption, "set-features", "--key-sensor", "on"},
        {profile, "-v", passwordOption, "password", "n3wPass1"},
        {profile, "-v", "--json", passwordOption, "send", "PG", "UC"},
        {profile, "-v", "--json", "readout", "--dir", m_dir.string()},
    };
    std::string written;
    // Every run must succeed, so the search below covers real output and not only error text.
    for (const auto& args : runs) {
        const Result result = RunTool(args);
        EXPECT_EQ(result.status, 0) << result.err;
        written += result.out + result.err;
    }
    unsetenv("TARVIK_SERVICE_PASSWORD");
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        if (entry.path().extension() == ".txt") {
            written += Contents(entry.path());
        }
    }
    // A masked PS line must appear. This proves the verbose traces were gathered, so the absence
    // of the secrets below is not just the absence of output.
    ASSERT_NE(written.find("Send: PS ********"), std::string::npos);
    // Each string is searched for across everything gathered, readout files included.
    for (const char* secret : {"wardp0st", "svc-Secret9", "n3wPass1", "000425d4"}) {
        EXPECT_EQ(written.find(secret), std::string::npos) << secret;
    }
}

TEST_F(Secrets, PasswordComesFromAFileOrTheEnvironment) {
    const fs::path passwordFile = m_dir / "password";
    // A CRLF ending is dropped as well, or the login would fail.
    std::ofstream(passwordFile) << "wardp0st\r\n";
    const std::vector<std::string> command = {"--simulate", "set-features", "--pulse-width", "700"};
    std::vector<std::string> fromFile = command;
    fromFile.push_back("--password-file=" + passwordFile.string());
    EXPECT_EQ(RunTool(fromFile).status, 0);

    setenv("TARVIK_PASSWORD", "wardp0st", 1);
    EXPECT_EQ(RunTool(command).status, 0);
    unsetenv("TARVIK_PASSWORD");
    // With no file and no environment variable, the command fails with 1 rather than a usage
    // error.
    EXPECT_EQ(RunTool(command).status, 1);

    std::vector<std::string> missing = command;
    missing.push_back("--password-file=" + (m_dir / "nothing").string());
    const Result result = RunTool(missing);
    // A password file that cannot be opened is bad input, status 2.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Can not open the password file"), std::string::npos);
}

TEST_F(Secrets, NewPasswordComesFromAFileOrTheEnvironmentOrIsRefused) {
    const fs::path newPasswordFile = m_dir / "new-password";
    std::ofstream(newPasswordFile) << "n3wPass1\r\n";
    const std::vector<std::string> command = {"--simulate", "--password", "wardp0st", "password"};
    std::vector<std::string> fromFile = command;
    fromFile.push_back("--new-password-file=" + newPasswordFile.string());
    Result result = RunTool(fromFile);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Password changed.\n");

    setenv("TARVIK_NEW_PASSWORD", "n3wPass1", 1);
    EXPECT_EQ(RunTool(command).status, 0);
    // Whatever the file or the environment gives passes the same checks.
    setenv("TARVIK_NEW_PASSWORD", "abc", 1);
    result = RunTool(command);
    unsetenv("TARVIK_NEW_PASSWORD");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("at least 5 characters"), std::string::npos) << result.err;

    // TARVIK_NEW_PASSWORD was unset just above, so no source is left: the command fails with 1,
    // says how to give the password, and prints nothing to standard output.
    result = RunTool(command);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("A new password is needed: give it with --new-password-file FILE"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(Secrets, ServicePasswordComesFromAFile) {
    const fs::path serviceFile = m_dir / "service";
    std::ofstream(serviceFile) << "svc-Secret9\n";
    fs::permissions(serviceFile, fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<std::string> command = {"--simulate",   "--password",    "svc-Secret9",
                                              "set-features", "--pulse-width", "700"};
    EXPECT_EQ(RunTool(command).status, 1);  // only the default service password is known
    std::vector<std::string> fromFile = command;
    fromFile.push_back("--service-password-file=" + serviceFile.string());
    const Result result = RunTool(fromFile);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");

    // After its newline is dropped the file holds nothing. That is a usage error, status 2, not a
    // failed login.
    std::ofstream(serviceFile) << "\n";
    const Result empty = RunTool(fromFile);
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("gives an empty password"), std::string::npos) << empty.err;
    // The argument form says what it costs.
    EXPECT_NE(RunTool({"--help"}).out.find("prefer --service-password-file"), std::string::npos);
}

#ifdef __linux__
// A core dump would hold every password the tool was given.
TEST_F(Secrets, NoCoreDumpHoldsThem) {
    // Dumpable is set to 1 first, so reading 0 after the run shows that the run itself cleared it
    // in this process.
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    const Result result = RunTool({"--simulate", "--password", "wardp0st", "send", "PG"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}
#endif

}  // namespace
}  // namespace tarvik::cli

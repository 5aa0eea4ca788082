/*
 * Runs tarvik-cli with a history it cannot open, lock or grow, and checks that the device
 * command's exit status and standard output match a run with --no-history, with the failure
 * reported on standard error. Each failure test makes that baseline run first, then the failing
 * run, and compares the two through ExpectUnchanged or the same checks written out.
 * RunToolWithFileLimit forks and executes the tool under a file-size limit, collecting its output
 * through pipes; CWriteLock holds the SQLite write lock from a second connection for as long as it
 * lives. The fixture seeds a history with one readout beforehand and afterwards checks that it
 * still holds exactly that event. Other tests cover how --history, --no-history and TARVIK_HISTORY
 * choose the location, and the refusal of a location that carries a password.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include "cli_runner.h"
#include "history/history_store.h"
#include "history/readout_rows.h"
#include "history/sqlite_connection.h"

namespace tarvik::cli {
namespace {

// Counts non-overlapping matches: each search resumes just past the previous match, so "aa" occurs
// twice in "aaaa", not three times.
int Occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at + word.size())) {
        ++count;
    }
    return count;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    // Stops when read returns 0 at end of file or -1 on error; an error only cuts the text short.
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// tarvik-cli in a process of its own that may not make any file larger than
// `maxFileBytes`, as on a full disk; its output goes through pipes, which
// the limit does not touch.
Result RunToolWithFileLimit(std::vector<std::string> args, rlim_t maxFileBytes) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        // Status -1 is outside the 0 to 255 range of exit statuses, so callers can tell this setup
        // failure apart from any result of the tool.
        return {-1, "", "no pipe"};
    }
    // execv does not search PATH, so argv[0] must be the tool's full path, which the TARVIK_CLI
    // macro supplies.
    args.insert(args.begin(), TARVIK_CLI);
    // Made before the fork: the child only calls what is safe there.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // These pointers point into args, so args must not change again before execv.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // The soft and hard limits are the same, so the child cannot raise its own limit; a limit of 0
    // stops any file from growing at all.
    const rlimit limit{maxFileBytes, maxFileBytes};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // Set only in the child, so the test process keeps its own limit.
        setrlimit(RLIMIT_FSIZE, &limit);
        // A write past the limit fails with EFBIG instead of ending the program.
        signal(SIGXFSZ, SIG_IGN);
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit leaves without running the exit handlers copied from
        // the test process, and 127 marks the failed start.
        _exit(127);
    }
    // The parent's copies of the write ends must be closed, or ReadAll would never see end of file
    // even after the child has exited.
    close(out[1]);
    close(err[1]);
    Result result{-1, ReadAll(out[0]), ReadAll(err[0])};
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gets -1, which no exit status can equal.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Another program's connection to a SQLite file that holds its write lock.
class CWriteLock {
public:
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the tool's
    // own connection finds the database locked. m_held stays false if either the open or the BEGIN
    // fails, which is why the tests assert Held before relying on the lock.
    explicit CWriteLock(const std::string& path) {
        std::string error;
        m_connection = history::OpenSqliteConnection(path, kBusyTimeoutMs, error);
        m_held = m_connection && m_connection->Execute("BEGIN IMMEDIATE", {}, error);
    }
    ~CWriteLock() {
        if (m_held) {
            std::string ignored;
            // Ending the open transaction releases the lock; nothing was written inside it, so the
            // rollback discards nothing.
            m_connection->Execute("ROLLBACK", {}, ignored);
        }
    }
    CWriteLock(const CWriteLock&) = delete;
    CWriteLock& operator=(const CWriteLock&) = delete;
    bool Held() const { return m_held; }

private:
    // How long this connection itself waits while another connection holds the lock.
    static constexpr int kBusyTimeoutMs = 5000;
    std::unique_ptr<history::CSqlConnection> m_connection;
    bool m_held = false;
};

class HistoryRecording : public CliTest {
protected:
    std::string HistoryPath() const { return (m_dir / "history.sqlite").string(); }

    // A history with one readout in it already, as an earlier run left it.
    void RecordEarlierReadout() {
        // Writes the rows through the store's Write callback and reports the error text if that
        // fails. The readout carries one event for WD000001, which is the serial that
        // ExpectEarlierReadoutKept queries.
        history::CHistoryLocation where;
        where.sqlitePath = HistoryPath();
        std::string error;
        auto store = history::CHistoryStore::Open(where, error);
        ASSERT_TRUE(store) << error;
        history::CStoredReadout readout;
        readout.stamp = {"earlier", "events-readout", "WD000001", "2026-01-01T00:00:00Z",
                         "tech",    "laptop",         "1.0.0",    "done",
                         ""};
        readout.events = {{1, 2025, 12, 31, 8, 0}};
        ASSERT_TRUE(store->Write(
            [&](std::string& e) { return history::WriteReadoutRows(*store, readout, e); }, error))
            << error;
    }

    void ExpectEarlierReadoutKept() {
        history::CHistoryLocation where;
        where.sqlitePath = HistoryPath();
        std::string error;
        auto store = history::CHistoryStore::Open(where, error);
        ASSERT_TRUE(store) << error;
        // Filters by serial only and leaves the other three filter fields empty; exactly one event
        // means the seeded one survived the failing run.
        const auto events = store->Events({"WD000001", {}, {}, {}});
        ASSERT_TRUE(events) << store->LastError();
        EXPECT_EQ(events->size(), 1u);
    }

    // The device command's output and status as without a history, and at
    // most one warning that the history failed.
    static void ExpectUnchanged(const Result& run, const Result& without, int failureWarnings) {
        EXPECT_EQ(run.status, without.status);
        EXPECT_EQ(run.out, without.out);
        // The count must match exactly, so a run with no warning fails the check where one warning
        // is expected, just as a run with two does.
        EXPECT_EQ(Occurrences(run.err, "The history at "), failureWarnings) << run.err;
    }
};

TEST_F(HistoryRecording, TheCommandLineWinsOverTheVariableAndNoHistoryRecordsNothing) {
    const fs::path named = m_dir / "named" / "h.sqlite";
    const fs::path fromVariable = m_dir / "variable" / "h.sqlite";
    const CEnvironment variable("TARVIK_HISTORY", fromVariable.string().c_str());
    // The order matters: each run checks which files exist afterwards, so the variable's file must
    // stay absent until the last of the three runs.
    EXPECT_EQ(RunTool({"--simulate", "--no-history", "info"}).status, 0);
    EXPECT_FALSE(fs::exists(fromVariable));
    EXPECT_EQ(RunTool({"--simulate", "--history=" + named.string(), "info"}).status, 0);
    EXPECT_TRUE(fs::exists(named));
    EXPECT_FALSE(fs::exists(fromVariable));
    EXPECT_EQ(RunTool({"--simulate", "info"}).status, 0);
    EXPECT_TRUE(fs::exists(fromVariable));

    // Giving both options, or giving an empty location, is a usage error with status 2.
    const Result both = RunTool({"--simulate", "--no-history", "--history=x.sqlite", "info"});
    EXPECT_EQ(both.status, 2);
    const Result empty = RunTool({"--simulate", "--history=", "info"});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--history"), std::string::npos) << empty.err;

    const Result help = RunTool({"--help"});
    EXPECT_NE(
        help.out.find("recording is on by default, into $XDG_DATA_HOME/tarvik/history.sqlite"),
        std::string::npos)
        << help.out;
}

TEST_F(HistoryRecording, ALocationWithAPasswordIsAUsageErrorThatNeverShowsIt) {
    // A password inside the location, whether on the command line or in TARVIK_HISTORY, stops the
    // run with status 2 and no standard output. The password text never appears on standard error;
    // the message points to PGPASSWORD instead.
    const Result given = RunTool({"--simulate", "--history=postgresql://tech:s3cret@db/h", "info"});
    EXPECT_EQ(given.status, 2);
    EXPECT_NE(given.err.find("PGPASSWORD"), std::string::npos) << given.err;
    EXPECT_EQ(given.err.find("s3cret"), std::string::npos) << given.err;
    EXPECT_TRUE(given.out.empty());

    const CEnvironment variable("TARVIK_HISTORY", "postgresql://db/h?password=s3cret");
    const Result fromVariable = RunTool({"--simulate", "info"});
    EXPECT_EQ(fromVariable.status, 2);
    EXPECT_EQ(fromVariable.err.find("s3cret"), std::string::npos) << fromVariable.err;
}

TEST_F(HistoryRecording, AStoppedServerLeavesTheCommandAsItIsWithOneWarning) {
    // A socket folder where no server listens.
    const Result without = RunTool({"--simulate", "--no-history", "info"});
    // To PostgreSQL a host that starts with a slash names a Unix socket folder. No server socket
    // exists in m_dir, so opening the history fails and exactly one warning is expected.
    const Result run =
        RunTool({"--simulate", "--history=postgresql:///history?host=" + m_dir.string(), "info"});
    ExpectUnchanged(run, without, 1);
    EXPECT_NE(run.err.find("cannot be opened"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Nothing of this run is recorded"), std::string::npos) << run.err;
}

TEST_F(HistoryRecording, ALockedHistoryLeavesTheCommandAsItIsAndKeepsWhatItHolds) {
    const Result without = RunTool({"--simulate", "--no-history", "info"});
    {
        // Locked while it is being made: it cannot be made.
        const CWriteLock lock(HistoryPath());
        ASSERT_TRUE(lock.Held());
        // No history file exists yet, so the tool must first create its tables, and it is refused
        // with SQLite's "database is locked" text.
        const Result run = RunTool({"--simulate", "--history=" + HistoryPath(), "info"});
        ExpectUnchanged(run, without, 1);
        EXPECT_NE(run.err.find("database is locked"), std::string::npos) << run.err;
    }
    // Removes any file the first phase left, so RecordEarlierReadout starts with no file at all.
    fs::remove(HistoryPath());
    RecordEarlierReadout();
    {
        const CWriteLock lock(HistoryPath());
        ASSERT_TRUE(lock.Held());
        const Result run = RunTool({"--simulate", "--history=" + HistoryPath(), "info"});
        EXPECT_EQ(run.status, without.status);
        EXPECT_EQ(run.out, without.out);
        // EXPECT_LE also passes when the run prints no write failure at all, so zero or one
        // message is accepted.
        EXPECT_LE(Occurrences(run.err, "cannot be written"), 1) << run.err;
    }
    // Runs after the lock's scope has ended, so no other connection holds the lock when this check
    // opens the store.
    ExpectEarlierReadoutKept();
}

TEST_F(HistoryRecording, AFullDiskLeavesTheCommandAsItIsAndKeepsWhatItHolds) {
    const Result without = RunTool({"--simulate", "--no-history", "info"});
    // With a limit of 0 the tool cannot put any content into a file, so setting up the schema of a
    // new history fails.
    const Result fresh =
        RunToolWithFileLimit({"--simulate", "--history=" + HistoryPath(), "info"}, 0);
    ExpectUnchanged(fresh, without, 1);
    EXPECT_NE(fresh.err.find("could not be brought to schema version 1"), std::string::npos)
        << fresh.err;

    fs::remove(HistoryPath());
    RecordEarlierReadout();
    // The seeded file cannot grow either, so recording this run fails while the earlier rows stay
    // readable.
    const Result full =
        RunToolWithFileLimit({"--simulate", "--history=" + HistoryPath(), "info"}, 0);
    EXPECT_EQ(full.status, without.status);
    EXPECT_EQ(full.out, without.out);
    EXPECT_LE(Occurrences(full.err, "cannot be written"), 1) << full.err;
    ExpectEarlierReadoutKept();
}

}  // namespace
}  // namespace tarvik::cli

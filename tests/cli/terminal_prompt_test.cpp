// tarvik-cli as a technician runs it: at a terminal, where a password nobody
// gave is asked for and what is typed is not shown.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::cli {
namespace {

// The program on a pseudo-terminal of its own, which is its controlling
// terminal and its standard input, output and error.
class CTerminalRun {
public:
    explicit CTerminalRun(std::vector<std::string> args) {
        m_child = forkpty(&m_terminal, nullptr, nullptr, nullptr);
        if (m_child == 0) {
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(TARVIK_CLI));
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(TARVIK_CLI, argv.data());
            _exit(127);
        }
    }
    ~CTerminalRun() {
        if (m_child > 0 && m_status < 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        if (m_terminal >= 0) {
            close(m_terminal);
        }
    }
    CTerminalRun(const CTerminalRun&) = delete;
    CTerminalRun& operator=(const CTerminalRun&) = delete;

    bool Started() const { return m_child > 0; }

    // Reads what the program shows until `text` appears or it stops
    // showing anything for long; true when it appeared.
    bool WaitFor(const std::string& text) {
        while (m_shown.find(text, m_seen) == std::string::npos) {
            if (!ReadSome()) {
                return false;
            }
        }
        m_seen = m_shown.find(text, m_seen) + text.size();
        return true;
    }

    void Type(const std::string& keys) {
        ASSERT_EQ(write(m_terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Everything the terminal showed, and the exit status.
    std::string Finish() {
        while (ReadSome()) {
        }
        int status = 0;
        waitpid(m_child, &status, 0);
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return m_shown;
    }
    int Status() const { return m_status; }

private:
    bool ReadSome() {
        // Generous: a sanitized build on a loaded machine starts slowly.
        constexpr int kQuietMs = 20000;
        pollfd readable{m_terminal, POLLIN, 0};
        if (poll(&readable, 1, kQuietMs) <= 0) {
            return false;
        }
        char bytes[256];
        const ssize_t got = read(m_terminal, bytes, sizeof bytes);
        if (got <= 0) {
            return false;  // the program ended and closed the terminal
        }
        m_shown.append(bytes, static_cast<std::size_t>(got));
        return true;
    }

    int m_terminal = -1;
    pid_t m_child = -1;
    int m_status = -1;
    std::string m_shown;
    std::size_t m_seen = 0;
};

TEST(TerminalPrompt, AsksForThePasswordAndShowsNothingTyped) {
    CTerminalRun run({"--simulate", "set-features", "--pulse-width", "700"});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitFor("Password: "));
    run.Type("wardp0st\n");
    const std::string shown = run.Finish();
    EXPECT_EQ(run.Status(), 0) << shown;
    EXPECT_EQ(shown.find("wardp0st"), std::string::npos) << shown;
}

TEST(TerminalPrompt, AsksForTheNewPasswordTwiceAndRefusesTwoThatDiffer) {
    const struct {
        const char* again;
        int status;
        const char* says;
    } cases[] = {
        {"n3wPass1\n", 0, "Password changed."},
        {"n3wPass2\n", 1, "The two passwords do not match."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.again);
        CTerminalRun run({"--simulate", "--password", "wardp0st", "password"});
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("New password: "));
        run.Type("n3wPass1\n");
        ASSERT_TRUE(run.WaitFor("New password again: "));
        run.Type(c.again);
        const std::string shown = run.Finish();
        EXPECT_EQ(run.Status(), c.status) << shown;
        EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
        EXPECT_EQ(shown.find("n3wPass"), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace tarvik::cli

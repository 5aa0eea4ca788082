// tarvik-cli as a technician runs it: at a terminal, where a password nobody
// gave is asked for and what is typed is not shown, and where Ctrl-C and the
// other keys that send signals come from.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>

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
            // Ctrl-\ is tried below: no core file in the test's directory.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(TARVIK_CLI));
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(TARVIK_CLI, argv.data());
            _exit(127);
        }
        // The program's side of the terminal, kept open to look at its modes
        // after the program has gone.
        if (m_terminal >= 0) {
            m_programSide = open(ptsname(m_terminal), O_RDWR | O_NOCTTY);
        }
    }
    ~CTerminalRun() {
        if (m_child > 0 && m_status < 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        if (m_programSide >= 0) {
            close(m_programSide);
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
    void Signal(int signal) { kill(m_child, signal); }

    // Whether the terminal shows what is typed.
    bool Echoes() const {
        termios modes{};
        return tcgetattr(m_programSide, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
    }

    // Everything the terminal showed, and the exit status. The terminal
    // stays open on this side, so its end is the program's end.
    std::string Finish() {
        constexpr int kPollMs = 50;
        int status = 0;
        int quietMs = 0;
        while (waitpid(m_child, &status, WNOHANG) == 0) {
            quietMs = ReadSome(kPollMs) ? 0 : quietMs + kPollMs;
            if (quietMs >= kQuietMs) {
                kill(m_child, SIGKILL);
                waitpid(m_child, &status, 0);
            }
        }
        while (ReadSome(0)) {
        }
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        m_endingSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return m_shown;
    }
    int Status() const { return m_status; }
    // The signal that ended the program; 0 when it exited.
    int EndingSignal() const { return m_endingSignal; }

private:
    // Generous: a sanitized build on a loaded machine starts slowly.
    static constexpr int kQuietMs = 20000;

    bool ReadSome(int waitMs = kQuietMs) {
        pollfd readable{m_terminal, POLLIN, 0};
        if (poll(&readable, 1, waitMs) <= 0) {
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
    int m_programSide = -1;
    pid_t m_child = -1;
    int m_status = -1;
    int m_endingSignal = 0;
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

// Ctrl-C at a prompt cancels it at once: the command ends as Ctrl-C ends
// it, with nothing sent, and the terminal shows what is typed again.
TEST(TerminalPrompt, CtrlCAtAPromptEndsTheCommandWithNothingSent) {
    const struct {
        std::vector<std::string> args;
        const char* prompt;
    } cases[] = {
        {{"--simulate", "--verbose", "set-features", "--pulse-width", "700"}, "Password: "},
        {{"--simulate", "--verbose", "--password", "wardp0st", "password"}, "New password: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        CTerminalRun run(c.args);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor(c.prompt));
        run.Type("abc\x03");
        ASSERT_TRUE(run.WaitFor("Interrupted."));
        const std::string shown = run.Finish();
        EXPECT_EQ(run.Status(), 130) << shown;
        EXPECT_EQ(shown.find("Send: PW"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Send: PS"), std::string::npos) << shown;
        EXPECT_TRUE(run.Echoes());
    }
}

// Whatever ends the program at a prompt, the terminal shows what is typed
// afterwards.
TEST(TerminalPrompt, SignalsThatEndTheProgramAtAPromptLeaveTheTerminalEchoing) {
    const struct {
        const char* name;
        int signal;
        const char* keys;  // typed instead of sending the signal
    } cases[] = {
        {"Ctrl-\\", SIGQUIT, "\x1c"},
        {"SIGTERM", SIGTERM, nullptr},
        {"SIGHUP", SIGHUP, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTerminalRun run({"--simulate", "set-features", "--pulse-width", "700"});
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("Password: "));
        ASSERT_FALSE(run.Echoes());
        if (c.keys != nullptr) {
            run.Type(c.keys);
        } else {
            run.Signal(c.signal);
        }
        const std::string shown = run.Finish();
        EXPECT_EQ(run.EndingSignal(), c.signal) << shown;
        EXPECT_TRUE(run.Echoes());
    }
}

// A device and an update image for Ctrl-C during an update, in files of
// their own: the device takes one byte per command and answers each late, so
// that the transfer lasts while keys are pressed.
class CUpdateFiles {
public:
    explicit CUpdateFiles(const std::string& name)
        : m_profile(testing::TempDir() + name + ".json"),
          m_image(testing::TempDir() + name + ".bup") {
        std::ofstream(m_profile)
            << R"({"bootLoader": {"bytesPerCommand": 1, "reattachDelayMs": 2000},)"
            << R"( "faults": [{"on": "UD", "repeat": true, "fault": "late", "ms": 800}]})";
        const std::string image(64, '\x5a');
        std::string bytes;
        const auto put = [&bytes](std::uint32_t value, int width) {
            for (int i = 0; i < width; ++i) {
                bytes.push_back(static_cast<char>(value >> (8 * i)));
            }
        };
        // Hardware 2 at the default device's application start, magic 4660.
        put(2, 4);
        put(0, 4);
        put(0x00104000, 4);
        put(static_cast<std::uint32_t>(image.size()), 4);
        put(4660, 4);
        put(64 * 0x5a, 2);
        put(0, 2);
        std::ofstream(m_image, std::ios::binary) << bytes << image;
    }
    ~CUpdateFiles() {
        std::remove(m_profile.c_str());
        std::remove(m_image.c_str());
    }

    std::vector<std::string> Args() const {
        return {"--simulate=" + m_profile, "--verbose", "update",  m_image,
                "--boot-password",         "271828",    "--magic", "4660"};
    }

private:
    std::string m_profile;
    std::string m_image;
};

constexpr const char* kLeftInBootLoader =
    "The device was left in its boot loader without complete software.";

// Before the image is sent, Ctrl-C ends the update at once: nothing reaches
// the device's memory, and the device waiting in its boot loader is named.
TEST(UpdateInterrupt, CtrlCBeforeTheTransferEndsTheUpdateAtOnce) {
    const CUpdateFiles files("before-transfer");
    CTerminalRun run(files.Args());
    ASSERT_TRUE(run.Started());
    // The application's empty answer: it restarts into its boot loader.
    ASSERT_TRUE(run.WaitFor("Receive: UC"));
    run.Type("\x03");
    ASSERT_TRUE(run.WaitFor("Interrupted."));
    ASSERT_TRUE(run.WaitFor(kLeftInBootLoader));
    const std::string shown = run.Finish();
    EXPECT_EQ(run.Status(), 130) << shown;
    EXPECT_EQ(shown.find("Send: US"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Send: UD"), std::string::npos) << shown;
}

// While the image is sent, the first Ctrl-C cancels as the window's Cancel
// does; a second one ends at once, naming the boot loader all the same.
TEST(UpdateInterrupt, CtrlCDuringTheTransferCancelsAndASecondEndsAtOnce) {
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "twice" : "once");
        const CUpdateFiles files(twice ? "twice" : "once");
        CTerminalRun run(files.Args());
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("Send: UD"));
        run.Type("\x03");
        ASSERT_TRUE(run.WaitFor("Ctrl-C again ends at once."));
        if (twice) {
            run.Type("\x03");
            ASSERT_TRUE(run.WaitFor("Interrupted again: ending at once."));
        } else {
            ASSERT_TRUE(run.WaitFor("Update canceled"));
            ASSERT_TRUE(run.WaitFor("Send: UA"));
        }
        ASSERT_TRUE(run.WaitFor(kLeftInBootLoader));
        const std::string shown = run.Finish();
        EXPECT_EQ(run.Status(), 130) << shown;
        EXPECT_EQ(shown.find("Send: UE"), std::string::npos) << shown;
    }
}

// Pruning the history asks first at a terminal; only a yes removes anything.
TEST(HistoryPrune, AsksAtATerminalAndTakesOnlyAYes) {
    char folder[] = "/tmp/tarvik-prune-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string history = std::string("--history=") + folder + "/history.sqlite";
    {
        CTerminalRun made({"--simulate", history, "info"});
        ASSERT_TRUE(made.Started());
        made.Finish();
        ASSERT_EQ(made.Status(), 0);
    }
    const struct {
        const char* answer;
        int status;
        const char* says;
    } cases[] = {
        {"\n", 1, "history.sqlite? [y/N] "},
        {"n\n", 1, "history.sqlite? [y/N] "},
        {"y\n", 0, "Removed 0 records made before "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        CTerminalRun run({history, "history", "prune", "--older-than", "1"});
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitFor("[y/N] "));
        run.Type(c.answer);
        const std::string shown = run.Finish();
        EXPECT_EQ(run.Status(), c.status) << shown;
        EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Removed") != std::string::npos, c.status == 0) << shown;
    }
    std::system((std::string("rm -rf ") + folder).c_str());
}

}  // namespace
}  // namespace tarvik::cli

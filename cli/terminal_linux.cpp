#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace tarvik::cli {
namespace {

// The signals that end the program by default while a prompt has echo off:
// each puts the terminal back before the program goes.
constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// What a handler needs to put the terminal back; set before the handlers are.
int g_promptTerminal = -1;
termios g_promptShown{};

void RestoreTerminalAndEnd(int signal) {
    tcsetattr(g_promptTerminal, TCSANOW, &g_promptShown);
    const char newline = '\n';
    [[maybe_unused]] const ssize_t written = write(g_promptTerminal, &newline, 1);
    // Ends the program as the signal would have: it is delivered again, with
    // its usual meaning, as soon as this handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off on the terminal, and the ending signals caught, until destroyed.
class CHiddenInput {
public:
    CHiddenInput(int terminal, const termios& shown) {
        g_promptTerminal = terminal;
        g_promptShown = shown;
        struct sigaction restore {};
        restore.sa_handler = RestoreTerminalAndEnd;
        sigemptyset(&restore.sa_mask);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            sigaction(kEndingSignals[i], &restore, &m_previous[i]);
        }
        termios hidden = shown;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Echo goes off before the prompt shows, so nothing typed at once
        // after it is shown or thrown away.
        tcsetattr(terminal, TCSAFLUSH, &hidden);
    }
    ~CHiddenInput() {
        tcsetattr(g_promptTerminal, TCSAFLUSH, &g_promptShown);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            sigaction(kEndingSignals[i], &m_previous[i], nullptr);
        }
    }
    CHiddenInput(const CHiddenInput&) = delete;
    CHiddenInput& operator=(const CHiddenInput&) = delete;

private:
    std::array<struct sigaction, kEndingSignals.size()> m_previous{};
};

// A descriptor that is readable while a Ctrl-C waits, without taking it: the
// program's interrupt watch blocks SIGINT and reads it later. Without such a
// watch SIGINT is not blocked, never waits, and ends the program through the
// handler above instead.
int InterruptWaiting() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    return signalfd(-1, &interrupt, SFD_CLOEXEC | SFD_NONBLOCK);
}

void WriteAll(int terminal, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(terminal, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

}  // namespace

bool IsTerminal(EStandardStream stream) {
    return isatty(stream == EStandardStream::Input ? STDIN_FILENO : STDERR_FILENO) != 0;
}

std::optional<std::string> AskSecret(const std::string& prompt, bool& interrupted) {
    interrupted = false;
    if (!IsTerminal(EStandardStream::Input)) {
        return std::nullopt;
    }
    const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (terminal < 0) {
        return std::nullopt;
    }
    const int interrupt = InterruptWaiting();
    termios shown{};
    tcgetattr(terminal, &shown);
    std::optional<std::string> secret;
    {
        const CHiddenInput hidden(terminal, shown);
        WriteAll(terminal, prompt);
        // The line comes whole (the terminal edits it); Ctrl-C ends the wait.
        std::string line;
        bool ended = false;
        while (!ended) {
            std::array<pollfd, 2> waits = {{{terminal, POLLIN, 0}, {interrupt, POLLIN, 0}}};
            if (poll(waits.data(), interrupt < 0 ? 1 : 2, -1) < 0) {
                ended = errno != EINTR;
                continue;
            }
            if ((waits[1].revents & POLLIN) != 0) {
                interrupted = true;
                break;
            }
            char bytes[64];
            const ssize_t got = read(terminal, bytes, sizeof bytes);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // Enter, or the end of input.
            for (ssize_t i = 0; i < got && !ended; ++i) {
                ended = bytes[i] == '\n';
                if (!ended) {
                    line.push_back(bytes[i]);
                }
            }
            ended = ended || got <= 0;
        }
        if (!interrupted) {
            secret = std::move(line);
        }
    }
    WriteAll(terminal, "\n");
    if (interrupt >= 0) {
        close(interrupt);
    }
    close(terminal);
    return secret;
}

}  // namespace tarvik::cli

#include "terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace tarvik::cli {

bool IsTerminal(EStandardStream stream) {
    return isatty(stream == EStandardStream::Input ? STDIN_FILENO : STDERR_FILENO) != 0;
}

std::optional<std::string> AskSecret(const std::string& prompt) {
    if (!IsTerminal(EStandardStream::Input)) {
        return std::nullopt;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> terminal(std::fopen("/dev/tty", "r+"),
                                                                   std::fclose);
    if (!terminal) {
        return std::nullopt;
    }
    const int descriptor = fileno(terminal.get());
    termios shown{};
    tcgetattr(descriptor, &shown);
    termios hidden = shown;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Echo goes off before the prompt shows, so nothing typed at once after
    // it is shown or thrown away.
    tcsetattr(descriptor, TCSAFLUSH, &hidden);
    std::fputs(prompt.c_str(), terminal.get());
    std::fflush(terminal.get());
    std::string secret;
    for (int c = std::fgetc(terminal.get()); c != EOF && c != '\n';
         c = std::fgetc(terminal.get())) {
        secret.push_back(static_cast<char>(c));
    }
    tcsetattr(descriptor, TCSAFLUSH, &shown);
    std::fputc('\n', terminal.get());
    return secret;
}

}  // namespace tarvik::cli

// Presses Ctrl-C on the console for a program run from it, as a technician
// would: starts COMMAND_LINE on this console with its output into OUTPUT_FILE,
// and once TEXT shows there, sends Ctrl-C to every program on the console
// (this one ignores it), then exits with the program's exit status.
//   console_ctrl_c OUTPUT_FILE TEXT COMMAND_LINE
// Exit status 125 when it could not: no console to send Ctrl-C on, say.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kCouldNot = 125;

bool Shows(const char* path, const std::string& text) {
    std::ifstream file(path, std::ios::binary);
    const std::string shown((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    return shown.find(text) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: console_ctrl_c OUTPUT_FILE TEXT COMMAND_LINE\n");
        return kCouldNot;
    }
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE output = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherited, CREATE_ALWAYS, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return kCouldNot;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::string commandLine = argv[3];
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &started)) {
        std::fprintf(stderr, "cannot start %s: error %lu\n", argv[3], GetLastError());
        return kCouldNot;
    }
    // Set after the start: the program must not inherit it.
    SetConsoleCtrlHandler(nullptr, TRUE);
    // Looked for while the program runs, 30 seconds at most.
    bool shown = false;
    for (int tries = 0; tries < 300 && !shown; ++tries) {
        shown = Shows(argv[1], argv[2]);
        if (!shown && WaitForSingleObject(started.hProcess, 100) == WAIT_OBJECT_0) {
            break;
        }
    }
    if (!shown) {
        std::fprintf(stderr, "%s never showed \"%s\"\n", argv[3], argv[2]);
    } else if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        std::fprintf(stderr, "no Ctrl-C sent: error %lu\n", GetLastError());
        TerminateProcess(started.hProcess, kCouldNot);
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = kCouldNot;
    GetExitCodeProcess(started.hProcess, &status);
    return shown ? static_cast<int>(status) : kCouldNot;
}

#include "terminal.h"

#include <io.h>
#include <windows.h>

#include <memory>
#include <type_traits>

namespace tarvik::cli {
namespace {

using ConsoleHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, decltype(&CloseHandle)>;

// The console itself, whatever the standard streams were redirected to.
ConsoleHandle OpenConsole(const wchar_t* name) {
    HANDLE handle =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    return ConsoleHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle, &CloseHandle);
}

void WriteText(HANDLE console, const std::string& text) {
    DWORD written = 0;
    WriteConsoleA(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// What was typed, in the program's own 8-bit code page: the bytes a password
// given as an argument would have.
std::string ToCodePage(const std::wstring& typed) {
    if (typed.empty()) {
        return {};
    }
    const int wide = static_cast<int>(typed.size());
    const int size =
        WideCharToMultiByte(CP_ACP, 0, typed.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, typed.data(), wide, text.data(), size, nullptr, nullptr);
    return text;
}

}  // namespace

bool IsTerminal(EStandardStream stream) {
    return _isatty(stream == EStandardStream::Input ? 0 : 2) != 0;
}

std::optional<std::string> AskSecret(const std::string& prompt, bool& interrupted) {
    interrupted = false;
    if (!IsTerminal(EStandardStream::Input)) {
        return std::nullopt;
    }
    const ConsoleHandle input = OpenConsole(L"CONIN$");
    const ConsoleHandle output = OpenConsole(L"CONOUT$");
    DWORD shown = 0;
    if (!input || !output || !GetConsoleMode(input.get(), &shown)) {
        return std::nullopt;
    }
    // Echo goes off before the prompt shows, so nothing typed at once after
    // it is shown.
    SetConsoleMode(input.get(), (shown & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) |
                                    ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
    WriteText(output.get(), prompt);
    std::wstring typed;
    wchar_t c = 0;
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    while (ReadConsoleW(input.get(), &c, 1, &got, nullptr) && got == 1 && c != L'\n') {
        if (c != L'\r') {
            typed.push_back(c);
        }
    }
    // Ctrl-C aborts the read; the console has told the interrupt watch too.
    interrupted = got == 0 && GetLastError() == ERROR_OPERATION_ABORTED;
    SetConsoleMode(input.get(), shown);
    WriteText(output.get(), "\r\n");
    if (interrupted) {
        return std::nullopt;
    }
    return ToCodePage(typed);
}

}  // namespace tarvik::cli

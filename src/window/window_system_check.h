#pragma once

#include <functional>
#include <string>

namespace tarvik {

// The exit status of a window that cannot open: there is no display.
constexpr int kExitNoDisplay = 1;

// Reads an environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// Why no window can open here, as one line for the technician, decided
// before Qt is asked: every platform Qt would try (QT_QPA_PLATFORM, or the
// session's own) needs an X display and DISPLAY names none. Empty when Qt may
// try; a platform that does not start is then caught by CWindowSystemStart.
std::string NoDisplayReason(const EnvironmentLookup& environment);

// Held while the application object is built: a window system that does not
// start ends the program with one line on standard error and kExitNoDisplay,
// instead of Qt's abort with its advice to reinstall. Qt's messages while it
// starts are held back and written once it has started.
class CWindowSystemStart {
public:
    explicit CWindowSystemStart(const EnvironmentLookup& environment);
    ~CWindowSystemStart();
    CWindowSystemStart(const CWindowSystemStart&) = delete;
    CWindowSystemStart& operator=(const CWindowSystemStart&) = delete;
};

}  // namespace tarvik

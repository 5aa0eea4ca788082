/*
 * Decides before Qt starts whether any platform Qt would try can find a display, and guards the
 * start itself. PlatformsToTry lists the platforms from QT_QPA_PLATFORM or, when that is unset,
 * from the session, and both NoDisplayReason and the CWindowSystemStart constructor use it. The
 * constructor fills shared globals and installs HoldOrEnd, and the destructor restores the earlier
 * handler and prints what was held, so one instance at a time should be alive.
 */
#include "window/window_system_check.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace tarvik {
namespace {

constexpr const char* kCommandLineHint = "tarvik-cli works without one.";

std::string Value(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    // Unset and empty variables both come back empty, so callers only test empty().
    return value != nullptr ? value : "";
}

// The platforms Qt tries, in its order, without their arguments
// ("offscreen:fontengine=freetype" is "offscreen").
std::vector<std::string> PlatformsToTry(const EnvironmentLookup& environment) {
    std::vector<std::string> names;
    const std::string chosen = Value(environment, "QT_QPA_PLATFORM");
    if (chosen.empty()) {
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
        // The system's own window system, which is always there.
        names.push_back("native");
        return names;
#endif
        // Qt's own choice on Linux and its kin: X, and Wayland first in a
        // Wayland session.
        if (!Value(environment, "WAYLAND_DISPLAY").empty() ||
            Value(environment, "XDG_SESSION_TYPE") == "wayland") {
            names.push_back("wayland");
        }
        names.push_back("xcb");
        return names;
    }
    std::istringstream list(chosen);
    for (std::string entry; std::getline(list, entry, ';');) {
        // Keeps what comes before the first ':' of each ';'-separated entry: "xcb;offscreen:x=1"
        // gives xcb, offscreen.
        names.push_back(entry.substr(0, entry.find(':')));
    }
    return names;
}

// What the line says when the window system did not start.
std::string g_startFailure;
std::vector<QString> g_heldMessages;
QtMessageHandler g_previousHandler = nullptr;

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        g_heldMessages.push_back(qFormatLogMessage(type, context, message));
        return;
    }
    // _Exit skips static destructors and atexit handlers, so stderr is flushed by hand, and the
    // held messages are never printed on this path.
    std::fprintf(stderr, "%s\n", g_startFailure.c_str());
    std::fflush(stderr);
    std::_Exit(kExitNoDisplay);
}

}  // namespace

std::string NoDisplayReason(const EnvironmentLookup& environment) {
    const bool xDisplay = !Value(environment, "DISPLAY").empty();
    for (const std::string& name : PlatformsToTry(environment)) {
        // Qt is left to try as soon as one platform is not xcb, or DISPLAY is set. On Linux an
        // empty environment yields only xcb, and with DISPLAY empty the reason is returned.
        if (name != "xcb" || xDisplay) {
            return {};
        }
    }
    return std::string(
               "tarvik needs a display for its window and none is set "
               "(DISPLAY and WAYLAND_DISPLAY are empty); ") +
           kCommandLineHint;
}

CWindowSystemStart::CWindowSystemStart(const EnvironmentLookup& environment) {
    std::string tried;
    for (const std::string& name : PlatformsToTry(environment)) {
        tried += (tried.empty() ? "" : ", ") + name;
    }
    g_startFailure =
        "tarvik could not open its window: the window system did not start "
        "(Qt platform " +
        tried + ", DISPLAY=" + Value(environment, "DISPLAY") +
        ", WAYLAND_DISPLAY=" + Value(environment, "WAYLAND_DISPLAY") + "); " + kCommandLineHint;
    // Installed only once g_startFailure is filled, because a fatal message may arrive as soon as
    // the handler is in place.
    g_previousHandler = qInstallMessageHandler(HoldOrEnd);
}

CWindowSystemStart::~CWindowSystemStart() {
    qInstallMessageHandler(g_previousHandler);
    for (const QString& message : g_heldMessages) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    // Emptied so that a later instance starts with nothing held.
    g_heldMessages.clear();
}

}  // namespace tarvik

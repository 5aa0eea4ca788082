/*
 * Builds the status line from a CSessionStatus. The first line says what is on the USB line,
 * whether a login read it and, once logged in, the clock drift. The second line says what runs and
 * how far it has come, or else what the last command did. The equality operator compares every
 * field, so a caller can push a status only when it has changed.
 */
#include "app/session_status.h"

#include "device/clock_drift.h"

namespace tarvik {
namespace {

std::string DriftText(std::int64_t drift) {
    return "Device clock " + ClockDriftWords(drift) + ".";
}

std::string DeviceName(const CSessionStatus& status) {
    return status.shownDevice.empty() ? "The device" : status.shownDevice;
}

// What the greyed fields hold, when they hold a device's data at all.
std::string ShownAsLastRead(const CSessionStatus& status) {
    return status.shownDevice.empty()
               ? std::string()
               : " The greyed fields show " + status.shownDevice + " as last read.";
}

std::string DeviceLine(const CSessionStatus& status) {
    switch (status.connection) {
        case EConnection::None:
            // With no device on the line, loggedIn means the greyed fields still hold the device
            // that left.
            if (status.loggedIn) {
                return DeviceName(status) +
                       " disconnected: the greyed fields show it as last read.";
            }
            return "No device connected." + ShownAsLastRead(status);
        case EConnection::Device:
            if (status.loggedIn) {
                return DeviceName(status) + " logged in." +
                       (status.clockDrift ? " " + DriftText(*status.clockDrift) : "");
            }
            return "Device connected: press Login to read it." + ShownAsLastRead(status);
        case EConnection::BootLoader:
            return "Device in its boot loader.";
    }
    return {};
}

std::string WorkLine(const CSessionStatus& status) {
    if (status.activity.empty()) {
        return status.lastResult;
    }
    // While something runs, progress replaces the activity text; with no progress, e.g. "Reading
    // events" becomes "Reading events…".
    return status.progress.empty() ? status.activity + "…" : status.progress;
}

}  // namespace

bool CSessionStatus::operator==(const CSessionStatus& other) const {
    return connection == other.connection && shownDevice == other.shownDevice &&
           loggedIn == other.loggedIn && activity == other.activity && progress == other.progress &&
           lastResult == other.lastResult && clockDrift == other.clockDrift;
}

std::string StatusLineText(const CSessionStatus& status) {
    const std::string work = WorkLine(status);
    // An idle status with no last result gives a single line, with no trailing newline.
    return DeviceLine(status) + (work.empty() ? "" : "\n" + work);
}

}  // namespace tarvik

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvik {

// What is on the other end of the USB line.
enum class EConnection {
    None,        // no device
    Device,      // a device running its application
    BootLoader,  // a device waiting in its boot loader for its software
};

// What the technician should know at a glance: the device, what runs and
// what the last command did.
struct CSessionStatus {
    EConnection connection = EConnection::None;
    // The device whose data the fields show, by its serial number; empty
    // until a login has read one.
    std::string shownDevice;
    // A login read the device on the line, or, with no device on the line,
    // the one that left.
    bool loggedIn = false;
    // What runs, in words ("Reading events"); empty while nothing runs.
    std::string activity;
    // How far it has come, in words ("Reading events: 4,200 of 20,000");
    // empty when it cannot say.
    std::string progress;
    // What the last command did, in words.
    std::string lastResult;
    // How far the device's clock was ahead of the PC's at the login
    // (negative: behind), in seconds; none when not read since.
    std::optional<std::int64_t> clockDrift;

    // The fields show the device on the line now, as a login read it.
    bool FieldsCurrent() const { return loggedIn && connection != EConnection::None; }

    bool operator==(const CSessionStatus& other) const;
    bool operator!=(const CSessionStatus& other) const { return !(*this == other); }
};

// The status line: the device and its clock on the first line, what runs or
// what the last command did on the second.
std::string StatusLineText(const CSessionStatus& status);

}  // namespace tarvik

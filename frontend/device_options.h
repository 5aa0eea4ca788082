#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/settings.h"

namespace tarvik::frontend {

// What both front ends take from the command line and the environment: which
// device to talk to, and the program's two settings.
struct DeviceOptions {
    bool simulate = false;
    std::string profilePath;  // empty: the built-in virtual Wardpost
    std::string devicePath;   // a hidraw node instead of looking the device up
    // Every report to and from the device is written into this new pcapng
    // file as usbmon would show it, for Wireshark; empty: none.
    std::string capturePath;
    // A device that answers as the one in this capture did, strictly in the
    // recorded order, instead of the system's or the virtual one; empty: none.
    std::string replayPath;
    std::optional<int> vendorId;
    std::optional<std::string> servicePassword;
    std::string servicePasswordFile;  // where to read it instead
    // Where the device history is kept: a file or a postgresql:// URI, from
    // --history or else TARVIK_HISTORY; empty: the default file. Nothing is
    // recorded with --no-history.
    std::string history;
    bool noHistory = false;
    // For the technician before anything runs: a secret's file that other
    // users may read.
    std::vector<std::string> warnings;
};

// Adds --simulate[=PROFILE.json], --device, --replay, --capture, --vendor-id,
// --service-password, --service-password-file, --history and --no-history to a
// command line, each checked as it is read.
void AddDeviceOptions(CLI::App& app, DeviceOptions& options);

// Has every option of a command line, its subcommands' too, take the last
// value when it is given more than once (--magic 1 --magic 777 is 777), as
// most tools do. Called once all options are added.
void TakeLastOfRepeatedOptions(CLI::App& app);

// The service password from --service-password-file, and the settings from
// TARVIK_VENDOR_ID, TARVIK_SERVICE_PASSWORD and TARVIK_HISTORY, where the
// command line gave none: it overrides the environment. Read only by the commands that use
// them. False with a text for the user when a variable is malformed or the
// file cannot be read.
bool ReadEnvironment(DeviceOptions& options, std::string& error);

// A vendor ID as written by a technician: decimal or 0x-prefixed hexadecimal,
// 0 to 0xFFFF.
std::optional<int> ParseVendorId(const std::string& text);

// The settings the options give, the defaults where they are silent.
CSettings SettingsFrom(const DeviceOptions& options);

}  // namespace tarvik::frontend

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/device_answers.h"
#include "sim/device_clock.h"
#include "sim/device_faults.h"

namespace tarvik::sim {

constexpr std::size_t kCounterCount = 8;

// What the boot loader reports in its UC answer.
struct CBootLoaderProfile {
    std::uint32_t bootLoaderStart = 0;
    std::uint32_t bootLoaderSize = 0;
    std::uint32_t applicationStart = 0;
    std::uint32_t applicationSize = 0;
    std::uint32_t bootPassword = 0;
    std::uint8_t bytesPerCommand = 0;
    std::uint8_t hardwareVersion = 0;
    // How long the device stays off the bus when it restarts into its boot
    // loader or back into its application.
    std::uint32_t reattachDelayMs = 0;
};

// Everything the virtual device remembers. The device model keeps one as its
// live state; a profile file describes the state it starts with.
struct CWardpostProfile {
    std::string serialNumber;  // at most 8 bytes, sent as they are
    std::uint8_t hardwareVersion = 0;
    std::uint8_t softwareVersion = 0;
    std::uint16_t batteryMillivolts = 0;
    std::uint8_t batteryPercent = 0;
    CClockFields clock;
    // How far the clock is ahead of the PC's local time (negative: behind),
    // in seconds. When given, whoever loads the profile sets the clock to
    // the PC's time plus this, so that a device recorded earlier keeps its
    // distance from the PC's clock rather than the time it was recorded at.
    std::optional<std::int64_t> clockOffsetSeconds;
    std::array<std::uint32_t, kCounterCount> counters{};
    std::map<std::uint32_t, std::uint32_t> parameters;  // parameter number -> value
    std::uint32_t sensorsFitted = 0;
    std::string password;               // at most 8 bytes
    std::vector<std::uint32_t> events;  // packed event records, oldest first
    CBootLoaderProfile bootLoader;
    // Plugged in with its boot loader running, as an update that did not
    // complete leaves it: it takes only the update commands.
    bool inBootLoader = false;
    std::vector<CFaultRule> faults;  // how the device misbehaves, for rehearsals
};

// A plausible device as it leaves the bench: serial WD004711, software 5,
// all three sensors fitted, a few events recorded.
CWardpostProfile DefaultWardpostProfile();

// Reads a profile from JSON text. Every key is optional: an absent key keeps
// the default device's value, and inside "clock" and "bootLoader" each field
// does so on its own; "parameters", "counters" and "events" replace the
// default as a whole. On failure returns false with a text naming the key.
bool LoadWardpostProfile(std::string_view jsonText, CWardpostProfile& profile, std::string& error);

// The largest clock offset a profile takes either way: a century.
constexpr std::int64_t kMaxClockOffsetSeconds = std::int64_t{100} * 366 * 24 * 60 * 60;

// Whether a profile written out holds the device's password, a secret.
enum class EProfilePassword { Written, LeftOut };

// The profile as JSON text that LoadWardpostProfile reads back into the same
// profile: every key of a device's state ("password" only when Written; the
// loader then keeps the default device's). Faults are a rehearsal's, not the
// device's, and are not written. False, with a text naming the key, when a
// text in it (serial number, password) is not UTF-8, which JSON cannot carry.
bool WardpostProfileJson(const CWardpostProfile& profile, EProfilePassword password,
                         std::string& jsonText, std::string& error);

}  // namespace tarvik::sim

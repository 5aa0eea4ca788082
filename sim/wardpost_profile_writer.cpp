/*
 * Writes a CWardpostProfile as indented JSON in the shape LoadWardpostProfile reads, keys in the
 * loader's table order. The texts are checked for UTF-8 before anything is built.
 * clockOffsetSeconds when empty, the password when LeftOut, and the faults are left out, so a
 * reload takes the loader's defaults for them.
 */
#include <cstdio>
#include <nlohmann/json.hpp>

#include "sim/wardpost_profile.h"

namespace tarvik::sim {

namespace {

// Written in the order a person reads a profile, the order the loader lists.
using Json = nlohmann::ordered_json;

// A parameter number as commands write it, in hexadecimal: 0x260 is "260".
std::string ParameterKey(std::uint32_t number) {
    // A 32-bit value takes at most eight uppercase hex digits plus the terminator, so nine bytes
    // suffice; 0x260 gives "260", never with leading zeros, which ParseParameterNumber reads back
    // without duplicate spellings.
    char digits[9];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(number));
    return digits;
}

Json ClockJson(const CClockFields& clock) {
    return Json{{"year", clock.year},      {"month", clock.month}, {"date", clock.date},
                {"day", clock.day},        {"hours", clock.hours}, {"minutes", clock.minutes},
                {"seconds", clock.seconds}};
}

Json BootLoaderJson(const CBootLoaderProfile& bootLoader) {
    return Json{{"bootLoaderStart", bootLoader.bootLoaderStart},
                {"bootLoaderSize", bootLoader.bootLoaderSize},
                {"applicationStart", bootLoader.applicationStart},
                {"applicationSize", bootLoader.applicationSize},
                {"bootPassword", bootLoader.bootPassword},
                {"bytesPerCommand", bootLoader.bytesPerCommand},
                {"hardwareVersion", bootLoader.hardwareVersion},
                {"reattachDelayMs", bootLoader.reattachDelayMs}};
}

// JSON carries only UTF-8 texts.
bool IsUtf8(const std::string& text) {
    try {
        // Serialising is the check: dump with its default strict handling throws type_error on
        // invalid UTF-8, and the text it returns is discarded.
        static_cast<void>(Json(text).dump());
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

bool CheckText(const char* key, const std::string& text, std::string& error) {
    if (!IsUtf8(text)) {
        error = std::string("\"") + key + "\" holds bytes that are not UTF-8 text";
        return false;
    }
    return true;
}

}  // namespace

bool WardpostProfileJson(const CWardpostProfile& profile, EProfilePassword password,
                         std::string& jsonText, std::string& error) {
    if (!CheckText("serialNumber", profile.serialNumber, error) ||
        (password == EProfilePassword::Written &&
         !CheckText("password", profile.password, error))) {
        return false;
    }
    Json document = {
        {"serialNumber", profile.serialNumber},
        {"hardwareVersion", profile.hardwareVersion},
        {"softwareVersion", profile.softwareVersion},
        {"batteryMillivolts", profile.batteryMillivolts},
        {"batteryPercent", profile.batteryPercent},
        {"clock", ClockJson(profile.clock)},
    };
    // Left out when empty, so a reload keeps no offset rather than getting zero.
    if (profile.clockOffsetSeconds) {
        document["clockOffsetSeconds"] = *profile.clockOffsetSeconds;
    }
    // All eight counters, the exact count the loader demands.
    document["counters"] = profile.counters;
    Json parameters = Json::object();
    for (const auto& [number, value] : profile.parameters) {
        parameters[ParameterKey(number)] = value;
    }
    document["parameters"] = std::move(parameters);
    document["sensorsFitted"] = profile.sensorsFitted;
    if (password == EProfilePassword::Written) {
        document["password"] = profile.password;
    }
    document["events"] = profile.events;
    document["bootLoader"] = BootLoaderJson(profile.bootLoader);
    document["inBootLoader"] = profile.inBootLoader;
    // Two-space indentation and a final newline; past the text checks this function never fails.
    jsonText = document.dump(2) + "\n";
    return true;
}

}  // namespace tarvik::sim

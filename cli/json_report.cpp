/*
 * Builds the JSON shown for device data and paths, and turns a document into text.
 * DeviceFieldsJson copies the login fields under their window names, then adds numeric battery and
 * clock values, the counters by name and one 0/1 entry for each feature bit. PutPath and
 * ShownTexts pass every text through the local-to-UTF-8 conversion, and JsonText prints the
 * result.
 */
#include "json_report.h"

#include <cstdio>
#include <iterator>

#include "device/battery_charge.h"
#include "device/field_view.h"
#include "device_report.h"
#include "protocol/text_encoding.h"

namespace tarvik::cli {
namespace {

// The battery as the device reported it; null where its software reports none
// (its texts then stay empty).
void PutBattery(Json& report, const CDeviceFields& fields, const CDeviceState& device) {
    // An empty voltage text is taken to mean the device reported no battery, so all three numbers
    // become null together.
    const bool read = !fields.m_batteryVoltage.empty();
    report["batteryMillivolts"] = read ? Json(device.batteryMillivolts) : Json(nullptr);
    report["batteryPercent"] = read ? Json(device.batteryPercent) : Json(nullptr);
    // The threshold itself counts as low: at exactly kBatteryLowPercent the battery is low.
    report["batteryLow"] = read ? Json(device.batteryPercent <= kBatteryLowPercent) : Json(nullptr);
}

// The clock's parts as the "clock" text shows them.
void PutClockParts(Json& report, const CDeviceFields& fields) {
    const CDeviceClock clock = ClockOf(fields);
    report["clockYear"] = clock.year;
    report["clockMonth"] = clock.month;
    report["clockDay"] = clock.day;
    report["clockHour"] = clock.hour;
    report["clockMinute"] = clock.minute;
    report["clockSecond"] = clock.second;
}

std::string HexBytes(const std::string& bytes) {
    std::string hex;
    for (const char byte : bytes) {
        char digits[3];
        // The cast keeps a byte above 0x7f at its own value, so a char of -23 gives "e9"; three
        // chars hold the two digits and the terminator.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte));
        hex += digits;
    }
    return hex;
}

}  // namespace

Json DeviceFieldsJson(const CDeviceFields& fields, const CDeviceState& device) {
    Json report = Json::object();
    // Before a login the report is just {"loggedIn": false}, so no placeholder field appears.
    if (!fields.m_loggedIn) {
        report["loggedIn"] = false;
        return report;
    }
    report["serialNumber"] = fields.m_serialNumber;
    report["softwareVersion"] = fields.m_softwareVersion;
    report["softwareVersionNumber"] = fields.m_softwareVersionNumber;
    report["hardwareVersion"] = fields.m_hardwareVersion;
    report["batteryVoltage"] = fields.m_batteryVoltage;
    report["batteryLevel"] = fields.m_batteryLevel;
    PutBattery(report, fields, device);
    report["clock"] = ClockText(fields);
    PutClockParts(report, fields);
    report["yearIndex"] = fields.m_yearIndex;
    report["monthIndex"] = fields.m_monthIndex;
    report["dayIndex"] = fields.m_dayIndex;
    report["hourIndex"] = fields.m_hourIndex;
    report["minutes"] = fields.m_minutes;
    report["seconds"] = fields.m_seconds;
    report["counterValues"] = fields.m_counterValues;
    Json counters = Json::object();
    // Names and values pair by position, so m_counterValues must hold at least as many entries as
    // kCounterNames.
    for (std::size_t i = 0; i < std::size(kCounterNames); ++i) {
        counters[kCounterNames[i]] = fields.m_counterValues[i];
    }
    report["counters"] = counters;
    const CFeatureWord features = FeatureWordOf(fields);
    for (const FeatureBit& bit : kFeatureBits) {
        // Each bit is written as 1 or 0 rather than true or false.
        report[bit.name] = features.Has(bit.feature) ? 1 : 0;
    }
    report["pulseWidth"] = fields.m_pulseWidth;
    report["sensorBlinkCount"] = fields.m_sensorBlinkCount;
    report["sensorPause"] = fields.m_sensorPause;
    report["keyBlinkCount"] = fields.m_keyBlinkCount;
    report["keyBlinkPause"] = fields.m_keyBlinkPause;
    report["sensorsFitted"] = fields.m_sensorsFitted;
    report["loggedIn"] = fields.m_loggedIn;
    return report;
}

void PutPath(Json& report, const std::string& key, const std::string& path) {
    const std::string shown = Local8BitToUtf8(path);
    report[key] = shown;
    // Only UTF-8 comes through the conversion unchanged.
    if (shown != path) {
        // For example, "caf" followed by the byte 0xE9 shows as "café" and also gets "636166e9"
        // under key + "Bytes".
        report[key + "Bytes"] = HexBytes(path);
    }
}

Json ShownTexts(const std::vector<std::string>& texts) {
    Json shown = Json::array();
    for (const std::string& text : texts) {
        shown.push_back(Local8BitToUtf8(text));
    }
    return shown;
}

// Indents by two spaces and leaves non-ASCII as UTF-8; the replace handler writes U+FFFD for an
// invalid byte instead of throwing.
std::string JsonText(const Json& document) {
    // Every text in it went through the display conversion already; a byte
    // that slipped past it must not make the output invalid.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tarvik::cli

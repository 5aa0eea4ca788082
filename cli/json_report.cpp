#include "json_report.h"

#include <nlohmann/json.hpp>

#include "device/feature_word.h"

namespace tarvik::cli {

std::string JsonReport(const CTarvikSession& session, const std::vector<std::string>& messages,
                       bool ok) {
    const CDeviceFields& fields = session.Fields();
    nlohmann::ordered_json report;
    report["serialNumber"] = fields.m_serialNumber;
    report["softwareVersion"] = fields.m_softwareVersion;
    report["softwareVersionNumber"] = fields.m_softwareVersionNumber;
    report["hardwareVersion"] = fields.m_hardwareVersion;
    report["batteryVoltage"] = fields.m_batteryVoltage;
    report["batteryLevel"] = fields.m_batteryLevel;
    report["yearIndex"] = fields.m_yearIndex;
    report["monthIndex"] = fields.m_monthIndex;
    report["dayIndex"] = fields.m_dayIndex;
    report["hourIndex"] = fields.m_hourIndex;
    report["minutes"] = fields.m_minutes;
    report["seconds"] = fields.m_seconds;
    report["counterValues"] = fields.m_counterValues;
    for (const FeatureBit& bit : kFeatureBits) {
        report[bit.name] = fields.*bit.field;
    }
    report["pulseWidth"] = fields.m_pulseWidth;
    report["sensorBlinkCount"] = fields.m_sensorBlinkCount;
    report["sensorPause"] = fields.m_sensorPause;
    report["keyBlinkCount"] = fields.m_keyBlinkCount;
    report["keyBlinkPause"] = fields.m_keyBlinkPause;
    report["sensorsFitted"] = fields.m_sensorsFitted;
    report["destinationFile"] = fields.m_destinationFile;
    report["loggedIn"] = fields.m_loggedIn;
    report["messages"] = messages;
    report["ok"] = ok;
    // Texts from the device may hold bytes that are not UTF-8: replace them
    // rather than fail.
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tarvik::cli

#include "json_report.h"

#include <nlohmann/json.hpp>

#include "device/feature_word.h"

namespace tarvik::cli {

std::string JsonReport(const CTarvikSession& session, const std::vector<std::string>& messages,
                       bool ok) {
    nlohmann::ordered_json report;
    report["serialNumber"] = session.m_serialNumber;
    report["softwareVersion"] = session.m_softwareVersion;
    report["softwareVersionNumber"] = session.m_softwareVersionNumber;
    report["hardwareVersion"] = session.m_hardwareVersion;
    report["batteryVoltage"] = session.m_batteryVoltage;
    report["batteryLevel"] = session.m_batteryLevel;
    report["yearIndex"] = session.m_yearIndex;
    report["monthIndex"] = session.m_monthIndex;
    report["dayIndex"] = session.m_dayIndex;
    report["hourIndex"] = session.m_hourIndex;
    report["minutes"] = session.m_minutes;
    report["seconds"] = session.m_seconds;
    report["counterValues"] = session.m_counterValues;
    for (const FeatureBit& bit : kFeatureBits) {
        report[bit.name] = session.*bit.field;
    }
    report["pulseWidth"] = session.m_pulseWidth;
    report["sensorBlinkCount"] = session.m_sensorBlinkCount;
    report["sensorPause"] = session.m_sensorPause;
    report["keyBlinkCount"] = session.m_keyBlinkCount;
    report["keyBlinkPause"] = session.m_keyBlinkPause;
    report["sensorsFitted"] = session.m_sensorsFitted;
    report["destinationFile"] = session.m_destinationFile;
    report["loggedIn"] = session.m_loggedIn;
    report["messages"] = messages;
    report["ok"] = ok;
    // Texts from the device may hold bytes that are not UTF-8: replace them
    // rather than fail.
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tarvik::cli

#include "json_report.h"

#include <iterator>

#include "device/field_view.h"
#include "device_report.h"

namespace tarvik::cli {

Json DeviceFieldsJson(const CDeviceFields& fields) {
    Json report = Json::object();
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
    report["clock"] = ClockText(fields);
    report["yearIndex"] = fields.m_yearIndex;
    report["monthIndex"] = fields.m_monthIndex;
    report["dayIndex"] = fields.m_dayIndex;
    report["hourIndex"] = fields.m_hourIndex;
    report["minutes"] = fields.m_minutes;
    report["seconds"] = fields.m_seconds;
    report["counterValues"] = fields.m_counterValues;
    Json counters = Json::object();
    for (std::size_t i = 0; i < std::size(kCounterNames); ++i) {
        counters[kCounterNames[i]] = fields.m_counterValues[i];
    }
    report["counters"] = counters;
    const CFeatureWord features = FeatureWordOf(fields);
    for (const FeatureBit& bit : kFeatureBits) {
        report[bit.name] = features.Has(bit.feature) ? 1 : 0;
    }
    report["pulseWidth"] = fields.m_pulseWidth;
    report["sensorBlinkCount"] = fields.m_sensorBlinkCount;
    report["sensorPause"] = fields.m_sensorPause;
    report["keyBlinkCount"] = fields.m_keyBlinkCount;
    report["keyBlinkPause"] = fields.m_keyBlinkPause;
    report["sensorsFitted"] = fields.m_sensorsFitted;
    report["destinationFile"] = fields.m_destinationFile;
    report["loggedIn"] = fields.m_loggedIn;
    return report;
}

std::string JsonText(const Json& document) {
    // Every text in it went through the display conversion already; a byte
    // that slipped past it must not make the output invalid.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tarvik::cli

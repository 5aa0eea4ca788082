/*
 * Formats what a login readout found, both as labelled text blocks and as label and value items.
 * Fixed label tables are held to the same sizes as the device's feature bits and counter names by
 * static_asserts. Line and Item pad labels so values start in one column, with Item indented two
 * spaces inside a block. FeatureItems and ParameterItems feed both the printed blocks and
 * SettingItems, so both show the same settings.
 */
#include "device_report.h"

#include <cstdio>
#include <iterator>

#include "device/clock_text.h"
#include "device/field_view.h"

namespace tarvik::cli {
namespace {

// How a person reads each feature box, in the feature word's order.
constexpr const char* kFeatureLabels[] = {
    "Beacon sensor",    "Radar sensor",       "Infrared sensor", "Key sensor",
    "Beacon always on", "Radar and infrared", "OUT 2 pulsed",    "Events readout",
    "Show LEDs",        "Feature 9",          "Feature 10",      "Feature 11",
};
// A table out of step with kFeatureBits stops the build rather than mislabelling a feature.
static_assert(std::size(kFeatureLabels) == kFeatureBits.size());

constexpr const char* kCounterLabels[] = {"Beacons", "Radar", "Infrared", "Sensor", "Key",
                                          "Cover",   "Dummy", "Others",   "Total"};
static_assert(std::size(kCounterLabels) == std::size(kCounterNames));

constexpr int kLabelWidth = 22;

// "label   value", values aligned whatever the label's indent.
std::string Line(const char* label, const std::string& value) {
    // snprintf cuts a longer line at 159 characters instead of overrunning the buffer.
    char text[160];
    // The label is padded to 22 characters; Item pads to 20 after its two spaces, so values in
    // both start in the same column.
    std::snprintf(text, sizeof text, "%-*s %s\n", kLabelWidth, label, value.c_str());
    return text;
}

std::string Item(const char* label, const std::string& value) {
    char text[160];
    std::snprintf(text, sizeof text, "  %-*s %s\n", kLabelWidth - 2, label, value.c_str());
    return text;
}

std::string SensorsFitted(std::uint32_t fitted) {
    std::string list;
    const std::pair<std::uint32_t, const char*> sensors[] = {
        {kBeaconFitted, "beacon"}, {kRadarFitted, "radar"}, {kInfraredFitted, "infrared"}};
    for (const auto& [bit, name] : sensors) {
        if ((fitted & bit) != 0) {
            // With the beacon and infrared bits set this gives "beacon, infrared"; no bits give
            // "none".
            list += (list.empty() ? "" : ", ") + std::string(name);
        }
    }
    return list.empty() ? "none" : list;
}

}  // namespace

std::string ClockText(const CDeviceFields& fields) {
    return ClockText(ClockOf(fields));
}

std::string IdentityBlock(const CDeviceFields& fields) {
    return Line("Serial number", fields.m_serialNumber) +
           Line("Software version", fields.m_softwareVersion) +
           Line("Hardware version", fields.m_hardwareVersion) +
           Line("Battery", fields.m_batteryVoltage + ", " + fields.m_batteryLevel) +
           Line("Clock", ClockText(fields)) +
           Line("Sensors fitted", SensorsFitted(fields.m_sensorsFitted));
}

std::string CountersBlock(const CDeviceFields& fields) {
    std::string block = "Counters\n";
    // Counter values are read by index in the label order, 0 to 8, the total last.
    for (std::size_t i = 0; i < std::size(kCounterLabels); ++i) {
        block += Item(kCounterLabels[i], std::to_string(fields.m_counterValues[i]));
    }
    return block;
}

namespace {

std::vector<ReportItem> FeatureItems(const CDeviceFields& fields) {
    std::vector<ReportItem> items;
    const CFeatureWord word = FeatureWordOf(fields);
    for (std::size_t bit = 0; bit < kFeatureBits.size(); ++bit) {
        // Labels pair by index with kFeatureBits, so each feature reads "on" or "off".
        items.push_back({kFeatureLabels[bit], word.Has(kFeatureBits[bit].feature) ? "on" : "off"});
    }
    return items;
}

std::vector<ReportItem> ParameterItems(const CDeviceFields& fields) {
    std::vector<ReportItem> items = {
        {"OUT 2 pulse width", std::to_string(fields.m_pulseWidth) + " ms"}};
    // Devices before software version 5 keep no blink and pause settings.
    if (fields.m_softwareVersionNumber >= 5) {
        items.insert(items.end(),
                     {{"Sensor blink count", std::to_string(fields.m_sensorBlinkCount)},
                      {"Sensor pause", std::to_string(fields.m_sensorPause) + " ms"},
                      {"Key blink count", std::to_string(fields.m_keyBlinkCount)},
                      {"Key pause", std::to_string(fields.m_keyBlinkPause) + " ms"}});
    }
    return items;
}

std::string Block(const char* title, const std::vector<ReportItem>& items) {
    std::string block = std::string(title) + "\n";
    for (const ReportItem& item : items) {
        block += Item(item.label.c_str(), item.value);
    }
    return block;
}

}  // namespace

std::string FeaturesBlock(const CDeviceFields& fields) {
    return Block("Features", FeatureItems(fields));
}

std::string ParametersBlock(const CDeviceFields& fields) {
    return Block("Parameters", ParameterItems(fields));
}

std::vector<ReportItem> SettingItems(const CDeviceFields& fields) {
    std::vector<ReportItem> items = FeatureItems(fields);
    const std::vector<ReportItem> parameters = ParameterItems(fields);
    items.insert(items.end(), parameters.begin(), parameters.end());
    return items;
}

}  // namespace tarvik::cli

/*
 * Compares, extracts and applies settings templates, whose entries line up by index with
 * kFeatureBits and kParameterNames. An empty entry means the setting is left as it is. TemplateOf
 * fills every entry from a device's settings, and KeptBy empties what an older software version
 * does not keep. TemplateDifferences, TemplateFeatures and TemplateParameters use only the entries
 * still set.
 */
#include "device/settings_template.h"

namespace tarvik {
namespace {

// The first software version that keeps the blink and pause settings.
constexpr std::uint8_t kBlinkSettingsFromVersion = 5;

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

CSettingsTemplate TemplateOf(const CFeatureSettings& settings) {
    CSettingsTemplate all;
    for (std::size_t i = 0; i < kFeatureBits.size(); ++i) {
        all.features[i] = settings.features.Has(kFeatureBits[i].feature);
    }
    for (std::size_t i = 0; i < kParameterNames.size(); ++i) {
        all.parameters[i] = settings.parameters.*kParameterNames[i].member;
    }
    return all;
}

std::vector<CSettingDifference> TemplateDifferences(const CFeatureSettings& settings,
                                                    const CSettingsTemplate& wanted) {
    std::vector<CSettingDifference> differences;
    for (std::size_t i = 0; i < kFeatureBits.size(); ++i) {
        const bool has = settings.features.Has(kFeatureBits[i].feature);
        // Only set entries that differ are reported, as name, current value and wanted value: a
        // feature that is on but wanted off gives "on" then "off".
        if (wanted.features[i] && *wanted.features[i] != has) {
            differences.push_back({kFeatureBits[i].name, OnOff(has), OnOff(*wanted.features[i])});
        }
    }
    for (std::size_t i = 0; i < kParameterNames.size(); ++i) {
        const std::uint32_t value = settings.parameters.*kParameterNames[i].member;
        if (wanted.parameters[i] && *wanted.parameters[i] != value) {
            differences.push_back({kParameterNames[i].name, std::to_string(value),
                                   std::to_string(*wanted.parameters[i])});
        }
    }
    return differences;
}

std::vector<std::pair<EFeature, bool>> TemplateFeatures(const CSettingsTemplate& wanted) {
    std::vector<std::pair<EFeature, bool>> switched;
    for (std::size_t i = 0; i < kFeatureBits.size(); ++i) {
        // Unset switches are left out, so they stay as the device has them.
        if (wanted.features[i]) {
            switched.emplace_back(kFeatureBits[i].feature, *wanted.features[i]);
        }
    }
    return switched;
}

CSettingsTemplate KeptBy(const CSettingsTemplate& wanted, std::uint8_t softwareVersion) {
    CSettingsTemplate kept = wanted;
    // Below version 5, only the pulse width survives among the parameters; from version 5 on, all
    // of them stay. Features are never touched here.
    if (softwareVersion < kBlinkSettingsFromVersion) {
        for (std::size_t i = 0; i < kParameterNames.size(); ++i) {
            if (kParameterNames[i].member != &CDeviceParameters::pulseWidth) {
                kept.parameters[i].reset();
            }
        }
    }
    return kept;
}

CDeviceParameters TemplateParameters(const CDeviceParameters& parameters,
                                     const CSettingsTemplate& wanted) {
    CDeviceParameters result = parameters;
    for (std::size_t i = 0; i < kParameterNames.size(); ++i) {
        // Parameters the template leaves unset keep their values from `parameters`.
        if (wanted.parameters[i]) {
            result.*kParameterNames[i].member = *wanted.parameters[i];
        }
    }
    return result;
}

}  // namespace tarvik

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/feature_settings.h"

namespace tarvik {

// The settings an organisation wants its devices to keep. It names only what
// it fixes: a feature or parameter it leaves out is neither compared nor
// written. Indexed as kFeatureBits and kParameterNames.
struct CSettingsTemplate {
    std::array<std::optional<bool>, kFeatureBits.size()> features;
    std::array<std::optional<std::uint32_t>, kParameterNames.size()> parameters;

    bool operator==(const CSettingsTemplate& other) const {
        return features == other.features && parameters == other.parameters;
    }
    bool operator!=(const CSettingsTemplate& other) const { return !(*this == other); }
};

// Every feature and parameter of `settings`, as a template that fixes them all.
CSettingsTemplate TemplateOf(const CFeatureSettings& settings);

// One field where a device's settings are not what a template wants, by the
// name kFeatureBits or kParameterNames gives it; values as texts, features
// "on" or "off".
struct CSettingDifference {
    std::string name;
    std::string device;
    std::string wanted;

    bool operator==(const CSettingDifference& other) const {
        return name == other.name && device == other.device && wanted == other.wanted;
    }
};

// The fields the template fixes that `settings` has otherwise: features in
// bit order, then parameters in the device's order.
std::vector<CSettingDifference> TemplateDifferences(const CFeatureSettings& settings,
                                                    const CSettingsTemplate& wanted);

// The features the template switches, in bit order, each with the state it wants.
std::vector<std::pair<EFeature, bool>> TemplateFeatures(const CSettingsTemplate& wanted);

// `wanted` without what a device of `softwareVersion` does not keep: before
// version 5, the blink counts and pauses, which its login does not read and
// its settings write does not send.
CSettingsTemplate KeptBy(const CSettingsTemplate& wanted, std::uint8_t softwareVersion);

// `parameters` with the template's in place of those it fixes.
CDeviceParameters TemplateParameters(const CDeviceParameters& parameters,
                                     const CSettingsTemplate& wanted);

}  // namespace tarvik

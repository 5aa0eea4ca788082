#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/feature_word.h"

namespace tarvik {

// The pulse width is entered with at most this many digits.
constexpr std::size_t kPulseWidthMaxDigits = 5;

// The device parameters beside the feature word, by name.
struct CDeviceParameters {
    std::uint32_t pulseWidth = 0;        // OUT 2 pulse width in ms (251)
    std::uint32_t sensorBlinkCount = 0;  // 234
    std::uint32_t sensorPause = 0;       // ms (232)
    std::uint32_t keyBlinkCount = 0;     // 235
    std::uint32_t keyBlinkPause = 0;     // ms (233)

    bool operator==(const CDeviceParameters& other) const {
        return pulseWidth == other.pulseWidth && sensorBlinkCount == other.sensorBlinkCount &&
               sensorPause == other.sensorPause && keyBlinkCount == other.keyBlinkCount &&
               keyBlinkPause == other.keyBlinkPause;
    }
    bool operator!=(const CDeviceParameters& other) const { return !(*this == other); }
};

// Each parameter with the name its field, option, report key and template use.
struct ParameterName {
    std::uint32_t CDeviceParameters::*member;
    const char* name;
};
// In the order the settings write sends them after the feature word.
constexpr std::array<ParameterName, 5> kParameterNames = {{
    {&CDeviceParameters::pulseWidth, "pulseWidth"},
    {&CDeviceParameters::sensorBlinkCount, "sensorBlinkCount"},
    {&CDeviceParameters::sensorPause, "sensorPause"},
    {&CDeviceParameters::keyBlinkCount, "keyBlinkCount"},
    {&CDeviceParameters::keyBlinkPause, "keyBlinkPause"},
}};

// What the Set Features command writes: the feature word and the parameters.
// A front end hands them over as entered; the command checks them.
struct CFeatureSettings {
    CFeatureWord features;
    CDeviceParameters parameters;

    bool operator==(const CFeatureSettings& other) const {
        return features == other.features && parameters == other.parameters;
    }
    bool operator!=(const CFeatureSettings& other) const { return !(*this == other); }
};

}  // namespace tarvik

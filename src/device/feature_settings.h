#pragma once

#include <cstddef>
#include <cstdint>

#include "device/feature_word.h"

namespace tarvik {

// The pulse width is entered with at most this many digits.
constexpr std::size_t kPulseWidthMaxDigits = 5;

// What the Set Features command writes: the feature word and the parameters
// beside it, by name. The values are as entered; the command checks them.
struct CFeatureSettings {
    CFeatureWord features;
    std::uint32_t pulseWidth = 0;  // OUT 2 pulse width in ms
    std::uint32_t sensorBlinkCount = 0;
    std::uint32_t sensorPause = 0;  // ms
    std::uint32_t keyBlinkCount = 0;
    std::uint32_t keyBlinkPause = 0;  // ms

    bool operator==(const CFeatureSettings& other) const {
        return features == other.features && pulseWidth == other.pulseWidth &&
               sensorBlinkCount == other.sensorBlinkCount && sensorPause == other.sensorPause &&
               keyBlinkCount == other.keyBlinkCount && keyBlinkPause == other.keyBlinkPause;
    }
    bool operator!=(const CFeatureSettings& other) const { return !(*this == other); }
};

}  // namespace tarvik

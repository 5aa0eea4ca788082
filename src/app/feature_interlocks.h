#pragma once

#include <cstdint>
#include <string>

#include "device/feature_word.h"

namespace tarvik {

// The feature boxes after a click's rule, and what the technician is told
// (empty: nothing).
struct CFeatureClick {
    CFeatureWord boxes;
    std::string message;
};

// The rules that keep the feature check boxes consistent with the sensors the
// device has (kBeaconFitted and its kin). `boxes` are as the click on
// `clicked` left them, that box already toggled; a box without a rule of its
// own comes back as it is.
CFeatureClick ApplyFeatureClick(CFeatureWord boxes, std::uint32_t sensorsFitted, EFeature clicked);

}  // namespace tarvik

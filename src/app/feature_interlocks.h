#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// Features switched as a technician asks for them without clicking: each
// that changes goes through its box's rule, in the order given, as a click
// would. `messages` are the rules' words; `asAsked` says whether the result
// has every feature as asked and no rule spoke, which is when it may be
// written.
struct CSwitchedFeatures {
    CFeatureWord features;
    std::vector<std::string> messages;
    bool asAsked = true;
};
CSwitchedFeatures SwitchFeatures(CFeatureWord features, std::uint32_t sensorsFitted,
                                 const std::vector<std::pair<EFeature, bool>>& switches);

}  // namespace tarvik

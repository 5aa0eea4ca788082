#pragma once

#include <utility>
#include <vector>

#include "command_plan.h"
#include "device/feature_settings.h"
#include "device_session.h"

namespace tarvik::cli {

// The settings as the login read them, with `parameters` in place of the
// read ones and each feature of `switches` that changes put through the
// check-box rules, in the order given. False, after the rules' messages and
// a word that nothing is written, when the device cannot take the features
// as asked.
bool WantedSettings(CDeviceSession& device, const CDeviceParameters& parameters,
                    const std::vector<std::pair<EFeature, bool>>& switches,
                    CFeatureSettings& wanted);

// Writes `wanted` as the window's Set does: its values checked as the window
// checks them before a password is asked for, then the password gate and
// the settings write; then, unless the plan says not to, read back. True
// when the device took and (read back) kept them.
bool WriteSettings(CDeviceSession& device, const CFeatureSettings& wanted, CommandPlan& plan);

}  // namespace tarvik::cli

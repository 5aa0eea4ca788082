#pragma once

#include <ctime>
#include <string>

#include "command_plan.h"
#include "device_session.h"

namespace tarvik::cli {

// A clock read back this many seconds after the one written still counts as
// kept: the read-back takes a login readout, and the clock runs meanwhile.
constexpr int kClockToleranceSeconds = 5;

// Reads back, by a login readout as a technician would check it, what
// set-clock or set-features has just written, and tells every difference.
// True when the device holds what was written.
bool VerifyClock(CDeviceSession& device, const std::tm& written, const std::string& writtenText,
                 CommandPlan& plan);
bool VerifyFeatures(CDeviceSession& device, CommandPlan& plan);

}  // namespace tarvik::cli

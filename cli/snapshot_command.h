#pragma once

#include "command_plan.h"
#include "device_session.h"

namespace tarvik::cli {

// snapshot: the login readout (and, asked for, the event memory, cleared by
// nothing) kept as the device profile that --simulate=FILE loads, in a file
// or on standard output. True when the profile was written.
bool Snapshot(CDeviceSession& device, CommandPlan& plan);

}  // namespace tarvik::cli

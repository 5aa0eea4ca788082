#pragma once

#include "command_plan.h"
#include "device_command_options.h"
#include "device_session.h"

namespace tarvik::cli {

// visit: the technician's routine at a device in one command, its options
// and its report.
extern const CommandArguments kVisitArguments;

// Runs the visit step by step to its end and puts its report into the plan;
// true when every step asked for did what it was meant to.
bool Visit(CDeviceSession& device, CommandPlan& plan);

}  // namespace tarvik::cli

#pragma once

#include "command_plan.h"
#include "device_session.h"

namespace tarvik::cli {

// settings save, diff and apply: the device's features and parameters
// against a settings template, each after a login. True when the command
// did its work; a diff that found differences says so in the plan's exit
// status.
bool SaveSettings(CDeviceSession& device, CommandPlan& plan);
bool DiffSettings(CDeviceSession& device, CommandPlan& plan);
bool ApplySettings(CDeviceSession& device, CommandPlan& plan);

}  // namespace tarvik::cli

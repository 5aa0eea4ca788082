#pragma once

#include <vector>

#include "answer_table.h"
#include "command_plan.h"
#include "device/settings_template.h"
#include "device_session.h"

namespace tarvik::cli {

// Settings that differ from a template as a table: setting, device and
// template, under the JSON keys name, device and wanted.
AnswerTable DifferencesTable(const std::vector<CSettingDifference>& differences);

// settings save, diff and apply: the device's features and parameters
// against a settings template, each after a login. True when the command
// did its work; a diff that found differences says so in the plan's exit
// status.
bool SaveSettings(CDeviceSession& device, CommandPlan& plan);
bool DiffSettings(CDeviceSession& device, CommandPlan& plan);
bool ApplySettings(CDeviceSession& device, CommandPlan& plan);

}  // namespace tarvik::cli

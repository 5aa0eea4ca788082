/*
 * Carries out the settings save, diff and apply commands, each after a login. Diff and apply trim
 * the template with KeptTemplate to what the device's software version keeps, and compare it with
 * the settings the login read. Both then fill the plan's summary and its JSON "differences"
 * through ReportDifferences. Apply goes on to hand the trimmed template to WantedSettings and
 * WriteSettings. Save turns the device's own read settings into template text and writes it with
 * WriteWholeFile.
 */
#include "settings_commands.h"

#include <sstream>
#include <vector>

#include "exit_status.h"
#include "frontend/settings_template_file.h"
#include "settings_write.h"
#include "whole_file.h"

namespace tarvik::cli {
namespace {

// The differences as a person reads them and under "differences" in JSON.
void ReportDifferences(const std::vector<CSettingDifference>& differences, CommandPlan& plan) {
    // The table is built once, so the text and the JSON rows always come from the same rows.
    const AnswerTable table = DifferencesTable(differences);
    std::ostringstream text;
    PrintAligned(table, "differences", text);
    // This overwrites the summary; ApplySettings relies on that and keeps this text aside before
    // its write adds lines.
    plan.summary = text.str();
    plan.result["differences"] = JsonRows(table);
}

// The template without what this device does not keep.
CSettingsTemplate KeptTemplate(CDeviceSession& device, const CSettingsTemplate& wanted) {
    return KeptBy(wanted, device.Session().Device().softwareVersion);
}

// plan.settingsTemplate is dereferenced without a check, so both callers must have set it before
// the device is touched.
std::vector<CSettingDifference> Differences(CDeviceSession& device, const CommandPlan& plan) {
    return TemplateDifferences(device.Session().Device().settings,
                               KeptTemplate(device, *plan.settingsTemplate));
}

}  // namespace

// Gives one row per difference, in the order given; an empty list gives a table with its headers
// only.
AnswerTable DifferencesTable(const std::vector<CSettingDifference>& differences) {
    AnswerTable table{{{"name", "SETTING"}, {"device", "DEVICE"}, {"wanted", "TEMPLATE"}}, {}};
    for (const CSettingDifference& difference : differences) {
        table.rows.push_back({difference.name, difference.device, difference.wanted});
    }
    return table;
}

bool SaveSettings(CDeviceSession& device, CommandPlan& plan) {
    if (!device.LogIn()) {
        return false;
    }
    // The device's read settings become a template, trimmed to what its version keeps, so the file
    // holds only what KeptTemplate leaves.
    const std::string text = frontend::SettingsTemplateText(
        KeptTemplate(device, TemplateOf(device.Session().Device().settings)));
    std::string error;
    // Without plan.replaceFile, a file already there fails the command and is left as it was.
    if (!WriteWholeFile(plan.templateFile, text, plan.replaceFile, error)) {
        device.Host().ShowMessage(error);
        return false;
    }
    PutPath(plan.result, "templateFile", plan.templateFile);
    plan.summary = "Settings saved to " + plan.templateFile + "\n";
    return true;
}

bool DiffSettings(CDeviceSession& device, CommandPlan& plan) {
    if (!device.LogIn()) {
        return false;
    }
    const std::vector<CSettingDifference> differences = Differences(device, plan);
    ReportDifferences(differences, plan);
    // As diff(1): 1 for a device that differs; a comparison that could not
    // be made fails the command with 2.
    plan.doneStatus = differences.empty() ? kExitOk : kExitDiffers;
    return true;
}

bool ApplySettings(CDeviceSession& device, CommandPlan& plan) {
    if (!device.LogIn()) {
        return false;
    }
    const std::vector<CSettingDifference> differences = Differences(device, plan);
    ReportDifferences(differences, plan);
    // With no differences the command returns here, so the write and its password gate are never
    // reached.
    if (differences.empty()) {
        plan.summary = "The device holds the template's settings: nothing written.\n";
        return true;
    }
    const CSettingsTemplate wanted = KeptTemplate(device, *plan.settingsTemplate);
    CFeatureSettings settings;
    // The difference table is kept aside because the write and its read-back change plan.summary.
    // The final summary is the table followed by whatever the write left there.
    const std::string changes = plan.summary;
    plan.summary = "Written:\n";
    // The && stops at WantedSettings when the features cannot be switched as asked, so nothing
    // reaches the device. The parameters are the read ones combined with the template by
    // TemplateParameters.
    const bool written =
        WantedSettings(device,
                       TemplateParameters(device.Session().Device().settings.parameters, wanted),
                       TemplateFeatures(wanted), settings) &&
        WriteSettings(device, settings, plan);
    plan.summary = changes + plan.summary;
    return written;
}

}  // namespace tarvik::cli

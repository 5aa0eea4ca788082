/*
 * Defines the visit command's options, checks them before any device work, runs the service visit
 * and reports it as text and JSON. DefineVisit binds raw option texts into plan.optionTexts and
 * flags into plan.visit. CheckVisit later parses those texts, reads the template and checks the
 * readout folder, filling in plan.visit. Visit then moves plan.visit into a CServiceVisit and
 * drives it one step at a time, waiting while the device is busy and stopping it on an interrupt.
 * Finally it stores the report in plan.summary and plan.result.
 */
#include "visit_command.h"

#include <utility>

#include "app/service_visit.h"
#include "files/writable_folder.h"
#include "frontend/settings_template_file.h"
#include "settings_commands.h"

namespace tarvik::cli {
namespace {

// The options that leave a step out, by the step they name.
struct CStepOption {
    const char* name;
    // Its numeric value indexes plan.visit.steps.
    EVisitStep step;
    const char* description;
};

// Each entry becomes a flag that only switches its step off; steps not named keep whatever
// plan.visit.steps already holds.
constexpr CStepOption kStepOptions[] = {
    {"--no-login", EVisitStep::Login,
     "use the login this run already has: none, so every step that needs the device is "
     "skipped"},
    {"--no-readout", EVisitStep::Readout, "no readout (and so no clear)"},
    {"--no-clear", EVisitStep::ClearEvents, "do not clear the events after the readout"},
    {"--no-clock", EVisitStep::SetClock, "leave the device clock as it is"},
    {"--no-battery", EVisitStep::CheckBattery, "do not check the battery"},
    {"--no-final-login", EVisitStep::FinalLogin,
     "no login at the end to read back what the visit wrote"},
};

void DefineVisit(CLI::App& command, CommandPlan& plan) {
    command
        .add_option("--template", plan.optionTexts["--template"],
                    "compare the settings with this settings template (JSON)")
        ->type_name("FILE");
    command.add_flag("--apply-settings", plan.visit.applySettings,
                     "write the template's settings where the device differs (needs --template "
                     "and --password)");
    command
        .add_option("--dir", plan.readoutDirectory,
                    "create the readout file and the visit report in DIR")
        ->type_name("DIR");
    command
        .add_option("--clock-threshold", plan.optionTexts["--clock-threshold"],
                    "set the clock when it is this many seconds or more off the PC's "
                    "(default 2)")
        ->type_name("SECONDS");
    command
        .add_option("--battery-below", plan.optionTexts["--battery-below"],
                    "warn of a battery below MV millivolts (default: at or below its low "
                    "charge)")
        ->type_name("MV");
    for (const CStepOption& option : kStepOptions) {
        // The callback captures plan by reference and the index by value, so plan must outlive the
        // parse that may run it.
        const auto index = static_cast<std::size_t>(option.step);
        command.add_flag_callback(
            option.name, [&plan, index] { plan.visit.steps[index] = false; }, option.description);
    }
}

// Everything is checked, and the template read, before the device is touched.
bool CheckVisit(const CLI::App&, CommandPlan& plan, std::string& error) {
    // An empty text is taken as no template, so an empty --template value counts as absent.
    const std::string& templateFile = plan.optionTexts["--template"];
    if (!templateFile.empty()) {
        CSettingsTemplate settingsTemplate;
        if (!frontend::ReadSettingsTemplateFile(templateFile, settingsTemplate, error)) {
            return false;
        }
        plan.visit.settingsTemplate = settingsTemplate;
    } else if (plan.visit.applySettings) {
        error = "--apply-settings needs --template FILE";
        return false;
    }
    // A text that ParseUnsigned refuses ends the check with this option's message; otherwise the
    // value replaces the default in plan.visit.
    if (const std::string& typed = plan.optionTexts["--clock-threshold"]; !typed.empty()) {
        const std::optional<std::uint32_t> seconds = ParseUnsigned(typed);
        if (!seconds) {
            error = "--clock-threshold takes a whole number of seconds";
            return false;
        }
        plan.visit.clockThresholdSeconds = *seconds;
    }
    if (const std::string& typed = plan.optionTexts["--battery-below"]; !typed.empty()) {
        // The parsed value is stored first and then tested, so a refused text leaves the optional
        // empty when the error returns.
        plan.visit.batteryBelowMillivolts = ParseUnsigned(typed);
        if (!plan.visit.batteryBelowMillivolts) {
            error = "--battery-below takes a whole number of millivolts";
            return false;
        }
    }
    // The folder is checked last, so option errors are reported before folder errors.
    return CheckWritableFolder(plan.readoutDirectory, error);
}

Json VisitJson(const CVisitReport& report) {
    Json steps = Json::array();
    for (const CVisitStepResult& step : report.steps) {
        steps.push_back({{"step", VisitStepKey(step.step)},
                         {"state", VisitStepStateWord(step.state)},
                         {"text", step.text}});
    }
    // Absent optional values become JSON null, so every key is present in every report.
    const auto optional = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    Json visit = {{"steps", steps},
                  {"eventsRead", report.eventsRead},
                  {"readoutComplete", report.readoutComplete},
                  {"clockDriftBefore", optional(report.clockDriftBefore)},
                  {"clockDriftAfter", optional(report.clockDriftAfter)},
                  {"batteryMillivolts", optional(report.batteryMillivolts)},
                  {"batteryPercent", optional(report.batteryPercent)},
                  {"settingsDifferences", JsonRows(DifferencesTable(report.settingsDifferences))},
                  {"settingsApplied", report.settingsApplied},
                  {"warnings", report.warnings},
                  {"ok", report.ok}};
    // An empty path is written as null rather than handed to PutPath.
    for (const auto& [key, path] : {std::pair{"readoutFile", &report.readoutFile},
                                    std::pair{"reportFile", &report.reportFile}}) {
        if (path->empty()) {
            visit[key] = nullptr;
        } else {
            PutPath(visit, key, *path);
        }
    }
    return visit;
}

}  // namespace

const CommandArguments kVisitArguments = {DefineVisit, CheckVisit};

bool Visit(CDeviceSession& device, CommandPlan& plan) {
    CTarvikSession& session = device.Session();
    // This is set before the visit starts, so the readout the visit makes goes into the chosen
    // folder.
    session.Readout().m_readoutDirectory = plan.readoutDirectory;
    // plan.visit is moved from here and must not be read after this line.
    CServiceVisit visit(session, std::move(plan.visit));
    while (visit.StartNextStep()) {
        // Waits for the running step to finish before the loop asks for the next one. Stop is
        // called whenever an interrupt is seen, and StartNextStep then decides whether anything
        // more runs.
        device.WaitWhileBusy();
        if (device.Interrupted()) {
            visit.Stop("the technician stopped the visit");
        }
    }
    const CVisitReport& report = visit.Report();
    plan.summary = VisitReportText(report);
    // The report and the JSON are stored whether or not report.ok is true.
    plan.partialResults = true;
    plan.result["visit"] = VisitJson(report);
    return report.ok;
}

}  // namespace tarvik::cli

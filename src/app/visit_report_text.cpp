// The visit report as the site keeps it with its paperwork, and the names of
// its steps and states.
#include <utility>

#include "app/result_words.h"
#include "app/service_visit.h"
#include "device/clock_drift.h"

namespace tarvik {
namespace {

struct CStepNames {
    const char* caption;
    const char* key;
};

// Indexed by the step's enum value, so the entries must stay in EVisitStep's order.
constexpr std::array<CStepNames, kVisitStepCount> kStepNames = {{
    {"Login", "login"},
    {"Readout", "readout"},
    {"Clear events", "clear-events"},
    {"Set clock", "set-clock"},
    {"Battery", "battery"},
    {"Settings", "settings"},
    {"Final login", "final-login"},
}};

// Indexed by EVisitStepState's value in VisitStepStateWord, so the words follow that enum's order.
constexpr std::array<const char*, 6> kStateWords = {"pending", "running", "done",
                                                    "warning", "failed",  "skipped"};

// An absent drift reads "not known" rather than a number.
std::string Drift(const std::optional<std::int64_t>& seconds) {
    return seconds ? ClockDriftWords(*seconds) : std::string("not known");
}

}  // namespace

const char* VisitStepCaption(EVisitStep step) {
    return kStepNames[static_cast<std::size_t>(step)].caption;
}

const char* VisitStepKey(EVisitStep step) {
    return kStepNames[static_cast<std::size_t>(step)].key;
}

const char* VisitStepStateWord(EVisitStepState state) {
    return kStateWords[static_cast<std::size_t>(state)];
}

// Failed steps are joined in report order. For example, failed Readout and Battery steps with one
// warning give "Service visit failed: Readout, Battery (1 warning)". The headline word comes from
// report.ok alone, not from the step states.
std::string VisitSummary(const CVisitReport& report) {
    std::string failed;
    for (const CVisitStepResult& step : report.steps) {
        if (step.state == EVisitStepState::Failed) {
            failed += (failed.empty() ? "" : ", ") + std::string(VisitStepCaption(step.step));
        }
    }
    std::string summary = report.ok ? "Service visit done" : "Service visit failed";
    if (!failed.empty()) {
        summary += ": " + failed;
    }
    // Warnings are counted, not listed, and exactly one takes the singular.
    if (!report.warnings.empty()) {
        summary += " (" + std::to_string(report.warnings.size()) +
                   (report.warnings.size() == 1 ? " warning)" : " warnings)");
    }
    return summary;
}

// Sections without data are left out, except the two clock lines, which always appear.
std::string VisitReportText(const CVisitReport& report) {
    std::string text =
        "Service visit of " +
        (report.serialNumber.empty() ? std::string("an unknown device") : report.serialNumber) +
        "\n";
    text += "Started: " + report.started + "\n";
    text += "Ended:   " + report.ended + "\n\n";
    for (const CVisitStepResult& step : report.steps) {
        text += std::string(VisitStepCaption(step.step)) + ": " + VisitStepStateWord(step.state);
        text += step.text.empty() ? "\n" : " - " + step.text + "\n";
    }
    text += "\n";
    // Appears only when a readout file was written, and marks an incomplete readout.
    if (!report.readoutFile.empty()) {
        text += "Readout file: " + report.readoutFile + " (" + EventsText(report.eventsRead) +
                (report.readoutComplete ? "" : ", incomplete") + ")\n";
    }
    text += "Clock before: " + Drift(report.clockDriftBefore) + "\n";
    text += "Clock after: " + Drift(report.clockDriftAfter) + "\n";
    // When the voltage is known but the percentage is not, the line prints 0 %.
    if (report.batteryMillivolts) {
        text += "Battery: " + std::to_string(*report.batteryMillivolts) + " mV, " +
                std::to_string(report.batteryPercent.value_or(0)) + " %\n";
    }
    if (!report.settingsDifferences.empty()) {
        text += std::string("Settings differing from the template") +
                (report.settingsApplied ? " (written):\n" : " (not written):\n");
        for (const CSettingDifference& difference : report.settingsDifferences) {
            text += "  " + difference.name + ": device " + difference.device + ", template " +
                    difference.wanted + "\n";
        }
    }
    if (!report.warnings.empty()) {
        text += "Warnings:\n";
        for (const std::string& warning : report.warnings) {
            text += "  " + warning + "\n";
        }
    }
    text += std::string("Result: ") + (report.ok ? "OK" : "FAILED") + "\n";
    return text;
}

}  // namespace tarvik

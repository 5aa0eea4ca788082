#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/command_outcome.h"
#include "device/settings_template.h"

namespace tarvik {

class CTarvikSession;

// A technician's routine at a device, in the order it runs.
enum class EVisitStep {
    Login,
    Readout,      // the event memory into a new file in the readout folder
    ClearEvents,  // only after a complete readout of this visit
    SetClock,     // to the PC's time, when it drifts by more than the threshold
    CheckBattery,
    Settings,    // compared with a template, and written on request
    FinalLogin,  // reads back what the visit wrote
};
constexpr std::size_t kVisitStepCount = 7;

// A step as a checklist shows it.
enum class EVisitStepState { Pending, Running, Done, Warning, Failed, Skipped };

// What the technician asks of a visit.
struct CVisitPlan {
    // The steps to run, indexed by EVisitStep; one left out is skipped.
    std::array<bool, kVisitStepCount> steps{true, true, true, true, true, true, true};
    // The clock is set when it is this many seconds or more off the PC's.
    std::int64_t clockThresholdSeconds = 2;
    // A battery below this many millivolts is warned of; none: below the
    // charge at which the device's batteries want replacing.
    std::optional<std::uint32_t> batteryBelowMillivolts;
    // Without one the settings step is skipped.
    std::optional<CSettingsTemplate> settingsTemplate;
    // Writes the template's settings where the device differs; otherwise the
    // differences are only reported.
    bool applySettings = false;
};

struct CVisitStepResult {
    EVisitStep step = EVisitStep::Login;
    EVisitStepState state = EVisitStepState::Pending;
    // What it did or why not, in the technician's words; empty while pending.
    std::string text;
};

// A visit as its report tells it.
struct CVisitReport {
    std::string serialNumber;  // empty when no login read one
    // The PC's local time, "YYYY-MM-DD HH:MM:SS".
    std::string started;
    std::string ended;
    std::vector<CVisitStepResult> steps;  // every step, in order
    std::string readoutFile;              // empty without one
    std::uint32_t eventsRead = 0;
    bool readoutComplete = false;
    std::optional<std::int64_t> clockDriftBefore;
    std::optional<std::int64_t> clockDriftAfter;
    std::optional<std::uint32_t> batteryMillivolts;
    std::optional<std::uint32_t> batteryPercent;
    std::vector<CSettingDifference> settingsDifferences;  // as found
    bool settingsApplied = false;
    std::vector<std::string> warnings;
    // The visit report file beside the readout file; empty until written.
    std::string reportFile;
    // Every step asked for did what it was meant to (warnings allowed).
    bool ok = false;
};

// Runs a visit on a session, one step's sequence at a time. A front end calls
// StartNextStep whenever no sequence runs, until it returns false; the visit
// reads how the step before went from the session, and starts the next one
// that may run. A step that fails skips the steps that depend on it, saying
// why, and those that stay safe still run.
class CServiceVisit {
public:
    CServiceVisit(CTarvikSession& session, CVisitPlan plan);

    // Takes in the step that ran and starts the next one: true when a
    // sequence was started; false, once the visit has ended, after the
    // report file is written and the visit is reported to the service log.
    bool StartNextStep();
    // The technician stops the visit (a Cancel, Ctrl-C): once the running
    // sequence has ended, the next StartNextStep takes it in, skips every
    // step left with `why`, and ends the visit as failed.
    void Stop(std::string why);
    bool Ended() const { return m_ended; }
    const std::vector<CVisitStepResult>& Steps() const { return m_report.steps; }
    const CVisitReport& Report() const { return m_report; }

private:
    // Starts `step`'s sequence: true when one runs; otherwise the step's
    // result is set already.
    bool Begin(EVisitStep step);
    bool BeginLogin();
    bool BeginReadout();
    bool BeginClear();
    bool BeginClock();
    void CheckBattery();
    bool BeginSettings();
    bool BeginFinalLogin();
    // How the sequence `step` started has ended.
    void TakeIn(EVisitStep step);
    void TakeInLogin();
    void TakeInFinalLogin();
    // Why a step that acts on the device may not, as its skip text; empty
    // when it may: the visit's login is there, on the same connection.
    std::string DeviceBlocked();
    // Whether `step`'s command started its sequence. When it was refused the
    // step fails with its message, or is skipped with `cancelled`, when there
    // is one, where the technician said no.
    bool Started(EVisitStep step, const CCommandOutcome& outcome, const std::string& cancelled);
    void Set(EVisitStep step, EVisitStepState state, const std::string& text);
    void Warn(EVisitStep step, std::string text);
    // Writes the report file and tells the service log.
    void End();

    CTarvikSession& m_session;
    CVisitPlan m_plan;
    CVisitReport m_report;
    bool m_ended = false;
    std::tm m_startTime{};
    std::size_t m_next = 0;
    std::optional<EVisitStep> m_running;
    // The connection the visit's login (or the session's, without one) was on.
    std::optional<std::uint32_t> m_loginConnection;
    // Why no step may act on the device any more; empty while they may.
    std::string m_deviceBlocked;
    // Why every step left is skipped; empty unless the visit was stopped.
    std::string m_stopped;
    bool m_noEventMemory = false;
    bool m_clockSet = false;
};

// A step's name in a report ("Clear events") and as a key ("clear-events").
const char* VisitStepCaption(EVisitStep step);
const char* VisitStepKey(EVisitStep step);
// A state in a word: "pending", "running", "done", "warning", "failed", "skipped".
const char* VisitStepStateWord(EVisitStepState state);

// The report as a short text, for the terminal, the window and the file the
// site keeps.
std::string VisitReportText(const CVisitReport& report);
// The report in one line, for a history's list of actions.
std::string VisitSummary(const CVisitReport& report);

}  // namespace tarvik

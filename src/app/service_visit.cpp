// The service visit: a technician's routine at a device, run step by step on
// the session's own user commands, so that every confirmation, the password
// gate and the service log work as when the buttons are pressed one by one.
#include "app/service_visit.h"

#include <cstdlib>
#include <utility>

#include "app/feature_interlocks.h"
#include "app/result_words.h"
#include "app/tarvik_session.h"
#include "app/value_checks.h"
#include "app/visit_report_file.h"
#include "device/battery_charge.h"
#include "device/clock_drift.h"
#include "device/device_clock.h"
#include "files/sha256.h"

namespace tarvik {
namespace {

// Kept in m_deviceBlocked when the visit's own login is refused or reads nothing; every later step
// is then skipped with it.
constexpr const char* kNoLogin = "the login failed";
// Used when the plan leaves the login out and the session has no logged-in, connected device to
// fall back on.
constexpr const char* kNoLoginAsked =
    "no login (the visit's login was left out and the device had none)";
// Set by DeviceBlocked once the connection differs from the login's or the session is no longer
// logged in; it then stays.
constexpr const char* kDeviceChanged =
    "the device left or was replaced during the visit; nothing more is done to it";
// Set for a device whose events-readout field is 0; the clear step repeats it instead of giving
// its own reason.
constexpr const char* kNoEventMemory = "the device keeps no event memory";

// The report's and the plan's step lists are both indexed by the enum value, which the
// constructor's loop relies on.
std::size_t IndexOf(EVisitStep step) {
    return static_cast<std::size_t>(step);
}

// The formatted text, 19 characters, fits the 32-byte buffer.
std::string TimeText(const std::tm& time) {
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &time);
    return text;
}

std::string Seconds(std::int64_t seconds) {
    return std::to_string(seconds) + " s";
}

// A message box's lines as one line of the report.
std::string OneLine(const std::string& text) {
    // Each CR or LF becomes a space unless the line is empty or already ends in one, so "a\r\nb"
    // gives "a b" and a leading break adds nothing.
    std::string line;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty() && line.back() != ' ') {
                line += ' ';
            }
        } else {
            line += c;
        }
    }
    // Trailing spaces go, those of the original text included.
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

// E.g. "pulseWidth 100 (template: 120), sensorBlinkCount 3 (template: 5)"; empty for no
// differences.
std::string DifferencesText(const std::vector<CSettingDifference>& differences) {
    std::string text;
    for (const CSettingDifference& difference : differences) {
        text += (text.empty() ? "" : ", ") + difference.name + " " + difference.device +
                " (template: " + difference.wanted + ")";
    }
    return text;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : " ") + line;
    }
    return text;
}

}  // namespace

// Every step starts Pending, so the report lists all of them in enum order however early the visit
// ends; the start time also names the report file.
CServiceVisit::CServiceVisit(CTarvikSession& session, CVisitPlan plan)
    : m_session(session), m_plan(std::move(plan)), m_startTime(session.LocalTime()) {
    m_report.started = TimeText(m_startTime);
    for (std::size_t i = 0; i < kVisitStepCount; ++i) {
        m_report.steps.push_back({static_cast<EVisitStep>(i), EVisitStepState::Pending, {}});
    }
}

// Called once to start the visit and again each time a started command has ended. It first takes
// in the step that was running, then begins steps in order; those that finish without a command
// set their state and the loop moves on. True means a command is now running; when the steps run
// out End runs once, and any later call returns false.
bool CServiceVisit::StartNextStep() {
    if (m_ended) {
        return false;
    }
    if (m_running) {
        // Cleared before TakeIn so a step's result is taken in once only.
        TakeIn(*std::exchange(m_running, std::nullopt));
    }
    while (m_next < kVisitStepCount) {
        const auto step = static_cast<EVisitStep>(m_next++);
        if (Begin(step)) {
            m_running = step;
            Set(step, EVisitStepState::Running, {});
            return true;
        }
    }
    End();
    return false;
}

// The first reason wins, and none is taken once the visit has ended; the step already running is
// still taken in, and every step not yet begun is skipped with it.
void CServiceVisit::Stop(std::string why) {
    if (!m_ended && m_stopped.empty()) {
        m_stopped = std::move(why);
    }
}

void CServiceVisit::Set(EVisitStep step, EVisitStepState state, const std::string& text) {
    CVisitStepResult& result = m_report.steps[IndexOf(step)];
    result.state = state;
    result.text = OneLine(text);
}

// A warning is listed in the report and shown on the step, but End does not count it as a failure.
void CServiceVisit::Warn(EVisitStep step, std::string text) {
    m_report.warnings.push_back(text);
    Set(step, EVisitStepState::Warning, std::move(text));
}

// A Cancelled refusal with its own text given becomes Skipped, the technician's choice; any other
// refusal, or a cancel with no text, is Failed with the outcome's message.
bool CServiceVisit::Started(EVisitStep step, const CCommandOutcome& outcome,
                            const std::string& cancelled) {
    if (outcome.Started()) {
        return true;
    }
    if (outcome.refusal == ERefusal::Cancelled && !cancelled.empty()) {
        Set(step, EVisitStepState::Skipped, cancelled);
        return false;
    }
    Set(step, EVisitStepState::Failed,
        outcome.message.empty() ? "the command was refused" : outcome.message);
    return false;
}

// Once set, the reason stays and the report's warning is not added again. The identity checked is
// the connection the login recorded.
std::string CServiceVisit::DeviceBlocked() {
    if (!m_deviceBlocked.empty()) {
        return m_deviceBlocked;
    }
    if (m_session.DeviceConnection() != m_loginConnection || !m_session.Fields().m_loggedIn) {
        m_deviceBlocked = kDeviceChanged;
        m_report.warnings.push_back(
            "The device left or was replaced during the visit: the steps after it were not "
            "done.");
    }
    return m_deviceBlocked;
}

bool CServiceVisit::Begin(EVisitStep step) {
    // After Stop every remaining step is skipped, the login included.
    if (!m_stopped.empty()) {
        Set(step, EVisitStepState::Skipped, m_stopped);
        return false;
    }
    if (step == EVisitStep::Login) {
        return BeginLogin();
    }
    // Checked after the login, whose not-asked case has its own path.
    if (!m_plan.steps[IndexOf(step)]) {
        Set(step, EVisitStepState::Skipped, "not asked for");
        return false;
    }
    // Without a login nothing is known of the device: every step needs one.
    if (!m_loginConnection) {
        // Skipped with the reason the login step left in m_deviceBlocked.
        Set(step, EVisitStepState::Skipped, m_deviceBlocked);
        return false;
    }
    switch (step) {
        // Handled before the switch; never reached.
        case EVisitStep::Login:
            return false;
        case EVisitStep::Readout:
            return BeginReadout();
        case EVisitStep::ClearEvents:
            return BeginClear();
        case EVisitStep::SetClock:
            return BeginClock();
        case EVisitStep::CheckBattery:
            // Sends nothing, so Begin returns false and StartNextStep goes straight to the next
            // step.
            CheckBattery();
            return false;
        case EVisitStep::Settings:
            return BeginSettings();
        case EVisitStep::FinalLogin:
            return BeginFinalLogin();
    }
    return false;
}

// Asked for, it starts the session's login and blocks the visit if that is refused. Not asked, it
// borrows a login the session already holds, taking its values in at once since no command runs.
bool CServiceVisit::BeginLogin() {
    if (m_plan.steps[IndexOf(EVisitStep::Login)]) {
        if (Started(EVisitStep::Login, m_session.Login(), {})) {
            return true;
        }
        m_deviceBlocked = kNoLogin;
        return false;
    }
    if (!m_session.Fields().m_loggedIn || !m_session.DeviceConnection()) {
        Set(EVisitStep::Login, EVisitStepState::Skipped, kNoLoginAsked);
        m_deviceBlocked = kNoLoginAsked;
        return false;
    }
    Set(EVisitStep::Login, EVisitStepState::Skipped,
        "not asked for; the login the device has is used");
    TakeInLogin();
    return false;
}

// The connection recorded here is what DeviceBlocked compares with; serial number, drift and
// battery are the report's before values.
void CServiceVisit::TakeInLogin() {
    const CDeviceState& device = m_session.Device();
    m_loginConnection = m_session.DeviceConnection();
    m_report.serialNumber = device.serialNumber;
    m_report.clockDriftBefore = device.clockDriftSeconds;
    // A device whose software reports no battery leaves its field empty.
    if (!m_session.Fields().m_batteryVoltage.empty()) {
        m_report.batteryMillivolts = device.batteryMillivolts;
        m_report.batteryPercent = device.batteryPercent;
    }
}

bool CServiceVisit::BeginReadout() {
    if (const std::string blocked = DeviceBlocked(); !blocked.empty()) {
        Set(EVisitStep::Readout, EVisitStepState::Skipped, blocked);
        return false;
    }
    // Also marks the device so the clear step skips for the same reason.
    if (m_session.Fields().m_eventsReadout == 0) {
        m_noEventMemory = true;
        Set(EVisitStep::Readout, EVisitStepState::Skipped, kNoEventMemory);
        return false;
    }
    return Started(EVisitStep::Readout, m_session.ReadEvents(), {});
}

bool CServiceVisit::BeginClear() {
    if (m_noEventMemory) {
        Set(EVisitStep::ClearEvents, EVisitStepState::Skipped, kNoEventMemory);
        return false;
    }
    // Events are cleared only after a readout completed in this visit, so none are erased unread;
    // readoutComplete is set only by the readout step.
    if (!m_report.readoutComplete) {
        const bool readoutAsked = m_plan.steps[IndexOf(EVisitStep::Readout)];
        Set(EVisitStep::ClearEvents, EVisitStepState::Skipped,
            readoutAsked ? "not cleared: the readout did not complete"
                         : "not cleared: no readout in this visit");
        return false;
    }
    if (const std::string blocked = DeviceBlocked(); !blocked.empty()) {
        Set(EVisitStep::ClearEvents, EVisitStepState::Skipped, blocked);
        return false;
    }
    // A declined confirmation skips the clear rather than failing it.
    return Started(EVisitStep::ClearEvents, m_session.ClearEvents(),
                   "not cleared: the technician did not confirm the clear");
}

bool CServiceVisit::BeginClock() {
    const std::optional<std::int64_t> drift = m_report.clockDriftBefore;
    if (!drift) {
        // As the battery: a device whose software reports no clock.
        Set(EVisitStep::SetClock, EVisitStepState::Skipped,
            "the login read no clock, so its drift is not known");
        return false;
    }
    // Below the threshold is within: with 60 s, a drift of -59 s is left as it is and one of 60 s
    // is set.
    if (std::llabs(*drift) < m_plan.clockThresholdSeconds) {
        Set(EVisitStep::SetClock, EVisitStepState::Done,
            "clock " + ClockDriftWords(*drift) + ", within " +
                Seconds(m_plan.clockThresholdSeconds) + ": not set");
        return false;
    }
    if (const std::string blocked = DeviceBlocked(); !blocked.empty()) {
        Set(EVisitStep::SetClock, EVisitStepState::Skipped, blocked);
        return false;
    }
    return Started(EVisitStep::SetClock,
                   m_session.SetClock(Given(ClockFromLocalTime(m_session.LocalTime()))), {});
}

void CServiceVisit::CheckBattery() {
    if (!m_report.batteryMillivolts || !m_report.batteryPercent) {
        Set(EVisitStep::CheckBattery, EVisitStepState::Skipped,
            "the device's software reports no battery");
        return;
    }
    const std::uint32_t millivolts = *m_report.batteryMillivolts;
    const std::uint32_t percent = *m_report.batteryPercent;
    const std::string values =
        std::to_string(millivolts) + " mV (" + std::to_string(percent) + " %)";
    // A millivolt limit in the plan replaces the percent rule: with 3300, a reading of 3250 mV
    // warns whatever its percent.
    const std::optional<std::uint32_t> below = m_plan.batteryBelowMillivolts;
    if (below && millivolts < *below) {
        Warn(EVisitStep::CheckBattery,
             "Battery low: " + values + ", below " + std::to_string(*below) + " mV");
    } else if (!below && percent <= kBatteryLowPercent) {
        Warn(EVisitStep::CheckBattery, "Battery low: " + values + ", at or below " +
                                           std::to_string(kBatteryLowPercent) +
                                           " %: replace the batteries soon");
    } else {
        Set(EVisitStep::CheckBattery, EVisitStepState::Done, "battery " + values);
    }
}

bool CServiceVisit::BeginSettings() {
    if (!m_plan.settingsTemplate) {
        Set(EVisitStep::Settings, EVisitStepState::Skipped, "no settings template");
        return false;
    }
    const CDeviceState& device = m_session.Device();
    // An older device is held only to the settings it keeps.
    const CSettingsTemplate wantedTemplate =
        KeptBy(*m_plan.settingsTemplate, device.softwareVersion);
    // Stored before deciding anything, so the report lists the differences also when they are not
    // written.
    m_report.settingsDifferences = TemplateDifferences(device.settings, wantedTemplate);
    const std::vector<CSettingDifference>& differences = m_report.settingsDifferences;
    if (differences.empty()) {
        Set(EVisitStep::Settings, EVisitStepState::Done, "settings as the template");
        return false;
    }
    // Only reported when the plan does not write settings.
    if (!m_plan.applySettings) {
        Warn(EVisitStep::Settings,
             "Settings differ from the template, not written: " + DifferencesText(differences));
        return false;
    }
    if (const std::string blocked = DeviceBlocked(); !blocked.empty()) {
        Set(EVisitStep::Settings, EVisitStepState::Skipped, blocked);
        return false;
    }
    // Starts from what the device holds, with the template's features switched in against the
    // sensors fitted and its parameters applied.
    CFeatureSettings wanted = device.settings;
    const CSwitchedFeatures switched =
        SwitchFeatures(wanted.features, device.sensorsFitted, TemplateFeatures(wantedTemplate));
    wanted.features = switched.features;
    wanted.parameters = TemplateParameters(wanted.parameters, wantedTemplate);
    // Nothing is sent when the features cannot be switched as the template asks; the interlock
    // messages say why.
    if (!switched.asAsked) {
        Set(EVisitStep::Settings, EVisitStepState::Failed,
            "nothing written: the template's features are not possible on this device. " +
                Joined(switched.messages));
        return false;
    }
    // A second check, against the software version, before anything is sent.
    if (const std::string refusal =
            FeatureSettingsRefusal(wanted, m_session.Fields().m_softwareVersionNumber);
        !refusal.empty()) {
        Set(EVisitStep::Settings, EVisitStepState::Failed, "nothing written: " + refusal);
        return false;
    }
    CCommandOutcome outcome = m_session.SetFeatures(Given(wanted));
    // Without the password the device keeps settings the template does not
    // want: not the technician's choice to leave them, so a failure.
    if (outcome.refusal == ERefusal::Cancelled) {
        outcome.message = "nothing written: no correct password was given";
    }
    // With the cancel's message replaced and no skip text given, a cancelled write ends as Failed.
    return Started(EVisitStep::Settings, outcome, {});
}

bool CServiceVisit::BeginFinalLogin() {
    if (const std::string blocked = DeviceBlocked(); !blocked.empty()) {
        Set(EVisitStep::FinalLogin, EVisitStepState::Skipped, blocked);
        return false;
    }
    // Reads the device back so TakeInFinalLogin can compare it with what the visit wrote.
    return Started(EVisitStep::FinalLogin, m_session.Login(), {});
}

void CServiceVisit::TakeIn(EVisitStep step) {
    // Read after the step's command has ended, before the next command starts and replaces them.
    const bool succeeded = m_session.Engine().Succeeded();
    const std::string failed = m_session.Status().lastResult;
    switch (step) {
        case EVisitStep::Login:
            // A login has done its work once it read the device, also where
            // the device's software is too old for some of its steps.
            if (m_session.Fields().m_loggedIn) {
                TakeInLogin();
                Set(step, EVisitStepState::Done, "logged in to " + m_report.serialNumber);
            } else {
                Set(step, EVisitStepState::Failed, failed);
                // A login that read nothing blocks every later step.
                m_deviceBlocked = kNoLogin;
            }
            return;
        case EVisitStep::Readout: {
            // Judged by the readout's own result, not the engine's; its complete flag gates the
            // clear step.
            const CReadoutResult& readout = m_session.Readout().Result();
            m_report.readoutFile = readout.path;
            m_report.eventsRead = readout.eventsWritten;
            m_report.readoutComplete = readout.complete;
            if (readout.complete) {
                Set(step, EVisitStepState::Done,
                    EventsText(readout.eventsWritten) + " read into " + readout.path);
            } else {
                // The session's own words say how far it came, and where it is.
                const std::string said = m_session.Status().lastResult;
                Set(step, EVisitStepState::Failed,
                    said.empty() ? "the readout did not complete" : said);
            }
            return;
        }
        case EVisitStep::ClearEvents:
            Set(step, succeeded ? EVisitStepState::Done : EVisitStepState::Failed,
                succeeded ? "events and counters cleared" : "not cleared: " + failed);
            return;
        case EVisitStep::SetClock:
            // Remembered so the final login checks the clock again.
            m_clockSet = succeeded;
            Set(step, succeeded ? EVisitStepState::Done : EVisitStepState::Failed,
                succeeded ? "clock set to the PC's; it was " +
                                ClockDriftWords(m_report.clockDriftBefore.value_or(0))
                          : failed);
            return;
        case EVisitStep::Settings:
            // Remembered so the final login checks the settings again.
            m_report.settingsApplied = succeeded;
            Set(step, succeeded ? EVisitStepState::Done : EVisitStepState::Failed,
                succeeded
                    ? "written as the template: " + DifferencesText(m_report.settingsDifferences)
                    : failed);
            return;
        case EVisitStep::FinalLogin:
            TakeInFinalLogin();
            return;
        case EVisitStep::CheckBattery:
            return;
    }
}

// The read-back must come from a logged-in device with the same serial number, a set clock within
// the threshold and written settings matching the template again; any mismatch fails the step.
void CServiceVisit::TakeInFinalLogin() {
    constexpr EVisitStep step = EVisitStep::FinalLogin;
    const CDeviceState& device = m_session.Device();
    if (!m_session.Fields().m_loggedIn) {
        Set(step, EVisitStepState::Failed, "nothing read back: " + m_session.Status().lastResult);
        return;
    }
    if (device.serialNumber != m_report.serialNumber) {
        Set(step, EVisitStepState::Failed, "another device answered (" + device.serialNumber + ")");
        return;
    }
    m_report.clockDriftAfter = device.clockDriftSeconds;
    std::vector<std::string> notAsWritten;
    if (m_clockSet) {
        const std::optional<std::int64_t> drift = device.clockDriftSeconds;
        // The same rule as BeginClock, so a drift of exactly the threshold after setting fails; a
        // clock not read fails too.
        if (!drift || std::llabs(*drift) >= m_plan.clockThresholdSeconds) {
            notAsWritten.push_back("the clock is " +
                                   (drift ? ClockDriftWords(*drift) : std::string("not read")) +
                                   " after it was set");
        }
    }
    if (m_report.settingsApplied) {
        // The template is present here: settingsApplied is true only after a settings write, which
        // BeginSettings starts only with a template.
        const std::vector<CSettingDifference> left = TemplateDifferences(
            device.settings, KeptBy(*m_plan.settingsTemplate, device.softwareVersion));
        if (!left.empty()) {
            notAsWritten.push_back("settings not as written: " + DifferencesText(left));
        }
    }
    if (!notAsWritten.empty()) {
        Set(step, EVisitStepState::Failed, Joined(notAsWritten));
        return;
    }
    // E.g. "read back: clock <drift words>, settings as written".
    std::string text = "read back";
    if (m_report.clockDriftAfter) {
        text += ": clock " + ClockDriftWords(*m_report.clockDriftAfter);
    }
    if (m_report.settingsApplied) {
        text += ", settings as written";
    }
    Set(step, EVisitStepState::Done, text);
}

// The visit fails on any Failed step, a blocked device or a stop; skips and warnings do not. The
// report goes to the readout directory under a name from the serial number and start time, then
// into the service log through the session.
void CServiceVisit::End() {
    m_ended = true;
    m_report.ended = TimeText(m_session.LocalTime());
    bool failed = !m_deviceBlocked.empty() || !m_stopped.empty();
    for (const CVisitStepResult& step : m_report.steps) {
        failed = failed || step.state == EVisitStepState::Failed;
    }
    m_report.ok = !failed;

    std::string error;
    std::string path;
    const std::string folder = m_session.Readout().m_readoutDirectory;
    const std::string name = VisitReportFileName(m_report.serialNumber, m_startTime);
    std::string text = VisitReportText(m_report);
    if (WriteVisitReportFile(folder, name, text, path, error)) {
        m_report.reportFile = path;
    } else {
        m_report.warnings.push_back(error);
        // Rebuilt so the copy kept in the history carries the write error.
        text = VisitReportText(m_report);
    }

    CActionRecord record;
    record.action = EServiceAction::ServiceVisit;
    record.serialNumber = m_report.serialNumber;
    record.outcome = m_report.ok ? EActionOutcome::Done : EActionOutcome::Failed;
    record.message = VisitSummary(m_report);
    record.newValue = text;
    record.fileName = m_report.reportFile;
    if (!m_report.reportFile.empty()) {
        // The hash is of the report file as written; without a file both fields stay empty.
        record.fileSha256 = FileSha256Hex(m_report.reportFile);
    }
    m_session.RecordVisit(record);
}

}  // namespace tarvik

// The login and the commands that read or write the device's settings: each
// checks its preconditions in a fixed order, refuses with the first that
// fails, and otherwise starts its sequence.
#include <functional>

#include "app/tarvik_session.h"
#include "app/value_checks.h"
#include "device/field_view.h"
#include "device/password_steps.h"

namespace tarvik {
namespace {

CCommandOutcome StartedOrNot(bool started) {
    return {started ? ERefusal::None : ERefusal::NotStarted, {}};
}

}  // namespace

CCommandOutcome CTarvikSession::Refuse(ERefusal refusal, std::string message) {
    ReportRefusal(message);
    if (!message.empty()) {
        m_host.ShowMessage(message);
    }
    return {refusal, std::move(message)};
}

CCommandOutcome CTarvikSession::RequireDevice() {
    if (!m_transport.IsConnected()) {
        return Refuse(ERefusal::NoDevice, "No USB device connected.");
    }
    return {};
}

CCommandOutcome CTarvikSession::RequireLogin() {
    // Said once, before any window opens or anything is sent: a device that
    // has gone would otherwise fail in the middle with messages of its own.
    if (CCommandOutcome refused = RequireDevice(); refused.Refused()) {
        return refused;
    }
    // A device that came since the last poll tick has not been logged in.
    NoticeConnection();
    if (!m_fields.m_loggedIn) {
        return Refuse(ERefusal::NotLoggedIn, "Please do a Login first. ");
    }
    return {};
}

CCommandOutcome CTarvikSession::Login() {
    m_command = EServiceAction::Login;
    if (CCommandOutcome refused = RequireDevice(); refused.Refused()) {
        return refused;
    }
    NoticeConnection();
    m_fields.m_loggedIn = false;
    // Read again by this login, or not known.
    m_device.state.clockDriftSeconds.reset();
    m_knownOnDevice.reset();
    // What the tool knew of the last device's password does not carry over to
    // this login: a device too old to report its password gets none.
    m_passwords = CPasswordState{};
    return StartedOrNot(StartSequence(kLoginReadoutSequence));
}

CCommandOutcome CTarvikSession::SetClock(const TypedInput<CDeviceClock>& input) {
    m_command = EServiceAction::ClockSet;
    if (CCommandOutcome refused = RequireLogin(); refused.Refused()) {
        return refused;
    }
    // Input the front end could not take has been shown to the user; the
    // command must not go on with part of it.
    const std::optional<CDeviceClock> clock = input();
    if (!clock) {
        return {ERefusal::InputRefused, {}};
    }
    if (CCommandOutcome refused = ValidateClock(*clock); refused.Refused()) {
        return refused;
    }
    // A front end without controls shows the clock it set as the window would.
    if (ClockOf(m_fields) != *clock) {
        ShowClock(m_fields, *clock);
    }
    m_device.state.clock = *clock;
    return StartedOrNot(StartSequence(kSetClockSequence));
}

CCommandOutcome CTarvikSession::ValidateClock(const CDeviceClock& clock) {
    if (std::string refusal = ClockRefusal(clock); !refusal.empty()) {
        return Refuse(ERefusal::InvalidValue, std::move(refusal));
    }
    return {};
}

CCommandOutcome CTarvikSession::ReadCounters() {
    m_command = EServiceAction::CountersRead;
    if (CCommandOutcome refused = RequireLogin(); refused.Refused()) {
        return refused;
    }
    return StartedOrNot(StartSequence(kCountersReadoutSequence));
}

CCommandOutcome CTarvikSession::ClearCounters() {
    m_command = EServiceAction::CountersCleared;
    const auto allowed = [this]() -> CCommandOutcome {
        if (CCommandOutcome refused = RequireLogin(); refused.Refused()) {
            return refused;
        }
        if (m_fields.m_eventsReadout == 1) {
            std::string refusal = "You must read out and then\r\nclear the events";
            // As the technician just did: nothing is left to clear.
            if (m_fields.m_countersClearedWithEvents) {
                refusal += "\nThe counters were cleared with the events just now.";
            }
            return Refuse(ERefusal::ClearsWithEvents, std::move(refusal));
        }
        if (!m_fields.m_countersRead) {
            return Refuse(ERefusal::NotReadFirst, "Please read out the counters first");
        }
        return {};
    };
    return ConfirmedClear(allowed,
                          "Do you really want to clear all counters?\nThis can not be undone",
                          "Clear all counters", kClearCountersSequence);
}

CCommandOutcome CTarvikSession::ConfirmedClear(const std::function<CCommandOutcome()>& allowed,
                                               const char* question, const char* caption,
                                               int sequence) {
    const std::uint32_t connection = m_transport.ConnectionNumber();
    if (CCommandOutcome refused = allowed(); refused.Refused()) {
        return refused;
    }
    if (!m_host.Confirm(question, caption)) {
        return {ERefusal::Cancelled, {}};
    }
    // Checked again: what the question was about may have changed while it
    // was open, and a device that came meanwhile was never read, so clearing
    // it would lose its data.
    if (CCommandOutcome refused = SameDeviceAfterModal(connection); refused.Refused()) {
        return refused;
    }
    if (CCommandOutcome refused = allowed(); refused.Refused()) {
        return refused;
    }
    return StartedOrNot(StartSequence(sequence));
}

CCommandOutcome CTarvikSession::SetFeatures(const TypedInput<CFeatureSettings>& input) {
    m_command = EServiceAction::SettingsWritten;
    if (CCommandOutcome refused = PassWriteGates(); refused.Refused()) {
        return refused;
    }
    const std::optional<CFeatureSettings> settings = input();
    if (!settings) {
        return {ERefusal::InputRefused, {}};
    }
    if (CCommandOutcome refused = ValidateFeatureSettings(*settings); refused.Refused()) {
        return refused;
    }
    // A front end without controls shows the settings it wrote as the window would.
    if (FeatureSettingsOf(m_fields) != *settings) {
        ShowFeatureSettings(m_fields, *settings);
    }
    m_fields.m_pulseWidth = static_cast<std::int32_t>(settings->parameters.pulseWidth);
    m_device.state.settings = *settings;
    return StartedOrNot(StartSequence(kWriteSettingsSequence));
}

CCommandOutcome CTarvikSession::ValidateFeatureSettings(const CFeatureSettings& settings) {
    if (std::string refusal = FeatureSettingsRefusal(settings, m_fields.m_softwareVersionNumber);
        !refusal.empty()) {
        return Refuse(ERefusal::InvalidValue, std::move(refusal));
    }
    return {};
}

CCommandOutcome CTarvikSession::PassPasswordGate() {
    if (!tarvik::PassPasswordGate(m_passwords, m_host, m_host, m_settings.servicePassword)) {
        return {ERefusal::Cancelled, {}};
    }
    return {};
}

CCommandOutcome CTarvikSession::PassWriteGates(const std::function<CCommandOutcome()>& ask) {
    const std::uint32_t connection = m_transport.ConnectionNumber();
    if (CCommandOutcome refused = RequireLogin(); refused.Refused()) {
        return refused;
    }
    if (CCommandOutcome refused = PassPasswordGate(); refused.Refused()) {
        return refused;
    }
    if (ask) {
        if (CCommandOutcome refused = ask(); refused.Refused()) {
            return refused;
        }
    }
    if (CCommandOutcome refused = SameDeviceAfterModal(connection); refused.Refused()) {
        return refused;
    }
    return RequireLogin();
}

CCommandOutcome CTarvikSession::ChangePassword() {
    m_command = EServiceAction::PasswordChanged;
    const auto askNewPassword = [this]() -> CCommandOutcome {
        if (!AskNewPassword(m_passwords, m_host, m_host)) {
            return {ERefusal::Cancelled, {}};
        }
        return {};
    };
    if (CCommandOutcome refused = PassWriteGates(askNewPassword); refused.Refused()) {
        return refused;
    }
    return StartedOrNot(StartSequence(kSetPasswordSequence));
}

}  // namespace tarvik

// The buttons of the main window: each checks its preconditions in a fixed
// order, shows the first that fails, and otherwise starts its sequence.
#include <array>
#include <cstdio>
#include <functional>

#include "app/tarvik_session.h"
#include "device/password_steps.h"
#include "protocol/token_readers.h"

namespace tarvik {
namespace {

constexpr std::array<std::uint32_t, 12> kDaysPerMonth = {31, 29, 31, 30, 31, 30,
                                                         31, 31, 30, 31, 30, 31};
constexpr int kFebruary = 1;
constexpr std::uint32_t kMinPulseWidth = 500;
constexpr std::uint32_t kMaxPulseWidth = 10000;

struct RangeCheck {
    std::uint32_t CDeviceFields::*field;
    std::uint32_t low;
    std::uint32_t high;
    const char* refusal;
};

// Checked in this order for devices that keep blink and pause settings.
constexpr std::array<RangeCheck, 4> kBlinkChecks = {{
    {&CDeviceFields::m_sensorBlinkCount, 1, 10, "1 <= Sensor Blink Count <= 10"},
    {&CDeviceFields::m_sensorPause, 100, 10000, "100 <= Sensor Pause <= 10'000"},
    {&CDeviceFields::m_keyBlinkCount, 1, 10, "1 <= Key Blink Count <= 10"},
    {&CDeviceFields::m_keyBlinkPause, 100, 10000, "100 <= Key Pause <= 10'000"},
}};

}  // namespace

bool CTarvikSession::RequireLogin() {
    // A device that came since the last poll tick has not been logged in.
    NoticeConnection();
    if (!m_fields.m_loggedIn) {
        m_host.ShowMessage("Please do a Login first. ");
    }
    return m_fields.m_loggedIn;
}

void CTarvikSession::Login() {
    if (!m_transport.IsConnected()) {
        m_host.ShowMessage("No USB device connected.");
        return;
    }
    NoticeConnection();
    m_fields.m_loggedIn = false;
    // What the tool knew of the last device's password does not carry over to
    // this login: a device too old to report its password gets none.
    m_passwords = CPasswordState{};
    StartSequence(kLoginReadoutSequence);
}

void CTarvikSession::SetClock() {
    if (!RequireLogin()) {
        return;
    }
    // A control that holds what its field cannot take has been shown to the
    // user; the command must not go on with fields taken only in part.
    if (!m_host.ControlsToFields() || !ValidateClock()) {
        return;
    }
    StartSequence(kSetClockSequence);
}

bool CTarvikSession::ValidateClock() {
    const int year = m_fields.m_yearIndex + 2010;
    const auto date = static_cast<std::uint32_t>(m_fields.m_dayIndex + 1);
    // A month typed into the box selects no row; no day count fits it.
    const bool monthKnown = m_fields.m_monthIndex >= 0 && m_fields.m_monthIndex < 12;
    if (!monthKnown || date > kDaysPerMonth[static_cast<std::size_t>(m_fields.m_monthIndex)] ||
        (year % 4 != 0 && m_fields.m_monthIndex == kFebruary && date > 28)) {
        m_host.ShowMessage("Too many days for the month");
        return false;
    }
    if (ParseDecimal(m_fields.m_minutes) > 59) {
        m_host.ShowMessage("The minutes range is [00 ... 59]");
        return false;
    }
    if (ParseDecimal(m_fields.m_seconds) > 59) {
        m_host.ShowMessage("The seconds range is [00 ... 59]");
        return false;
    }
    return true;
}

void CTarvikSession::ReadCounters() {
    if (!RequireLogin()) {
        return;
    }
    StartSequence(kCountersReadoutSequence);
}

void CTarvikSession::ClearCounters() {
    const auto allowed = [this] {
        if (!RequireLogin()) {
            return false;
        }
        if (m_fields.m_eventsReadout == 1) {
            m_host.ShowMessage("You must read out and then\r\nclear the events");
            return false;
        }
        if (!m_fields.m_countersRead) {
            m_host.ShowMessage("Please read out the counters first");
            return false;
        }
        return true;
    };
    ConfirmedClear(allowed, "Do you really want to clear all counters?\nThis can not be undone",
                   "Clear all counters", kClearCountersSequence);
}

void CTarvikSession::ConfirmedClear(const std::function<bool()>& allowed, const char* question,
                                    const char* caption, int sequence) {
    const std::uint32_t connection = m_transport.ConnectionNumber();
    if (!allowed() || !m_host.Confirm(question, caption)) {
        return;
    }
    // Checked again: what the question was about may have changed while it
    // was open, and a device that came meanwhile was never read, so clearing
    // it would lose its data.
    if (SameDeviceAfterModal(connection) && allowed()) {
        StartSequence(sequence);
    }
}

void CTarvikSession::SetFeatures() {
    if (!RequireLogin()) {
        return;
    }
    const std::uint32_t connection = m_transport.ConnectionNumber();
    if (!PassPasswordGate() || !SameDeviceAfterModal(connection) || !RequireLogin()) {
        return;
    }
    if (!m_host.ControlsToFields()) {
        return;
    }
    const std::uint32_t pulse = ParseDecimal(m_fields.m_out2PulseWidth);
    if (pulse < kMinPulseWidth || pulse > kMaxPulseWidth) {
        char text[64];
        std::snprintf(text, sizeof text, "The pulse width must be\n%u ms to %u ms", kMinPulseWidth,
                      kMaxPulseWidth);
        m_host.ShowMessage(text);
        return;
    }
    if (m_fields.m_softwareVersionNumber >= 5) {
        for (const RangeCheck& check : kBlinkChecks) {
            const std::uint32_t value = m_fields.*check.field;
            if (value < check.low || value > check.high) {
                m_host.ShowMessage(check.refusal);
                return;
            }
        }
    }
    m_fields.m_pulseWidth = static_cast<std::int32_t>(pulse);
    StartSequence(kWriteSettingsSequence);
}

bool CTarvikSession::PassPasswordGate() {
    return tarvik::PassPasswordGate(m_passwords, m_host, m_host, m_settings.servicePassword);
}

void CTarvikSession::ChangePassword() {
    const std::uint32_t connection = m_transport.ConnectionNumber();
    if (!RequireLogin() || !PassPasswordGate() || !AskNewPassword(m_passwords, m_host, m_host) ||
        !SameDeviceAfterModal(connection) || !RequireLogin()) {
        return;
    }
    StartSequence(kSetPasswordSequence);
}

}  // namespace tarvik

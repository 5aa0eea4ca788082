/*
 * Connects the sequence table, the engine, the transport and the host. Timer, attach and detach
 * events from the front end pass to the engine. The session then shows recovery advice if it is
 * due and pushes the status only when it differs from the last one shown. When a sequence ends,
 * SequenceEnded gathers its facts, updates the shown device, the drift and the last result, and
 * reports to the service log. NoticeConnection clears the login state whenever the transport's
 * connection number changes, so data read from one device is never shown as current for another.
 */
#include "app/tarvik_session.h"

#include <algorithm>
#include <utility>

#include "app/feature_interlocks.h"
#include "app/result_words.h"
#include "device/clock_drift.h"
#include "device/field_view.h"
#include "engine/timer_ids.h"

namespace tarvik {

CTarvikSession::CTarvikSession(CSessionHost& host, CTransport& transport, CSettings settings,
                               const CSequenceTableMaker& makeTable)
    : m_host(host),
      m_transport(transport),
      m_settings(std::move(settings)),
      m_sequences(makeTable({host, m_device, m_readout, m_update, m_modification, m_passwords,
                             m_lastLoginUnanswered})),
      m_engine(CEngineRoles{host, host, host, host, host, host, host}, transport, *this) {}

void CTarvikSession::Initialize() {
    // Newer devices make the blink and pause settings editable at login.
    m_host.SetBlinkFieldsEditable(false);
    m_engine.StartPolling();
    m_host.FieldsToControls();
    ReportStatus();
}

std::uint8_t CTarvikSession::DeviceSoftwareVersion() const {
    // Worked example: a boot-loader device with no version read (0), where the update needs 3,
    // reports 3. That meets the update sequence's own requirement.
    if (m_update.m_deviceInBootLoader) {
        // Its boot loader, not its application, takes the update's steps; it
        // answers no login that could read a version.
        return std::max(m_fields.m_softwareVersionNumber,
                        Sequence(kSoftwareUpdateSequence).SoftwareVersionNeeded());
    }
    return m_fields.m_softwareVersionNumber;
}

const CSequence& CTarvikSession::Sequence(ESequenceId id) const {
    return m_sequences[static_cast<std::size_t>(id)];
}

bool CTarvikSession::Running(ESequenceId id) const {
    const CSequence* running = m_engine.Running();
    return running != nullptr && running->number == id;
}

// A number outside the table still reaches the engine, as a bare sequence that carries only the
// number.
bool CTarvikSession::StartSequence(int number) {
    if (number >= 0 && number < kSequenceCount) {
        return Start(m_sequences[static_cast<std::size_t>(number)]);
    }
    CSequence unknown;
    unknown.number = number;
    return Start(std::move(unknown));
}

bool CTarvikSession::Start(CSequence sequence) {
    const bool started = m_engine.Start(std::move(sequence));
    // The status is reported whether or not the start succeeded, so a running activity shows at
    // once.
    ReportStatus();
    return started;
}

void CTarvikSession::SequenceEnded(const CSequence& sequence, const CSequenceEnd& end) {
    CEndFacts facts;
    // The exchange clears the cancel request, so it marks only this ending as cancelled.
    facts.cancelled = std::exchange(m_cancelAsked, false);
    facts.deviceConnected = m_transport.IsConnected();
    facts.loggedIn = m_fields.m_loggedIn;
    facts.clockSent = m_device.state.clock;
    facts.readout = m_readout.Result();
    // Only a login readout that left the device logged in changes the shown serial; a failed login
    // keeps the previous one.
    if (sequence.number == kLoginReadoutSequence && m_fields.m_loggedIn) {
        m_shownDevice = m_device.state.serialNumber;
    }
    if (sequence.number == kSetClockSequence && end.succeeded) {
        // The drift the login read went with the clock it was read from; the
        // clock now runs from what was sent.
        m_device.state.clockDriftSeconds = ClockDriftSeconds(facts.clockSent, m_host.LocalTime());
    }
    m_lastResult = ResultInWords(sequence, end, facts);
    // This result is held until NoticeConnection sees a new connection.
    m_resultOnReturn = ResultOnReturn(sequence, end);
    ReportToServiceLog(sequence, end, facts);
}

CSessionStatus CTarvikSession::Status() const {
    CSessionStatus status;
    if (m_transport.IsConnected()) {
        status.connection =
            m_update.m_deviceInBootLoader ? EConnection::BootLoader : EConnection::Device;
    }
    status.shownDevice = m_shownDevice;
    status.loggedIn = m_fields.m_loggedIn;
    if (const CSequence* running = m_engine.Running()) {
        status.activity = running->activity;
        status.progress = running->progress ? running->progress() : std::string();
    }
    status.lastResult = m_lastResult;
    status.clockDrift = m_device.state.clockDriftSeconds;
    return status;
}

void CTarvikSession::ReportStatus() {
    const CSessionStatus status = Status();
    // The first call always shows, because m_statusShown starts empty; after that, an unchanged
    // status is not pushed again.
    if (!m_statusShown || *m_statusShown != status) {
        m_statusShown = status;
        m_host.ShowStatus(status);
    }
}

void CTarvikSession::NoticeConnection() {
    const std::uint32_t connection = m_transport.ConnectionNumber();
    // A disconnect on its own keeps m_loggedIn set, so the status can say the device left. Only a
    // new connection number with a device present resets the state.
    if (connection != m_connection && m_transport.IsConnected()) {
        m_connection = connection;
        m_fields.m_loggedIn = false;
        m_fields.m_countersRead = false;
        m_fields.m_countersClearedWithEvents = false;
        m_fields.m_eventsRead = false;
        m_lastLoginUnanswered = false;
        // A result meant for the device's return replaces the last result once, then is cleared.
        if (!m_resultOnReturn.empty()) {
            m_lastResult = std::exchange(m_resultOnReturn, std::string());
        }
    }
}

std::optional<std::uint32_t> CTarvikSession::DeviceConnection() const {
    if (!m_transport.IsConnected()) {
        return std::nullopt;
    }
    return m_transport.ConnectionNumber();
}

void CTarvikSession::RecordVisit(const CActionRecord& visit) {
    // Without a service log the visit is dropped without any message.
    if (m_serviceLog != nullptr) {
        m_serviceLog->RecordAction(visit);
    }
}

void CTarvikSession::ShowRecoveryAdviceIfDue() {
    // The flag is cleared before the message is shown, so the advice appears once each time it
    // becomes due.
    if (m_update.m_recoveryAdviceDue) {
        m_update.m_recoveryAdviceDue = false;
        m_host.ShowMessage(kBootLoaderRecoveryAdvice);
    }
}

CCommandOutcome CTarvikSession::SameDeviceAfterModal(std::uint32_t connection) {
    // A reconnection during the modal resets the login state here, before the connection numbers
    // are compared.
    NoticeConnection();
    if (!m_transport.IsConnected()) {
        return Refuse(ERefusal::DeviceChanged, "No USB device connected.\nNothing was sent.");
    }
    if (m_transport.ConnectionNumber() != connection) {
        return Refuse(ERefusal::DeviceChanged,
                      "A USB device was connected while this window was open.\n"
                      "Nothing was sent to it: please do a Login first.");
    }
    return {};
}

void CTarvikSession::OnFeatureBoxClicked(EFeature box) {
    m_host.ControlsToFields();
    const CFeatureWord clicked = FeatureWordOf(m_fields);
    const CFeatureClick rule = ApplyFeatureClick(clicked, m_fields.m_sensorsFitted, box);
    // The controls are rewritten only when the rule changed the boxes or has something to say.
    if (rule.boxes != clicked || !rule.message.empty()) {
        ShowFeatureWord(m_fields, rule.boxes);
        m_host.FieldsToControls();
    }
    if (!rule.message.empty()) {
        m_host.ShowMessage(rule.message);
    }
}

int CTarvikSession::PollResponses() {
    NoticeConnection();
    const int outcome = m_engine.PollResponses();
    ShowRecoveryAdviceIfDue();
    ReportStatus();
    return outcome;
}

void CTarvikSession::OnTimer(int id) {
    // The poll timer goes through PollResponses, which notices connection changes first; every
    // other timer goes straight to the engine.
    if (id == kPollTimer) {
        PollResponses();
        return;
    }
    m_engine.OnTimer(id);
    ShowRecoveryAdviceIfDue();
    ReportStatus();
}

void CTarvikSession::OnDeviceDetached() {
    m_host.Trace("USB device detached");
    m_engine.OnDeviceDetached();
    ShowRecoveryAdviceIfDue();
    ReportStatus();
}

void CTarvikSession::OnDeviceAttached() {
    m_host.Trace("USB device attached");
    m_engine.OnDeviceAttached();
    ReportStatus();
}

}  // namespace tarvik

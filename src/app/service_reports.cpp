// What the session tells its service log: every sequence's end, with the
// values it changed and the files it took or left, and every refusal.
#include <filesystem>
#include <utility>

#include "app/result_words.h"
#include "app/service_values.h"
#include "app/tarvik_session.h"
#include "device/clock_text.h"
#include "files/sha256.h"

namespace tarvik {
namespace {

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

void CTarvikSession::ReportToServiceLog(const CSequence& sequence, const CSequenceEnd& end,
                                        const CEndFacts& facts) {
    const std::optional<EServiceAction> action = ServiceActionOf(sequence.number);
    const bool loginRead = sequence.number == kLoginReadoutSequence && facts.loggedIn;
    const bool readout = sequence.number == kEventsReadoutSequence;
    // Made first: its old values are what the device held before.
    std::optional<CActionRecord> record;
    if (m_serviceLog != nullptr && action && !loginRead && !readout) {
        record = ActionRecordOf(*action, end, facts);
    }
    // What the device holds now, as the next action's old values.
    if (loginRead) {
        m_knownOnDevice = m_device.state;
    } else if (sequence.number == kSoftwareUpdateSequence) {
        m_knownOnDevice.reset();
    } else if (m_knownOnDevice && end.succeeded && sequence.number == kSetClockSequence) {
        m_knownOnDevice->clock = facts.clockSent;
        m_knownOnDevice->clockDriftSeconds = m_device.state.clockDriftSeconds;
    } else if (m_knownOnDevice && end.succeeded && sequence.number == kWriteSettingsSequence) {
        m_knownOnDevice->settings = m_device.state.settings;
    }
    m_commandTextsSent.clear();

    // Told last, with the session's own state settled: a history that warns
    // may open a window.
    if (m_serviceLog == nullptr || !action) {
        return;
    }
    if (record) {
        m_serviceLog->RecordAction(*record);
    } else if (loginRead) {
        m_serviceLog->RecordLogin({m_device.state});
    } else {
        // Its file is closed, and its other sinks have ended, by now.
        const CReadoutResult& result = facts.readout;
        m_serviceLog->RecordReadout(
            {m_shownDevice, result.complete, result.eventsWritten, result.path,
             result.path.empty() ? std::string() : FileSha256Hex(result.path), m_lastResult});
    }
}

CActionRecord CTarvikSession::ActionRecordOf(EServiceAction action, const CSequenceEnd& end,
                                             const CEndFacts& facts) const {
    CActionRecord record;
    record.action = action;
    record.serialNumber = m_shownDevice;
    // A login that ends here did not read the device.
    const bool done = action != EServiceAction::Login && end.succeeded;
    record.outcome = done ? EActionOutcome::Done : EActionOutcome::Failed;
    record.message = m_lastResult;
    const CDeviceState* known = m_knownOnDevice ? &*m_knownOnDevice : nullptr;
    switch (action) {
        case EServiceAction::ClockSet:
            // A device too old to tell its clock had none read.
            if (known != nullptr && known->clockDriftSeconds) {
                record.oldValue = ClockWithDriftText(known->clock, known->clockDriftSeconds);
            }
            record.newValue = ClockText(facts.clockSent);
            break;
        case EServiceAction::SettingsWritten:
            if (known != nullptr) {
                record.oldValue = SettingsText(known->settings);
            }
            record.newValue = SettingsText(m_device.state.settings);
            break;
        case EServiceAction::SoftwareUpdate:
            // An update image says nothing of the version it brings: the
            // next login reads it.
            if (known != nullptr) {
                record.oldValue = std::to_string(known->softwareVersion);
            }
            record.fileName = FileNameOf(m_update.m_updateDlg.m_updateFileName);
            record.fileSha256 = m_update.m_imageFileSha256;
            break;
        case EServiceAction::ModificationSent:
            record.fileName = FileNameOf(m_modification.m_modFileName);
            record.fileSha256 = m_modification.m_fileSha256;
            record.linesSent = m_modification.m_linesSent;
            break;
        case EServiceAction::CommandsSent:
            record.newValue = CommandTextsShown(m_commandTextsSent);
            break;
        case EServiceAction::Login:
        case EServiceAction::CountersRead:
        case EServiceAction::EventsReadout:
        case EServiceAction::CountersCleared:
        case EServiceAction::EventsCleared:
        // The password change says that it changed, and nothing more.
        case EServiceAction::PasswordChanged:
        // A visit is reported whole by the visit itself, not by a sequence.
        case EServiceAction::ServiceVisit:
            break;
    }
    return record;
}

void CTarvikSession::ReportRefusal(const std::string& message) {
    // A refusal with nothing shown is the technician's own choice, and with
    // no device named there is no history to keep it in.
    if (m_serviceLog == nullptr || message.empty() || m_shownDevice.empty()) {
        return;
    }
    CActionRecord record;
    record.action = m_command;
    record.serialNumber = m_shownDevice;
    record.outcome = EActionOutcome::Refused;
    record.message = message;
    m_serviceLog->RecordAction(record);
}

}  // namespace tarvik

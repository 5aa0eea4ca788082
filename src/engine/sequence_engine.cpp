// The sequence engine: one command sequence at a time, driven by the poll
// timer, each step sent, timed and answered in turn.
#include <array>
#include <cstdio>

#include "app/tarvik_session.h"
#include "engine/device_error_report.h"
#include "engine/timer_ids.h"
#include "protocol/command_masking.h"
#include "protocol/command_parser.h"
#include "protocol/response_formatter.h"

namespace tarvik {
namespace {

// At most this many received bytes are parsed per poll tick.
constexpr std::size_t kReadChunk = 4096;

// Messages the device sends for its own diagnostics; they never answer a step.
bool IsIgnoredMessageId(std::uint8_t id) {
    return id == 25 || id >= 245;
}

std::string Format(const char* format, int a, int b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

void CTarvikSession::StartTimer(int& field, int id, std::uint32_t periodMs) {
    field = id;
    m_host.StartTimer(id, periodMs);
}

void CTarvikSession::StopTimer(int& field) {
    if (field != 0) {
        m_host.StopTimer(field);
        field = 0;
    }
}

bool CTarvikSession::StartSequence(int number) {
    if (number < 0 || number >= kSequenceCount) {
        m_host.ShowMessage(Format("Illegal sequence number: %d", number, 0));
        return false;
    }
    if (m_activeSequence != -1) {
        m_host.ShowMessage(
            Format("Sequence %d is active.\nSequence %d not started", m_activeSequence, number));
        return false;
    }
    m_activeSequence = number;
    m_sequenceSucceeded = false;
    m_currentStep = m_sequences[static_cast<std::size_t>(number)];
    return SendCurrentStep();
}

bool CTarvikSession::SendCurrentStep() {
    if (m_currentStep == nullptr) {
        EndSequence();
        return false;
    }
    if (m_currentStep->builder != nullptr) {
        if (!m_currentStep->builder(*this, m_commandText)) {
            EndSequence();
            return false;
        }
    } else {
        m_commandText = m_currentStep->commandText;
    }
    if (!SendCommand(m_commandText)) {
        EndSequence();
        return false;
    }
    return true;
}

bool CTarvikSession::SendCommand(const std::string& text) {
    m_lastCommand = text;
    if (m_currentStep != nullptr && m_currentStep->timeoutMs != 0) {
        StartTimer(m_stepTimer, kStepTimer, m_currentStep->timeoutMs);
    }
    if (!ParseCommand(text, m_frameBuffer, m_host)) {
        StopTimer(m_stepTimer);
        return false;
    }
    m_host.Trace("Send: " + MaskCommandSecrets(text));
    std::uint32_t error = 0;
    if (!m_transport.SendBytes(m_frameBuffer, error)) {
        m_transport.ShowPortError(error);
        StopTimer(m_stepTimer);
        return false;
    }
    return true;
}

void CTarvikSession::EndSequence() {
    // Whatever way a transfer ends, its files and windows go with it.
    switch (m_activeSequence) {
        case kEventsReadoutSequence:
            CloseReadout();
            break;
        case kModificationSequence:
            CloseModificationFile();
            break;
        case kSoftwareUpdateSequence:
            ReleaseUpdateImage();
            break;
        default:
            break;
    }
    m_activeSequence = -1;
    m_currentStep = nullptr;
    m_repeatStep = false;
}

void CTarvikSession::AdvanceAfterResponse(const CTstMsg& message, const std::string& text) {
    if (m_repeatStep) {
        m_repeatStep = false;
        SendCurrentStep();
        return;
    }
    ++m_currentStep;
    // Steps the device's software is too old for are skipped; a sequence that
    // skipped its last steps ends without having done all it was meant to.
    const bool skipped =
        !m_currentStep->endMark && m_currentStep->minSoftwareVersion > m_softwareVersionNumber;
    while (!m_currentStep->endMark && m_currentStep->minSoftwareVersion > m_softwareVersionNumber) {
        ++m_currentStep;
    }
    if (m_currentStep->endMark) {
        if (m_currentStep->handler != nullptr) {
            m_currentStep->handler(*this, message, text);
        }
        m_host.FieldsToControls();
        m_sequenceSucceeded = !skipped;
        EndSequence();
        return;
    }
    SendCurrentStep();
}

void CTarvikSession::ShowDeviceErrorReport(const CTstMsg& message) {
    m_host.ShowMessage(DeviceErrorReportText(message));
    EndSequence();
}

int CTarvikSession::PollResponses() {
    if (m_transport.IsConnected()) {
        std::array<std::uint8_t, kReadChunk> bytes;
        const std::size_t count = m_transport.ReadBytes(bytes.data(), bytes.size());
        if (count > 0) {
            m_receiveParser.ParseReceivedBytes(bytes.data(), count);
        }
    }
    int outcome = 0;
    // Each message leaves the queue before anything is done with it: a message
    // box below lets timer ticks run this loop again, and no message may be
    // dispatched twice.
    while (auto message = m_receiveParser.RemoveHead()) {
        const bool recognised = FormatResponse(message->m_frame, m_responseText);
        // A tick nested inside a message box below may overwrite m_responseText.
        const std::string text = m_responseText;
        m_host.Trace("Receive: " + text);
        if (IsIgnoredMessageId(message->MessageId())) {
            return outcome;
        }
        if (!recognised) {
            outcome = 4;
            StopTimer(m_stepTimer);
            m_host.ShowMessage("Illegal response from\r\n" + MaskCommandSecrets(m_lastCommand));
            EndSequence();
            continue;
        }
        StopTimer(m_stepTimer);
        StopTimer(m_reattachTimer);
        if (message->MessageId() == kDeviceErrorReportId) {
            ShowDeviceErrorReport(*message);
            return 1;
        }
        if (m_currentStep == nullptr) {
            outcome = 4;
            m_host.ShowMessage("Spontaneous response received\r\n" + text);
            continue;
        }
        if (m_currentStep->handler != nullptr && !m_currentStep->handler(*this, *message, text)) {
            m_host.FieldsToControls();
            EndSequence();
        }
        if (m_currentStep != nullptr) {
            if (m_reattachDelay != 0) {
                m_currentStep = m_sequences[kSoftwareUpdateSequence];
                StartTimer(m_reattachTimer, kReattachTimer, m_reattachDelay);
                m_reattachDelay = 0;
            } else {
                AdvanceAfterResponse(*message, text);
            }
        }
        outcome = 1;
    }
    return outcome;
}

void CTarvikSession::OnTimer(int id) {
    switch (id) {
        case kStepTimer:
            StopTimer(m_stepTimer);
            EndSequence();
            m_host.ShowMessage("Action terminated due to USB interface timeout");
            return;
        case kReattachTimer:
            StopTimer(m_reattachTimer);
            EndSequence();
            m_host.ShowMessage("USB device failed to re-attach");
            return;
        case kResumeTimer:
            StopTimer(m_resumeTimer);
            if (m_activeSequence == kSoftwareUpdateSequence) {
                SendCurrentStep();
            }
            return;
        case kPollTimer: {
            const bool connected = m_transport.IsConnected();
            if (connected && !m_wasConnected) {
                m_loggedIn = false;
                m_countersRead = false;
                m_eventsRead = false;
            }
            m_wasConnected = connected;
            PollResponses();
            return;
        }
        default:
            return;
    }
}

void CTarvikSession::OnDeviceDetached() {
    m_host.Trace("USB device detached");
}

void CTarvikSession::OnDeviceAttached() {
    StopTimer(m_reattachTimer);
    m_host.Trace("USB device attached");
    if (m_activeSequence == kSoftwareUpdateSequence) {
        StartTimer(m_resumeTimer, kResumeTimer, kResumeDelayMs);
    }
}

}  // namespace tarvik

// The sequence engine: one command sequence at a time, driven by the poll
// timer, each step sent, timed and answered in turn.
#include "engine/sequence_engine.h"

#include <array>
#include <cstdio>
#include <utility>

#include "engine/device_error_report.h"
#include "engine/timer_ids.h"
#include "protocol/command_masking.h"
#include "protocol/command_parser.h"
#include "protocol/message_id.h"
#include "protocol/response_formatter.h"
#include "protocol/text_encoding.h"

namespace tarvik {
namespace {

// At most this many received bytes are parsed per poll tick.
constexpr std::size_t kReadChunk = 4096;

// Messages the device sends for its own diagnostics (BR, and every id from
// ML on); they never answer a step.
bool IsIgnoredMessageId(std::uint8_t id) {
    return id == IdByte(EMessageId::BR) || id >= IdByte(EMessageId::ML);
}

std::string Format(const char* format, int a, int b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A command text as a message or a trace may show it: 8-bit bytes made
// readable, a password masked.
std::string ShownCommand(const std::string& text) {
    return Local8BitToUtf8(MaskCommandSecrets(text));
}

}  // namespace

CSequenceEngine::CSequenceEngine(const CEngineRoles& roles, CTransport& transport,
                                 CSequenceListener& listener)
    : m_roles(roles), m_transport(transport), m_listener(listener) {}

void CSequenceEngine::StartTimer(int& field, int id, std::uint32_t periodMs) {
    field = id;
    m_roles.timers.StartTimer(id, periodMs);
}

void CSequenceEngine::StopTimer(int& field) {
    if (field != 0) {
        m_roles.timers.StopTimer(field);
        field = 0;
    }
}

void CSequenceEngine::StartPolling() {
    StartTimer(m_pollTimer, kPollTimer, kPollPeriodMs);
}

bool CSequenceEngine::CanStart(const CSequence& sequence, std::string& refusal) const {
    if (sequence.steps.empty()) {
        refusal = Format("Illegal sequence number: %d", sequence.number, 0);
        return false;
    }
    if (m_running != nullptr) {
        refusal = Format("Sequence %d is active.\nSequence %d not started", m_running->number,
                         sequence.number);
        // The numbers mean nothing to a technician: what runs, and what to do.
        if (*m_running->activity != '\0') {
            refusal += std::string("\n") + m_running->activity +
                       " is under way: wait for it to end" +
                       (m_running->windDown ? " or cancel it." : ".");
        }
        return false;
    }
    return true;
}

bool CSequenceEngine::Start(CSequence sequence) {
    if (std::string refusal; !CanStart(sequence, refusal)) {
        m_roles.messages.ShowMessage(refusal);
        return false;
    }
    // Nothing was asked while idle: a frame begun then is line noise or a
    // message cut short, and must not swallow the first answer.
    m_receiveParser.DropPartialFrame();
    m_running = std::make_shared<const CSequence>(std::move(sequence));
    m_succeeded = false;
    m_answered = false;
    ++m_sequencesStarted;
    m_currentStep = &m_running->steps.front();
    return SendCurrentStep();
}

bool CSequenceEngine::ResumesAfterReattach() const {
    return m_running != nullptr && m_running->resumesAfterReattach;
}

bool CSequenceEngine::SendCurrentStep() {
    const std::shared_ptr<const CSequence> running = m_running;
    if (m_currentStep == nullptr) {
        EndWith(EEndCause::StoppedByStep);
        return false;
    }
    if (m_currentStep->builder) {
        if (!m_currentStep->builder(*this, m_commandText)) {
            EndWith(EEndCause::StoppedByStep);
            return false;
        }
    } else {
        m_commandText = m_currentStep->commandText;
    }
    if (!SendCommand(m_commandText)) {
        EndWith(EEndCause::NotSent);
        return false;
    }
    return true;
}

bool CSequenceEngine::SendCommand(const std::string& text) {
    m_lastCommand = text;
    // The step's time starts once the frame is out: a failure shown before
    // that must not have a timeout open its own box inside it, as the timers
    // run on while a message box is open.
    StopTimer(m_stepTimer);
    if (!ParseCommand(text, m_frameBuffer, m_roles.errors)) {
        return false;
    }
    m_roles.trace.Trace("Send: " + ShownCommand(text));
    std::uint32_t error = 0;
    if (!m_transport.SendBytes(m_frameBuffer, error)) {
        m_transport.ShowPortError(error);
        return false;
    }
    if (m_currentStep != nullptr && m_currentStep->timeoutMs != 0) {
        StartTimer(m_stepTimer, kStepTimer, m_currentStep->timeoutMs);
    }
    ++m_commandsSent;
    return true;
}

ECancel CSequenceEngine::Cancel() {
    if (m_running == nullptr) {
        return ECancel::Idle;
    }
    if (m_running->windDown && m_running->windDown()) {
        return ECancel::WindsDown;
    }
    Stop();
    return ECancel::Ended;
}

void CSequenceEngine::Stop() {
    StopTimer(m_stepTimer);
    StopTimer(m_reattachTimer);
    StopTimer(m_resumeTimer);
    EndWith(EEndCause::Stopped);
}

void CSequenceEngine::EndSequence() {
    EndWith(EEndCause::StoppedByStep);
}

void CSequenceEngine::EndWith(EEndCause cause) {
    if (m_running == nullptr) {
        return;
    }
    const std::shared_ptr<const CSequence> ended = std::move(m_running);
    m_running = nullptr;
    m_currentStep = nullptr;
    m_repeatStep = false;
    m_reattachDelay = 0;
    // Whatever way it ended, what it had open goes with it.
    const CSequenceEnd end{m_succeeded, m_answered, cause};
    if (ended->onEnded) {
        ended->onEnded(end);
    }
    m_listener.SequenceEnded(*ended, end);
}

void CSequenceEngine::AdvanceAfterResponse(const CTstMsg& message, const std::string& text) {
    if (m_repeatStep) {
        m_repeatStep = false;
        SendCurrentStep();
        return;
    }
    const std::uint8_t version = m_listener.DeviceSoftwareVersion();
    ++m_currentStep;
    // Steps the device's software is too old for are skipped; a sequence that
    // skipped its last steps ends without having done all it was meant to.
    const bool skipped = !m_currentStep->endMark && m_currentStep->minSoftwareVersion > version;
    while (!m_currentStep->endMark && m_currentStep->minSoftwareVersion > version) {
        ++m_currentStep;
    }
    if (m_currentStep->endMark) {
        const bool completed =
            !m_currentStep->handler || m_currentStep->handler(*this, message, text);
        m_roles.fieldView.FieldsToControls();
        if (completed && !skipped) {
            m_succeeded = true;
        }
        EndWith(EEndCause::EndMark);
        return;
    }
    SendCurrentStep();
}

void CSequenceEngine::Dispatch(const CTstMsg& message, const std::string& text) {
    const std::shared_ptr<const CSequence> running = m_running;
    if (m_currentStep->handler && !m_currentStep->handler(*this, message, text)) {
        m_roles.fieldView.FieldsToControls();
        EndWith(EEndCause::StoppedByStep);
    }
    if (m_currentStep == nullptr) {
        return;
    }
    if (m_reattachDelay != 0) {
        m_currentStep = &m_running->steps.front();
        StartTimer(m_reattachTimer, kReattachTimer, m_reattachDelay);
        m_reattachDelay = 0;
    } else {
        AdvanceAfterResponse(message, text);
    }
}

int CSequenceEngine::PollResponses() {
    // Also after the device left: its last answers may still be waiting.
    std::array<std::uint8_t, kReadChunk> bytes;
    const std::size_t count = m_transport.ReadBytes(bytes.data(), bytes.size());
    if (count > 0) {
        m_receiveParser.ParseReceivedBytes(bytes.data(), count);
    }
    int outcome = 0;
    // Each message leaves the queue before anything is done with it: a message
    // box below lets timer ticks run this loop again, and no message may be
    // dispatched twice.
    while (auto message = m_receiveParser.RemoveHead()) {
        std::string text;
        // Display texts reach traces and message boxes: no password in them.
        const bool recognised = FormatResponse(message->m_frame, text, ESecrets::Hidden);
        m_roles.trace.Trace("Receive: " + text);
        if (IsIgnoredMessageId(message->MessageId())) {
            return outcome;
        }
        if (m_running != nullptr) {
            m_answered = true;
        }
        if (!recognised) {
            outcome = 4;
            StopTimer(m_stepTimer);
            // The sequence ends here: a re-attach wait or a resume it was in
            // must not go off later and end, or report on, another one.
            StopTimer(m_reattachTimer);
            StopTimer(m_resumeTimer);
            m_roles.messages.ShowMessage("Illegal response from\r\n" + ShownCommand(m_lastCommand));
            EndWith(EEndCause::IllegalAnswer);
            continue;
        }
        StopTimer(m_stepTimer);
        StopTimer(m_reattachTimer);
        if (message->MessageId() == IdByte(kDeviceErrorReport)) {
            m_roles.messages.ShowMessage(DeviceErrorReportText(*message));
            EndWith(EEndCause::DeviceError);
            return 1;
        }
        if (m_currentStep == nullptr) {
            outcome = 4;
            m_roles.messages.ShowMessage("Spontaneous response received\r\n" + text);
            continue;
        }
        Dispatch(*message, text);
        outcome = 1;
    }
    return outcome;
}

void CSequenceEngine::OnTimer(int id) {
    switch (id) {
        case kStepTimer:
            StopTimer(m_stepTimer);
            EndWith(EEndCause::NoAnswer);
            m_roles.messages.ShowMessage("Action terminated due to USB interface timeout");
            return;
        case kReattachTimer:
            StopTimer(m_reattachTimer);
            EndWith(EEndCause::NoReattach);
            m_roles.messages.ShowMessage("USB device failed to re-attach");
            return;
        case kResumeTimer:
            StopTimer(m_resumeTimer);
            if (ResumesAfterReattach()) {
                SendCurrentStep();
            }
            return;
        case kPollTimer:
            PollResponses();
            return;
        default:
            return;
    }
}

void CSequenceEngine::RewindForReattach() {
    StopTimer(m_stepTimer);
    StopTimer(m_resumeTimer);
    m_repeatStep = false;
    m_currentStep = &m_running->steps.front();
}

void CSequenceEngine::OnDeviceAttached() {
    StopTimer(m_reattachTimer);
    if (ResumesAfterReattach()) {
        // Whatever step was waiting, its answer is lost with the device.
        RewindForReattach();
        StartTimer(m_resumeTimer, kResumeTimer, kResumeDelayMs);
    }
}

void CSequenceEngine::OnDeviceDetached() {
    if (!ResumesAfterReattach() || m_reattachTimer != 0) {
        return;
    }
    // Answers that arrived before the device left still count: the last one
    // may end the sequence, or be the one that announces the restart.
    PollResponses();
    if (!ResumesAfterReattach() || m_reattachTimer != 0) {
        return;
    }
    // A device that leaves in the middle gets as long to come back as one
    // that restarts into its boot loader, rather than a step's timeout.
    RewindForReattach();
    StartTimer(m_reattachTimer, kReattachTimer, kReattachWaitMs);
}

}  // namespace tarvik

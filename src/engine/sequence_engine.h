#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine_roles.h"
#include "engine/sequence.h"
#include "engine/step_context.h"
#include "interfaces/transport.h"
#include "protocol/message_frame.h"
#include "protocol/receive_parser.h"

namespace tarvik {

// What the engine needs to know from whoever runs it.
class CSequenceListener {
public:
    virtual ~CSequenceListener() = default;
    // Steps that need a newer software version than the device's are skipped.
    virtual std::uint8_t DeviceSoftwareVersion() const = 0;
    // A sequence has ended, after its own end has put away what it had open.
    virtual void SequenceEnded(const CSequence& /*sequence*/, const CSequenceEnd& /*end*/) {}
};

// What asking the running sequence to stop early did.
enum class ECancel {
    Idle,       // nothing ran
    WindsDown,  // it ends by itself after the answer on its way
    Ended,      // it could not wind down and has been ended at once
};

// Runs one command sequence at a time: sends each step, times its answer,
// hands the answer to the step's handler and moves on. It is driven by the
// front end's four timers and knows steps and sequences, never the device's fields
// or which sequences a tool has.
class CSequenceEngine : public CStepContext {
public:
    CSequenceEngine(const CEngineRoles& roles, CTransport& transport, CSequenceListener& listener);

    // Whether `sequence` may start now; when not, `refusal` says why in the
    // words Start would show. Nothing is started or shown.
    bool CanStart(const CSequence& sequence, std::string& refusal) const;
    // False, after a message, when it may not start or its first step could
    // not be sent.
    bool Start(CSequence sequence);
    // The running sequence; null while idle.
    const CSequence* Running() const { return m_running.get(); }
    bool Idle() const { return m_running == nullptr; }
    // The last sequence started did all it was meant to: it reached its end
    // mark with no step skipped, or a transfer reported its success.
    bool Succeeded() const { return m_succeeded; }
    // The device answered the last sequence started at least once, in any
    // way: a device whose boot loader runs answers nothing but its own
    // update commands.
    bool Answered() const { return m_answered; }
    // How many sequences were started, and how many commands sent, since the
    // engine was made: what a caller watches to see that something happened.
    std::uint32_t SequencesStarted() const { return m_sequencesStarted; }
    std::uint32_t CommandsSent() const { return m_commandsSent; }

    void StartPolling();
    // 0: nothing waiting; 1: dispatched (or a device error report shown);
    // 4: reported as illegal or spontaneous.
    int PollResponses();
    // The step, re-attach and resume timers; the poll timer polls.
    void OnTimer(int id);
    // The device left or joined the bus. A sequence that resumes after a
    // re-attach starts again from its first step on either: a boot loader
    // that joins the bus has restarted and forgotten what it was taking.
    void OnDeviceAttached();
    void OnDeviceDetached();
    // Asks the running sequence to stop early; one that cannot wind down is
    // ended at once, as Stop ends it.
    ECancel Cancel();
    // Ends the running sequence now, with its timers, through the same end as
    // any other: what it had open is put away by its own end.
    void Stop();

    // CStepContext
    CMessageBoxes& Messages() override { return m_roles.messages; }
    CFieldView& FieldView() override { return m_roles.fieldView; }
    CProgressWindows& Progress() override { return m_roles.progress; }
    CLocalClock& Clock() override { return m_roles.clock; }
    const SequenceStep& CurrentStep() const override { return *m_currentStep; }
    void RepeatCurrentStep() override { m_repeatStep = true; }
    void WaitForReattach(std::uint32_t ms) override { m_reattachDelay = ms; }
    void MarkSucceeded() override { m_succeeded = true; }
    bool SendCommand(const std::string& text) override;
    void EndSequence() override;

private:
    bool SendCurrentStep();
    // Ends the running sequence for `cause`.
    void EndWith(EEndCause cause);
    // The running sequence waits for its device to come back.
    bool ResumesAfterReattach() const;
    void StartTimer(int& field, int id, std::uint32_t periodMs);
    void StopTimer(int& field);
    void Dispatch(const CTstMsg& message, const std::string& text);
    void AdvanceAfterResponse(const CTstMsg& message, const std::string& text);
    // Stops waiting for the current step's answer and makes the first step
    // current again, to be sent when the device is back.
    void RewindForReattach();

    const CEngineRoles m_roles;
    CTransport& m_transport;
    CSequenceListener& m_listener;
    CReceiveParser m_receiveParser;

    // Shared with the calls that run its builders, handlers and end: a
    // sequence that a handler ends stays alive until that handler returns.
    std::shared_ptr<const CSequence> m_running;
    const SequenceStep* m_currentStep = nullptr;
    std::string m_commandText;
    std::string m_lastCommand;
    CFrameBuffer m_frameBuffer{};
    int m_pollTimer = 0;
    int m_stepTimer = 0;
    int m_reattachTimer = 0;
    int m_resumeTimer = 0;
    std::uint32_t m_reattachDelay = 0;
    bool m_succeeded = false;
    bool m_answered = false;
    bool m_repeatStep = false;
    std::uint32_t m_sequencesStarted = 0;
    std::uint32_t m_commandsSent = 0;
};

}  // namespace tarvik

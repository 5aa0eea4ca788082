#pragma once

#include <cstdint>
#include <string>

#include "engine/engine_roles.h"
#include "engine/sequence_step.h"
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
    // Every end of a sequence, however it came, passes through here first, so
    // that the files and windows of a transfer go with it.
    virtual void OnSequenceEnded(int sequence) = 0;
};

// Runs one command sequence at a time: sends each step, times its answer,
// hands the answer to the step's handler and moves on. It is driven by the
// front end's four timers and knows steps, never the device's fields.
class CSequenceEngine : public CStepContext {
public:
    static constexpr int kIdle = -1;
    // The number of a sequence started from steps outside the table.
    static constexpr int kAdHocSequence = kSequenceCount;

    CSequenceEngine(const CEngineRoles& roles, CTransport& transport, CSequenceListener& listener,
                    CSequenceTable sequences);

    // False, after a message, when the number is unknown or another runs.
    bool StartSequence(int number);
    // Runs steps that are not in the table, such as command texts typed by a
    // technician; the last step must carry the end mark.
    bool StartSteps(CSequence steps);
    int ActiveSequence() const { return m_activeSequence; }
    bool Idle() const { return m_activeSequence == kIdle; }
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
    // The newest software version that a step of the sequence needs: a
    // device with an older one has steps of it skipped.
    std::uint8_t SoftwareVersionNeeded(int number) const;

    void StartPolling();
    // 0: nothing waiting; 1: dispatched (or a device error report shown);
    // 4: reported as illegal or spontaneous.
    int PollResponses();
    // The step, re-attach and resume timers; the poll timer polls.
    void OnTimer(int id);
    // The device left or joined the bus. During the software update either
    // makes the update start again from its first step: a boot loader that
    // joins the bus has restarted and forgotten the image it was taking.
    void OnDeviceAttached();
    void OnDeviceDetached();
    // Ends the running sequence now, with its timers, through the same end as
    // any other: what it had open is closed through the listener.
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
    bool Start(int number);
    bool SendCurrentStep();
    const CSequence& Steps(int number) const;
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
    const CSequenceTable m_sequences;
    CSequence m_adHocSteps;
    CReceiveParser m_receiveParser;

    int m_activeSequence = kIdle;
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

#pragma once

#include <cstdint>
#include <string>

#include "engine/sequence_step.h"
#include "interfaces/field_view.h"
#include "interfaces/local_clock.h"
#include "interfaces/message_boxes.h"
#include "interfaces/progress_windows.h"

namespace tarvik {

// What a step's builder or handler may ask of the engine that runs it.
class CStepContext {
public:
    virtual ~CStepContext() = default;

    // The front end's roles that a step may reach.
    virtual CMessageBoxes& Messages() = 0;
    virtual CFieldView& FieldView() = 0;
    virtual CProgressWindows& Progress() = 0;
    virtual CLocalClock& Clock() = 0;
    // The step now being built or answered.
    virtual const SequenceStep& CurrentStep() const = 0;
    // After this response the current step is sent again instead of the next.
    virtual void RepeatCurrentStep() = 0;
    // After this response the engine waits up to `ms` for the device to leave
    // and come back, then sends the sequence's first step again.
    virtual void WaitForReattach(std::uint32_t ms) = 0;
    // The running sequence did all it was meant to, whatever ends it now.
    virtual void MarkSucceeded() = 0;
    // Sends a command outside the step table, timed by the current step.
    virtual bool SendCommand(const std::string& text) = 0;
    // Ends the running sequence now.
    virtual void EndSequence() = 0;
};

}  // namespace tarvik

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/sequence_step.h"

namespace tarvik {

// What ended a sequence.
enum class EEndCause {
    EndMark,        // its steps ran to the end mark
    StoppedByStep,  // a builder or handler stopped it, after saying why
    NotSent,        // a command could not be sent
    NoAnswer,       // a step's answer did not come in time
    IllegalAnswer,  // an answer the tool does not know
    DeviceError,    // the device reported an error
    NoReattach,     // the device did not come back on the bus
    Stopped,        // cancelled or cut short from outside
};

// How a sequence ended, for what it had open to be put away.
struct CSequenceEnd {
    // It did all it was meant to: it reached its end mark with no step
    // skipped, or a transfer reported its success.
    bool succeeded = false;
    // The device answered it at least once, in any way.
    bool answered = false;
    EEndCause cause = EEndCause::EndMark;
};

// A command sequence as the engine runs it: its steps, and what it needs
// from the engine beyond them.
struct CSequence {
    // Named in the engine's messages; a sequence without steps is refused as
    // an illegal number.
    int number = 0;
    CSteps steps;
    // What it does, in the technician's words ("Reading events"): shown while
    // it runs, and when it keeps another sequence from starting.
    const char* activity = "";
    // How far it has come, in the words its progress window shows; empty
    // while it cannot say. Not set: it never says.
    std::function<std::string()> progress;
    // The device may leave the bus in the middle and come back (as a device
    // restarting into its boot loader does): the engine waits for it and
    // sends the first step again, instead of letting the step time out.
    bool resumesAfterReattach = false;
    // Runs once whenever the sequence ends, however it ended.
    std::function<void(const CSequenceEnd& end)> onEnded;
    // Asked to stop early (a Cancel button, Ctrl-C): true when it takes the
    // request and ends by itself after the answer on its way. Empty, or
    // false: it cannot, and is ended at once.
    std::function<bool()> windDown;
    // What the technician is told when it winds down; empty: nothing, its
    // own end says it all.
    const char* windDownNotice = "";
    // What quitting in its middle would leave behind, for the technician to
    // confirm; "%s" stands for the readout file. Empty: nothing beyond the
    // command itself.
    const char* quitWarning = "";

    // The newest software version that a step of it needs: a device with an
    // older one has steps of it skipped.
    std::uint8_t SoftwareVersionNeeded() const;
};

}  // namespace tarvik

#pragma once

#include <string>

namespace tarvik {

// Why a user command started nothing.
enum class ERefusal {
    None,              // not refused: the command started its sequence
    NoDevice,          // no device is connected
    NotLoggedIn,       // the device has not been logged in on this connection
    DeviceChanged,     // the device went, or another came, while a window was open
    Cancelled,         // the technician said no: a question, a password or a file chooser
    InputRefused,      // the front end could not take what was entered, and said so
    InvalidValue,      // a value the device cannot take
    NotEnabled,        // the device's feature for it is switched off
    NotReadFirst,      // what it would clear has not been read out first
    ClearsWithEvents,  // the counters of a device that keeps events go with the events
    SoftwareTooOld,    // the device's software cannot run the sequence's steps
    FileRefused,       // the file it needs could not be used
    NotStarted,        // the engine did not start the sequence, and said why
};

// What a user command did: started its sequence, or refused with the reason
// and the text the technician was shown (empty where the technician cancelled
// or another part said why).
struct CCommandOutcome {
    ERefusal refusal = ERefusal::None;
    std::string message;

    bool Started() const { return refusal == ERefusal::None; }
    bool Refused() const { return refusal != ERefusal::None; }
};

}  // namespace tarvik

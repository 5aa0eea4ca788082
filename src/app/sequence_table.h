#pragma once

#include <array>
#include <functional>

#include "app/session_host.h"
#include "device/device_state.h"
#include "device/events_readout.h"
#include "device/password_steps.h"
#include "engine/sequence.h"
#include "modification/modification_sequence.h"
#include "update/software_update.h"

namespace tarvik {

// The tool's ten command sequences, by the number the engine's messages show.
enum ESequenceId : int {
    kLoginReadoutSequence = 0,
    kSetClockSequence = 1,
    kSetPasswordSequence = 2,
    kCountersReadoutSequence = 3,
    kClearCountersSequence = 4,
    kEventsReadoutSequence = 5,
    kClearEventsSequence = 6,
    kWriteSettingsSequence = 7,
    kModificationSequence = 8,
    kSoftwareUpdateSequence = 9,
};
constexpr int kSequenceCount = 10;
// Command texts of the technician's own run as one more sequence, numbered
// after the table's.
constexpr int kTechnicianStepsNumber = kSequenceCount;

using CSequenceTable = std::array<CSequence, kSequenceCount>;

// The state the ten sequences work on, and what their ends tell.
struct CSequenceState {
    CSessionHost& host;
    CDeviceData& device;
    CEventsReadout& readout;
    CSoftwareUpdate& update;
    CModificationFile& modification;
    CPasswordState& passwords;
    // The last login got no answer at all, as from a device whose boot
    // loader runs.
    bool& lastLoginUnanswered;
};

// The ten command sequences of the tool, by number, bound to their state:
// their steps, and what each one's end and cancel mean.
CSequenceTable MakeSequenceTable(const CSequenceState& state);

// Makes a session's sequence table from its state; tests give their own.
using CSequenceTableMaker = std::function<CSequenceTable(const CSequenceState&)>;

}  // namespace tarvik

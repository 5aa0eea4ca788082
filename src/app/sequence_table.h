#pragma once

#include <functional>

#include "device/device_state.h"
#include "device/events_readout.h"
#include "dialogs/password.h"
#include "engine/sequence_step.h"
#include "modification/modification_sequence.h"
#include "update/software_update.h"

namespace tarvik {

// The state the steps of the ten sequences work on.
struct CSequenceState {
    CDeviceData& device;
    CEventsReadout& readout;
    CSoftwareUpdate& update;
    CModificationFile& modification;
    CPasswordState& passwords;
};

// The ten command sequences of the tool, by number, bound to their state.
CSequenceTable MakeSequenceTable(const CSequenceState& state);

// Makes a session's step table from its state; tests give their own.
using CSequenceTableMaker = std::function<CSequenceTable(const CSequenceState&)>;

}  // namespace tarvik

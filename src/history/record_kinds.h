#pragma once

#include "app/service_log.h"

namespace tarvik::history {

// A record's kind and outcome as service_records keeps them: "login",
// "events-readout", "clock-set", …; "done", "failed", "refused".
const char* RecordKind(EServiceAction action);
const char* OutcomeWord(EActionOutcome outcome);

// Whether a done record of this kind is a service of the device (a readout,
// a clear, a write, an update), not a look at it.
bool IsServiceKind(const char* kind);

}  // namespace tarvik::history

#pragma once

#include "interfaces/error_reporter.h"
#include "interfaces/field_view.h"
#include "interfaces/local_clock.h"
#include "interfaces/message_boxes.h"
#include "interfaces/progress_windows.h"
#include "interfaces/timers.h"
#include "interfaces/trace_log.h"

namespace tarvik {

// The front end's roles that the sequence engine reaches: its own messages,
// traces, timers, the command parser's error window and the field view, and
// the roles it hands on to the steps it runs. One front end may play them all.
struct CEngineRoles {
    CMessageBoxes& messages;
    CTraceLog& trace;
    CErrorReporter& errors;
    CTimers& timers;
    CFieldView& fieldView;
    CProgressWindows& progress;
    CLocalClock& clock;
};

}  // namespace tarvik

#pragma once

#include "app/status_line.h"
#include "interfaces/error_reporter.h"
#include "interfaces/field_view.h"
#include "interfaces/local_clock.h"
#include "interfaces/progress_windows.h"
#include "interfaces/prompts.h"
#include "interfaces/timers.h"
#include "interfaces/transport_notifier.h"
#include "update/update_prompt.h"

namespace tarvik {

// Everything the session needs from the front end that shows it: the window
// (or the console), its dialogs and its timers. A front end plays every role
// in one class; the engine and the steps it runs reach only the roles they use.
// ShowError is the error window in which the command parser reports;
// ShowMessage, Beep and Trace serve the USB transport as well.
class CSessionHost : public CErrorReporter,
                     public CTransportNotifier,
                     public CPrompts,
                     public CUpdatePrompt,
                     public CFieldView,
                     public CProgressWindows,
                     public CTimers,
                     public CLocalClock,
                     public CStatusLine {};

}  // namespace tarvik

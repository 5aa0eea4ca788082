#pragma once

#include <cstdint>
#include <string>

#include "interfaces/error_reporter.h"
#include "interfaces/field_view.h"
#include "interfaces/local_clock.h"
#include "interfaces/progress_windows.h"
#include "interfaces/prompts.h"
#include "interfaces/timers.h"
#include "interfaces/transport_notifier.h"

namespace tarvik {

// What the update dialog shows and, after OK, holds; it keeps the values of
// its last use.
struct CUpdateDialogValues {
    std::string m_updateFileName;
    std::int32_t m_bootLoaderPassword = 0;  // 0 to 2147483647
    std::int32_t m_magicNumber = 0;         // 0 to 2147483647
};

// Everything the session needs from the front end that shows it: the window
// (or the console), its dialogs and its timers. A front end plays every role
// in one class; the engine and the steps it runs reach only the roles they use.
// ShowError is the error window in which the command parser reports;
// ShowMessage, Beep and Trace serve the USB transport as well.
class CSessionHost : public CErrorReporter,
                     public CTransportNotifier,
                     public CPrompts,
                     public CFieldView,
                     public CProgressWindows,
                     public CTimers,
                     public CLocalClock {
public:
    // Modal update dialog, filled with `values`; on OK it stores what the user
    // entered there and returns true.
    virtual bool RunUpdateDialog(CUpdateDialogValues& values) = 0;
};

}  // namespace tarvik

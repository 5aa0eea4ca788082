#pragma once

#include "usb/windows/win32_calls.h"

namespace tarvik {

// The Win32 services themselves. They keep no state, so one instance serves
// every platform object for the life of the program.
CWin32Calls& SystemWin32Calls();

}  // namespace tarvik

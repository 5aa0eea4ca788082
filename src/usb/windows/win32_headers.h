#pragma once

// The Windows headers the system calls need, in the order they need them.
// mingw-w64's HID headers declare C functions without extern "C" of their own.

#include <windows.h>
// windows.h first: these build on its types.
#include <dbt.h>
#include <setupapi.h>

extern "C" {
// Brings hidusage.h and hidpi.h in the order they need.
#include <hidsdi.h>
}

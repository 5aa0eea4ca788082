#pragma once

#include "loop/session_loop.h"
#include "loop/session_runtime_of.h"

namespace tarvik {

// The runtime on Qt's event loop, as the window runs it.
using CSessionRuntime = CSessionRuntimeOf<CSessionLoop>;

}  // namespace tarvik

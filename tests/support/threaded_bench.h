#pragma once

#include "loop/session_runtime.h"
#include "support/threaded_bench_on.h"

namespace tarvik::test {

// The threaded program on the Qt Core event loop. A QCoreApplication must exist.
using CThreadedBench = CThreadedBenchOn<CSessionRuntime>;

}  // namespace tarvik::test

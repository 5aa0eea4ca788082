// The shared loop table over the Asio loop, the loop of programs without Qt.
#include "loop/asio_session_loop.h"
#include "loop/loop_table.h"
#include "loop/session_runtime_of.h"
#include "loop/signalled_simulated_platform.h"

namespace tarvik::test {
namespace {

struct CAsioNoticesPolled {
    using Runtime = CSessionRuntimeOf<CAsioSessionLoop>;
    // The loop brings its own context.
    struct Application {};
    using Platform = sim::CSimulatedHidPlatform;
    static constexpr char kName[] = "NoticesPolled";
};

struct CAsioNoticesWaitedOn : CAsioNoticesPolled {
    using Platform = CSignalledSimulatedPlatform;
    static constexpr char kName[] = "NoticesWaitedOn";
};

using CAsioKinds = testing::Types<CAsioNoticesPolled, CAsioNoticesWaitedOn>;
INSTANTIATE_TYPED_TEST_SUITE_P(Asio, LoopTable, CAsioKinds, CLoopKindNames);

}  // namespace
}  // namespace tarvik::test

// The shared loop table over Qt's event loop, the window's.
#include <QCoreApplication>

#include "loop/loop_table.h"
#include "loop/session_runtime.h"
#include "loop/signalled_simulated_platform.h"

namespace tarvik::test {
namespace {

struct CQtNoticesPolled {
    using Runtime = CSessionRuntime;
    // Keeps a QCoreApplication alive while the Qt loop runs. argc and argv are declared first so
    // they are built before it and last as long as it does.
    class Application {
        int m_argc = 1;
        // Sixteen letters and the terminating null fill the 17 characters.
        char m_name[17] = "loop_table_tests";
        char* m_argv[2] = {m_name, nullptr};
        QCoreApplication m_application{m_argc, m_argv};
    };
    using Platform = sim::CSimulatedHidPlatform;
    static constexpr char kName[] = "NoticesPolled";
};

struct CQtNoticesWaitedOn : CQtNoticesPolled {
    using Platform = CSignalledSimulatedPlatform;
    static constexpr char kName[] = "NoticesWaitedOn";
};

using CQtKinds = testing::Types<CQtNoticesPolled, CQtNoticesWaitedOn>;
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, LoopTable, CQtKinds, CLoopKindNames);

}  // namespace
}  // namespace tarvik::test

/*
 * Defines the members of the threaded bench. The constructor puts a simulated HID platform, built
 * with the settings' vendor id and the given USB timing, into the runtime, and hands the runtime's
 * loop to the host for its timers. Every wait pumps that loop through RunUntil with a predicate
 * and a time limit.
 */
#include "support/threaded_bench.h"

#include "interfaces/settings.h"

namespace tarvik::test {

// Notes when each progress window was opened, then lets the scripted host handle it as usual.
void CLoopHost::ShowProgressWindow(EProgressWindow window) {
    progressOpened[window] = std::chrono::steady_clock::now();
    CScriptedHost::ShowProgressWindow(window);
}

CThreadedBench::CThreadedBench(sim::CWardpostProfile profile, sim::CUsbTiming timing)
    : m_runtime(std::make_unique<sim::CSimulatedHidPlatform>(std::move(profile),
                                                             CSettings{}.usbVendorId, timing),
                m_host, CSettings{}) {
    m_host.UseTimers(m_runtime.Loop());
}

bool CThreadedBench::Connect() {
    return m_runtime.Start();
}

void CThreadedBench::DisableImmediatePoll() {
    m_runtime.Driver().SetDataReadyNotifier(nullptr);
}

bool CThreadedBench::WaitIdle(std::chrono::milliseconds limit) {
    const CSequenceEngine& engine = Session().Engine();
    return m_runtime.Loop().RunUntil([&engine] { return engine.Idle(); }, limit);
}

void CThreadedBench::RunFor(std::chrono::milliseconds time) {
    // The predicate never holds, so the loop runs for the whole time.
    m_runtime.Loop().RunUntil([] { return false; }, time);
}

bool CThreadedBench::LogIn(std::chrono::milliseconds limit) {
    Session().Login();
    // `m_loggedIn` is read only when the sequence ended within `limit`.
    return WaitIdle(limit) && Session().Fields().m_loggedIn;
}

}  // namespace tarvik::test

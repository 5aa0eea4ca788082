#include "support/threaded_bench.h"

#include "interfaces/settings.h"

namespace tarvik::test {

void CLoopHost::ShowProgressWindow(EProgressWindow window) {
    progressOpened[window] = std::chrono::steady_clock::now();
    CScriptedHost::ShowProgressWindow(window);
}

CThreadedBench::CThreadedBench(sim::CWardpostProfile profile, sim::CUsbTiming timing)
    : m_platform(std::move(profile), CSettings{}.usbVendorId, timing),
      m_driver(m_platform, m_host),
      m_loop(m_platform, m_driver),
      m_session(m_host, m_driver, CSettings{}) {
    m_host.UseTimers(m_loop);
    m_loop.Bind(m_session);
}

CThreadedBench::~CThreadedBench() {
    m_driver.SetDataReadyNotifier(nullptr);
}

bool CThreadedBench::Connect() {
    m_session.Initialize();
    m_driver.Initialize();
    return m_driver.OpenDevice(CSettings{}.usbVendorId, CSettings{}.usbProductId);
}

void CThreadedBench::DisableImmediatePoll() {
    m_driver.SetDataReadyNotifier(nullptr);
}

bool CThreadedBench::WaitIdle(std::chrono::milliseconds limit) {
    const CSequenceEngine& engine = m_session.Engine();
    return m_loop.RunUntil([&engine] { return engine.Idle(); }, limit);
}

void CThreadedBench::RunFor(std::chrono::milliseconds time) {
    m_loop.RunUntil([] { return false; }, time);
}

bool CThreadedBench::LogIn(std::chrono::milliseconds limit) {
    m_session.Login();
    return WaitIdle(limit) && m_session.Fields().m_loggedIn;
}

}  // namespace tarvik::test

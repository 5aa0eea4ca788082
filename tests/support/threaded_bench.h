#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/tarvik_session.h"
#include "loop/session_runtime.h"
#include "sim/simulated_hid_platform.h"
#include "support/scripted_host.h"

namespace tarvik::test {

// The scripted front end with real timers: they run on the Qt Core event
// loop, as the window's and the command line's do. It notes when each
// progress window opened. Trace lines come from the receive thread as well
// and would pile up over a long run: it keeps none.
class CLoopHost : public CScriptedHost {
public:
    void UseTimers(CTimers& service) { m_timers = &service; }
    void StartTimer(int id, std::uint32_t periodMs) override { m_timers->StartTimer(id, periodMs); }
    void StopTimer(int id) override { m_timers->StopTimer(id); }
    void ShowProgressWindow(EProgressWindow window) override;
    void Trace(const std::string&) override {}

    std::map<EProgressWindow, std::chrono::steady_clock::time_point> progressOpened;

private:
    CTimers* m_timers = nullptr;
};

// The whole threaded program without a front end: the simulated HID backend
// with its USB timing, the USB HID driver with its receive thread and ring,
// the Qt Core event loop and the session, in the runtime both programs use.
// A QCoreApplication must exist.
class CThreadedBench {
public:
    CThreadedBench(sim::CWardpostProfile profile, sim::CUsbTiming timing);

    // Starts the receive thread and opens the device; false when none is found.
    bool Connect();
    // Only the 20 ms poll tick drains the ring: no poll when bytes arrive.
    void DisableImmediatePoll();
    // Handles events until the running sequence has ended; false if it still
    // runs after `limit`.
    bool WaitIdle(std::chrono::milliseconds limit);
    // Handles events for this long.
    void RunFor(std::chrono::milliseconds time);
    // A login readout run to its end; true when it logged in.
    bool LogIn(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

    CLoopHost& Host() { return m_host; }
    CTarvikSession& Session() { return m_runtime.Session(); }
    sim::CSimulatedHidPlatform& Platform() {
        return static_cast<sim::CSimulatedHidPlatform&>(m_runtime.Platform());
    }

private:
    CLoopHost m_host;
    CSessionRuntime m_runtime;
};

}  // namespace tarvik::test

#pragma once

#include <chrono>
#include <memory>
#include <utility>

#include "app/tarvik_session.h"
#include "interfaces/settings.h"
#include "sim/simulated_hid_platform.h"
#include "support/loop_host.h"

namespace tarvik::test {

// The whole threaded program without a front end: the simulated HID backend
// with its USB timing, the USB HID driver with its receive thread and ring,
// an event loop and the session, in a runtime (`TRuntime`, a
// CSessionRuntimeOf some loop) as the programs make it. `TPlatform` is the
// simulated backend or one made like it. The loop's own application object,
// where it needs one, must exist.
template <class TRuntime, class TPlatform = sim::CSimulatedHidPlatform>
class CThreadedBenchOn {
public:
    CThreadedBenchOn(sim::CWardpostProfile profile, sim::CUsbTiming timing)
        : m_runtime(
              std::make_unique<TPlatform>(std::move(profile), CSettings{}.usbVendorId, timing),
              m_host, CSettings{}) {
        m_host.UseTimers(m_runtime.Loop());
    }

    // Starts the receive thread and opens the device; false when none is found.
    bool Connect() { return m_runtime.Start(); }
    // Only the 20 ms poll tick drains the ring: no poll when bytes arrive.
    void DisableImmediatePoll() { m_runtime.Driver().SetDataReadyNotifier(nullptr); }
    // Handles events until `done` holds; false if it still does not after `limit`.
    template <class TDone>
    bool RunUntil(TDone done, std::chrono::milliseconds limit) {
        return m_runtime.Loop().RunUntil(done, limit);
    }
    // Handles events until the running sequence has ended; false if it still
    // runs after `limit`.
    bool WaitIdle(std::chrono::milliseconds limit) {
        const CSequenceEngine& engine = Session().Engine();
        return RunUntil([&engine] { return engine.Idle(); }, limit);
    }
    // Handles events for this long.
    void RunFor(std::chrono::milliseconds time) {
        RunUntil([] { return false; }, time);
    }
    // A login readout run to its end; true when it logged in.
    bool LogIn(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        Session().Login();
        return WaitIdle(limit) && Session().Fields().m_loggedIn;
    }

    CLoopHost& Host() { return m_host; }
    CTarvikSession& Session() { return m_runtime.Session(); }
    TPlatform& Platform() { return static_cast<TPlatform&>(m_runtime.Platform()); }

private:
    CLoopHost m_host;
    TRuntime m_runtime;
};

}  // namespace tarvik::test

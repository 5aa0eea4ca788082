#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "interfaces/timers.h"
#include "support/scripted_host.h"

namespace tarvik::test {

// The scripted front end with real timers: they run on an event loop, as the
// window's and the command line's do. It notes when each progress window
// opened. Trace lines come from the receive thread as well and would pile up
// over a long run: it keeps none.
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

}  // namespace tarvik::test

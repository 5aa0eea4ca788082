#pragma once

#include <cstdint>

namespace tarvik {

// The timers of a session, kept by whatever event loop runs it.
class CTimerService {
public:
    virtual ~CTimerService() = default;
    // Periodic; starting a running timer restarts it.
    virtual void StartTimer(int id, std::uint32_t periodMs) = 0;
    virtual void StopTimer(int id) = 0;
};

}  // namespace tarvik

#pragma once

#include <cstdint>

namespace tarvik {

// Periodic timers by id, kept by the front end's event loop, which hands each
// tick back to whatever runs the session.
class CTimers {
public:
    virtual ~CTimers() = default;
    // Starting a running timer restarts it.
    virtual void StartTimer(int id, std::uint32_t periodMs) = 0;
    virtual void StopTimer(int id) = 0;
};

}  // namespace tarvik

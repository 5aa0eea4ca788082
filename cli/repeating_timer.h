#pragma once

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>

namespace tarvik::cli {

// Calls `tick` every `period` while the Asio loop of `context` runs, from the
// loop's own thread, until it is destroyed; a tick already due then is
// dropped.
class CRepeatingTimer {
public:
    CRepeatingTimer(asio::io_context& context, std::chrono::milliseconds period,
                    std::function<void()> tick);
    CRepeatingTimer(const CRepeatingTimer&) = delete;
    CRepeatingTimer& operator=(const CRepeatingTimer&) = delete;

private:
    struct State;
    static void Wait(const std::shared_ptr<State>& state);

    // A wait holds on to it only weakly: once the timer has gone, a tick that
    // was due already finds nothing to call.
    std::shared_ptr<State> m_state;
};

}  // namespace tarvik::cli

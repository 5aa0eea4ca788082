/*
 * Ticks by rearming an Asio steady timer after each expiry and then calling the tick; each wait
 * holds the shared state only weakly.
 */
#include "repeating_timer.h"

#include <utility>

namespace tarvik::cli {

struct CRepeatingTimer::State {
    State(asio::io_context& context, std::chrono::milliseconds every, std::function<void()> call)
        : timer(context), period(every), tick(std::move(call)) {}
    asio::steady_timer timer;
    std::chrono::milliseconds period;
    std::function<void()> tick;
};

CRepeatingTimer::CRepeatingTimer(asio::io_context& context, std::chrono::milliseconds period,
                                 std::function<void()> tick)
    : m_state(std::make_shared<State>(context, period, std::move(tick))) {
    m_state->timer.expires_after(period);
    Wait(m_state);
}

void CRepeatingTimer::Wait(const std::shared_ptr<State>& state) {
    state->timer.async_wait([weak = std::weak_ptr<State>(state)](const asio::error_code& error) {
        const std::shared_ptr<State> alive = weak.lock();
        // A cancelled wait, or one whose state has gone, ends the chain without a call.
        if (error || !alive) {
            return;
        }
        // Rearming before the tick keeps the tick's own time out of the period. With 100 ms and a
        // 30 ms tick, the next tick comes about 100 ms after this one began, not 130.
        alive->timer.expires_after(alive->period);
        Wait(alive);
        alive->tick();
    });
}

}  // namespace tarvik::cli

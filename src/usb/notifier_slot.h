#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace tarvik {

// A callback that one thread calls while another may replace it. Once Set
// returns, the callback it replaced is neither running nor called again.
template <typename... Args>
class CNotifierSlot {
public:
    // An empty function clears the slot.
    void Set(std::function<void(Args...)> callback) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = std::move(callback);
    }

    // Calls the callback, if one is set. The callback must not call Set.
    void Call(Args... args) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_callback) {
            m_callback(args...);
        }
    }

private:
    std::mutex m_mutex;
    std::function<void(Args...)> m_callback;
};

}  // namespace tarvik

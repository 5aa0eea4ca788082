#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tarvik::test {

// Counts the driver's "data ready" calls, which come from the receive thread,
// and lets a test wait for the next one.
class CDataReadySignal {
public:
    void Notify() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }

    std::uint64_t Count() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

    // Waits, within a generous bound, until at least `count` calls were made.
    bool WaitForCount(std::uint64_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_count >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_count = 0;
};

}  // namespace tarvik::test

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tarvik::test {

// Keeps the connection numbers of the driver's "device gone" calls, which come
// from the receive thread, and lets a test wait for them.
class CDeviceGoneLog {
public:
    void Notify(std::uint32_t connection) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.push_back(connection);
        m_changed.notify_all();
    }

    // The numbers once at least `count` calls were made, or, after a generous
    // bound, those made so far.
    std::vector<std::uint32_t> WaitForCalls(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10),
                           [&] { return m_connections.size() >= count; });
        return m_connections;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::uint32_t> m_connections;
};

}  // namespace tarvik::test

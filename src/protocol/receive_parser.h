#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "protocol/message_frame.h"

namespace tarvik {

// Turns the byte stream from the device into complete frames and keeps them in
// arrival order until the engine takes them. A frame may arrive spread over any
// number of calls; bytes outside a frame and broken frames are dropped silently.
class CReceiveParser {
public:
    // Feeds bytes through the parser in order. True when at least one complete
    // frame was queued during this call.
    bool ParseReceivedBytes(const std::uint8_t* bytes, std::size_t count);

    bool IsEmpty() const { return m_queue.empty(); }
    std::size_t QueuedCount() const { return m_queue.size(); }
    // Hands over the oldest complete message; null when the queue is empty.
    std::unique_ptr<CTstMsg> RemoveHead();
    // Drops every queued message and the partly received one.
    void ClearReceiveQueue();
    // Forgets a frame whose start was received but not its end, and waits for
    // the next start byte.
    void DropPartialFrame();

private:
    enum class EState { WaitSoh, Length, MessageId, Payload, Etx, Check };

    // Returns true when the byte completed a frame.
    bool ParseByte(std::uint8_t byte);

    EState m_state = EState::WaitSoh;
    std::unique_ptr<CTstMsg> m_current;
    std::size_t m_payloadCount = 0;
    std::uint8_t m_runningCheck = 0;
    std::deque<std::unique_ptr<CTstMsg>> m_queue;
};

}  // namespace tarvik

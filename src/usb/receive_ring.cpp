/*
 * Moves bytes through a single-writer, single-reader ring. Put advances a local copy of the write
 * index and publishes it once the batch is stored, and Take mirrors this with the read index. Each
 * side loads the other's index with acquire.
 */
#include "usb/receive_ring.h"

namespace tarvik {

std::size_t CReceiveRing::Put(const std::uint8_t* bytes, std::size_t count) {
    const std::size_t read = m_ringRead.load(std::memory_order_acquire);
    std::size_t write = m_ringWrite.load(std::memory_order_relaxed);
    std::size_t stored = 0;
    // The index is advanced before storing, so from write 1023 the next byte lands in slot 0.
    while (stored < count && Next(write) != read) {
        write = Next(write);
        m_ring[write] = bytes[stored++];
    }
    // A single release store publishes the whole batch at once.
    m_ringWrite.store(write, std::memory_order_release);
    return stored;
}

bool CReceiveRing::IsFull() const {
    return Next(m_ringWrite.load(std::memory_order_relaxed)) ==
           m_ringRead.load(std::memory_order_acquire);
}

void CReceiveRing::Reset() {
    m_ringWrite.store(0, std::memory_order_relaxed);
    m_ringRead.store(0, std::memory_order_relaxed);
}

std::size_t CReceiveRing::Take(std::uint8_t* buffer, std::size_t capacity) {
    const std::size_t write = m_ringWrite.load(std::memory_order_acquire);
    std::size_t read = m_ringRead.load(std::memory_order_relaxed);
    std::size_t count = 0;
    // Stops at the write index loaded on entry. Bytes put after that wait for the next Take.
    while (read != write && count < capacity) {
        read = Next(read);
        buffer[count++] = m_ring[read];
    }
    m_ringRead.store(read, std::memory_order_release);
    return count;
}

}  // namespace tarvik

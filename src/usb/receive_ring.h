#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// The bytes received from the device on their way from the receive thread
// (the only writer) to the window thread (the only reader), without a lock.
// Each index names the last byte written or read; the ring is empty when they
// are equal, and the writer never lets them become equal by writing, so at
// most kRingBytes - 1 bytes wait at a time.
class CReceiveRing {
public:
    static constexpr std::size_t kRingBytes = 1024;
    static constexpr std::size_t kCapacity = kRingBytes - 1;

    // Writer: stores as many of the bytes as there is room for, in order, and
    // publishes them; returns how many it stored.
    std::size_t Put(const std::uint8_t* bytes, std::size_t count);
    // Writer: no room for another byte until the reader takes some.
    bool IsFull() const;
    // Writer, while the reader is kept away: forgets every waiting byte.
    void Reset();

    // Reader: moves at most `capacity` bytes out, oldest first.
    std::size_t Take(std::uint8_t* buffer, std::size_t capacity);

private:
    static std::size_t Next(std::size_t index) { return (index + 1) % kRingBytes; }

    std::array<std::uint8_t, kRingBytes> m_ring{};
    // A byte is stored before m_ringWrite moves over it (release), and read
    // before m_ringRead moves over it (release), so neither side sees a slot
    // the other is still using.
    std::atomic<std::size_t> m_ringWrite{0};
    std::atomic<std::size_t> m_ringRead{0};
};

}  // namespace tarvik

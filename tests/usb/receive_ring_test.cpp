/*
 * Tests CReceiveRing on its own. Put accepts at most 1023 waiting bytes and returns how many it
 * took, leaving the rest with the caller. Take copies out up to the given capacity and returns the
 * count, in the order the bytes were put, including across the end of the buffer. Reset drops
 * waiting bytes and frees the whole capacity again.
 */
#include "usb/receive_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tarvik::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The uint8 cast wraps the sequence at 256: Counting(3, 254) yields 254, 255, 0. This makes
// misordered bytes show up as mismatches.
Bytes Counting(std::size_t count, std::uint8_t first) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// Shrinks the vector to the count that Take returns, so an empty ring gives an empty vector.
Bytes TakeAll(CReceiveRing& ring, std::size_t capacity = 4096) {
    Bytes bytes(capacity);
    bytes.resize(ring.Take(bytes.data(), bytes.size()));
    return bytes;
}

// Of 1100 bytes offered, only the first 1023 are taken. A full ring takes nothing more, and one
// Take frees it again.
TEST(ReceiveRingTest, HoldsAtMost1023BytesAndLeavesTheRestToTheWriter) {
    CReceiveRing ring;
    const Bytes bytes = Counting(1100, 0);

    EXPECT_EQ(ring.Put(bytes.data(), bytes.size()), 1023u);
    EXPECT_TRUE(ring.IsFull());
    EXPECT_EQ(ring.Put(bytes.data(), 1), 0u);

    EXPECT_EQ(TakeAll(ring), Bytes(bytes.begin(), bytes.begin() + 1023));
    EXPECT_FALSE(ring.IsFull());
}

// Round r puts 300 + r bytes and reads them back in two takes, first 257 bytes and then the rest.
// Since the chunk sizes are not divisors of the ring, the start position shifts every round and
// reads and writes cross the end of the buffer at many offsets.
TEST(ReceiveRingTest, KeepsTheOrderAcrossTheEndOfTheBuffer) {
    CReceiveRing ring;
    Bytes written;
    Bytes read;
    // Chunks that do not divide the ring, so every position is crossed.
    for (std::size_t round = 0; round < 40; ++round) {
        const Bytes chunk = Counting(300 + round, static_cast<std::uint8_t>(round * 7));
        ASSERT_EQ(ring.Put(chunk.data(), chunk.size()), chunk.size());
        written.insert(written.end(), chunk.begin(), chunk.end());
        const Bytes taken = TakeAll(ring, 257);
        read.insert(read.end(), taken.begin(), taken.end());
        const Bytes rest = TakeAll(ring);
        read.insert(read.end(), rest.begin(), rest.end());
    }
    EXPECT_EQ(read, written);
}

// After Reset, a full ring yields nothing and accepts a full 1023 bytes again.
TEST(ReceiveRingTest, ResetForgetsWaitingBytes) {
    CReceiveRing ring;
    const Bytes bytes = Counting(1023, 0);
    ring.Put(bytes.data(), bytes.size());

    ring.Reset();

    EXPECT_TRUE(TakeAll(ring).empty());
    EXPECT_EQ(ring.Put(bytes.data(), bytes.size()), 1023u);
}

}  // namespace
}  // namespace tarvik::test

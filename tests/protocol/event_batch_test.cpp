/*
 * Checks ReadEventBatch, which reads a payload made of a four-byte little-endian record count
 * followed by four-byte packed event records, and the decode/encode round trip of one record. The
 * batch status tells apart a complete answer, a count too large for any frame, and a payload
 * shorter than its count; records are filled only in the first case.
 */
#include "protocol/event_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tarvik {
namespace {

// Every test frame carries id 100, the row named WA in the command table.
constexpr std::uint8_t kWaId = 100;

// Only the length and id bytes and the payload are set, so a payload longer than the length byte
// shows whether the reader honours the length.
CTstMsg Message(std::uint8_t length, std::vector<std::uint8_t> payload) {
    CTstMsg message;
    message.m_frame[kLengthOffset] = length;
    message.m_frame[kMessageIdOffset] = kWaId;
    std::copy(payload.begin(), payload.end(), message.m_frame.begin() + kPayloadOffset);
    return message;
}

using Fields = std::array<int, 6>;

std::vector<Fields> FieldsOf(const std::vector<CEventRecord>& records) {
    std::vector<Fields> fields;
    for (const CEventRecord& r : records) {
        fields.push_back({r.type, r.year, r.month, r.day, r.hour, r.minute});
    }
    return fields;
}

TEST(EventBatch, AnswerMustCarryEveryRecordItAnnounces) {
    // A key event on 5 March 2024 at 07:09.
    const std::uint32_t key = 4 | 24 << 4 | 3 << 10 | 5 << 14 | 7 << 19 | 9u << 24;
    const Fields keyFields = {4, 2024, 3, 5, 7, 9};
    // Count 2, least significant byte first, then the same record twice; with length 8 only the
    // count and one record are inside the frame.
    std::vector<std::uint8_t> twoRecords = {2, 0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            twoRecords.push_back(static_cast<std::uint8_t>(key >> shift));
        }
    }
    // Nine records would need 4 + 36 = 40 bytes, more than the 36 a payload can hold; for
    // 0x40000001 the byte count 4 × 0x40000001 wraps to 4 in 32 bits, yet it must still be refused
    // as too many. Length 0 leaves no room for even the count.
    const struct {
        const char* name;
        CTstMsg message;
        EEventBatch status;
        std::uint32_t count;
        std::vector<Fields> records;
    } cases[] = {
        {"none left", Message(4, {0, 0, 0, 0}), EEventBatch::Records, 0, {}},
        {"two", Message(12, twoRecords), EEventBatch::Records, 2, {keyFields, keyFields}},
        {"nine", Message(36, {9, 0, 0, 0}), EEventBatch::TooManyRecords, 9, {}},
        {"count above 2^32 / 4",
         Message(36, {1, 0, 0, 0x40}),
         EEventBatch::TooManyRecords,
         0x40000001,
         {}},
        {"two announced, one carried",
         Message(8, twoRecords),
         EEventBatch::ShorterThanCount,
         2,
         {}},
        {"no count at all", Message(0, {}), EEventBatch::ShorterThanCount, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CEventBatch batch = ReadEventBatch(c.message);
        EXPECT_EQ(batch.status, c.status);
        EXPECT_EQ(batch.count, c.count);
        EXPECT_EQ(FieldsOf(batch.records), c.records);
    }
}

// Bits 30 and 31 belong to no field: they are the only ones lost.
TEST(EventRecord, PackedAgainAsTheDeviceHadIt) {
    for (const std::uint32_t record :
         {0u, 1u, 0x3FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x12345678u, 0x2B6F4A51u}) {
        // Masking keeps bits 0-29, e.g. 0xFFFFFFFF comes back as 0x3FFFFFFF and 0x80000000 as 0.
        EXPECT_EQ(EncodeEventRecord(DecodeEventRecord(record)), record & 0x3FFFFFFFu) << record;
    }
}

}  // namespace
}  // namespace tarvik

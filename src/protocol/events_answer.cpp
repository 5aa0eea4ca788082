/*
 * Reads and writes the WR and WA event answers, which hold a little-endian record count at payload
 * byte 0 followed by 4-byte little-endian records. The reader keeps only the records that lie
 * wholly inside the payload. The writer sizes its buffer so that the count matches the records
 * exactly.
 */
#include "protocol/events_answer.h"

#include <algorithm>
#include <cstddef>

namespace tarvik {
namespace {

constexpr std::size_t kFirstRecord = kEventsAnswerCountBytes;
constexpr std::size_t kRecordBytes = 4;

}  // namespace

CEventsAnswer ReadEventsAnswer(const CPayloadView& payload) {
    CEventsAnswer answer;
    answer.count = payload.LE32(0);
    const std::size_t length = payload.Length();
    // This counts the whole records after the count field: a 14-byte payload holds (14 - 4) / 4 =
    // 2. A payload shorter than the count field holds none, and the guard keeps the subtraction
    // from wrapping around.
    const std::size_t inPayload =
        length < kFirstRecord ? 0 : (length - kFirstRecord) / kRecordBytes;
    const std::size_t shown = std::min<std::size_t>(answer.count, inPayload);
    for (std::size_t k = 0; k < shown; ++k) {
        answer.records.push_back(payload.LE32(kFirstRecord + kRecordBytes * k));
    }
    return answer;
}

CPayloadBytes WriteEventsAnswer(const std::vector<std::uint32_t>& records) {
    CPayloadWriter writer(kFirstRecord + kRecordBytes * records.size());
    writer.LE(0, static_cast<std::uint32_t>(records.size()), 4);
    for (std::size_t k = 0; k < records.size(); ++k) {
        writer.LE(kFirstRecord + kRecordBytes * k, records[k], 4);
    }
    return writer.Take();
}

}  // namespace tarvik

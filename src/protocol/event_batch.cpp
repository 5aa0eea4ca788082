#include "protocol/event_batch.h"

#include "protocol/events_answer.h"

namespace tarvik {

CEventBatch ReadEventBatch(const CTstMsg& message) {
    const CEventsAnswer answer = ReadEventsAnswer(message);
    CEventBatch batch;
    batch.count = answer.count;
    if (batch.count > kMaxRecordsPerAnswer) {
        batch.status = EEventBatch::TooManyRecords;
        return batch;
    }
    // The bytes after a frame's payload are no records, whatever the count
    // says; and an answer too short to hold its count holds nothing.
    if (answer.records.size() < batch.count || message.Length() < kEventsAnswerCountBytes) {
        batch.status = EEventBatch::ShorterThanCount;
        return batch;
    }
    for (const std::uint32_t record : answer.records) {
        batch.records.push_back(DecodeEventRecord(record));
    }
    return batch;
}

}  // namespace tarvik

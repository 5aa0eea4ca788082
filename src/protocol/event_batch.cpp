#include "protocol/event_batch.h"

#include "protocol/byte_order.h"

namespace tarvik {

CEventBatch ReadEventBatch(const CTstMsg& message) {
    CEventBatch batch;
    batch.count = ReadLE32(message, 0);
    if (batch.count > kMaxRecordsPerAnswer) {
        batch.status = EEventBatch::TooManyRecords;
        return batch;
    }
    // The bytes after a frame's payload are no records, whatever the count says.
    if (4 + 4 * batch.count > message.Length()) {
        batch.status = EEventBatch::ShorterThanCount;
        return batch;
    }
    for (std::uint32_t i = 0; i < batch.count; ++i) {
        batch.records.push_back(DecodeEventRecord(ReadLE32(message, 4 + 4 * std::size_t{i})));
    }
    return batch;
}

}  // namespace tarvik

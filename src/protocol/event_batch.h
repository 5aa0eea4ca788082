#pragma once

#include <cstdint>
#include <vector>

#include "protocol/event_record.h"
#include "protocol/events_answer.h"
#include "protocol/message_frame.h"

namespace tarvik {

enum class EEventBatch {
    Records,           // 0 to 8 records, all inside the payload
    TooManyRecords,    // the count is above 8
    ShorterThanCount,  // the payload ends before the last record it announces
};

// What one WR or WA answer holds: payload bytes 0-3 the record count, then
// the records, each 32 bits little-endian.
struct CEventBatch {
    EEventBatch status = EEventBatch::Records;
    std::uint32_t count = 0;  // as announced
    // In the order the device sent them; empty unless status is Records.
    std::vector<CEventRecord> records;
};

CEventBatch ReadEventBatch(const CTstMsg& message);

}  // namespace tarvik

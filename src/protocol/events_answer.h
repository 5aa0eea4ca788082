#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/payload_view.h"
#include "protocol/payload_writer.h"

namespace tarvik {

// The device hands out at most this many records per answer.
constexpr std::uint32_t kMaxRecordsPerAnswer = 8;

// The bytes of the record count that begins every WR and WA answer.
constexpr std::size_t kEventsAnswerCountBytes = 4;

// WR and WA: payload bytes 0-3 the number of event records the answer
// announces (LE), then the records, 32 bits each (LE).
struct CEventsAnswer {
    std::uint32_t count = 0;  // as announced
    // The announced records that lie wholly inside the payload, in order:
    // fewer than the count when the payload ends early.
    std::vector<std::uint32_t> records;
};
CEventsAnswer ReadEventsAnswer(const CPayloadView& payload);
// An answer that announces exactly the records it carries.
CPayloadBytes WriteEventsAnswer(const std::vector<std::uint32_t>& records);

}  // namespace tarvik

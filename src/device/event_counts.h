#pragma once

#include <cstdint>
#include <vector>

#include "protocol/event_record.h"

namespace tarvik {

enum class EEventPeriod { Day, Hour };

// How many events of one type fall into one period. The period is named by
// its start: the hour is 0 for a whole day. Fields are the records' own,
// unchecked: a month of 0 is a period of its own.
struct CEventCount {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int type = 0;
    std::uint32_t count = 0;
};

// The events per day or per hour and per type, in order of period, then
// type; periods without events are left out.
std::vector<CEventCount> CountEvents(const std::vector<CEventRecord>& records, EEventPeriod period);

}  // namespace tarvik

#pragma once

#include <cstdint>
#include <ctime>

#include "protocol/clock_fields.h"

namespace tarvik {

// The device's clock as a calendar date and time of day. A front end hands
// over what the technician entered; the command that sets the clock checks it.
struct CDeviceClock {
    int year = kFirstClockYear;
    int month = 1;  // 1 = January; 0 when what was typed names no month
    int day = 1;
    int hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;

    bool operator==(const CDeviceClock& other) const {
        return year == other.year && month == other.month && day == other.day &&
               hour == other.hour && minute == other.minute && second == other.second;
    }
    bool operator!=(const CDeviceClock& other) const { return !(*this == other); }
};

inline CDeviceClock ClockFromLocalTime(const std::tm& time) {
    return {time.tm_year + 1900,
            time.tm_mon + 1,
            time.tm_mday,
            time.tm_hour,
            static_cast<std::uint32_t>(time.tm_min),
            static_cast<std::uint32_t>(time.tm_sec)};
}

}  // namespace tarvik

#pragma once

#include <cstdint>

namespace tarvik {

// The years the device's clock takes; the window's year list starts with the first.
constexpr int kFirstClockYear = 2010;
constexpr int kLastClockYear = 2040;

// The device's real-time clock as the TG answer and the TS request carry it.
// Day is the day of the week, 1 (Monday) to 7 (Sunday).
struct CClockFields {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t date = 0;
    std::uint8_t day = 0;
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
};

inline bool operator==(const CClockFields& left, const CClockFields& right) {
    return left.year == right.year && left.month == right.month && left.date == right.date &&
           left.day == right.day && left.hours == right.hours && left.minutes == right.minutes &&
           left.seconds == right.seconds;
}

inline bool operator!=(const CClockFields& left, const CClockFields& right) {
    return !(left == right);
}

}  // namespace tarvik

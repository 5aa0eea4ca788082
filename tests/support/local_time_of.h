#pragma once

#include <ctime>

namespace tarvik {

// A local time as the clock role hands it out, from a calendar date and time
// (month 1 to 12).
inline std::tm LocalTimeOf(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

}  // namespace tarvik

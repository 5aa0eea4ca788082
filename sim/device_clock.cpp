/*
 * Calendar arithmetic for the simulated device clock: leap years, month lengths, a range check on
 * every field, and moving the clock on by whole seconds. AdvanceCalendar folds the time of day and
 * the added seconds into one count. It steps whole days through AdvanceOneDay, which moves the
 * weekday, date, month and year in turn using DaysInMonth. The remainder becomes hours, minutes
 * and seconds.
 */
#include "sim/device_clock.h"

#include <array>

namespace tarvik::sim {

namespace {

constexpr std::uint32_t kSecondsPerMinute = 60;
constexpr std::uint32_t kSecondsPerHour = 60 * kSecondsPerMinute;
constexpr std::uint32_t kSecondsPerDay = 24 * kSecondsPerHour;
constexpr std::uint8_t kDaysPerWeek = 7;
constexpr std::uint8_t kMonthsPerYear = 12;

void AdvanceOneDay(CClockFields& clock) {
    // The weekday cycles 1..7: day 7 gives 7 % 7 + 1 = 1, and day 3 gives 4.
    clock.day = static_cast<std::uint8_t>(clock.day % kDaysPerWeek + 1);
    // The leap-year check here lets 28 February 2024 move to the 29th, while in 2023 it rolls to 1
    // March.
    if (clock.date < DaysInMonth(clock.year, clock.month)) {
        ++clock.date;
        return;
    }
    clock.date = 1;
    if (clock.month < kMonthsPerYear) {
        ++clock.month;
        return;
    }
    clock.month = 1;
    ++clock.year;  // the 16-bit year wraps after 65535, as the field does
}

}  // namespace

bool IsLeapYear(std::uint32_t year) {
    // 2024 is a leap year, 1900 is not (divisible by 100), and 2000 is (divisible by 400).
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint8_t DaysInMonth(std::uint32_t year, std::uint8_t month) {
    static constexpr std::array<std::uint8_t, kMonthsPerYear> kDays = {31, 28, 31, 30, 31, 30,
                                                                       31, 31, 30, 31, 30, 31};
    // An out-of-range month gives 0, so IsCalendarValid's date test fails and kDays is never
    // indexed outside its 12 entries.
    if (month < 1 || month > kMonthsPerYear) {
        return 0;
    }
    if (month == 2 && IsLeapYear(year)) {
        return 29;
    }
    return kDays[month - 1u];
}

bool IsCalendarValid(const CClockFields& clock) {
    return clock.month >= 1 && clock.month <= kMonthsPerYear && clock.date >= 1 &&
           clock.date <= DaysInMonth(clock.year, clock.month) && clock.day >= 1 &&
           clock.day <= kDaysPerWeek && clock.hours < 24 && clock.minutes < 60 &&
           clock.seconds < 60;
}

void AdvanceCalendar(CClockFields& clock, std::uint32_t seconds) {
    // Work in seconds since midnight so that the day loop runs once per day, not per second.
    std::uint64_t timeOfDay = clock.hours * std::uint64_t{kSecondsPerHour} +
                              clock.minutes * std::uint64_t{kSecondsPerMinute} + clock.seconds +
                              seconds;
    // For example, 23:59:30 plus 90 s gives 86370 + 90 = 86460. One day is advanced, leaving 60 s,
    // which becomes 00:01:00.
    for (; timeOfDay >= kSecondsPerDay; timeOfDay -= kSecondsPerDay) {
        AdvanceOneDay(clock);
    }
    const auto secondsToday = static_cast<std::uint32_t>(timeOfDay);
    clock.hours = static_cast<std::uint8_t>(secondsToday / kSecondsPerHour);
    clock.minutes = static_cast<std::uint8_t>(secondsToday % kSecondsPerHour / kSecondsPerMinute);
    clock.seconds = static_cast<std::uint8_t>(secondsToday % kSecondsPerMinute);
}

}  // namespace tarvik::sim

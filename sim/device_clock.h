#pragma once

#include <cstdint>

namespace tarvik::sim {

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

bool operator==(const CClockFields& left, const CClockFields& right);
bool operator!=(const CClockFields& left, const CClockFields& right);

bool IsLeapYear(std::uint32_t year);
std::uint8_t DaysInMonth(std::uint32_t year, std::uint8_t month);

// True when every field lies in its calendar range. A clock that is not valid
// is a faulty device clock: it keeps its values and never runs.
bool IsCalendarValid(const CClockFields& clock);

// Moves a valid clock on by whole seconds, with rollover of minutes, hours,
// date, month and year, and the day of the week cycling 7 -> 1.
void AdvanceCalendar(CClockFields& clock, std::uint32_t seconds);

}  // namespace tarvik::sim

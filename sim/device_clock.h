#pragma once

#include <cstdint>

#include "protocol/clock_fields.h"

namespace tarvik::sim {

using tarvik::CClockFields;

bool IsLeapYear(std::uint32_t year);
std::uint8_t DaysInMonth(std::uint32_t year, std::uint8_t month);

// True when every field lies in its calendar range. A clock that is not valid
// is a faulty device clock: it keeps its values and never runs.
bool IsCalendarValid(const CClockFields& clock);

// Moves a valid clock on by whole seconds, with rollover of minutes, hours,
// date, month and year, and the day of the week cycling 7 -> 1.
void AdvanceCalendar(CClockFields& clock, std::uint32_t seconds);

}  // namespace tarvik::sim

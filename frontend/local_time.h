#pragma once

#include <cstdint>
#include <ctime>

#include "protocol/clock_fields.h"

namespace tarvik::frontend {

// The local time now, broken down.
std::tm LocalTimeNow();

// A device clock `offsetSeconds` ahead of the local time `local` (behind when
// negative), its day of the week from its date.
CClockFields ClockAtOffset(const std::tm& local, std::int64_t offsetSeconds);

}  // namespace tarvik::frontend

/*
 * Gets the current local time and builds a device clock that is offset from it. The local date is
 * counted as whole days, the time of day and the offset are added in seconds, and the sum is split
 * back into a date, a weekday and a time of day. The tm fields are used as local wall-clock time
 * as they stand, so ClockAtOffset performs no time-zone conversion.
 */
#include "frontend/local_time.h"

#include "protocol/calendar_days.h"

namespace tarvik::frontend {

namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

}  // namespace

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

CClockFields ClockAtOffset(const std::tm& local, std::int64_t offsetSeconds) {
    const std::int64_t seconds = DaysFromCivil(std::int64_t{local.tm_year} + 1900,
                                               std::int64_t{local.tm_mon} + 1, local.tm_mday) *
                                     kSecondsPerDay +
                                 (std::int64_t{local.tm_hour} * 60 + local.tm_min) * 60 +
                                 local.tm_sec + offsetSeconds;
    // Whole days rounded down, so that a time before 1970 keeps its time of day.
    const std::int64_t days = seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);
    // For example, when seconds is -10, truncating division gives day 0, but the rounding above
    // gives day -1, so timeOfDay is -10 + 86400 = 86390, which reads as 23:59:50 on the day
    // before.
    const std::int64_t timeOfDay = seconds - days * kSecondsPerDay;
    const CCivilDate date = CivilFromDays(days);
    CClockFields clock;
    clock.year = static_cast<std::uint16_t>(date.year);
    clock.month = static_cast<std::uint8_t>(date.month);
    clock.date = static_cast<std::uint8_t>(date.day);
    clock.day = static_cast<std::uint8_t>(WeekdayFromDays(days));
    clock.hours = static_cast<std::uint8_t>(timeOfDay / 3600);
    clock.minutes = static_cast<std::uint8_t>(timeOfDay / 60 % 60);
    clock.seconds = static_cast<std::uint8_t>(timeOfDay % 60);
    return clock;
}

}  // namespace tarvik::frontend

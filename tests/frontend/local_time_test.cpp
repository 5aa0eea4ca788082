/*
 * Checks that ClockAtOffset moves a local calendar time forward or back by a number of seconds and
 * gives the matching date, time and day of the week. The cases cross midnight, the leap day, a
 * month end, a year end and the 1970 epoch in both directions.
 */
#include "frontend/local_time.h"

#include <gtest/gtest.h>

#include "support/local_time_of.h"

namespace tarvik::frontend {
namespace {

struct COffsetCase {
    std::int64_t offsetSeconds;
    // The fields run year, month, day, weekday, hour, minute, second, as the cases show.
    CClockFields clock;  // day: 1 Monday to 7 Sunday
};

// From Wednesday 2024-02-28 23:59:30, a leap year's February.
TEST(ClockAtOffset, MovesTheCalendarEitherWayWithItsDayOfTheWeek) {
    const std::tm pc = LocalTimeOf(2024, 2, 28, 23, 59, 30);
    // For example, +30 s turns 23:59:30 into Thursday 29 February 0:00:00. Going back 59 days and
    // adding 29 s lands on Sunday 31 December 23:59:59. Going back 19782 days crosses the epoch
    // into 1969.
    const COffsetCase cases[] = {
        {0, {2024, 2, 28, 3, 23, 59, 30}},
        {30, {2024, 2, 29, 4, 0, 0, 0}},
        {24 * 3600 + 30, {2024, 3, 1, 5, 0, 0, 0}},
        {-(59 * 24 * 3600) + 29, {2023, 12, 31, 7, 23, 59, 59}},
        {-3725, {2024, 2, 28, 3, 22, 57, 25}},
        {-19781LL * 24 * 3600, {1970, 1, 1, 4, 23, 59, 30}},
        {-19782LL * 24 * 3600, {1969, 12, 31, 3, 23, 59, 30}},
        {2134LL * 24 * 3600, {2030, 1, 1, 2, 23, 59, 30}},
    };
    for (const COffsetCase& c : cases) {
        EXPECT_EQ(ClockAtOffset(pc, c.offsetSeconds), c.clock) << c.offsetSeconds;
    }
}

}  // namespace
}  // namespace tarvik::frontend

/*
 * Tests CountEvents, which groups event records by day or by hour, and by type, and counts each
 * group. The result is ordered by date, then hour, then type, whatever order the records came in.
 * In Day mode each row's hour is 0, so all of a day's records of one type form one row. Field
 * values outside calendar ranges, such as month 0 or 13 and day 0, are kept as given rather than
 * corrected or dropped.
 */
#include "device/event_counts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tarvik {
namespace {

// year, month, day, hour, type, count
using Row = std::array<std::int64_t, 6>;

// Turns each count into a plain array, so that gtest can compare whole results and print them on
// failure.
std::vector<Row> RowsOf(const std::vector<CEventCount>& counts) {
    std::vector<Row> rows;
    for (const CEventCount& c : counts) {
        rows.push_back({c.year, c.month, c.day, c.hour, c.type, c.count});
    }
    return rows;
}

// type, year, month, day, hour, minute
CEventRecord Event(int type, int year, int month, int day, int hour, int minute) {
    return {type, year, month, day, hour, minute};
}

TEST(EventCounts, GroupsPerDayOrHourAndType) {
    constexpr int kKey = 4;
    constexpr int kBeacon = 0;
    const struct {
        const char* name;
        std::vector<CEventRecord> records;
        EEventPeriod period;
        std::vector<Row> counts;
    } cases[] = {
        {"no events per day", {}, EEventPeriod::Day, {}},
        {"no events per hour", {}, EEventPeriod::Hour, {}},
        {"types of one day, in type order",
         {Event(kKey, 2024, 3, 5, 7, 9), Event(kBeacon, 2024, 3, 5, 18, 0),
          Event(kKey, 2024, 3, 5, 23, 59)},
         EEventPeriod::Day,
         {{2024, 3, 5, 0, kBeacon, 1}, {2024, 3, 5, 0, kKey, 2}}},
        {"the same events per hour",
         {Event(kKey, 2024, 3, 5, 7, 9), Event(kBeacon, 2024, 3, 5, 18, 0),
          Event(kKey, 2024, 3, 5, 7, 59)},
         EEventPeriod::Hour,
         {{2024, 3, 5, 7, kKey, 2}, {2024, 3, 5, 18, kBeacon, 1}}},
        {"across the end of a month, received out of order",
         {Event(kKey, 2024, 3, 1, 0, 0), Event(kKey, 2024, 2, 29, 23, 59),
          Event(kKey, 2024, 2, 29, 0, 0)},
         EEventPeriod::Day,
         {{2024, 2, 29, 0, kKey, 2}, {2024, 3, 1, 0, kKey, 1}}},
        {"across the end of a year, per hour",
         {Event(kBeacon, 2024, 1, 1, 0, 1), Event(kBeacon, 2023, 12, 31, 23, 59),
          Event(kBeacon, 2024, 1, 1, 0, 30)},
         EEventPeriod::Hour,
         {{2023, 12, 31, 23, kBeacon, 1}, {2024, 1, 1, 0, kBeacon, 2}}},
        {"fields kept as the device sent them",
         {Event(15, 2063, 0, 31, 31, 63), Event(15, 2063, 13, 0, 0, 0)},
         EEventPeriod::Day,
         {{2063, 0, 31, 0, 15, 1}, {2063, 13, 0, 0, 15, 1}}},
    };
    // An empty input gives no rows in either mode.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowsOf(CountEvents(c.records, c.period)), c.counts);
    }
}

}  // namespace
}  // namespace tarvik

/*
 * Tests AdvanceCalendar and IsCalendarValid on CClockFields, whose fields run year, month, date,
 * day of week (1 to 7), hours, minutes and seconds, as the printer shows. Both suites are
 * parameterized, and the PrintTo overloads make a failing case show its label or its clock. Each
 * advance case is checked for validity before it runs.
 */
#include "sim/device_clock.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tarvik {

// Readable clocks in failure messages.
void PrintTo(const CClockFields& clock, std::ostream* out) {
    *out << clock.year << "-" << +clock.month << "-" << +clock.date << " day " << +clock.day << " "
         << +clock.hours << ":" << +clock.minutes << ":" << +clock.seconds;
}

namespace sim {

namespace {

struct CAdvanceCase {
    const char* what;
    CClockFields start;
    std::uint32_t seconds;
    CClockFields expected;
};

// Prints only the label, which gtest shows for a failing parameter.
void PrintTo(const CAdvanceCase& advance, std::ostream* out) {
    *out << advance.what;
}

class AdvanceCalendarTest : public testing::TestWithParam<CAdvanceCase> {};

// A valid start is a precondition, so a broken case fails here rather than inside AdvanceCalendar.
TEST_P(AdvanceCalendarTest, RollsOverWithTheDayOfWeek) {
    CClockFields clock = GetParam().start;
    ASSERT_TRUE(IsCalendarValid(clock));
    AdvanceCalendar(clock, GetParam().seconds);
    EXPECT_EQ(clock, GetParam().expected) << GetParam().what;
}

// Day 7 rolls to 1. Years divisible by 4 are leap years, except centuries not divisible by 400.
// For the largest step, 4294967295 s = 49710 days + 23295 s (6:28:15). 49710 mod 7 = 3 moves day 3
// to 6, and 15:45:02 + 6:28:15 = 22:13:17 with no extra day. The year step crosses 29 Feb 2024, so
// it ends on 30 Jan.
INSTANTIATE_TEST_SUITE_P(
    Calendar, AdvanceCalendarTest,
    testing::Values(
        CAdvanceCase{"no time", {2024, 1, 31, 3, 15, 45, 2}, 0, {2024, 1, 31, 3, 15, 45, 2}},
        CAdvanceCase{"minute", {2024, 1, 31, 3, 15, 45, 59}, 1, {2024, 1, 31, 3, 15, 46, 0}},
        CAdvanceCase{"hour", {2024, 1, 31, 3, 15, 59, 59}, 1, {2024, 1, 31, 3, 16, 0, 0}},
        CAdvanceCase{"midnight, Sunday to Monday",
                     {2024, 1, 28, 7, 23, 59, 59},
                     1,
                     {2024, 1, 29, 1, 0, 0, 0}},
        CAdvanceCase{"31-day month end", {2024, 1, 31, 3, 23, 59, 59}, 1, {2024, 2, 1, 4, 0, 0, 0}},
        CAdvanceCase{"30-day month end", {2024, 4, 30, 2, 23, 59, 59}, 1, {2024, 5, 1, 3, 0, 0, 0}},
        CAdvanceCase{
            "28 Feb in a leap year", {2024, 2, 28, 3, 23, 59, 59}, 1, {2024, 2, 29, 4, 0, 0, 0}},
        CAdvanceCase{
            "29 Feb in a leap year", {2024, 2, 29, 4, 23, 59, 59}, 1, {2024, 3, 1, 5, 0, 0, 0}},
        CAdvanceCase{
            "28 Feb in a common year", {2023, 2, 28, 2, 23, 59, 59}, 1, {2023, 3, 1, 3, 0, 0, 0}},
        CAdvanceCase{
            "century, not a leap year", {2100, 2, 28, 7, 23, 59, 59}, 1, {2100, 3, 1, 1, 0, 0, 0}},
        CAdvanceCase{"fourth century, a leap year",
                     {2000, 2, 28, 1, 23, 59, 59},
                     1,
                     {2000, 2, 29, 2, 0, 0, 0}},
        CAdvanceCase{"year end", {2024, 12, 31, 2, 23, 59, 59}, 1, {2025, 1, 1, 3, 0, 0, 0}},
        CAdvanceCase{"30 days and an hour, a minute and a second",
                     {2024, 1, 31, 3, 15, 45, 2},
                     30 * 86400 + 3661,
                     {2024, 3, 1, 5, 16, 46, 3}},
        CAdvanceCase{
            "a year", {2024, 1, 31, 3, 15, 45, 2}, 365 * 86400, {2025, 1, 30, 4, 15, 45, 2}},
        CAdvanceCase{"the largest step",
                     {2024, 1, 31, 3, 15, 45, 2},
                     4294967295u,
                     {2160, 3, 8, 6, 22, 13, 17}}));

struct CValidityCase {
    const char* what;
    CClockFields clock;
    bool valid;
};

void PrintTo(const CValidityCase& validity, std::ostream* out) {
    *out << validity.what;
}

class CalendarValidityTest : public testing::TestWithParam<CValidityCase> {};

// Each field is checked against its range: month 1 to 12, date within the month's length including
// leap years, day 1 to 7, hours below 24, minutes and seconds below 60.
TEST_P(CalendarValidityTest, ChecksEveryField) {
    EXPECT_EQ(IsCalendarValid(GetParam().clock), GetParam().valid) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, CalendarValidityTest,
    testing::Values(CValidityCase{"ordinary", {2024, 1, 31, 3, 15, 45, 2}, true},
                    CValidityCase{"last second of a year", {2040, 12, 31, 7, 23, 59, 59}, true},
                    CValidityCase{"29 Feb of a leap year", {2024, 2, 29, 4, 0, 0, 0}, true},
                    CValidityCase{"29 Feb of a common year", {2023, 2, 29, 3, 0, 0, 0}, false},
                    CValidityCase{"31 April", {2024, 4, 31, 3, 0, 0, 0}, false},
                    CValidityCase{"month 0", {2024, 0, 1, 1, 0, 0, 0}, false},
                    CValidityCase{"month 13", {2024, 13, 1, 1, 0, 0, 0}, false},
                    CValidityCase{"date 0", {2024, 1, 0, 1, 0, 0, 0}, false},
                    CValidityCase{"date 32", {2024, 1, 32, 1, 0, 0, 0}, false},
                    CValidityCase{"day 0", {2024, 1, 1, 0, 0, 0, 0}, false},
                    CValidityCase{"day 8", {2024, 1, 1, 8, 0, 0, 0}, false},
                    CValidityCase{"hours 24", {2024, 1, 1, 1, 24, 0, 0}, false},
                    CValidityCase{"minutes 60", {2024, 1, 1, 1, 0, 60, 0}, false},
                    CValidityCase{"seconds 60", {2024, 1, 1, 1, 0, 0, 60}, false}));

}  // namespace
}  // namespace sim
}  // namespace tarvik

/*
 * Checks the history's time helpers: ISO weeks around year ends and invalid dates, writing and
 * reading UTC text with offsets and rejected forms, and turning a local time into UTC under a
 * fixed time zone.
 */
#include "history/utc_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tarvik::history {
namespace {

TEST(UtcTime, IsoWeeksAcrossTheTurnOfTheYear) {
    struct CWeekCase {
        int year, month, day;
        std::optional<int> weekYear, week;
    };
    // Invalid dates (29 February in a non-leap year, 31 April, month 13 or 0, year 0) give no week
    // at all.
    const CWeekCase cases[] = {
        {2026, 12, 15, 2026, 51},
        // 2026 begins on a Thursday: it has 53 weeks, the last reaching into 2027.
        {2026, 12, 31, 2026, 53},
        {2027, 1, 3, 2026, 53},
        {2027, 1, 4, 2027, 1},
        {2024, 12, 30, 2025, 1},
        {2021, 1, 3, 2020, 53},
        {2024, 2, 29, 2024, 9},
        {2023, 2, 29, std::nullopt, std::nullopt},
        {2026, 4, 31, std::nullopt, std::nullopt},
        {2026, 13, 1, std::nullopt, std::nullopt},
        {2026, 0, 10, std::nullopt, std::nullopt},
        {0, 1, 1, std::nullopt, std::nullopt},
    };
    for (const CWeekCase& c : cases) {
        const std::optional<CIsoWeek> week = IsoWeekOf(c.year, c.month, c.day);
        const std::string date =
            std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
        ASSERT_EQ(week.has_value(), c.week.has_value()) << date;
        if (week) {
            EXPECT_EQ(week->year, *c.weekYear) << date;
            EXPECT_EQ(week->week, *c.week) << date;
        }
    }
}

TEST(UtcTime, ReadsAndWritesTheHistorysTimes) {
    EXPECT_EQ(UtcText(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(UtcText(-1), "1969-12-31T23:59:59Z");
    EXPECT_EQ(UtcText(1797328800), "2026-12-15T10:00:00Z");
    // Offsets are taken back to UTC, so 11:30+01:30 and 08:00-02:00 both give 10:00Z, and text
    // with no zone is read as UTC. A space separator, missing seconds, hour 24, a word zone and an
    // impossible date are refused.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"2026-12-15T10:00:00Z", 1797328800},      {"2026-12-15T10:00:00", 1797328800},
        {"2026-12-15T11:30:00+01:30", 1797328800}, {"2026-12-15T08:00:00-02:00", 1797328800},
        {"2024-02-29T00:00:00Z", 1709164800},      {"", std::nullopt},
        {"2026-12-15 10:00:00Z", std::nullopt},    {"2026-02-30T10:00:00Z", std::nullopt},
        {"2026-12-15T24:00:00Z", std::nullopt},    {"2026-12-15T10:00:00 UTC", std::nullopt},
        {"2026-12-15T10:00", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(UtcSeconds(text), seconds) << text;
    }
}

// A readout file's local time of this PC, summer or winter.
TEST(UtcTime, ALocalTimeIsTakenToUtcWithTheOffsetInForceThen) {
    const char* before = std::getenv("TZ");
    const std::string saved = before != nullptr ? before : "";
    // POSIX rule for Central European time, UTC+1 in winter and +2 in summer from the last Sunday
    // of March to the last Sunday of October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    std::tm winter{};
    winter.tm_year = 2026 - 1900;
    winter.tm_mon = 11;
    winter.tm_mday = 15;
    winter.tm_hour = 10;
    std::tm summer = winter;
    summer.tm_mon = 6;
    summer.tm_mday = 1;
    summer.tm_isdst = 0;  // whatever the file's reader left there
    // In winter, 10:00 local is 09:00Z.
    EXPECT_EQ(UtcTextOfLocal(winter), "2026-12-15T09:00:00Z");
    // In July, 10:00 local is 08:00Z although tm_isdst says 0, so the offset comes from the date
    // and not from that field.
    EXPECT_EQ(UtcTextOfLocal(summer), "2026-07-01T08:00:00Z");
    // Restores the caller's TZ, or removes it if it was unset, so later tests see the zone they
    // started with.
    if (before != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
}  // namespace tarvik::history

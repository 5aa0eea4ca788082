#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace tarvik::history {

// The history's times of the PC, "YYYY-MM-DDTHH:MM:SSZ" in UTC, to and from
// seconds since 1970-01-01 00:00 UTC.
std::string UtcText(std::int64_t seconds);
std::string UtcTextNow();
std::int64_t UtcSecondsNow();
// Reads "YYYY-MM-DDTHH:MM:SS" with Z, +hh:mm or -hh:mm after it (or nothing,
// taken as UTC); none for a text that is not such a time.
std::optional<std::int64_t> UtcSeconds(const std::string& text);
// A local date and time of this computer, in UTC; none when it is no time.
std::optional<std::string> UtcTextOfLocal(const std::tm& local);

// Whether year, month and day make a date of the Gregorian calendar.
bool IsDate(int year, int month, int day);

struct CIsoWeek {
    int year;
    int week;  // 1 to 53
};
// The ISO 8601 week a date is in; none for a date that is no date.
std::optional<CIsoWeek> IsoWeekOf(int year, int month, int day);

}  // namespace tarvik::history

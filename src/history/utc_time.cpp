#include "history/utc_time.h"

#include <chrono>
#include <cstdio>

#include "protocol/calendar_days.h"

namespace tarvik::history {
namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// The digits of text[at, at + count) as a number; none when one is not a digit.
std::optional<int> Digits(const std::string& text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string UtcText(std::int64_t seconds) {
    // Whole days rounded down, so that a time before 1970 keeps its time of day.
    const std::int64_t days = seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);
    const std::int64_t timeOfDay = seconds - days * kSecondsPerDay;
    const CCivilDate date = CivilFromDays(days);
    // Room for any six numbers, so that no value can cut the text short.
    char text[128];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(date.year), static_cast<long long>(date.month),
                  static_cast<long long>(date.day), static_cast<long long>(timeOfDay / 3600),
                  static_cast<long long>(timeOfDay / 60 % 60),
                  static_cast<long long>(timeOfDay % 60));
    return text;
}

std::int64_t UtcSecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string UtcTextNow() {
    return UtcText(UtcSecondsNow());
}

std::optional<std::int64_t> UtcSeconds(const std::string& text) {
    const auto year = Digits(text, 0, 4);
    const auto month = Digits(text, 5, 2);
    const auto day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2);
    const auto minute = Digits(text, 14, 2);
    const auto second = Digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' ||
        text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
        !IsDate(*year, *month, *day) || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    std::int64_t offset = 0;
    const std::string zone = text.substr(19);
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const auto hours = Digits(zone, 1, 2);
        const auto minutes = Digits(zone, 4, 2);
        if (!hours || !minutes) {
            return std::nullopt;
        }
        offset = (zone[0] == '+' ? 1 : -1) * (*hours * 60 + *minutes) * 60;
    } else if (!zone.empty() && zone != "Z") {
        return std::nullopt;
    }
    return DaysFromCivil(*year, *month, *day) * kSecondsPerDay +
           (std::int64_t{*hour} * 60 + *minute) * 60 + *second - offset;
}

std::optional<std::string> UtcTextOfLocal(const std::tm& local) {
    std::tm fields = local;
    // Whether summer time is in force then is for the system to say.
    fields.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&fields);
    if (seconds == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return UtcText(static_cast<std::int64_t>(seconds));
}

bool IsDate(int year, int month, int day) {
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    // A day beyond its month's last carries over into the next month.
    return CivilFromDays(DaysFromCivil(year, month, day)).month == month;
}

std::optional<CIsoWeek> IsoWeekOf(int year, int month, int day) {
    if (!IsDate(year, month, day)) {
        return std::nullopt;
    }
    // A week belongs to the year its Thursday is in.
    const std::int64_t days = DaysFromCivil(year, month, day);
    const std::int64_t thursday = days - WeekdayFromDays(days) + 4;
    const std::int64_t weekYear = CivilFromDays(thursday).year;
    return CIsoWeek{static_cast<int>(weekYear),
                    static_cast<int>((thursday - DaysFromCivil(weekYear, 1, 1)) / 7 + 1)};
}

}  // namespace tarvik::history

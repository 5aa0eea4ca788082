#include "device/clock_drift.h"

#include <array>
#include <cstdlib>

#include "device/count_text.h"

namespace tarvik {
namespace {

struct DriftUnit {
    std::uint64_t seconds;
    const char* one;
    const char* many;
};
constexpr std::array<DriftUnit, 3> kDriftUnits = {{
    {86400, " day", " days"},
    {3600, " h", " h"},
    {60, " min", " min"},
}};

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar; month
// 1 to 12, a day beyond its month's last carries over into the next.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::int64_t SecondsOf(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                       std::int64_t minute, std::int64_t second) {
    return ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60 + second;
}

}  // namespace

std::int64_t ClockDriftSeconds(const CDeviceClock& device, const std::tm& pc) {
    return SecondsOf(device.year, device.month, device.day, device.hour, device.minute,
                     device.second) -
           SecondsOf(std::int64_t{pc.tm_year} + 1900, std::int64_t{pc.tm_mon} + 1, pc.tm_mday,
                     pc.tm_hour, pc.tm_min, pc.tm_sec);
}

std::string ClockDriftWords(std::int64_t drift) {
    if (drift == 0) {
        return "agrees with the PC";
    }
    const auto seconds = static_cast<std::uint64_t>(std::llabs(drift));
    std::string text = CountText(seconds) + " s";
    for (const DriftUnit& unit : kDriftUnits) {
        if (seconds >= unit.seconds) {
            const std::uint64_t rounded = (seconds + unit.seconds / 2) / unit.seconds;
            text += " (about " + CountText(rounded) + (rounded == 1 ? unit.one : unit.many) + ")";
            break;
        }
    }
    return text + (drift > 0 ? " ahead of the PC" : " behind the PC");
}

}  // namespace tarvik

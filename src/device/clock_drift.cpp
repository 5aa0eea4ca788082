/*
 * Measures how far the device clock is from the PC's and puts that in words. Both times become
 * seconds on one day count from DaysFromCivil, so the difference holds across months and years.
 */
#include "device/clock_drift.h"

#include <array>
#include <cstdlib>

#include "device/count_text.h"
#include "protocol/calendar_days.h"

namespace tarvik {
namespace {

struct DriftUnit {
    std::uint64_t seconds;
    const char* one;
    const char* many;
};
// Largest first, so the first unit the drift fills is the one shown.
constexpr std::array<DriftUnit, 3> kDriftUnits = {{
    {86400, " day", " days"},
    {3600, " h", " h"},
    {60, " min", " min"},
}};

std::int64_t SecondsOf(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                       std::int64_t minute, std::int64_t second) {
    return ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60 + second;
}

}  // namespace

// tm counts years from 1900 and months from 0, so both are shifted to match the device's fields.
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
            // Rounds half up: 125 s gives (125 + 30) / 60 = 2, "about 2 min"; under 60 s no unit
            // matches.
            const std::uint64_t rounded = (seconds + unit.seconds / 2) / unit.seconds;
            text += " (about " + CountText(rounded) + (rounded == 1 ? unit.one : unit.many) + ")";
            break;
        }
    }
    return text + (drift > 0 ? " ahead of the PC" : " behind the PC");
}

}  // namespace tarvik

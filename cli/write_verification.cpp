/*
 * Checks, by reading back, whether a device kept a clock or settings just written. Both paths call
 * ReadBack, which logs in again and refuses software versions whose login readout lacks the clock
 * and settings. The fresh login then replaces the session's fields. VerifyClock compares seconds
 * counts from CalendarSeconds within kClockToleranceSeconds. VerifyFeatures compares setting items
 * taken before and after the new login. Each path records its outcome under "verified" in
 * plan.result.
 */
#include "write_verification.h"

#include <cstdint>
#include <vector>

#include "device/field_view.h"
#include "device_report.h"

namespace tarvik::cli {
namespace {

// Seconds from 1970-01-01 00:00:00 to the calendar time, whatever the time
// zone: both clocks compared are the device's local time.
std::int64_t CalendarSeconds(int year, int month, int day, int hour, int minute, int second) {
    // Days from the civil date, with March as the first month of the year.
    const int y = year - (month <= 2 ? 1 : 0);
    // This is floor division for negative years: y = -1 gives era (-1 - 399) / 400 = -1, not 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // Months are counted from March, so March gives (153*0+2)/5 = 0 and January gives (153*10+2)/5
    // = 306, before day - 1 is added.
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Subtracting 719468 makes 1970-01-01 come out as 0. That date gives y = 1969, era 4 and
    // yearOfEra 369, with dayOfYear 306. Then dayOfEra = 369*365 + 92 - 3 + 306 = 135080, and
    // 4*146097 + 135080 = 719468.
    const std::int64_t days = std::int64_t{era} * 146097 + dayOfEra - 719468;
    return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

std::int64_t SecondsOf(const CDeviceClock& clock) {
    return CalendarSeconds(clock.year, clock.month, clock.day, clock.hour,
                           static_cast<int>(clock.minute), static_cast<int>(clock.second));
}

// The login readout reads the clock and the settings from this software
// version on.
constexpr int kReadsSettingsFromVersion = 4;

// The login readout that reads back; false after saying that nothing could
// be compared.
bool ReadBack(CDeviceSession& device, CommandPlan& plan) {
    if (device.LogIn() &&
        device.Session().Fields().m_softwareVersionNumber >= kReadsSettingsFromVersion) {
        return true;
    }
    device.Host().ShowMessage(
        "What was written could not be read back: check it with tarvik-cli info.");
    // A failed read-back is recorded as not verified.
    plan.result["verified"] = false;
    return false;
}

}  // namespace

bool VerifyClock(CDeviceSession& device, const std::tm& written, const std::string& writtenText,
                 CommandPlan& plan) {
    if (!ReadBack(device, plan)) {
        return false;
    }
    const CDeviceFields& fields = device.Session().Fields();
    // This is positive when the device reads later than the time written; ClockFromLocalTime gives
    // the written time the same field form as the read clock.
    const std::int64_t later = SecondsOf(ClockOf(fields)) - SecondsOf(ClockFromLocalTime(written));
    // The tolerance is symmetric: with a tolerance of 2, a difference of -2 to 2 seconds counts as
    // kept.
    const bool kept = later >= -kClockToleranceSeconds && later <= kClockToleranceSeconds;
    plan.result["clockReadBack"] = ClockText(fields);
    plan.result["verified"] = kept;
    const std::string tolerance = std::to_string(kClockToleranceSeconds) + " seconds";
    if (!kept) {
        device.Host().ShowMessage("The device did not keep the clock: it was set to " +
                                  writtenText + " but reads " + ClockText(fields) +
                                  " (a clock within " + tolerance +
                                  " of the one set counts as kept: the read-back takes time).");
        return false;
    }
    plan.summary += "Read back " + ClockText(fields) + " (within " + tolerance +
                    " of the clock set, the time the read-back takes)\n";
    return true;
}

bool VerifyFeatures(CDeviceSession& device, CommandPlan& plan) {
    // Taken before ReadBack, because the new login replaces the fields with what the device now
    // holds.
    const std::vector<ReportItem> written = SettingItems(device.Session().Fields());
    if (!ReadBack(device, plan)) {
        return false;
    }
    const std::vector<ReportItem> readBack = SettingItems(device.Session().Fields());
    std::string differences;
    // Items are paired by position, up to the shorter of the two lists.
    for (std::size_t i = 0; i < written.size() && i < readBack.size(); ++i) {
        if (written[i].value != readBack[i].value) {
            differences += "\n  " + written[i].label + ": written " + written[i].value +
                           ", read back " + readBack[i].value;
        }
    }
    plan.result["verified"] = differences.empty();
    if (!differences.empty()) {
        device.Host().ShowMessage("The device did not keep what was written:" + differences);
        return false;
    }
    // This replaces the summary; ApplySettings puts its difference table back in front of it.
    plan.summary = "Written and read back the same:\n";
    return true;
}

}  // namespace tarvik::cli

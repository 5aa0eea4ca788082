/*
 * Converts typed device values into the CDeviceFields members the window shows, such as combo
 * rows, check boxes and numbers as text, and converts them back again. Feature bits are handled by
 * walking kFeatureBits and kFeatureBoxes together by index. Each counter writes both its number
 * and its text twin. The clock maps year, month and day to zero-based rows, and minutes and
 * seconds to two-digit text.
 */
#include "device/field_view.h"

#include <cstdio>
#include <string>

#include "protocol/token_readers.h"

namespace tarvik {
namespace {

// The check box of each feature bit, in bit order.
constexpr std::array<int CDeviceFields::*, kFeatureBits.size()> kFeatureBoxes = {
    &CDeviceFields::m_beaconSensor,   &CDeviceFields::m_radarSensor,
    &CDeviceFields::m_infraredSensor, &CDeviceFields::m_keySensor,
    &CDeviceFields::m_beaconAlwaysOn, &CDeviceFields::m_radarAndInfrared,
    &CDeviceFields::m_out2Pulsed,     &CDeviceFields::m_eventsReadout,
    &CDeviceFields::m_showLeds,       &CDeviceFields::m_feature9,
    &CDeviceFields::m_feature10,      &CDeviceFields::m_feature11,
};

// The text twin of each entry of m_counterValues.
constexpr std::array<std::string CDeviceFields::*, 9> kCounterTexts = {
    &CDeviceFields::m_countBeacons, &CDeviceFields::m_countRadar,  &CDeviceFields::m_countInfrared,
    &CDeviceFields::m_countSensor,  &CDeviceFields::m_countKey,    &CDeviceFields::m_countCover,
    &CDeviceFields::m_countDummy,   &CDeviceFields::m_countOthers, &CDeviceFields::m_countTotal,
};

// The format must take one unsigned value. Output longer than 31 characters is cut short by
// snprintf.
std::string Formatted(const char* format, std::uint32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// For example, 7 becomes "07", while 123 keeps all three digits.
std::string TwoDigits(std::uint32_t value) {
    return Formatted("%02u", value);
}

}  // namespace

void ShowSerialNumber(CDeviceFields& fields, const std::string& serialNumber) {
    fields.m_serialNumber = serialNumber;
}

void ShowVersions(CDeviceFields& fields, std::uint8_t softwareVersion,
                  std::uint8_t hardwareVersion) {
    fields.m_softwareVersionNumber = softwareVersion;
    // For example, a version of 5 shows as "0x05" and a version of 171 shows as "0xab".
    fields.m_softwareVersion = Formatted("0x%02x", softwareVersion);
    fields.m_hardwareVersion = Formatted("0x%02x", hardwareVersion);
}

void ShowBattery(CDeviceFields& fields, std::uint32_t millivolts, std::uint32_t percent) {
    char voltage[32];
    // %03u keeps the leading zeros of the millivolt part, so 3005 mV shows as "3.005 V" rather
    // than "3.5 V".
    std::snprintf(voltage, sizeof voltage, "%u.%03u V", millivolts / 1000, millivolts % 1000);
    fields.m_batteryVoltage = voltage;
    // "%%" prints a literal percent sign, so 80 shows as "80 %".
    fields.m_batteryLevel = Formatted("%u %%", percent);
}

void ShowCounter(CDeviceFields& fields, std::size_t index, std::uint32_t value) {
    // The index must be below 9, the size of both m_counterValues and kCounterTexts.
    fields.m_counterValues[index] = value;
    // Counters are unsigned: 4294967295 is a count, not -1.
    fields.*kCounterTexts[index] = std::to_string(value);
}

CDeviceClock ClockOf(const CDeviceFields& fields) {
    // Year rows count from kFirstClockYear. Month and day rows are zero-based, so row 0 is January
    // or the 1st. The hour row is the hour itself.
    return {fields.m_yearIndex + kFirstClockYear,
            fields.m_monthIndex + 1,
            fields.m_dayIndex + 1,
            fields.m_hourIndex,
            ParseDecimal(fields.m_minutes),
            ParseDecimal(fields.m_seconds)};
}

void ShowClock(CDeviceFields& fields, const CDeviceClock& clock) {
    // This is the inverse of ClockOf, so a clock shown here reads back the same as long as its
    // minutes and seconds parse.
    fields.m_yearIndex = clock.year - kFirstClockYear;
    fields.m_monthIndex = clock.month - 1;
    fields.m_dayIndex = clock.day - 1;
    fields.m_hourIndex = clock.hour;
    fields.m_minutes = TwoDigits(clock.minute);
    fields.m_seconds = TwoDigits(clock.second);
}

CFeatureWord FeatureWordOf(const CDeviceFields& fields) {
    CFeatureWord word;
    // The bit's position picks both its feature in kFeatureBits and its box in kFeatureBoxes, and
    // any nonzero box counts as checked.
    for (std::size_t bit = 0; bit < kFeatureBits.size(); ++bit) {
        word.Set(kFeatureBits[bit].feature, fields.*kFeatureBoxes[bit] != 0);
    }
    return word;
}

void ShowFeatureWord(CDeviceFields& fields, CFeatureWord word) {
    for (std::size_t bit = 0; bit < kFeatureBits.size(); ++bit) {
        fields.*kFeatureBoxes[bit] = word.Has(kFeatureBits[bit].feature) ? 1 : 0;
    }
}

void ShowPulseWidth(CDeviceFields& fields, std::uint32_t pulseWidth) {
    // The number and its edit text are set together, because FeatureSettingsOf reads the pulse
    // width back from the text.
    fields.m_pulseWidth = static_cast<std::int32_t>(pulseWidth);
    fields.m_out2PulseWidth = std::to_string(fields.m_pulseWidth);
}

void ShowBlinkSettings(CDeviceFields& fields, const CDeviceParameters& parameters) {
    fields.m_sensorBlinkCount = parameters.sensorBlinkCount;
    fields.m_sensorPause = parameters.sensorPause;
    fields.m_keyBlinkCount = parameters.keyBlinkCount;
    fields.m_keyBlinkPause = parameters.keyBlinkPause;
}

CFeatureSettings FeatureSettingsOf(const CDeviceFields& fields) {
    // The pulse width comes from its edit text, so a value typed but not yet shown elsewhere is
    // what gets written. The braced values follow the declaration order of CDeviceParameters.
    return {FeatureWordOf(fields),
            {ParseDecimal(fields.m_out2PulseWidth), fields.m_sensorBlinkCount, fields.m_sensorPause,
             fields.m_keyBlinkCount, fields.m_keyBlinkPause}};
}

void ShowFeatureSettings(CDeviceFields& fields, const CFeatureSettings& settings) {
    // This updates the boxes, the pulse width and the blink settings in one call, so they all show
    // the same settings.
    ShowFeatureWord(fields, settings.features);
    ShowPulseWidth(fields, settings.parameters.pulseWidth);
    ShowBlinkSettings(fields, settings.parameters);
}

}  // namespace tarvik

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

std::string TwoDigits(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u", value);
    return text;
}

}  // namespace

CDeviceClock ClockOf(const CDeviceFields& fields) {
    return {fields.m_yearIndex + kFirstClockYear,
            fields.m_monthIndex + 1,
            fields.m_dayIndex + 1,
            fields.m_hourIndex,
            ParseDecimal(fields.m_minutes),
            ParseDecimal(fields.m_seconds)};
}

void ShowClock(CDeviceFields& fields, const CDeviceClock& clock) {
    fields.m_yearIndex = clock.year - kFirstClockYear;
    fields.m_monthIndex = clock.month - 1;
    fields.m_dayIndex = clock.day - 1;
    fields.m_hourIndex = clock.hour;
    fields.m_minutes = TwoDigits(clock.minute);
    fields.m_seconds = TwoDigits(clock.second);
}

CFeatureWord FeatureWordOf(const CDeviceFields& fields) {
    CFeatureWord word;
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

CFeatureSettings FeatureSettingsOf(const CDeviceFields& fields) {
    return {FeatureWordOf(fields),     ParseDecimal(fields.m_out2PulseWidth),
            fields.m_sensorBlinkCount, fields.m_sensorPause,
            fields.m_keyBlinkCount,    fields.m_keyBlinkPause};
}

void ShowFeatureSettings(CDeviceFields& fields, const CFeatureSettings& settings) {
    ShowFeatureWord(fields, settings.features);
    fields.m_out2PulseWidth = std::to_string(settings.pulseWidth);
    fields.m_sensorBlinkCount = settings.sensorBlinkCount;
    fields.m_sensorPause = settings.sensorPause;
    fields.m_keyBlinkCount = settings.keyBlinkCount;
    fields.m_keyBlinkPause = settings.keyBlinkPause;
}

}  // namespace tarvik

#pragma once

#include "device/device_clock.h"
#include "device/device_fields.h"
#include "device/feature_settings.h"
#include "device/feature_word.h"

namespace tarvik {

// The one place where typed device values and the window's view of them
// (combo rows, check boxes, numbers as text) are converted.

CDeviceClock ClockOf(const CDeviceFields& fields);
// Two digits for the minutes and seconds, as the device's answers are shown.
void ShowClock(CDeviceFields& fields, const CDeviceClock& clock);

CFeatureWord FeatureWordOf(const CDeviceFields& fields);
void ShowFeatureWord(CDeviceFields& fields, CFeatureWord word);

// The pulse width as its edit holds it.
CFeatureSettings FeatureSettingsOf(const CDeviceFields& fields);
void ShowFeatureSettings(CDeviceFields& fields, const CFeatureSettings& settings);

}  // namespace tarvik

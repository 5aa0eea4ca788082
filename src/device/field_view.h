#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/device_clock.h"
#include "device/device_fields.h"
#include "device/device_state.h"
#include "device/feature_settings.h"
#include "device/feature_word.h"

namespace tarvik {

// The one place where typed device values and the window's view of them
// (combo rows, check boxes, numbers as text) are converted.

void ShowSerialNumber(CDeviceFields& fields, const std::string& serialNumber);
// Both versions as "0x%02x"; the software version also as a number.
void ShowVersions(CDeviceFields& fields, std::uint8_t softwareVersion,
                  std::uint8_t hardwareVersion);
void ShowBattery(CDeviceFields& fields, std::uint32_t millivolts, std::uint32_t percent);

// Counter `index` in the device's order (kCounterOrder), or the total at kTotalCounter.
constexpr std::size_t kTotalCounter = 8;
void ShowCounter(CDeviceFields& fields, std::size_t index, std::uint32_t value);

CDeviceClock ClockOf(const CDeviceFields& fields);
// Two digits for the minutes and seconds, as the device's answers are shown.
void ShowClock(CDeviceFields& fields, const CDeviceClock& clock);

CFeatureWord FeatureWordOf(const CDeviceFields& fields);
void ShowFeatureWord(CDeviceFields& fields, CFeatureWord word);

void ShowPulseWidth(CDeviceFields& fields, std::uint32_t pulseWidth);
// The four blink and pause settings.
void ShowBlinkSettings(CDeviceFields& fields, const CDeviceParameters& parameters);

// The pulse width as its edit holds it.
CFeatureSettings FeatureSettingsOf(const CDeviceFields& fields);
void ShowFeatureSettings(CDeviceFields& fields, const CFeatureSettings& settings);

}  // namespace tarvik

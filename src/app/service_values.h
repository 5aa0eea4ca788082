#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/service_log.h"
#include "device/device_clock.h"
#include "device/feature_settings.h"

namespace tarvik {

// The action a sequence performs, as a service history keeps it; none for
// a number that names no sequence.
std::optional<EServiceAction> ServiceActionOf(int sequenceNumber);

// A clock read from the device with how far it was ahead of the PC:
// "2026-12-15 10:42:07 (drift +125 s)"; the clock alone while the drift is
// not known.
std::string ClockWithDriftText(const CDeviceClock& clock, std::optional<std::int64_t> drift);

// Every feature bit and every parameter by name, in the device's order:
// "beaconSensor=1 radarSensor=0 … feature11=0 pulseWidth=100 sensorBlinkCount=3 …".
std::string SettingsText(const CFeatureSettings& settings);

// Command texts as a history may keep them, a line each: 8-bit bytes made
// readable and a password masked.
std::string CommandTextsShown(const std::vector<std::string>& texts);

}  // namespace tarvik

#pragma once

#include <array>
#include <cstdint>

#include "device/device_fields.h"

namespace tarvik {

// The feature word (device parameter 260): bit i is the check box kFeatureBits[i].
struct FeatureBit {
    int CDeviceFields::*field;
    const char* name;  // the field's name without its "m_" prefix
};

constexpr std::array<FeatureBit, 12> kFeatureBits = {{
    {&CDeviceFields::m_beaconSensor, "beaconSensor"},
    {&CDeviceFields::m_radarSensor, "radarSensor"},
    {&CDeviceFields::m_infraredSensor, "infraredSensor"},
    {&CDeviceFields::m_keySensor, "keySensor"},
    {&CDeviceFields::m_beaconAlwaysOn, "beaconAlwaysOn"},
    {&CDeviceFields::m_radarAndInfrared, "radarAndInfrared"},
    {&CDeviceFields::m_out2Pulsed, "out2Pulsed"},
    {&CDeviceFields::m_eventsReadout, "eventsReadout"},
    {&CDeviceFields::m_showLeds, "showLeds"},
    {&CDeviceFields::m_feature9, "feature9"},
    {&CDeviceFields::m_feature10, "feature10"},
    {&CDeviceFields::m_feature11, "feature11"},
}};

// Bits 12 to 31 are neither kept nor written.
std::uint32_t PackFeatureWord(const CDeviceFields& fields);
void UnpackFeatureWord(CDeviceFields& fields, std::uint32_t word);

}  // namespace tarvik

#pragma once

#include <array>
#include <cstdint>

#include "app/tarvik_session.h"

namespace tarvik {

// The feature word (device parameter 260): bit i is the check box kFeatureBits[i].
struct FeatureBit {
    int CTarvikSession::*field;
    const char* name;  // the field's name without its "m_" prefix
};

constexpr std::array<FeatureBit, 12> kFeatureBits = {{
    {&CTarvikSession::m_beaconSensor, "beaconSensor"},
    {&CTarvikSession::m_radarSensor, "radarSensor"},
    {&CTarvikSession::m_infraredSensor, "infraredSensor"},
    {&CTarvikSession::m_keySensor, "keySensor"},
    {&CTarvikSession::m_beaconAlwaysOn, "beaconAlwaysOn"},
    {&CTarvikSession::m_radarAndInfrared, "radarAndInfrared"},
    {&CTarvikSession::m_out2Pulsed, "out2Pulsed"},
    {&CTarvikSession::m_eventsReadout, "eventsReadout"},
    {&CTarvikSession::m_showLeds, "showLeds"},
    {&CTarvikSession::m_feature9, "feature9"},
    {&CTarvikSession::m_feature10, "feature10"},
    {&CTarvikSession::m_feature11, "feature11"},
}};

// Bits 12 to 31 are neither kept nor written.
std::uint32_t PackFeatureWord(const CTarvikSession& session);
void UnpackFeatureWord(CTarvikSession& session, std::uint32_t word);

}  // namespace tarvik

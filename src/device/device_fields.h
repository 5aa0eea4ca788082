#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvik {

// The main window's view of the device's state (combo rows, check boxes,
// numbers as text, converted in field_view.h) and the session's flags: what
// the controls show, and what the window's data exchange binds to by name.
struct CDeviceFields {
    std::string m_serialNumber = "WD000000";
    std::string m_softwareVersion = "0";
    std::uint8_t m_softwareVersionNumber = 0;
    std::string m_hardwareVersion = "0";
    std::string m_batteryVoltage;
    std::string m_batteryLevel;
    int m_yearIndex = 0;   // row 0 = kFirstClockYear
    int m_monthIndex = 0;  // row 0 = January
    int m_dayIndex = 0;    // row 0 = 1
    int m_hourIndex = 0;   // row 0 = 00
    std::string m_minutes = "00";
    std::string m_seconds = "00";
    std::string m_countBeacons = "0";
    std::string m_countRadar = "0";
    std::string m_countInfrared = "0";
    std::string m_countSensor = "0";
    std::string m_countKey = "0";
    std::string m_countCover = "0";
    std::string m_countDummy = "0";
    std::string m_countOthers = "0";
    std::string m_countTotal = "0";
    std::string m_destinationFile = "---";
    int m_beaconSensor = 0;
    int m_radarSensor = 0;
    int m_infraredSensor = 0;
    int m_keySensor = 0;
    int m_beaconAlwaysOn = 0;
    int m_radarAndInfrared = 0;
    int m_out2Pulsed = 0;
    int m_eventsReadout = 0;
    int m_showLeds = 0;
    int m_feature9 = 0;
    int m_feature10 = 0;
    int m_feature11 = 0;
    std::string m_out2PulseWidth;
    std::uint32_t m_sensorBlinkCount = 0;
    std::uint32_t m_sensorPause = 0;
    std::uint32_t m_keyBlinkCount = 0;
    std::uint32_t m_keyBlinkPause = 0;

    // beacons, radar, infrared, sensor, key, cover, dummy, others, total
    std::array<std::uint32_t, 9> m_counterValues{};
    std::int32_t m_pulseWidth = 0;
    std::uint32_t m_sensorsFitted = 0;  // bit 0 beacon, bit 1 radar, bit 2 infrared
    bool m_loggedIn = false;
    bool m_countersRead = false;
    // The counters were last read by the events clear, which cleared them.
    bool m_countersClearedWithEvents = false;
    bool m_eventsRead = false;
};

// The sensors-fitted word's bits.
constexpr std::uint32_t kBeaconFitted = 1u << 0;
constexpr std::uint32_t kRadarFitted = 1u << 1;
constexpr std::uint32_t kInfraredFitted = 1u << 2;

}  // namespace tarvik

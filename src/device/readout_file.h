#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "protocol/event_record.h"

namespace tarvik {

// The device data at the head of a readout file: what the main window holds
// when the readout starts, not values read again from the device.
struct CReadoutHeader {
    std::tm readoutTime{};
    std::string serialNumber;
    std::string softwareVersion;
    std::string hardwareVersion;
    std::string batteryVoltage;
    std::string batteryLevel;
    // Feature switches, 0 or 1.
    int beaconAlwaysOn = 0;
    int radarSensor = 0;
    int infraredSensor = 0;
    int keySensor = 0;
    int radarAndInfrared = 0;
    int out2Pulsed = 0;
    int eventsReadout = 0;
    std::int32_t pulseWidth = 0;
    std::uint32_t sensorBlinkCount = 0;
    std::uint32_t sensorPause = 0;
    std::uint32_t keyBlinkCount = 0;
    std::uint32_t keyBlinkPause = 0;
    // beacons, radar, infrared, sensor, key, cover, dummy, others, total
    std::array<std::uint32_t, 9> counters{};
};

// Everything a readout file holds before its first event line, CR LF line ends.
std::string ReadoutHeaderText(const CReadoutHeader& header);

// One event line: type name, tab, date, tab, time, CR LF.
std::string EventLine(const CEventRecord& event);

// The name an event line gives a type (0 to 15), without its padding:
// "Beacon", "Cover ON", "Type 10".
std::string EventTypeName(int type);

}  // namespace tarvik

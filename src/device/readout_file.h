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

// The file's fixed texts, shared by what writes a readout file and what
// reads one back.

// Each exactly 11 characters, so that the dates line up.
inline constexpr std::array<const char*, 16> kReadoutEventTypeNames = {
    "Beacon     ", "Radar      ", "Infrared   ", "Sensor     ", "Key        ", "Cover ON   ",
    "Cover OFF  ", "Dummy      ", "Precip ON  ", "Precip OFF ", "Type 10    ", "Type 11    ",
    "Type 12    ", "Type 13    ", "Type 14    ", "None       ",
};

// Each exactly 19 characters, in the order of the counter values.
inline constexpr std::array<const char*, 9> kReadoutCounterNames = {
    "Beacons Count      ", "Radar Count        ", "Infrared Count     ",
    "Sensor Count       ", "Key Count          ", "Cover On/Off Count ",
    "Dummy Count        ", "Others Count       ", "Total Count        ",
};

struct CReadoutSwitchLine {
    const char* format;
    int CReadoutHeader::*value;
};

// Seven of the twelve feature switches make it into the file.
inline constexpr std::array<CReadoutSwitchLine, 7> kReadoutFeatureLines = {{
    {"  Beacon Always On   \t%s\r\n", &CReadoutHeader::beaconAlwaysOn},
    {"  Radar Sensor       \t%s\r\n", &CReadoutHeader::radarSensor},
    {"  Infrared Sensor    \t%s\r\n", &CReadoutHeader::infraredSensor},
    {"  Key Sensor         \t%s\r\n", &CReadoutHeader::keySensor},
    {"  Combine Sensors    \t%s\r\n", &CReadoutHeader::radarAndInfrared},
    {"  Out 2 Pulsed       \t%s\r\n", &CReadoutHeader::out2Pulsed},
    {"  Events Readout     \t%s\r\n", &CReadoutHeader::eventsReadout},
}};

struct CReadoutSettingLine {
    const char* format;
    std::uint32_t CReadoutHeader::*value;
};

// Follow the pulse width line.
inline constexpr std::array<CReadoutSettingLine, 4> kReadoutSettingLines = {{
    {"Sensor Blink Count   \t%u\r\n", &CReadoutHeader::sensorBlinkCount},
    {"Sensor Pause         \t%u ms\r\n", &CReadoutHeader::sensorPause},
    {"Key Blink Count      \t%u\r\n", &CReadoutHeader::keyBlinkCount},
    {"Key Pause            \t%u ms\r\n", &CReadoutHeader::keyBlinkPause},
}};

// Everything a readout file holds before its first event line, CR LF line ends.
std::string ReadoutHeaderText(const CReadoutHeader& header);

// One event line: type name, tab, date, tab, time, CR LF.
std::string EventLine(const CEventRecord& event);

// The name an event line gives a type (0 to 15), without its padding:
// "Beacon", "Cover ON", "Type 10".
std::string EventTypeName(int type);

}  // namespace tarvik

#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "protocol/message_frame.h"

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
std::string EventLine(std::uint32_t record);

// The device hands out at most this many records per answer.
constexpr std::uint32_t kMaxRecordsPerAnswer = 8;

enum class EEventBatch {
    Records,           // 0 to 8 records, all inside the payload
    TooManyRecords,    // the count is above 8
    ShorterThanCount,  // the payload ends before the last record it announces
};

// What one WR or WA answer holds: payload bytes 0-3 the record count, then
// the records, each 32 bits little-endian.
struct CEventBatch {
    EEventBatch status = EEventBatch::Records;
    std::uint32_t count = 0;  // as announced
    std::string lines;        // an event line per record; empty unless status is Records
};

CEventBatch ReadEventBatch(const CTstMsg& message);

}  // namespace tarvik

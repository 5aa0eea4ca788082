#include "sim/wardpost_profile.h"

#include "protocol/event_record.h"

namespace tarvik::sim {

namespace {

constexpr std::uint32_t PackEvent(int type, int year, int month, int day, int hour, int minute) {
    return EncodeEventRecord({type, year, month, day, hour, minute});
}

enum EEventType : int {
    kBeaconEvent = 0,
    kRadarEvent = 1,
    kInfraredEvent = 2,
    kKeyEvent = 4,
    kCoverOnEvent = 5,
    kCoverOffEvent = 6,
};

// Feature word bits: beacon, radar and infrared sensors on, events readout on.
constexpr std::uint32_t kDefaultFeatures = 0x0087;
constexpr std::uint32_t kAllSensorsFitted = 0x7;  // beacon, radar, infrared

}  // namespace

CWardpostProfile DefaultWardpostProfile() {
    CWardpostProfile profile;
    profile.serialNumber = "WD004711";
    profile.hardwareVersion = 0x02;
    profile.softwareVersion = 5;
    profile.batteryMillivolts = 3456;
    profile.batteryPercent = 85;
    profile.clock = {2024, 1, 31, 3, 15, 45, 2};  // a Wednesday
    profile.counters = {70123, 842, 377, 1096, 41, 12, 3, 7};
    profile.parameters = {
        {0x260, kDefaultFeatures},  // feature word
        {0x251, 1000},              // OUT 2 pulse width, ms
        {0x232, 500},               // sensor pause, ms
        {0x234, 3},                 // sensor blink count
        {0x233, 400},               // key blink pause, ms
        {0x235, 2},                 // key blink count
    };
    profile.sensorsFitted = kAllSensorsFitted;
    profile.password = "wardp0st";
    profile.events = {
        PackEvent(kBeaconEvent, 2024, 1, 29, 8, 12),
        PackEvent(kRadarEvent, 2024, 1, 29, 17, 40),
        PackEvent(kKeyEvent, 2024, 1, 30, 7, 5),
        PackEvent(kCoverOnEvent, 2024, 1, 30, 9, 30),
        PackEvent(kCoverOffEvent, 2024, 1, 30, 9, 41),
        PackEvent(kInfraredEvent, 2024, 1, 31, 14, 58),
    };
    profile.bootLoader = {
        0x00100000,  // boot loader start
        0x00004000,  // boot loader size: 16 KiB
        0x00104000,  // application start, right after the boot loader
        0x0003C000,  // application size: the remaining 240 KiB
        271828,      // boot loader password
        32,          // image bytes per UD command, the most a UD frame carries
        0x02,        // hardware version
        1500,        // re-attach delay, ms
    };
    return profile;
}

}  // namespace tarvik::sim

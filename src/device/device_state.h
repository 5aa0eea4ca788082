#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "device/device_clock.h"
#include "device/device_fields.h"
#include "device/feature_settings.h"

namespace tarvik {

// The device's eight counters by name.
struct CCounters {
    std::uint32_t beacons = 0;
    std::uint32_t radar = 0;
    std::uint32_t infrared = 0;
    std::uint32_t sensor = 0;
    std::uint32_t key = 0;
    std::uint32_t cover = 0;
    std::uint32_t dummy = 0;
    std::uint32_t others = 0;

    // Wraps modulo 2^32, as the device's own arithmetic does.
    std::uint32_t Total() const {
        return beacons + radar + infrared + sensor + key + cover + dummy + others;
    }
};

// The counters in the order the device sends them: WC carries the first four,
// WG the others.
constexpr std::array<std::uint32_t CCounters::*, 8> kCounterOrder = {
    &CCounters::beacons, &CCounters::radar, &CCounters::infrared, &CCounters::sensor,
    &CCounters::key,     &CCounters::cover, &CCounters::dummy,    &CCounters::others,
};

// What the tool knows of the device: read from its answers, or written to it
// since. Handlers fill it; builders read it.
struct CDeviceState {
    std::string serialNumber = "WD000000";
    std::uint8_t softwareVersion = 0;
    std::uint8_t hardwareVersion = 0;
    std::uint32_t batteryMillivolts = 0;
    std::uint32_t batteryPercent = 0;
    CDeviceClock clock;
    // The clock as the device sent it, before `clock` took what the tool
    // shows: its day of the week, and fields out of their range as they are.
    CClockFields clockAsRead;
    // How far `clock` was ahead of the PC's when it was read (negative:
    // behind), in seconds; none until it is read.
    std::optional<std::int64_t> clockDriftSeconds;
    CCounters counters;
    CFeatureSettings settings;
    std::uint32_t sensorsFitted = 0;  // kBeaconFitted and its kin
};

// The device's state and the window's view of it, which the handlers keep
// in step and the window's data exchange edits.
struct CDeviceData {
    CDeviceState state;
    CDeviceFields fields;
};

}  // namespace tarvik

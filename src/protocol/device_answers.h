#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/clock_fields.h"
#include "protocol/payload_view.h"
#include "protocol/payload_writer.h"

namespace tarvik {

// The layouts of the device application's answers that the tool decodes. Each
// has one reader, which the response handlers and the display use, and one
// writer, with which the virtual device answers. Payload bytes 0 to 3 of the
// SR, BS, TG, WC, WG, WH and PG answers carry nothing.

// SR (the serial number), DR, TR, PG (the device password) and the PS
// request: up to 8 single-byte characters from payload byte 4 on, ending
// early at a zero byte.
constexpr std::size_t kDeviceTextBytes = 8;
std::string ReadDeviceText(const CPayloadView& payload);
CPayloadBytes WriteDeviceText(const std::string& text);
// A device text as the tool shows it: every character that is not an ASCII
// letter or digit becomes '?'.
std::string ShownDeviceText(std::string text);

// VR, and RS when it carries a payload.
struct CVersionAnswer {
    std::uint8_t hardwareVersion = 0;  // payload byte 0
    std::uint8_t softwareVersion = 0;  // payload byte 1
    std::uint16_t unused = 0;          // payload bytes 2-3 (LE)
    // Payload bytes 4 to 19, ending early at a zero byte: two digits each of
    // the software version and its revision, then the build's day, month,
    // year (four digits), hours and minutes.
    std::string text;
};
CVersionAnswer ReadVersion(const CPayloadView& payload);
CPayloadBytes WriteVersion(const CVersionAnswer& version);

// BS: payload bytes 4-5 the battery voltage in millivolts (LE), byte 6 its
// charge in percent.
struct CBatteryStatus {
    std::uint16_t millivolts = 0;
    std::uint8_t percent = 0;
};
CBatteryStatus ReadBatteryStatus(const CPayloadView& payload);
CPayloadBytes WriteBatteryStatus(const CBatteryStatus& battery);

// The TG answer and the TS request: payload bytes 4-5 the year (LE), then one
// byte each for month, date, day of the week, hours, minutes and seconds.
CClockFields ReadClock(const CPayloadView& payload);
CPayloadBytes WriteClock(const CClockFields& clock);

// WC (counters 0 to 3) and WG (counters 4 to 7): four 32-bit counters (LE)
// from payload byte 4 on.
using CFourCounters = std::array<std::uint32_t, 4>;
CFourCounters ReadFourCounters(const CPayloadView& payload);
CPayloadBytes WriteFourCounters(const CFourCounters& counters);

// PR: payload bytes 0-3 the parameter number (LE), 4-7 its value. Parameter
// values alone are big-endian.
struct CParameterAnswer {
    std::uint32_t number = 0;
    std::uint32_t value = 0;
};
CParameterAnswer ReadParameter(const CPayloadView& payload);
CPayloadBytes WriteParameter(const CParameterAnswer& parameter);

// WH: the sensors-fitted word in payload bytes 4-7 (LE).
std::uint32_t ReadSensorsFitted(const CPayloadView& payload);
CPayloadBytes WriteSensorsFitted(std::uint32_t sensorsFitted);

}  // namespace tarvik

/*
 * Reads and writes the fixed payload layouts of the device's answers, pairing each reader with a
 * writer that uses the same offsets and byte order. Readers pull single bytes, little-endian or
 * big-endian words, and bounded texts out of a CPayloadView. Writers build a CPayloadWriter sized
 * to end at their last field, fill only the named fields, and hand back the bytes with Take.
 * Fields that start at kFieldStart leave payload bytes 0 to 3 unwritten.
 */
#include "protocol/device_answers.h"

#include <algorithm>

namespace tarvik {
namespace {

// Where the fields of the answers start that leave payload bytes 0 to 3 unused.
constexpr std::size_t kFieldStart = 4;
// The version text occupies payload bytes 4 to 19.
constexpr std::size_t kVersionTextBytes = 16;

// Fixed ranges are used here, so the result does not depend on locale. Bytes above 127, which are
// negative where char is signed, fall outside every range.
bool IsAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string ReadDeviceText(const CPayloadView& payload) {
    return payload.Text(kFieldStart, kDeviceTextBytes);
}

CPayloadBytes WriteDeviceText(const std::string& text) {
    // The payload is always 4 + 8 = 12 bytes long.
    return CPayloadWriter(kFieldStart + kDeviceTextBytes)
        .Text(kFieldStart, text, kDeviceTextBytes)
        .Take();
}

// The text is taken by value and returned changed. For example, "AB-1" is shown as "AB?1".
std::string ShownDeviceText(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return !IsAsciiAlphanumeric(c); }, '?');
    return text;
}

CVersionAnswer ReadVersion(const CPayloadView& payload) {
    CVersionAnswer version;
    version.hardwareVersion = payload.Byte(0);
    version.softwareVersion = payload.Byte(1);
    version.unused = payload.LE16(2);
    version.text = payload.Text(kFieldStart, kVersionTextBytes);
    return version;
}

CPayloadBytes WriteVersion(const CVersionAnswer& version) {
    // The payload ends where the text ends. For example, the text "0102" gives 4 + 4 = 8 bytes,
    // and a 20-character text is cut to 16 characters, giving 20 bytes.
    const std::size_t textBytes = std::min(version.text.size(), kVersionTextBytes);
    return CPayloadWriter(kFieldStart + textBytes)
        .Byte(0, version.hardwareVersion)
        .Byte(1, version.softwareVersion)
        .LE(2, version.unused, 2)
        .Text(kFieldStart, version.text, textBytes)
        .Take();
}

CBatteryStatus ReadBatteryStatus(const CPayloadView& payload) {
    return {payload.LE16(4), payload.Byte(6)};
}

CPayloadBytes WriteBatteryStatus(const CBatteryStatus& battery) {
    // A payload of 7 bytes: millivolts in bytes 4 and 5, percent in byte 6.
    return CPayloadWriter(7).LE(4, battery.millivolts, 2).Byte(6, battery.percent).Take();
}

CClockFields ReadClock(const CPayloadView& payload) {
    CClockFields clock;
    clock.year = payload.LE16(4);
    clock.month = payload.Byte(6);
    clock.date = payload.Byte(7);
    clock.day = payload.Byte(8);
    clock.hours = payload.Byte(9);
    clock.minutes = payload.Byte(10);
    clock.seconds = payload.Byte(11);
    return clock;
}

CPayloadBytes WriteClock(const CClockFields& clock) {
    return CPayloadWriter(12)
        .LE(4, clock.year, 2)
        .Byte(6, clock.month)
        .Byte(7, clock.date)
        .Byte(8, clock.day)
        .Byte(9, clock.hours)
        .Byte(10, clock.minutes)
        .Byte(11, clock.seconds)
        .Take();
}

CFourCounters ReadFourCounters(const CPayloadView& payload) {
    CFourCounters counters{};
    // Counter k sits at byte 4 + 4k, so counter 3 occupies bytes 16 to 19 and the writer's payload
    // is 20 bytes long.
    for (std::size_t k = 0; k < counters.size(); ++k) {
        counters[k] = payload.LE32(kFieldStart + 4 * k);
    }
    return counters;
}

CPayloadBytes WriteFourCounters(const CFourCounters& counters) {
    CPayloadWriter writer(kFieldStart + 4 * counters.size());
    for (std::size_t k = 0; k < counters.size(); ++k) {
        writer.LE(kFieldStart + 4 * k, counters[k], 4);
    }
    return writer.Take();
}

CParameterAnswer ReadParameter(const CPayloadView& payload) {
    // The number is read little-endian and the value big-endian, as the header describes.
    return {payload.LE32(0), payload.BE32(4)};
}

CPayloadBytes WriteParameter(const CParameterAnswer& parameter) {
    return CPayloadWriter(8).LE(0, parameter.number, 4).BE32(4, parameter.value).Take();
}

std::uint32_t ReadSensorsFitted(const CPayloadView& payload) {
    return payload.LE32(kFieldStart);
}

CPayloadBytes WriteSensorsFitted(std::uint32_t sensorsFitted) {
    return CPayloadWriter(kFieldStart + 4).LE(kFieldStart, sensorsFitted, 4).Take();
}

}  // namespace tarvik

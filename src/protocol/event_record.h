#pragma once

#include <cstdint>

namespace tarvik {

// One record of the device's event memory, unpacked. The fields are kept as
// the device packed them, without range checks: a month of 0 stays 0.
struct CEventRecord {
    int type;  // index into the event type names, 0 to 15
    int year;  // 2000 to 2063
    int month;
    int day;
    int hour;
    int minute;
};

// Bits 0-3 type, 4-9 year - 2000, 10-13 month, 14-18 day, 19-23 hour,
// 24-29 minute; bits 30 and 31 are not used.
constexpr CEventRecord DecodeEventRecord(std::uint32_t record) {
    const auto field = [record](int shift, std::uint32_t mask) {
        return static_cast<int>((record >> shift) & mask);
    };
    return {field(0, 0xF),   2000 + field(4, 0x3F), field(10, 0xF),
            field(14, 0x1F), field(19, 0x1F),       field(24, 0x3F)};
}

// The record packed again, its unused bits 0: DecodeEventRecord's inverse.
constexpr std::uint32_t EncodeEventRecord(const CEventRecord& record) {
    const auto field = [](int value, int shift, std::uint32_t mask) {
        return (static_cast<std::uint32_t>(value) & mask) << shift;
    };
    return field(record.type, 0, 0xF) | field(record.year - 2000, 4, 0x3F) |
           field(record.month, 10, 0xF) | field(record.day, 14, 0x1F) |
           field(record.hour, 19, 0x1F) | field(record.minute, 24, 0x3F);
}

}  // namespace tarvik

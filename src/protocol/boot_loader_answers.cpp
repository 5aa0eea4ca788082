/*
 * Reads and writes the boot loader's information answer and the device error report at fixed
 * little-endian payload offsets, with readers and writers kept at matching offsets.
 */
#include "protocol/boot_loader_answers.h"

namespace tarvik {

// Payload bytes 0 to 3 are not read; the fields start at byte 4.
CBootInfo ReadBootInfo(const CPayloadView& payload) {
    CBootInfo info;
    info.bootLoaderStart = payload.LE32(4);
    info.bootLoaderSize = payload.LE32(8);
    info.applicationStart = payload.LE32(12);
    info.applicationSize = payload.LE32(16);
    info.bootPassword = payload.LE32(20);
    info.unused = payload.LE16(24);
    info.bytesPerCommand = payload.Byte(26);
    info.deviceHardwareVersion = payload.Byte(27);
    return info;
}

// A 28-byte payload with the same offsets and widths that ReadBootInfo reads, field for field.
CPayloadBytes WriteBootInfo(const CBootInfo& info) {
    return CPayloadWriter(28)
        .LE(4, info.bootLoaderStart, 4)
        .LE(8, info.bootLoaderSize, 4)
        .LE(12, info.applicationStart, 4)
        .LE(16, info.applicationSize, 4)
        .LE(20, info.bootPassword, 4)
        .LE(24, info.unused, 2)
        .Byte(26, info.bytesPerCommand)
        .Byte(27, info.deviceHardwareVersion)
        .Take();
}

CErrorReport ReadErrorReport(const CPayloadView& payload) {
    // The braces fill number from bytes 4 to 7, then auxInfo from bytes 8 to 11.
    return {payload.LE32(4), payload.LE32(8)};
}

CPayloadBytes WriteErrorReport(const CErrorReport& report) {
    // A 12-byte payload, from the same offsets that ReadErrorReport reads.
    return CPayloadWriter(12).LE(4, report.number, 4).LE(8, report.auxInfo, 4).Take();
}

}  // namespace tarvik

/*
 * Writes and reads usbmon's 64-byte record header. AppendUsbmonHeader always emits little-endian
 * bytes at fixed offsets, and ParseUsbmonHeader reads the same offsets in either byte order, so
 * captures from big-endian machines parse too. Signed fields cross as unsigned bit patterns both
 * ways.
 */
#include "capture/usbmon_record.h"

#include "capture/byte_order.h"

namespace tarvik::capture {

// The append order is the byte layout and must match the parser's offsets:
// 8+1+1+1+1+2+1+1+8+4+4+4+4 bytes put setup at 40, and the last field ends at 64.
void AppendUsbmonHeader(const CUsbmonHeader& header, std::vector<std::uint8_t>& out) {
    AppendLittleEndian(out, header.id, 8);
    out.push_back(header.type);
    out.push_back(header.transferType);
    out.push_back(header.endpoint);
    out.push_back(header.device);
    AppendLittleEndian(out, header.bus, 2);
    out.push_back(header.flagSetup);
    out.push_back(header.flagData);
    // A negative value keeps its bits: kInProgress, -115, is written as 0xFFFFFF8D.
    AppendLittleEndian(out, static_cast<std::uint64_t>(header.seconds), 8);
    AppendLittleEndian(out, static_cast<std::uint32_t>(header.microseconds), 4);
    AppendLittleEndian(out, static_cast<std::uint32_t>(header.status), 4);
    AppendLittleEndian(out, header.length, 4);
    AppendLittleEndian(out, header.capturedLength, 4);
    out.insert(out.end(), header.setup.begin(), header.setup.end());
    AppendLittleEndian(out, static_cast<std::uint32_t>(header.interval), 4);
    AppendLittleEndian(out, static_cast<std::uint32_t>(header.startFrame), 4);
    AppendLittleEndian(out, header.transferFlags, 4);
    AppendLittleEndian(out, header.isoDescriptors, 4);
}

// Reads bytes 0 to 63 without a length check, so the caller must supply all 64.
CUsbmonHeader ParseUsbmonHeader(const std::uint8_t* bytes, bool bigEndian) {
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(ReadUnsigned(bytes + at, 4, bigEndian));
    };
    // Turns the unsigned read back into its signed value, so 0xFFFFFF8D gives -115 again.
    const auto s32 = [&](std::size_t at) { return static_cast<std::int32_t>(u32(at)); };
    CUsbmonHeader header;
    header.id = ReadUnsigned(bytes, 8, bigEndian);
    header.type = bytes[8];
    header.transferType = bytes[9];
    header.endpoint = bytes[10];
    header.device = bytes[11];
    header.bus = static_cast<std::uint16_t>(ReadUnsigned(bytes + 12, 2, bigEndian));
    header.flagSetup = bytes[14];
    header.flagData = bytes[15];
    header.seconds = static_cast<std::int64_t>(ReadUnsigned(bytes + 16, 8, bigEndian));
    header.microseconds = s32(24);
    header.status = s32(28);
    header.length = u32(32);
    header.capturedLength = u32(36);
    // The setup packet is copied byte for byte, with no byte-order swap.
    for (std::size_t i = 0; i < header.setup.size(); ++i) {
        header.setup[i] = bytes[40 + i];
    }
    header.interval = s32(48);
    header.startFrame = s32(52);
    header.transferFlags = u32(56);
    header.isoDescriptors = u32(60);
    return header;
}

}  // namespace tarvik::capture

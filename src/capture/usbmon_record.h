#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik::capture {

// usbmon's memory-mapped record header (struct usbmon_packet, 64 bytes), as
// link type 220 carries it before each record's data bytes.
struct CUsbmonHeader {
    std::uint64_t id = 0;  // the same for a submit and its complete
    std::uint8_t type = 0;
    std::uint8_t transferType = 0;
    std::uint8_t endpoint = 0;  // number, with 0x80 for IN
    std::uint8_t device = 0;
    std::uint16_t bus = 0;
    std::uint8_t flagSetup = 0;  // 0: setup holds a setup packet
    std::uint8_t flagData = 0;   // 0: data bytes follow
    std::int64_t seconds = 0;
    std::int32_t microseconds = 0;
    std::int32_t status = 0;
    std::uint32_t length = 0;          // submitted or transferred length
    std::uint32_t capturedLength = 0;  // data bytes that follow the header
    std::array<std::uint8_t, 8> setup{};
    std::int32_t interval = 0;
    std::int32_t startFrame = 0;
    std::uint32_t transferFlags = 0;
    std::uint32_t isoDescriptors = 0;
};

constexpr std::size_t kUsbmonHeaderBytes = 64;

constexpr std::uint8_t kSubmit = 'S';
constexpr std::uint8_t kComplete = 'C';
constexpr std::uint8_t kTransferInterrupt = 1;
constexpr std::uint8_t kTransferControl = 2;
constexpr std::uint8_t kEndpointIn = 0x80;
// What usbmon puts in flag_setup when there is no setup packet, and in
// flag_data when the data bytes are not captured: an IN submit has none yet
// ('<'), an OUT complete has them no more ('>').
constexpr std::uint8_t kNoSetup = '-';
constexpr std::uint8_t kNoDataIn = '<';
constexpr std::uint8_t kNoDataOut = '>';
// A submit's status while the transfer runs: -EINPROGRESS on Linux.
constexpr std::int32_t kInProgress = -115;
// URB_DIR_IN in xfer_flags.
constexpr std::uint32_t kUrbDirIn = 0x200;

// The header in little-endian byte order, as a little-endian machine's usbmon
// gives it and as this program's sections declare.
void AppendUsbmonHeader(const CUsbmonHeader& header, std::vector<std::uint8_t>& out);

// Reads the 64 header bytes at `bytes` in the given byte order.
CUsbmonHeader ParseUsbmonHeader(const std::uint8_t* bytes, bool bigEndian);

}  // namespace tarvik::capture

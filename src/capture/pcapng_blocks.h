#pragma once

#include <cstdint>
#include <vector>

namespace tarvik::capture {

// pcapng block types and the section header's byte-order magic.
constexpr std::uint32_t kSectionHeaderBlock = 0x0A0D0D0A;
constexpr std::uint32_t kInterfaceDescriptionBlock = 1;
constexpr std::uint32_t kEnhancedPacketBlock = 6;
constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;
// Type and total length before a block's body, total length again after it.
constexpr std::size_t kBlockFrameBytes = 12;
// The largest record an interface of a capture takes, usbmon header included.
constexpr std::uint32_t kSnapLength = 0x40000;

// A section header of version 1.0 whose length is not stated.
std::vector<std::uint8_t> SectionHeaderBlock();
// An interface of link type 220 with microsecond time stamps (the default).
std::vector<std::uint8_t> InterfaceDescriptionBlock();
// A packet of interface 0 at `microseconds` since 1970.
std::vector<std::uint8_t> EnhancedPacketBlock(std::int64_t microseconds,
                                              const std::vector<std::uint8_t>& record);

}  // namespace tarvik::capture

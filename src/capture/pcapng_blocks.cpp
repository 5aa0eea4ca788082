/*
 * Builds the three pcapng blocks a capture is made of, each as bytes ready to append to the file.
 * Every number is written little-endian, so the section header's magic tells a reader that order.
 * Block frames each body the same way.
 */
#include "capture/pcapng_blocks.h"

#include "capture/byte_order.h"
#include "capture/usb_capture.h"

namespace tarvik::capture {
namespace {

// The whole block: its body padded to 32 bits, framed by type and length.
std::vector<std::uint8_t> Block(std::uint32_t type, std::vector<std::uint8_t> body) {
    // Pads with zero bytes to a multiple of 4, e.g. a 13-byte body becomes 16 and the block 28
    // bytes. The total length is written both before and after the body.
    body.resize((body.size() + 3) / 4 * 4, 0);
    const std::size_t total = body.size() + kBlockFrameBytes;
    std::vector<std::uint8_t> block;
    block.reserve(total);
    AppendLittleEndian(block, type, 4);
    AppendLittleEndian(block, total, 4);
    block.insert(block.end(), body.begin(), body.end());
    AppendLittleEndian(block, total, 4);
    return block;
}

}  // namespace

std::vector<std::uint8_t> SectionHeaderBlock() {
    std::vector<std::uint8_t> body;
    AppendLittleEndian(body, kByteOrderMagic, 4);
    AppendLittleEndian(body, 1, 2);  // major version
    AppendLittleEndian(body, 0, 2);  // minor version
    // A section length with all bits set.
    AppendLittleEndian(body, ~std::uint64_t{0}, 8);
    return Block(kSectionHeaderBlock, std::move(body));
}

std::vector<std::uint8_t> InterfaceDescriptionBlock() {
    std::vector<std::uint8_t> body;
    AppendLittleEndian(body, kLinkTypeUsbLinuxMmapped, 2);
    AppendLittleEndian(body, 0, 2);  // reserved
    AppendLittleEndian(body, kSnapLength, 4);
    return Block(kInterfaceDescriptionBlock, std::move(body));
}

std::vector<std::uint8_t> EnhancedPacketBlock(std::int64_t microseconds,
                                              const std::vector<std::uint8_t>& record) {
    // The time stamp is an unsigned 64-bit value split into high and low 32-bit halves. A time
    // before 1970 becomes a large unsigned value.
    const auto stamp = static_cast<std::uint64_t>(microseconds);
    std::vector<std::uint8_t> body;
    // Room for the 20 fixed bytes, the record and up to 3 bytes of padding.
    body.reserve(20 + record.size() + 3);
    AppendLittleEndian(body, 0, 4);  // interface 0
    AppendLittleEndian(body, stamp >> 32, 4);
    AppendLittleEndian(body, stamp & 0xFFFFFFFFu, 4);
    // Records are never cut, so the captured and original lengths are equal.
    AppendLittleEndian(body, record.size(), 4);  // captured
    AppendLittleEndian(body, record.size(), 4);  // on the wire
    body.insert(body.end(), record.begin(), record.end());
    return Block(kEnhancedPacketBlock, std::move(body));
}

}  // namespace tarvik::capture

/*
 * Parses the bytes of a pcapng capture into a list of capture events. CCaptureReader walks the
 * file block by block and checks each block's frame before it reads the body. Section headers,
 * interface descriptions and enhanced packet blocks each have their own reader, and blocks of any
 * other type are stepped over by their length. A section header sets the byte order for every
 * later number in its section and resets the interface count that packets are checked against.
 * Each packet's usbmon record goes to TakeRecord, which turns interrupt data into Input and Output
 * events and matches control submits to their completes by record ID, so that device-descriptor
 * answers become Attach events.
 */
#include <cinttypes>
#include <cstdio>
#include <map>

#include "capture/byte_order.h"
#include "capture/pcapng_blocks.h"
#include "capture/usb_capture.h"
#include "capture/usb_descriptors.h"
#include "capture/usbmon_record.h"

namespace tarvik::capture {
namespace {

// Least sizes: a section header's 28 counts its whole block (magic 4, versions 4, section length
// 8, frame 12). An interface body holds link type, reserved field and snap length. A packet body
// holds the interface, two time halves and two lengths, 4 bytes each.
constexpr std::size_t kSectionHeaderBytes = 28;
constexpr std::size_t kInterfaceBodyBytes = 8;
constexpr std::size_t kPacketBodyBytes = 20;
// Where the vendor and product IDs stand in a device descriptor.
constexpr std::size_t kDeviceDescriptorIdsEnd = 12;

// Gives 0x and eight upper-case hex digits, e.g. 6 gives "0x00000006". Sixteen bytes hold those 10
// characters and the terminator.
std::string Hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, value);
    return text;
}

// Borrows both the bytes and the event list, so both must outlive it. State is never reset, so a
// second Read finds the offset at the end and reports the file as empty.
class CCaptureReader {
public:
    CCaptureReader(std::string_view bytes, std::vector<CCaptureEvent>& events)
        : m_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data())),
          m_size(bytes.size()),
          m_events(events) {}

    // Blocks are numbered from 1. When the loop never runs, m_blockNumber stays 1, which tells an
    // empty file apart from one whose blocks were all read. On failure m_offset still points at
    // the start of the failing block, since ReadBlock only advances past blocks it accepted.
    bool Read(std::string& error) {
        for (m_blockNumber = 1; m_offset < m_size; ++m_blockNumber) {
            if (!ReadBlock()) {
                error = "Block " + std::to_string(m_blockNumber) + " at offset " +
                        std::to_string(m_offset) + ": " + m_problem;
                return false;
            }
        }
        if (m_blockNumber == 1) {
            error = "The file is empty: expected a pcapng section header block.";
            return false;
        }
        return true;
    }

private:
    // Reads the 32-bit number at offset `at` from the start of the file, in the current section's
    // byte order.
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(ReadUnsigned(m_bytes + at, 4, m_bigEndian));
    }

    // Keeps the text so that Read can put the block's position before it. It returns false so that
    // callers can return its result directly.
    bool Refuse(std::string problem) {
        m_problem = std::move(problem);
        return false;
    }

    bool ReadBlock() {
        const std::size_t left = m_size - m_offset;
        if (left < kBlockFrameBytes) {
            return Refuse("the file ends inside the block: " + std::to_string(left) +
                          " bytes are left, a block takes at least 12");
        }
        // This is read with no byte order set, because the section header's type reads the same
        // from either end. That lets it be recognised before its magic says which order the
        // section uses.
        const std::uint32_t rawType =
            static_cast<std::uint32_t>(ReadUnsigned(m_bytes + m_offset, 4, false));
        if (m_blockNumber == 1 && rawType != kSectionHeaderBlock) {
            return Refuse("expected a pcapng section header block (type " +
                          Hex32(kSectionHeaderBlock) + "), found " + Hex32(rawType) +
                          "; this is no pcapng file");
        }
        // The byte order must be settled before the type and length below are read with it.
        if (rawType == kSectionHeaderBlock && !ReadByteOrder(left)) {
            return false;
        }
        // For a section header this equals rawType. Other blocks are read in the order their
        // section set.
        const std::uint32_t type = U32(m_offset);
        const std::uint32_t length = U32(m_offset + 4);
        if (length > left) {
            return Refuse("the file ends inside the block: it says " + std::to_string(length) +
                          " bytes, " + std::to_string(left) + " are left");
        }
        // This check comes after length > left and before the trailing length is read. A length
        // below 12 would put the trailing field before the block's start.
        if (length < kBlockFrameBytes || length % 4 != 0) {
            return Refuse("a block length of " + std::to_string(length) +
                          ", expected a multiple of 4 of at least 12");
        }
        if (U32(m_offset + length - 4) != length) {
            return Refuse("the length at the block's end, " +
                          std::to_string(U32(m_offset + length - 4)) +
                          ", differs from the one at its start, " + std::to_string(length));
        }
        // The body starts after type and length. bodyLength also leaves out the trailing length,
        // e.g. a 32-byte block has a 20-byte body.
        const std::uint8_t* body = m_bytes + m_offset + 8;
        const std::size_t bodyLength = length - kBlockFrameBytes;
        bool read = true;
        if (type == kSectionHeaderBlock) {
            // Passes the whole block length, which is what kSectionHeaderBytes is measured
            // against.
            read = ReadSectionHeader(body, length);
        } else if (type == kInterfaceDescriptionBlock) {
            read = ReadInterface(body, bodyLength);
        } else if (type == kEnhancedPacketBlock) {
            read = ReadPacket(body, bodyLength);
        }
        if (read) {
            m_offset += length;
        }
        return read;
    }

    // The magic follows type and length. It is tried as little-endian first and then as
    // big-endian; any other value refuses the file. Twelve bytes, already checked by the caller,
    // reach past the magic at offset 8.
    bool ReadByteOrder(std::size_t left) {
        if (left < kBlockFrameBytes) {
            return Refuse("the file ends inside the section header");
        }
        const auto magic =
            static_cast<std::uint32_t>(ReadUnsigned(m_bytes + m_offset + 8, 4, false));
        if (magic == kByteOrderMagic) {
            m_bigEndian = false;
        } else if (ReadUnsigned(m_bytes + m_offset + 8, 4, true) == kByteOrderMagic) {
            m_bigEndian = true;
        } else {
            return Refuse("expected the byte-order magic " + Hex32(kByteOrderMagic) +
                          " in the section header, found " + Hex32(magic));
        }
        return true;
    }

    bool ReadSectionHeader(const std::uint8_t* body, std::size_t length) {
        if (length < kSectionHeaderBytes) {
            return Refuse("a section header of " + std::to_string(length) +
                          " bytes, expected at least 28");
        }
        // The major version is the 16-bit field after the magic. Any minor version is accepted.
        const auto major = ReadUnsigned(body + 4, 2, m_bigEndian);
        if (major != 1) {
            return Refuse("pcapng version " + std::to_string(major) + ", expected version 1");
        }
        // Interfaces are numbered within their section.
        m_interfaces = 0;
        return true;
    }

    bool ReadInterface(const std::uint8_t* body, std::size_t length) {
        // Every packet is parsed as a usbmon record, so only link type 220 is accepted. The
        // message adds 12 to give the size of the whole block.
        if (length < kInterfaceBodyBytes) {
            return Refuse("an interface description of " + std::to_string(length + 12) +
                          " bytes, expected at least 20");
        }
        const auto linkType = ReadUnsigned(body, 2, m_bigEndian);
        if (linkType != kLinkTypeUsbLinuxMmapped) {
            return Refuse("interface " + std::to_string(m_interfaces) + " has link type " +
                          std::to_string(linkType) +
                          ", expected 220 (USB as usbmon gives it, with its 64-byte header)");
        }
        ++m_interfaces;
        return true;
    }

    // Bounds are checked from the outside in: the block holds the captured length, the captured
    // bytes hold the 64-byte usbmon header, and the header's data length fits in what follows.
    // This keeps the copy at the end inside the block.
    bool ReadPacket(const std::uint8_t* body, std::size_t length) {
        if (length < kPacketBodyBytes) {
            return Refuse("an enhanced packet block of " + std::to_string(length + 12) +
                          " bytes, expected at least 32");
        }
        // U32 takes offsets from the start of the file, hence body - m_bytes. The interface number
        // is the body's first field, and the captured length, below, is its fourth, at 12.
        const std::uint32_t interface = U32(static_cast<std::size_t>(body - m_bytes));
        if (interface >= m_interfaces) {
            return Refuse("a packet of interface " + std::to_string(interface) +
                          ", expected one of the " + std::to_string(m_interfaces) +
                          " interfaces described before it");
        }
        const std::uint32_t captured = U32(static_cast<std::size_t>(body - m_bytes) + 12);
        // The subtraction cannot wrap, because length is at least kPacketBodyBytes here.
        if (captured > length - kPacketBodyBytes) {
            return Refuse("the packet says it holds " + std::to_string(captured) +
                          " bytes, the block has room for " +
                          std::to_string(length - kPacketBodyBytes));
        }
        if (captured < kUsbmonHeaderBytes) {
            return Refuse("a record of " + std::to_string(captured) +
                          " bytes, expected usbmon's 64-byte header and the data after it");
        }
        const std::uint8_t* record = body + kPacketBodyBytes;
        const CUsbmonHeader header = ParseUsbmonHeader(record, m_bigEndian);
        // The subtraction cannot wrap, because captured is at least kUsbmonHeaderBytes here.
        if (header.capturedLength > captured - kUsbmonHeaderBytes) {
            return Refuse("the record says it carries " + std::to_string(header.capturedLength) +
                          " data bytes, the packet holds " +
                          std::to_string(captured - kUsbmonHeaderBytes));
        }
        const std::uint8_t* data = record + kUsbmonHeaderBytes;
        TakeRecord(header, std::vector<std::uint8_t>(data, data + header.capturedLength));
        return true;
    }

    // Output from an OUT submit, input from an IN complete, the device's IDs
    // from the complete of a GET_DESCRIPTOR for the device descriptor.
    void TakeRecord(const CUsbmonHeader& header, std::vector<std::uint8_t> data) {
        // kEndpointIn is the direction bit of the endpoint address.
        const bool in = (header.endpoint & kEndpointIn) != 0;
        // Unsigned, so that a nonsense time wraps instead of overflowing.
        const auto time = static_cast<CaptureTime>(
            static_cast<std::uint64_t>(header.seconds) * 1000000u +
            static_cast<std::uint64_t>(static_cast<std::int64_t>(header.microseconds)));
        // Only an OUT submit or an IN complete carries an interrupt transfer's data, so the other
        // record of each pair makes no event. Other transfer types make none either.
        if (header.transferType == kTransferControl) {
            TakeControl(header, data, time);
        } else if (header.transferType == kTransferInterrupt &&
                   header.type == (in ? kComplete : kSubmit)) {
            CCaptureEvent event;
            event.kind = in ? CCaptureEvent::EKind::Input : CCaptureEvent::EKind::Output;
            event.time = time;
            event.data = std::move(data);
            m_events.push_back(std::move(event));
        }
    }

    void TakeControl(const CUsbmonHeader& header, const std::vector<std::uint8_t>& data,
                     CaptureTime time) {
        // A submit that carries a setup packet (flagSetup 0) is stored under its record ID. The
        // complete with the same ID takes it out again. A complete whose submit was not seen makes
        // no event.
        if (header.type == kSubmit && header.flagSetup == 0) {
            m_controlSetups[header.id] = header.setup;
            return;
        }
        const auto submitted = m_controlSetups.find(header.id);
        if (header.type != kComplete || submitted == m_controlSetups.end()) {
            return;
        }
        const std::array<std::uint8_t, 8> setup = submitted->second;
        m_controlSetups.erase(submitted);
        // Byte 0 is the request type, byte 1 the request and byte 3 the high byte of wValue, which
        // names the descriptor type. The answer's byte 1 must repeat that type. Its IDs sit
        // little-endian at bytes 8 to 11, e.g. 34 12 78 56 gives vendor 0x1234 and product 0x5678.
        const bool deviceDescriptor = setup[0] == kDeviceToHostStandard &&
                                      setup[1] == kGetDescriptor && setup[3] == kDescriptorDevice;
        if (!deviceDescriptor || data.size() < kDeviceDescriptorIdsEnd ||
            data[1] != kDescriptorDevice) {
            return;
        }
        CCaptureEvent event;
        event.kind = CCaptureEvent::EKind::Attach;
        event.time = time;
        event.vendorId = data[8] | data[9] << 8;
        event.productId = data[10] | data[11] << 8;
        m_events.push_back(std::move(event));
    }

    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::vector<CCaptureEvent>& m_events;
    // Where the block being read starts.
    std::size_t m_offset = 0;
    std::size_t m_blockNumber = 0;
    bool m_bigEndian = false;
    // The number of interfaces described so far in the current section. A packet's interface
    // number must be below it.
    std::uint32_t m_interfaces = 0;
    // The setup packets of control transfers whose complete is still to come.
    std::map<std::uint64_t, std::array<std::uint8_t, 8>> m_controlSetups;
    std::string m_problem;
};

}  // namespace

bool ReadCapture(std::string_view bytes, std::vector<CCaptureEvent>& events, std::string& error) {
    // A fresh reader per call, so no state carries over from one capture to the next.
    return CCaptureReader(bytes, events).Read(error);
}

}  // namespace tarvik::capture

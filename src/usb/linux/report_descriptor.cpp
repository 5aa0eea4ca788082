/*
 * Walks a HID report descriptor one item at a time, keeping the Report Size, Report Count and
 * Report ID globals current, with a Push/Pop stack. For each Input or Output item it adds size ×
 * count bits to that report ID's total for the direction. Long items are stepped over, and local
 * and reserved items are ignored. The largest total per direction becomes a byte length with the
 * ID byte added. Running past the end, unbalanced collections, Push/Pop misuse, an ID outside
 * 1..255 or an overlong report stops the walk with a reason.
 */
#include "usb/linux/report_descriptor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tarvik {

namespace {

// A short item starts with a prefix byte: data size code in bits 0-1, item
// type in bits 2-3, tag in bits 4-7. This prefix starts a long item instead,
// followed by its data size and tag; no long item is defined, so they are
// stepped over.
constexpr std::uint8_t kLongItemPrefix = 0xFE;
// The header is the prefix, a data size byte and a tag byte.
constexpr std::size_t kLongItemHeaderBytes = 3;
// Indexed by the prefix's two low bits, so size code 3 means four data bytes, not three.
constexpr std::array<std::size_t, 4> kShortItemDataBytes = {0, 1, 2, 4};

enum class EItemType : std::uint8_t { Main = 0, Global = 1, Local = 2, Reserved = 3 };

enum EMainTag : std::uint8_t {
    kInput = 0x8,
    kOutput = 0x9,
    kCollection = 0xA,
    kEndCollection = 0xC,
};

enum EGlobalTag : std::uint8_t {
    kReportSize = 0x7,
    kReportId = 0x8,
    kReportCount = 0x9,
    kPush = 0xA,
    kPop = 0xB,
};

// The kernel's limit for Push without Pop.
constexpr std::size_t kMaxGlobalStackDepth = 4;
// One byte of kMaxReportBytes is the report ID, leaving 16383 data bytes, which is 131064 bits.
constexpr std::uint64_t kMaxReportDataBits = (kMaxReportBytes - 1) * 8;

struct ShortItem {
    EItemType type;
    std::uint8_t tag;
    std::uint32_t value;
};

// The global items a report's fields depend on.
struct ReportGlobals {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

// Bits per report ID for one direction.
class CReportSizes {
public:
    // False when the report grows beyond what the kernel accepts.
    bool Add(std::uint8_t reportId, std::uint64_t bits) {
        m_declared = true;
        // Items under the same ID add up. For example, 8 × 3 and then 1 × 5 bits under ID 2 give
        // 29 bits. A false return stops parsing, so the sum cannot keep growing.
        m_bits[reportId] += bits;
        return m_bits[reportId] <= kMaxReportDataBits;
    }

    std::size_t LongestWithId() const {
        if (!m_declared) {
            return 0;
        }
        // The maximum is taken over all 256 IDs. ID 0 holds items declared before any Report ID.
        const std::uint64_t bits = *std::max_element(m_bits.begin(), m_bits.end());
        // Rounds up to whole bytes and adds the ID byte: 29 bits gives 4 + 1 = 5. A direction
        // whose items are all zero-sized still gives 1.
        return static_cast<std::size_t>((bits + 7) / 8) + 1;
    }

private:
    // Kept apart from the bit totals so that a direction with only empty items yields 1 and not 0.
    bool m_declared = false;
    std::array<std::uint64_t, 256> m_bits{};
};

class CDescriptorParser {
public:
    CDescriptorParser(const std::uint8_t* data, std::size_t size, std::string& error)
        : m_data(data), m_size(size), m_error(error) {}

    std::optional<ReportLengths> Parse() {
        // Each pass consumes a whole item, so m_offset only grows and stays at most m_size.
        while (m_offset < m_size) {
            const std::size_t itemOffset = m_offset;
            // Tested on the raw byte before decoding. Otherwise 0xFE would decode as a short item
            // with size code 2.
            if (m_data[m_offset] == kLongItemPrefix) {
                if (!SkipLongItem()) {
                    return Fail("long item at offset " + std::to_string(itemOffset) +
                                " runs past the end");
                }
                continue;
            }
            const std::optional<ShortItem> item = NextShortItem();
            if (!item) {
                return Fail("item at offset " + std::to_string(itemOffset) + " runs past the end");
            }
            if (!Apply(*item, itemOffset)) {
                return std::nullopt;
            }
        }
        if (m_openCollections != 0) {
            return Fail("a Collection is never closed");
        }
        // m_numbered is set by any valid Report ID item anywhere, whichever direction follows it.
        return ReportLengths{m_input.LongestWithId(), m_output.LongestWithId(), m_numbered};
    }

private:
    bool SkipLongItem() {
        const std::size_t left = m_size - m_offset;
        // left is checked to be at least 3 before subtracting, so the subtraction cannot wrap.
        // With 5 bytes left and a data size of 4, 5 - 3 = 2 < 4, so it fails.
        if (left < kLongItemHeaderBytes || left - kLongItemHeaderBytes < m_data[m_offset + 1]) {
            return false;
        }
        m_offset += kLongItemHeaderBytes + m_data[m_offset + 1];
        return true;
    }

    std::optional<ShortItem> NextShortItem() {
        const std::uint8_t prefix = m_data[m_offset];
        const std::size_t dataBytes = kShortItemDataBytes[prefix & 0x3u];
        // The loop guarantees m_offset < m_size, so this cannot wrap. It counts the bytes after
        // the prefix.
        if (m_size - m_offset - 1 < dataBytes) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < dataBytes; ++i) {
            // Little-endian and unsigned: the bytes 0x10 0x01 give 0x0110, which is 272, with no
            // sign extension.
            value |= static_cast<std::uint32_t>(m_data[m_offset + 1 + i]) << (8 * i);
        }
        m_offset += 1 + dataBytes;
        return ShortItem{static_cast<EItemType>((prefix >> 2) & 0x3u),
                         static_cast<std::uint8_t>(prefix >> 4), value};
    }

    // Local and reserved items do not change any length and are accepted unread.
    bool Apply(const ShortItem& item, std::size_t offset) {
        switch (item.type) {
            case EItemType::Main:
                return ApplyMain(item, offset);
            case EItemType::Global:
                return ApplyGlobal(item, offset);
            case EItemType::Local:
            case EItemType::Reserved:
                break;
        }
        return true;
    }

    bool ApplyMain(const ShortItem& item, std::size_t offset) {
        // Widened before multiplying so that two 32-bit values cannot overflow. A size of 8 and a
        // count of 64 give 512 bits.
        const std::uint64_t bits =
            static_cast<std::uint64_t>(m_globals.reportSize) * m_globals.reportCount;
        switch (item.tag) {
            case kInput:
                // FailTooLong records the reason and returns false, so the whole item fails.
                return m_input.Add(m_globals.reportId, bits) || FailTooLong("input");
            case kOutput:
                return m_output.Add(m_globals.reportId, bits) || FailTooLong("output");
            case kCollection:
                ++m_openCollections;
                return true;
            case kEndCollection:
                if (m_openCollections == 0) {
                    return FailAt("End Collection", offset, "without a Collection");
                }
                --m_openCollections;
                return true;
            // Other main tags, Feature included, leave the lengths alone.
            default:
                return true;
        }
    }

    bool ApplyGlobal(const ShortItem& item, std::size_t offset) {
        switch (item.tag) {
            case kReportSize:
                m_globals.reportSize = item.value;
                return true;
            case kReportCount:
                m_globals.reportCount = item.value;
                return true;
            case kReportId:
                // The value is unsigned, so 0x100 from a two-byte item is caught as above 255.
                if (item.value == 0 || item.value > 0xFF) {
                    return FailAt("Report ID " + std::to_string(item.value), offset,
                                  "is outside 1 to 255");
                }
                m_globals.reportId = static_cast<std::uint8_t>(item.value);
                // Not saved by Push, so a later Pop back to ID 0 does not clear it.
                m_numbered = true;
                return true;
            case kPush:
                // With four states already saved, a fifth Push is refused.
                if (m_stack.size() == kMaxGlobalStackDepth) {
                    return FailAt("Push", offset, "nests deeper than 4");
                }
                // Saves all three globals. Pop restores the report ID as well.
                m_stack.push_back(m_globals);
                return true;
            case kPop:
                if (m_stack.empty()) {
                    return FailAt("Pop", offset, "without a Push");
                }
                m_globals = m_stack.back();
                m_stack.pop_back();
                return true;
            default:
                return true;
        }
    }

    bool FailAt(const std::string& what, std::size_t offset, const std::string& why) {
        Fail(what + " at offset " + std::to_string(offset) + " " + why);
        return false;
    }

    bool FailTooLong(const std::string& direction) {
        Fail("an " + direction + " report is longer than " + std::to_string(kMaxReportBytes) +
             " bytes");
        return false;
    }

    // Returns nullopt_t so that Parse can return it as an empty optional. FailAt and FailTooLong
    // wrap it for the steps that return bool.
    std::nullopt_t Fail(const std::string& reason) {
        m_error = reason;
        return std::nullopt;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    // Refers to the caller's string. ParseReportDescriptor uses the parser only as a temporary
    // within that call.
    std::string& m_error;
    std::size_t m_offset = 0;
    // Starts at size 0, count 0 and ID 0. An Input before any globals therefore adds 0 bits but
    // still marks the direction declared.
    ReportGlobals m_globals;
    std::vector<ReportGlobals> m_stack;
    std::size_t m_openCollections = 0;
    bool m_numbered = false;
    CReportSizes m_input;
    CReportSizes m_output;
};

}  // namespace

std::optional<ReportLengths> ParseReportDescriptor(const std::uint8_t* data, std::size_t size,
                                                   std::string& error) {
    return CDescriptorParser(data, size, error).Parse();
}

}  // namespace tarvik

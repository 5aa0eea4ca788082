#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvik {

// The report lengths a HID report descriptor declares, counted as the
// transport sees reports: the longest report of each direction in bytes with
// the report ID byte in front (a device without report IDs gets report ID 0
// there), or 0 when the descriptor declares no report of that direction.
struct ReportLengths {
    std::size_t input = 0;
    std::size_t output = 0;
    // The device numbers its reports: the report ID is part of what it sends.
    bool numbered = false;
};

// The kernel keeps report descriptors up to this size only.
constexpr std::size_t kMaxReportDescriptorBytes = 4096;
// The kernel refuses a device with a report longer than this, report ID
// byte included.
constexpr std::size_t kMaxReportBytes = 16384;

// Reads the Input and Output main items with the Report Size, Report Count
// and Report ID globals in force (Push and Pop included). Null for a
// malformed descriptor, with the reason in `error`.
std::optional<ReportLengths> ParseReportDescriptor(const std::uint8_t* data, std::size_t size,
                                                   std::string& error);

}  // namespace tarvik

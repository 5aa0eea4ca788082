#pragma once

#include <cstdint>
#include <vector>

namespace tarvik::test {

using Bytes = std::vector<std::uint8_t>;

// A vendor-defined device with one input and one output report of
// `reportBytes` bytes (below 256) and no report IDs, as the Wardpost has.
inline Bytes WardpostDescriptor(std::uint8_t reportBytes) {
    return {
        0x06, 0x00,        0xFF,  // Usage Page (vendor defined)
        0x09, 0x01,               // Usage
        0xA1, 0x01,               // Collection (Application)
        0x15, 0x00,               //   Logical Minimum 0
        0x26, 0xFF,        0x00,  //   Logical Maximum 255
        0x75, 0x08,               //   Report Size 8
        0x95, reportBytes,        //   Report Count
        0x09, 0x01,               //   Usage
        0x81, 0x02,               //   Input (Data, Variable, Absolute)
        0x09, 0x01,               //   Usage
        0x91, 0x02,               //   Output (Data, Variable, Absolute)
        0xC0,                     // End Collection
    };
}

}  // namespace tarvik::test

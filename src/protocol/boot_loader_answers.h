#pragma once

#include <cstdint>

#include "protocol/payload_view.h"
#include "protocol/payload_writer.h"

namespace tarvik {

// The layouts of the boot loader's answers and of the device error report,
// each with the reader the tool uses and the writer the virtual device
// answers with. All fields are little-endian.

// UC from the boot loader (an application about to restart into its boot
// loader answers UC with an empty payload instead).
struct CBootInfo {
    std::uint32_t bootLoaderStart = 0;       // payload bytes 4-7
    std::uint32_t bootLoaderSize = 0;        // 8-11
    std::uint32_t applicationStart = 0;      // 12-15
    std::uint32_t applicationSize = 0;       // 16-19
    std::uint32_t bootPassword = 0;          // 20-23
    std::uint16_t unused = 0;                // 24-25, shown but not used
    std::uint8_t bytesPerCommand = 0;        // 26
    std::uint8_t deviceHardwareVersion = 0;  // 27
};
CBootInfo ReadBootInfo(const CPayloadView& payload);
CPayloadBytes WriteBootInfo(const CBootInfo& info);

// UA from the device: a device error report, refusing the request it answers.
struct CErrorReport {
    std::uint32_t number = 0;   // payload bytes 4-7
    std::uint32_t auxInfo = 0;  // 8-11
};
CErrorReport ReadErrorReport(const CPayloadView& payload);
CPayloadBytes WriteErrorReport(const CErrorReport& report);

}  // namespace tarvik

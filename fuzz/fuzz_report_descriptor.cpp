// Feeds arbitrary bytes to the report descriptor parser as a hidraw node's
// descriptor and checks what a caller relies on: a result within the lengths
// the kernel allows, a reason for every refusal, and a result that a trailing
// item without bearing on report lengths leaves alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "usb/linux/report_descriptor.h"

namespace {

// Usage (a local item): names the fields, never changes their size.
constexpr std::uint8_t kUsageItem[] = {0x09, 0x01};

bool Same(const tarvik::ReportLengths& a, const tarvik::ReportLengths& b) {
    return a.input == b.input && a.output == b.output && a.numbered == b.numbered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > tarvik::kMaxReportDescriptorBytes) {
        return 0;
    }
    std::string error;
    const std::optional<tarvik::ReportLengths> lengths =
        tarvik::ParseReportDescriptor(data, size, error);
    if (!lengths) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    if (!error.empty() || lengths->input > tarvik::kMaxReportBytes ||
        lengths->output > tarvik::kMaxReportBytes) {
        std::abort();
    }

    std::vector<std::uint8_t> extended(data, data + size);
    extended.insert(extended.end(), std::begin(kUsageItem), std::end(kUsageItem));
    const std::optional<tarvik::ReportLengths> again =
        tarvik::ParseReportDescriptor(extended.data(), extended.size(), error);
    if (!again || !Same(*lengths, *again)) {
        std::abort();
    }
    return 0;
}

// Arbitrary bytes as a USB capture file, as replay and the tests read one.
// The reader either takes them, with events that a capture can hold, or
// refuses them naming the block (or the empty file).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "capture/usb_capture.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<tarvik::capture::CCaptureEvent> events;
    std::string error;
    const bool read = tarvik::capture::ReadCapture(bytes, events, error);
    Require(read == error.empty());
    Require(read || error.rfind("Block ", 0) == 0 || error.rfind("The file is empty", 0) == 0);
    std::size_t carried = 0;
    for (const tarvik::capture::CCaptureEvent& event : events) {
        Require(event.vendorId >= 0 && event.vendorId <= 0xFFFF);
        Require(event.productId >= 0 && event.productId <= 0xFFFF);
        carried += event.data.size();
    }
    // No record carries more than the file holds.
    Require(carried <= size);
    return 0;
}

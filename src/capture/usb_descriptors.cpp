#include "capture/usb_descriptors.h"

#include "capture/byte_order.h"
#include "capture/usb_capture.h"

namespace tarvik::capture {
namespace {

constexpr std::uint8_t kDescriptorInterface = 4;
constexpr std::uint8_t kDescriptorEndpoint = 5;
constexpr std::uint8_t kDescriptorHid = 0x21;
constexpr std::uint8_t kDescriptorHidReport = 0x22;
constexpr std::uint8_t kClassHid = 3;
constexpr std::uint8_t kEndpointInterrupt = 3;
// Polled every frame (1 ms at full speed).
constexpr std::uint8_t kPollInterval = 1;
// A vendor-defined report descriptor with one 64-byte input and one 64-byte
// output report and no report IDs has this length.
constexpr std::uint16_t kReportDescriptorLength = 27;

void AppendEndpoint(std::vector<std::uint8_t>& out, std::uint8_t address) {
    out.insert(out.end(), {7, kDescriptorEndpoint, address, kEndpointInterrupt});
    AppendLittleEndian(out, kMaxPacketSize, 2);
    out.push_back(kPollInterval);
}

}  // namespace

std::array<std::uint8_t, 8> GetDescriptorSetup(std::uint8_t type, std::uint16_t length) {
    return {kDeviceToHostStandard,
            kGetDescriptor,
            0,
            type,
            0,
            0,
            static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(length >> 8)};
}

std::vector<std::uint8_t> DeviceDescriptor(int vendorId, int productId) {
    std::vector<std::uint8_t> out = {18, kDescriptorDevice};
    AppendLittleEndian(out, 0x0200, 2);  // USB 2.0
    out.insert(out.end(), {0, 0, 0});    // the class is the interface's
    out.push_back(static_cast<std::uint8_t>(kMaxPacketSize));
    AppendLittleEndian(out, static_cast<std::uint16_t>(vendorId), 2);
    AppendLittleEndian(out, static_cast<std::uint16_t>(productId), 2);
    AppendLittleEndian(out, 0x0100, 2);  // device release 1.00
    out.insert(out.end(), {0, 0, 0});    // no strings
    out.push_back(1);                    // one configuration
    return out;
}

std::vector<std::uint8_t> ConfigurationDescriptor() {
    constexpr std::uint16_t kTotalLength = 9 + 9 + 9 + 7 + 7;
    std::vector<std::uint8_t> out = {9, kDescriptorConfiguration};
    AppendLittleEndian(out, kTotalLength, 2);
    // One interface, configuration 1, no string, bus-powered, 100 mA.
    out.insert(out.end(), {1, 1, 0, 0x80, 50});
    // Interface 0, two endpoints, HID without boot protocol.
    out.insert(out.end(), {9, kDescriptorInterface, 0, 0, 2, kClassHid, 0, 0, 0});
    // HID 1.11, no country, one report descriptor.
    out.insert(out.end(), {9, kDescriptorHid, 0x11, 0x01, 0, 1, kDescriptorHidReport});
    AppendLittleEndian(out, kReportDescriptorLength, 2);
    AppendEndpoint(out, kInEndpoint);
    AppendEndpoint(out, kOutEndpoint);
    return out;
}

}  // namespace tarvik::capture

#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tarvik::capture {

// The descriptors a capture shows for the device, made up as a full-speed HID
// device with the Wardpost's reports would give them, so that a reader of the
// capture knows which device and which endpoints follow.

constexpr std::uint8_t kDescriptorDevice = 1;
constexpr std::uint8_t kDescriptorConfiguration = 2;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kDeviceToHostStandard = 0x80;
constexpr std::uint16_t kMaxPacketSize = 64;

// The setup packet of GET_DESCRIPTOR for descriptor `type` (index 0).
std::array<std::uint8_t, 8> GetDescriptorSetup(std::uint8_t type, std::uint16_t length);

// The 18-byte device descriptor.
std::vector<std::uint8_t> DeviceDescriptor(int vendorId, int productId);

// The configuration descriptor with everything it brings: one HID interface
// and its interrupt endpoints, IN 0x81 and OUT 0x01.
std::vector<std::uint8_t> ConfigurationDescriptor();

}  // namespace tarvik::capture

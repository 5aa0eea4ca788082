#pragma once

#include <umockdev.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report_descriptors.h"

namespace tarvik::test {

// A HID device with its hidraw node, as the kernel shows them.
struct FakeHidraw {
    // `nodeName` is the node's name; a name is used once per testbed, also
    // when the device is plugged in again. `claimedSize` is the size the node
    // gives for its descriptor, when not the real one.
    FakeHidraw(std::string nodeName, int vendor = 0x1209, int product = 2,
               Bytes descriptor = WardpostDescriptor(64),
               std::optional<std::uint32_t> claimedSize = std::nullopt)
        : node(std::move(nodeName)),
          vendorId(vendor),
          productId(product),
          reportDescriptor(std::move(descriptor)),
          claimedDescriptorSize(claimedSize) {}

    std::string node;
    int vendorId;
    int productId;
    Bytes reportDescriptor;
    std::optional<std::uint32_t> claimedDescriptorSize;
};

// A umockdev testbed: /sys and /dev as the code under test sees them, where
// HID devices are plugged in and out and the device side of each hidraw node
// is at hand. The process must run under umockdev-wrapper.
class CHidrawTestbed {
public:
    CHidrawTestbed();
    ~CHidrawTestbed();
    CHidrawTestbed(const CHidrawTestbed&) = delete;
    CHidrawTestbed& operator=(const CHidrawTestbed&) = delete;

    // False when the process does not run under umockdev-wrapper.
    static bool IsActive();

    // Plugs the device in (udev announces it by itself) and answers the
    // descriptor requests of its node. Returns the node's path.
    std::string Plug(const FakeHidraw& device);
    // Adds devices in umockdev's record format, for shapes Plug does not make.
    void AddRecords(const std::string& records);
    // Sends a udev event with this action for the device behind the node.
    void Announce(const std::string& path, const char* action);
    // Announces the removal of the device behind the node, hangs the node up
    // and takes the device away.
    void Unplug(const std::string& path);

    // Takes every access right to the node away, as a system without a rule
    // for the device leaves it. Only holds for root with its overrides
    // dropped (CEnforcedPermissions).
    void DenyAccess(const std::string& path);
    // Gives the rights back and announces it with a change of the node, as
    // udev does when it applies them.
    void GrantAccess(const std::string& path);

    // The device's side of the node. Until the code under test opens the node
    // it reads as hung up.
    int DeviceSide(const std::string& path);
    // The device sends one whole report.
    void SendReport(const std::string& path, const Bytes& report);
    // Takes `length` bytes that were written to the node; fewer when they do
    // not come within a generous bound.
    Bytes ReceiveBytes(const std::string& path, std::size_t length);

    struct CIoctlAnswers;

private:
    std::string NodeFile(const std::string& path) const;

    UMockdevTestbed* m_testbed;
    std::vector<std::unique_ptr<CIoctlAnswers>> m_answers;
    // Node path to the system path of its hidraw device.
    std::map<std::string, std::string> m_sysPaths;
    // Node path to the mode its node had before access to it was denied.
    std::map<std::string, unsigned> m_deniedModes;
};

}  // namespace tarvik::test

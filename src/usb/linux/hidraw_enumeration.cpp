/*
 * Lists the hidraw nodes udev knows, each with the vendor and product of its parent HID device.
 * EnumerateHidrawDevices scans the hidraw subsystem, opens each entry by its sys path and passes
 * it to DescribeHidraw. DescribeHidraw takes the node path and reads the parent's HID_ID through
 * ParseHidId. An entry missing any of these is skipped, and the rest of the list is still built.
 */
#include "usb/linux/hidraw_enumeration.h"

#include <cstdio>
#include <utility>

#include "usb/linux/udev_handles.h"

namespace tarvik {

namespace {

std::optional<HidDeviceInfo> DescribeHidraw(udev_device* hidraw) {
    if (hidraw == nullptr) {
        return std::nullopt;
    }
    const char* node = udev_device_get_devnode(hidraw);
    // Owned by `hidraw`: not to be let go of here.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (node == nullptr || hid == nullptr) {
        return std::nullopt;
    }
    const std::optional<HidIds> ids = ParseHidId(udev_device_get_property_value(hid, "HID_ID"));
    if (!ids) {
        return std::nullopt;
    }
    return HidDeviceInfo{node, ids->vendorId, ids->productId};
}

}  // namespace

std::optional<HidIds> ParseHidId(const char* hidId) {
    if (hidId == nullptr) {
        return std::nullopt;
    }
    unsigned int bus = 0;
    unsigned int vendor = 0;
    unsigned int product = 0;
    int consumed = 0;
    // %n records how far the parse got, so text left after the product is refused. For example,
    // "0003:00001209:00000002" gives vendor 0x1209 and product 2, and the bus is dropped.
    if (std::sscanf(hidId, "%x:%x:%x%n", &bus, &vendor, &product, &consumed) != 3 ||
        hidId[consumed] != '\0') {
        return std::nullopt;
    }
    return HidIds{static_cast<int>(vendor), static_cast<int>(product)};
}

std::vector<HidDeviceInfo> EnumerateHidrawDevices(udev& context) {
    std::vector<HidDeviceInfo> devices;
    const UdevEnumeratePtr enumerate(udev_enumerate_new(&context));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        // If udev fails here, the result is an empty list, as if no node were present.
        return devices;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const UdevDevicePtr hidraw(
            udev_device_new_from_syspath(&context, udev_list_entry_get_name(entry)));
        if (std::optional<HidDeviceInfo> info = DescribeHidraw(hidraw.get())) {
            devices.push_back(std::move(*info));
        }
    }
    return devices;
}

}  // namespace tarvik

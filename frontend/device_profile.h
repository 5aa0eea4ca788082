#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/device_state.h"
#include "protocol/event_record.h"

namespace tarvik::frontend {

// What a snapshot read from a device: the login's readout, the password the
// device holds (none: left out of the profile) and its event memory.
struct CDeviceSnapshot {
    const CDeviceState& device;
    std::optional<std::string> password;
    std::vector<CEventRecord> events;
};

// The device profile that --simulate=FILE loads, as JSON text, of the device
// a snapshot read. What no login reads (the boot loader's data, parameters
// other than the feature word and those the settings write, the blink and
// pause settings of software before version 5) is the default device's. A
// clock the tool takes as it is also gets its offset from the PC's clock
// when it was read; one out of range is kept as read, without an offset.
// False with a text when the profile cannot carry what was read.
bool DeviceProfileJson(const CDeviceSnapshot& snapshot, std::string& text, std::string& error);

}  // namespace tarvik::frontend

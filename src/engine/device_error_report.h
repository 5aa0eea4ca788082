#pragma once

#include <cstdint>
#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

// Text of an update error number below 10.
const char* UpdateErrorText(std::uint32_t number);

// What the user is told about a device error report.
std::string DeviceErrorReportText(const CTstMsg& report);

}  // namespace tarvik

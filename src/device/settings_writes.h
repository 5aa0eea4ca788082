#pragma once

#include <string>

namespace tarvik {

class CStepContext;
struct CDeviceState;

// Command builders of the clock and parameter writes. They send what the
// starting command stored in the device's state, and never fail.
bool BuildTS(CDeviceState& device, CStepContext& context, std::string& commandText);
bool BuildPW260(CDeviceState& device, CStepContext& context, std::string& commandText);
bool BuildPW251(CDeviceState& device, CStepContext& context, std::string& commandText);
bool BuildPW234(CDeviceState& device, CStepContext& context, std::string& commandText);
bool BuildPW232(CDeviceState& device, CStepContext& context, std::string& commandText);
bool BuildPW235(CDeviceState& device, CStepContext& context, std::string& commandText);
bool BuildPW233(CDeviceState& device, CStepContext& context, std::string& commandText);

}  // namespace tarvik

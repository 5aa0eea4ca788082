#pragma once

#include <string>

namespace tarvik {

class CStepContext;
struct CDeviceFields;

// Command builders of the clock and parameter writes. They take the fields as
// the starting command left them and never fail.
bool BuildTS(CDeviceFields& fields, CStepContext& context, std::string& commandText);
bool BuildPW260(CDeviceFields& fields, CStepContext& context, std::string& commandText);
bool BuildPW251(CDeviceFields& fields, CStepContext& context, std::string& commandText);
bool BuildPW234(CDeviceFields& fields, CStepContext& context, std::string& commandText);
bool BuildPW232(CDeviceFields& fields, CStepContext& context, std::string& commandText);
bool BuildPW235(CDeviceFields& fields, CStepContext& context, std::string& commandText);
bool BuildPW233(CDeviceFields& fields, CStepContext& context, std::string& commandText);

}  // namespace tarvik

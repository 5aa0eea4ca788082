#pragma once

#include <ctime>
#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CStepContext;
struct CDeviceFields;

// Response handlers of the login readout; each stores what the device said in
// the session's fields.
bool OnSR(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnVR(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnBS(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnTG(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnPR260(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string& text);
bool OnPR251(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string& text);
bool OnWH(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnPR232(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string& text);
bool OnPR234(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string& text);
bool OnPR233(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string& text);
bool OnPR235(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string& text);
bool OnLoginEnd(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
                const std::string& text);

// The readout file's name: the serial number and the local time.
void MakeDestinationFileName(CDeviceFields& fields, const std::tm& now);

}  // namespace tarvik

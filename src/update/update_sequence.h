#pragma once

#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CStepContext;
struct CSoftwareUpdate;

// Builders and handlers of the software update: check the image against the
// boot loader (UC), announce it (US), send it (UD) and end it (UE).
bool OnUC(CSoftwareUpdate& update, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool BuildUS(CSoftwareUpdate& update, CStepContext& context, std::string& commandText);
bool OnUS(CSoftwareUpdate& update, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool BuildUD(CSoftwareUpdate& update, CStepContext& context, std::string& commandText);
bool OnUD(CSoftwareUpdate& update, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnUE(CSoftwareUpdate& update, CStepContext& context, const CTstMsg& message,
          const std::string& text);

}  // namespace tarvik

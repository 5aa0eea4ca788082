#pragma once

#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CStepContext;
struct CDeviceData;

// WC carries counters 0 to 3, WG counters 4 to 7; both are accepted whatever
// their message id.
bool OnWC(CDeviceData& data, CStepContext& context, const CTstMsg& message,
          const std::string& text);
// Also recomputes the total and marks the counters as read.
bool OnWG(CDeviceData& data, CStepContext& context, const CTstMsg& message,
          const std::string& text);

}  // namespace tarvik

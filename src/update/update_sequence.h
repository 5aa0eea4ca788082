#pragma once

#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CTarvikSession;

// Builders and handlers of the software update: check the image against the
// boot loader (UC), announce it (US), send it (UD) and end it (UE).
bool OnUC(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool BuildUS(CTarvikSession& session, std::string& commandText);
bool OnUS(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool BuildUD(CTarvikSession& session, std::string& commandText);
bool OnUD(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnUE(CTarvikSession& session, const CTstMsg& message, const std::string& text);

}  // namespace tarvik

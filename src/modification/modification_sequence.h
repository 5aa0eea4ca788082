#pragma once

#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CTarvikSession;

// Sends the next line of the modification file, or ends the sequence when
// none is left.
bool BuildModification(CTarvikSession& session, std::string& commandText);
// Reads the line after the one just answered and has the step sent again.
bool OnModification(CTarvikSession& session, const CTstMsg& message, const std::string& text);

}  // namespace tarvik

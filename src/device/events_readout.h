#pragma once

#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CTarvikSession;

// Creates the readout file, writes its header and asks for the first records.
bool BuildWR(CTarvikSession& session, std::string& commandText);
// Writes the records of one WR or WA answer and asks for more until none are left.
bool OnWR(CTarvikSession& session, const CTstMsg& message, const std::string& text);

}  // namespace tarvik

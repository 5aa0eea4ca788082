#pragma once

#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CTarvikSession;

// Response handlers of the login readout; each stores what the device said in
// the session's fields.
bool OnSR(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnVR(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnBS(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnTG(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnPR260(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnPR251(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnWH(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnPR232(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnPR234(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnPR233(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnPR235(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnPG(CTarvikSession& session, const CTstMsg& message, const std::string& text);
bool OnLoginEnd(CTarvikSession& session, const CTstMsg& message, const std::string& text);

}  // namespace tarvik

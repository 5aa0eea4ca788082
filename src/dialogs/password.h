#pragma once

#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CTarvikSession;

// Sends the new password that the change-password dialog accepted.
bool BuildPS(CTarvikSession& session, std::string& commandText);
// The device took the new password: from now on it is the device's password.
bool OnPS(CTarvikSession& session, const CTstMsg& message, const std::string& text);

// Why a new password and its confirmation are refused; empty when accepted.
std::string CheckNewPassword(const std::string& newPassword, const std::string& confirmation);

}  // namespace tarvik

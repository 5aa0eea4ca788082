#pragma once

#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CMessageBoxes;
class CPrompts;
class CStepContext;

// What the two password dialogs keep between showings.
struct CPasswordState {
    // The password the device holds, as far as the tool knows.
    std::string m_devicePassword;
    // A password was accepted since the last login readout.
    bool m_passwordAccepted = false;
    // What the change-password dialog accepted last.
    std::string m_newPassword;
};

// True when a password was accepted since the login readout, or the user now
// types the service password or the device's own one.
bool PassPasswordGate(CPasswordState& state, CPrompts& prompts, CMessageBoxes& messages,
                      const std::string& servicePassword);
// Runs the change-password dialog until it is cancelled or accepts a new
// password, which it keeps for the PS command; true when accepted.
bool AskNewPassword(CPasswordState& state, CPrompts& prompts, CMessageBoxes& messages);

// Why a new password and its confirmation are refused; empty when accepted.
std::string CheckNewPassword(const std::string& newPassword, const std::string& confirmation);

// The login readout's PG step: the password the device holds now.
bool OnPG(CPasswordState& state, CStepContext& context, const CTstMsg& message,
          const std::string& text);
// Sends the new password that the change-password dialog accepted.
bool BuildPS(CPasswordState& state, CStepContext& context, std::string& commandText);
// Only the device's own answer to PS confirms the change; from then on the
// new password is the device's.
bool OnPS(CPasswordState& state, CStepContext& context, const CTstMsg& message,
          const std::string& text);

}  // namespace tarvik

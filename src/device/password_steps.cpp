/*
 * Checks a proposed device password, handles the device's PG and PS answers, and runs the two
 * password dialogs over one shared CPasswordState. OnPG stores the password the device reports and
 * clears the accepted flag, so PassPasswordGate asks again. AskNewPassword keeps a checked
 * password in m_newPassword and BuildPS sends it. OnPS makes that password the device's only after
 * the device answers PS.
 */
#include "device/password_steps.h"

#include <algorithm>
#include <cstdio>

#include "engine/answer_id.h"
#include "engine/step_context.h"
#include "interfaces/message_boxes.h"
#include "interfaces/prompts.h"
#include "protocol/device_answers.h"
#include "protocol/message_id.h"

namespace tarvik {
namespace {

constexpr int kMinPasswordLength = 5;
constexpr int kMaxPasswordLength = 8;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is two bytes but counts
// as one character.
std::size_t CharacterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The PS command carries the password as one token of printable characters,
// so a blank or comma would cut it short.
bool FitsOneToken(const std::string& password) {
    return std::all_of(password.begin(), password.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Only bytes 0x21 to 0x7E pass, so a blank, a control byte or any byte of a multi-byte
        // character refuses the password.
        return u > 0x20 && u <= 0x7E && c != ',';
    });
}

std::string LengthRefusal(const char* format, int limit) {
    char text[96];
    std::snprintf(text, sizeof text, format, limit);
    return text;
}

}  // namespace

// The checks run in this order, and the first one that fails gives the refusal: "abc" gets the
// at-least-5 message even if it also differs from its confirmation.
std::string CheckNewPassword(const std::string& newPassword, const std::string& confirmation) {
    const std::size_t length = CharacterCount(newPassword);
    if (length < kMinPasswordLength) {
        return LengthRefusal("The password must be at least %d characters.\nPlease try again.",
                             kMinPasswordLength);
    }
    if (length > kMaxPasswordLength) {
        return LengthRefusal("The password must be at most %d characters.\nPlease try again.",
                             kMaxPasswordLength);
    }
    if (newPassword != confirmation) {
        return "The two passwords do not match.\nPlease try again.";
    }
    if (!FitsOneToken(newPassword)) {
        return "The password may hold only printable characters\nand no blank or comma.\n"
               "Please try again.";
    }
    return {};
}

bool OnPG(CPasswordState& state, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    // Anything else read as the password would lock the technician out.
    if (!RequireAnswerId(context, message, EMessageId::PG, "Illegal response to PG command")) {
        return false;
    }
    // Clearing the flag makes the next PassPasswordGate ask again, now against the password just
    // read.
    state.m_devicePassword = ReadDeviceText(message);
    state.m_passwordAccepted = false;
    return true;
}

bool BuildPS(CPasswordState& state, CStepContext&, std::string& commandText) {
    // m_newPassword is set only by AskNewPassword after CheckNewPassword accepted it, so here it
    // is one token of 5 to 8 printable characters.
    commandText = "PS " + state.m_newPassword;
    return true;
}

bool OnPS(CPasswordState& state, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    // On any other answer m_devicePassword keeps the old password, so the gate still accepts what
    // the device held before.
    if (message.MessageId() != IdByte(EMessageId::PS)) {
        context.Messages().ShowMessage(
            "The device did not confirm the new password.\nIt may still hold the old one.");
        return false;
    }
    state.m_devicePassword = state.m_newPassword;
    return true;
}

bool PassPasswordGate(CPasswordState& state, CPrompts& prompts, CMessageBoxes& messages,
                      const std::string& servicePassword) {
    if (state.m_passwordAccepted) {
        return true;
    }
    const bool ok = prompts.RunPasswordDialog([&](const std::string& typed) {
        // The flag is reset on each try, so a refused entry leaves it false. Either the service
        // password or the last password read from or confirmed by the device is accepted.
        state.m_passwordAccepted = false;
        if (typed == servicePassword || typed == state.m_devicePassword) {
            state.m_passwordAccepted = true;
            return true;
        }
        messages.ShowMessage("Incorrect password!\nPlease try again");
        return false;
    });
    // A dialog that reports success without an accepted password still fails the gate.
    return ok && state.m_passwordAccepted;
}

bool AskNewPassword(CPasswordState& state, CPrompts& prompts, CMessageBoxes& messages) {
    std::string newPassword;
    const bool ok = prompts.RunChangePasswordDialog(
        [&messages](const std::string& password, const std::string& confirmation) {
            const std::string refusal = CheckNewPassword(password, confirmation);
            if (!refusal.empty()) {
                messages.ShowMessage(refusal);
            }
            return refusal.empty();
        },
        newPassword);
    // A cancelled dialog leaves the earlier m_newPassword in place.
    if (ok) {
        state.m_newPassword = newPassword;
    }
    return ok;
}

}  // namespace tarvik

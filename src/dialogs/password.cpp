/*
 * Checks, sends and adopts a new device password, and guards password-protected actions.
 * ChangePassword first needs a login, then the password gate, and then the change dialog, which
 * takes CheckNewPassword as its check. The accepted password is kept in m_changePasswordDlg, where
 * BuildPS reads it once the set-password sequence starts. OnPS makes it the device password only
 * when the answer carries the PS id.
 */
#include "dialogs/password.h"

#include <algorithm>
#include <cstdio>

#include "app/tarvik_session.h"

namespace tarvik {
namespace {

constexpr std::uint8_t kSetPasswordId = 109;
constexpr int kMinPasswordLength = 5;
constexpr int kMaxPasswordLength = 8;

// Counts UTF-8 characters rather than bytes: continuation bytes (10xxxxxx) are skipped, so "é"
// (0xC3 0xA9) counts as one.
std::size_t CharacterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The PS command carries the password as one token of printable characters,
// so a blank or comma would cut it short.
bool FitsOneToken(const std::string& password) {
    // Only 0x21 to 0x7E pass, so spaces, control bytes and every non-ASCII byte are refused.
    return std::all_of(password.begin(), password.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u <= 0x7E && c != ',';
    });
}

std::string LengthRefusal(const char* format, int limit) {
    char text[96];
    std::snprintf(text, sizeof text, format, limit);
    return text;
}

}  // namespace

std::string CheckNewPassword(const std::string& newPassword, const std::string& confirmation) {
    const std::size_t length = CharacterCount(newPassword);
    // Length is checked first, so an empty password is refused here and never reaches
    // FitsOneToken.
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

bool BuildPS(CTarvikSession& session, std::string& commandText) {
    // A password "abcde" is sent as "PS abcde".
    commandText = "PS " + session.m_changePasswordDlg.m_newPassword;
    return true;
}

bool OnPS(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    // Only the device's own answer to PS confirms the change.
    if (message.MessageId() == kSetPasswordId) {
        session.m_passwordDlg.m_devicePassword = session.m_changePasswordDlg.m_newPassword;
    }
    return true;
}

bool CTarvikSession::PassPasswordGate() {
    // Once accepted, later calls pass without asking until something clears the flag.
    if (m_passwordDlg.m_passwordAccepted) {
        return true;
    }
    const bool ok = m_host.RunPasswordDialog([this](const std::string& typed) {
        // Each try starts out refused, so a wrong entry after a right one cannot leave the flag
        // set.
        m_passwordDlg.m_passwordAccepted = false;
        // The service password from the settings opens the gate as well as the device's own.
        if (typed == m_settings.servicePassword || typed == m_passwordDlg.m_devicePassword) {
            m_passwordDlg.m_passwordAccepted = true;
            return true;
        }
        m_host.ShowMessage("Incorrect password!\nPlease try again");
        return false;
    });
    // A cancelled dialog returns false, so both values are needed.
    return ok && m_passwordDlg.m_passwordAccepted;
}

void CTarvikSession::ChangePassword() {
    if (!RequireLogin()) {
        return;
    }
    if (!PassPasswordGate()) {
        return;
    }
    std::string newPassword;
    const bool ok = m_host.RunChangePasswordDialog(
        [this](const std::string& password, const std::string& confirmation) {
            const std::string refusal = CheckNewPassword(password, confirmation);
            if (!refusal.empty()) {
                m_host.ShowMessage(refusal);
            }
            return refusal.empty();
        },
        newPassword);
    if (!ok) {
        return;
    }
    // This must be stored before the sequence starts, because its PS builder reads it.
    m_changePasswordDlg.m_newPassword = newPassword;
    StartSequence(kSetPasswordSequence);
}

}  // namespace tarvik

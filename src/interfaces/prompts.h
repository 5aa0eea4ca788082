#pragma once

#include <functional>
#include <string>

namespace tarvik {

// Modal dialogs that ask the user a question or for an input, and return
// only once the user has answered.
class CPrompts {
public:
    // Checks a typed password; true closes the password dialog with OK.
    using PasswordCheck = std::function<bool(const std::string& typed)>;
    // Checks a new password and its confirmation; true closes the dialog with OK.
    using NewPasswordCheck =
        std::function<bool(const std::string& newPassword, const std::string& confirmation)>;

    virtual ~CPrompts() = default;

    // OK/Cancel question with its own caption; true for OK.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
    // Password dialog; true when it ended with OK (the check accepted).
    virtual bool RunPasswordDialog(const PasswordCheck& check) = 0;
    // Change-password dialog; true with the accepted new password.
    virtual bool RunChangePasswordDialog(const NewPasswordCheck& check,
                                         std::string& newPassword) = 0;
    // File chooser for modification files (*.mod); true with the path.
    virtual bool ChooseModificationFile(std::string& path) = 0;
};

}  // namespace tarvik

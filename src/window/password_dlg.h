#pragma once

#include <string>

#include "interfaces/prompts.h"
#include "window/dialog_builder.h"

namespace tarvik {

// The password dialog: OK closes it only when the check accepts what was
// typed; the check tells the user why not.
class CPwdDlg : public CTemplateDialog {
public:
    CPwdDlg(QWidget* owner, CPrompts::PasswordCheck check);

protected:
    void OnOK() override;

private:
    CPrompts::PasswordCheck m_check;
};

// The change-password dialog: the new password twice.
class CChangePwdDlg : public CTemplateDialog {
public:
    CChangePwdDlg(QWidget* owner, CPrompts::NewPasswordCheck check);

    const std::string& NewPassword() const { return m_newPassword; }

protected:
    void OnOK() override;

private:
    CPrompts::NewPasswordCheck m_check;
    std::string m_newPassword;
};

}  // namespace tarvik

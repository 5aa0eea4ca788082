/*
 * Builds the password and change-password dialogs from templates. OK goes through a check that the
 * caller passes in, and the dialog closes only when that check returns true.
 */
#include "window/password_dlg.h"

#include <QLineEdit>

#include "app/control_ids.h"

namespace tarvik {
namespace {

// No more can be typed into a password edit.
constexpr int kPasswordMaxChars = 8;

// Fetches a password edit by id, caps it at kPasswordMaxChars and returns it, so that a caller can
// chain setFocus.
QLineEdit* PasswordEdit(const CTemplateDialog& dialog, int id) {
    auto* edit = dialog.ControlAs<QLineEdit>(id);
    edit->setMaxLength(kPasswordMaxChars);
    return edit;
}

}  // namespace

CPwdDlg::CPwdDlg(QWidget* owner, CPrompts::PasswordCheck check)
    : CTemplateDialog(kPasswordTemplate, owner), m_check(std::move(check)) {
    PasswordEdit(*this, kPasswordEdit)->setFocus();
}

void CPwdDlg::OnOK() {
    if (m_check(ControlAs<QLineEdit>(kPasswordEdit)->text().toStdString())) {
        accept();
    }
}

CChangePwdDlg::CChangePwdDlg(QWidget* owner, CPrompts::NewPasswordCheck check)
    : CTemplateDialog(kChangePasswordTemplate, owner), m_check(std::move(check)) {
    // Both edits get the cap. The new-password edit is set up last, so it is the one that takes
    // the focus.
    PasswordEdit(*this, kConfirmPasswordEdit);
    PasswordEdit(*this, kNewPasswordEdit)->setFocus();
}

void CChangePwdDlg::OnOK() {
    const std::string typed = ControlAs<QLineEdit>(kNewPasswordEdit)->text().toStdString();
    if (m_check(typed, ControlAs<QLineEdit>(kConfirmPasswordEdit)->text().toStdString())) {
        // Set only after the check accepts both fields, so a refused OK leaves NewPassword as it
        // was.
        m_newPassword = typed;
        accept();
    }
}

}  // namespace tarvik

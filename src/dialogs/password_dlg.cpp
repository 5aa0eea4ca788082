/*
 * Qt password dialogs that hand what was typed to a check supplied by the caller. A dialog closes
 * as accepted only when the check returns true; otherwise it stays open for another try.
 */
#include "dialogs/password_dlg.h"

#include <QLineEdit>

namespace tarvik {
namespace {

constexpr int kPasswordId = 1077;
constexpr int kNewPasswordId = 1081;
constexpr int kConfirmPasswordId = 1082;
// No more can be typed into a password edit.
constexpr int kPasswordMaxChars = 8;

QLineEdit* PasswordEdit(const CTemplateDialog& dialog, int id) {
    auto* edit = dialog.ControlAs<QLineEdit>(id);
    // The same eight-character cap applies to every password edit.
    edit->setMaxLength(kPasswordMaxChars);
    return edit;
}

}  // namespace

CPwdDlg::CPwdDlg(QWidget* owner, CPrompts::PasswordCheck check)
    : CTemplateDialog(kPasswordTemplate, owner), m_check(std::move(check)) {
    PasswordEdit(*this, kPasswordId)->setFocus();
}

void CPwdDlg::OnOK() {
    if (m_check(ControlAs<QLineEdit>(kPasswordId)->text().toStdString())) {
        accept();
    }
}

CChangePwdDlg::CChangePwdDlg(QWidget* owner, CPrompts::NewPasswordCheck check)
    : CTemplateDialog(kChangePasswordTemplate, owner), m_check(std::move(check)) {
    // The confirmation edit is capped first, so that the new-password edit, set up last, keeps the
    // focus.
    PasswordEdit(*this, kConfirmPasswordId);
    PasswordEdit(*this, kNewPasswordId)->setFocus();
}

void CChangePwdDlg::OnOK() {
    const std::string typed = ControlAs<QLineEdit>(kNewPasswordId)->text().toStdString();
    if (m_check(typed, ControlAs<QLineEdit>(kConfirmPasswordId)->text().toStdString())) {
        // It is stored only when the check passes, so it holds the accepted text alone.
        m_newPassword = typed;
        accept();
    }
}

}  // namespace tarvik

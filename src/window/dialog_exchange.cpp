/*
 * Message boxes and checks for moving an edit's text into a value. ShowMessageBox and
 * AskOkOrCancel open modal boxes over the active modal widget when there is one. The Take
 * functions leave the value unchanged and call RefuseEdit when the text does not fit, so the
 * dialog can stop and let the user retype.
 */
#include "window/dialog_exchange.h"

#include <QApplication>
#include <QMessageBox>

#include "window/message_kinds.h"

namespace tarvik {
namespace {

QMessageBox::Icon IconOf(EMessageKind kind) {
    // The icon comes from the message kind. Error, and any value the switch does not name, falls
    // through to Critical.
    switch (kind) {
        case EMessageKind::Information:
            return QMessageBox::Information;
        case EMessageKind::Warning:
            return QMessageBox::Warning;
        case EMessageKind::Error:
            break;
    }
    return QMessageBox::Critical;
}

void RefuseEdit(QLineEdit& edit, const QString& text) {
    // The message comes first; focus and selection follow, so that typing once the box closes
    // replaces the refused text.
    ShowMessageBox(edit.window(), text.toStdString());
    edit.setFocus(Qt::OtherFocusReason);
    edit.selectAll();
}

}  // namespace

QString DisplayText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    // Only CR LF pairs are replaced; a CR that stands alone stays in the text.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void ShowMessageBox(QWidget* owner, const std::string& text) {
    // Parenting the box to the modal dialog in front keeps it above that dialog rather than behind
    // it.
    QWidget* modal = QApplication::activeModalWidget();
    QMessageBox box(IconOf(MessageKindOf(text)), QString::fromUtf8(kApplicationName),
                    DisplayText(text), QMessageBox::Ok, modal != nullptr ? modal : owner);
    box.exec();
}

bool AskOkOrCancel(QWidget* owner, const std::string& text, const std::string& caption) {
    QWidget* modal = QApplication::activeModalWidget();
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), DisplayText(text),
                    QMessageBox::Ok | QMessageBox::Cancel, modal != nullptr ? modal : owner);
    return box.exec() == QMessageBox::Ok;
}

std::string WholeNumberPrompt(std::uint32_t highest) {
    return "Enter a whole number from 0 to " + std::to_string(highest) + ".";
}

bool TakeText(QLineEdit& edit, std::size_t maxChars, std::string& value) {
    const QString text = edit.text();
    // A maxChars of 0 means no limit. The length is counted in UTF-16 code units of the QString,
    // not in UTF-8 bytes.
    if (maxChars > 0 && static_cast<std::size_t>(text.size()) > maxChars) {
        RefuseEdit(edit, QStringLiteral("Enter no more than %1 characters.").arg(maxChars));
        return false;
    }
    value = text.toStdString();
    return true;
}

bool TakeNumber(QLineEdit& edit, std::uint32_t highest, std::uint32_t& value) {
    bool ok = false;
    // Empty text, a sign, other characters and values too large for qulonglong all make ok false.
    // With highest 255, "300" passes parsing but is refused by the bound.
    const qulonglong number = edit.text().trimmed().toULongLong(&ok, 10);
    if (!ok || number > highest) {
        RefuseEdit(edit, QString::fromStdString(WholeNumberPrompt(highest)));
        return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

bool TakeParsedNumber(QLineEdit& edit,
                      const std::function<std::optional<std::uint32_t>(const std::string&)>& parse,
                      const std::string& hint, std::uint32_t& value) {
    // The text is trimmed before parse sees it; any empty optional from parse counts as refused.
    const std::optional<std::uint32_t> number = parse(edit.text().trimmed().toStdString());
    if (!number) {
        RefuseEdit(edit, QString::fromStdString(hint));
        return false;
    }
    value = *number;
    return true;
}

}  // namespace tarvik

// How the template dialogs read: what they tell a screen reader.
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "resources/dialog_builder.h"
#include "update/text_progress_ctrl.h"

namespace tarvik::test {
namespace {

const DialogTemplate* const kTemplates[] = {
    &kMainWindowTemplate,     &kAboutTemplate,  &kErrorTemplate,          &kPasswordTemplate,
    &kChangePasswordTemplate, &kUpdateTemplate, &kUpdateProgressTemplate, &kReadoutProgressTemplate,
};

std::unique_ptr<CTemplateDialog> Show(const DialogTemplate& dialogTemplate) {
    auto dialog = std::make_unique<CTemplateDialog>(
        dialogTemplate, nullptr,
        [](const DialogControl&, QWidget* parent) { return new CTextProgressCtrl(parent); });
    dialog->show();
    return dialog;
}

}  // namespace

class DialogLooksTest : public QObject {
    Q_OBJECT

private slots:
    void EveryEditAndComboBoxIsLabelled();
};

void DialogLooksTest::EveryEditAndComboBoxIsLabelled() {
    // The label a screen reader names each control by: the one beside or above
    // it. Only the battery level shares the label "Battery" with the voltage,
    // and keeps a name of its own.
    const std::map<int, QString> kMainWindowExceptions = {{1055, "Battery"}, {1056, ""}};
    int checked = 0;
    for (const DialogTemplate* dialogTemplate : kTemplates) {
        const auto dialog = Show(*dialogTemplate);
        for (std::size_t i = 0; i < dialogTemplate->controlCount; ++i) {
            const DialogControl& c = dialogTemplate->controls[i];
            if (c.kind != EControlKind::Edit && c.kind != EControlKind::ComboBox) {
                continue;
            }
            QString expected = QString::fromUtf8(c.accessibleName);
            if (dialogTemplate == &kMainWindowTemplate && kMainWindowExceptions.count(c.id) != 0) {
                expected = kMainWindowExceptions.at(c.id);
            }
            QAccessibleInterface* control =
                QAccessible::queryAccessibleInterface(dialog->Control(c.id));
            QVERIFY(control != nullptr);
            const auto labels = control->relations(QAccessible::Label);
            const QString label =
                labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
            QVERIFY2(label == expected,
                     qPrintable(QStringLiteral("%1 %2: labelled \"%3\", not \"%4\"")
                                    .arg(dialogTemplate->caption)
                                    .arg(c.id)
                                    .arg(label, expected)));
            QVERIFY(!control->text(QAccessible::Name).isEmpty());
            // The edit field of a combo box that takes typed text is named too.
            if (auto* combo = dialog->ControlAs<QComboBox>(c.id); combo && combo->lineEdit()) {
                QCOMPARE(combo->lineEdit()->accessibleName(), expected);
            }
            ++checked;
        }
    }
    QCOMPARE(checked, 26 + 1 + 2 + 3);
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::DialogLooksTest)
#include "dialog_looks_test.moc"

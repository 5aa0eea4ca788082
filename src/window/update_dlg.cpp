#include "window/update_dlg.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "app/control_ids.h"
#include "window/dialog_exchange.h"

namespace tarvik {
namespace {

constexpr int kFileNameMaxChars = 512;
constexpr std::uint32_t kHighestNumber = 2147483647;

}  // namespace

CUpdateDlg::CUpdateDlg(QWidget* owner, CUpdateDialogValues& values)
    : CTemplateDialog(kUpdateTemplate, owner), m_values(values) {
    ControlAs<QLineEdit>(kUpdateFileEdit)->setMaxLength(kFileNameMaxChars);
    connect(ControlAs<QPushButton>(kBrowseButton), &QPushButton::clicked, this,
            [this] { Browse(); });
    // A mistyped password is only found once the device has restarted into its
    // boot loader: it can be read before OK.
    connect(ControlAs<QCheckBox>(kShowPasswordBox), &QCheckBox::toggled, this, [this](bool shown) {
        ControlAs<QLineEdit>(kBootLoaderPasswordEdit)
            ->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    Fill();
}

void CUpdateDlg::Fill() {
    ControlAs<QLineEdit>(kUpdateFileEdit)
        ->setText(QString::fromStdString(m_values.m_updateFileName));
    ControlAs<QLineEdit>(kBootLoaderPasswordEdit)
        ->setText(QString::number(m_values.m_bootLoaderPassword));
    ControlAs<QLineEdit>(kMagicNumberEdit)->setText(QString::number(m_values.m_magicNumber));
}

void CUpdateDlg::Browse() {
    QFileDialog chooser(this, QStringLiteral("Choose a software image"), QString(),
                        QStringLiteral("Update Files (*.bup)"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()) {
        m_values.m_updateFileName = chooser.selectedFiles().front().toStdString();
    }
    // Also after Cancel: numbers typed since the dialog opened give way to
    // the stored ones.
    Fill();
}

void CUpdateDlg::OnOK() {
    CUpdateDialogValues taken;
    std::uint32_t password = 0;
    std::uint32_t magic = 0;
    if (!TakeText(*ControlAs<QLineEdit>(kUpdateFileEdit), kFileNameMaxChars,
                  taken.m_updateFileName) ||
        !TakeNumber(*ControlAs<QLineEdit>(kBootLoaderPasswordEdit), kHighestNumber, password) ||
        !TakeNumber(*ControlAs<QLineEdit>(kMagicNumberEdit), kHighestNumber, magic)) {
        return;
    }
    taken.m_bootLoaderPassword = static_cast<std::int32_t>(password);
    taken.m_magicNumber = static_cast<std::int32_t>(magic);
    m_values = taken;
    accept();
}

}  // namespace tarvik

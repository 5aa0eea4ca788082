/*
 * Edits a CUpdateDialogValues through the update template's controls and shows the chosen image's
 * header. The constructor must add the header label before Fill: Fill sets the file name, and that
 * change is what reads the file and writes the header. Browse stores the chosen name into the
 * values at once, before any OK, and then refills every control from the values. OK parses each
 * control into a local copy, and stores all of it and closes the dialog only if every control
 * could be taken.
 */
#include "window/update_dlg.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/control_ids.h"
#include "files/named_file.h"
#include "update/image_description.h"
#include "update/magic_number.h"
#include "update/update_image.h"
#include "window/dialog_exchange.h"

namespace tarvik {
namespace {

// One limit serves both the edit's typing length and TakeText's check on OK.
constexpr int kFileNameMaxChars = 512;
// 2^31 - 1, so the numbers taken fit the signed 32-bit fields they are stored in.
constexpr std::uint32_t kHighestNumber = 2147483647;
// The image header's lines under the template's controls, in dialog units.
constexpr int kHeaderTop = 100;
// The header occupies dialog units 100 to 152; the label sits 18 units in from each side and is 46
// units high.
constexpr int kHeaderHeight = 52;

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
    // As make-bup.sh prints it: decimal or 0x hexadecimal.
    ControlAs<QLineEdit>(kMagicNumberEdit)
        ->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("0[xX][0-9a-fA-F]*|[0-9]*")), this));
    // Must come before Fill, which relies on the connection made here and on the label existing.
    AddImageHeader();
    Fill();
}

void CUpdateDlg::AddImageHeader() {
    const CDialogUnits units(DialogFont());
    const QRect client = units.ToPixels(0, 0, Template().cx, kHeaderTop + kHeaderHeight);
    // The fixed size comes from the template's width and the bottom of the header area, so the
    // dialog cannot be resized.
    setFixedSize(client.size());
    m_imageHeader = new QLabel(this);
    m_imageHeader->setTextFormat(Qt::PlainText);
    m_imageHeader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_imageHeader->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_imageHeader->setGeometry(
        units.ToPixels(18, kHeaderTop, Template().cx - 2 * 18, kHeaderHeight - 6));
    m_imageHeader->setAccessibleName(QStringLiteral("Update image header"));
    // Every edit of the name, each keystroke included, reads the file again.
    connect(ControlAs<QLineEdit>(kUpdateFileEdit), &QLineEdit::textChanged, this,
            &CUpdateDlg::ShowImageHeader);
}

void CUpdateDlg::ShowImageHeader(const QString& path) {
    if (path.isEmpty()) {
        m_imageHeader->clear();
        return;
    }
    std::string bytes;
    std::string why;
    if (!ReadNamedFile(path.toStdString(), "update image", kMaxUpdateImageFileBytes, bytes, why)) {
        // The reason the file could not be read takes the header's place.
        m_imageHeader->setText(QString::fromStdString(why));
        return;
    }
    QStringList lines;
    for (const std::string& line : DescribeUpdateImage(bytes)) {
        lines << QString::fromStdString(line);
    }
    m_imageHeader->setText(lines.join(QLatin1Char('\n')));
}

void CUpdateDlg::Fill() {
    ControlAs<QLineEdit>(kUpdateFileEdit)
        ->setText(QString::fromStdString(m_values.m_updateFileName));
    ControlAs<QLineEdit>(kBootLoaderPasswordEdit)
        ->setText(QString::number(m_values.m_bootLoaderPassword));
    // Both numbers are shown in decimal, even when the magic number was typed in hexadecimal.
    ControlAs<QLineEdit>(kMagicNumberEdit)->setText(QString::number(m_values.m_magicNumber));
}

void CUpdateDlg::Browse() {
    QFileDialog chooser(this, QStringLiteral("Choose a software image"), QString(),
                        QStringLiteral("Update Files (*.bup)"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    // The empty check keeps front() from running on an empty list.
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
    // Taking stops at the first control that fails, and the dialog stays open with the stored
    // values untouched.
    if (!TakeText(*ControlAs<QLineEdit>(kUpdateFileEdit), kFileNameMaxChars,
                  taken.m_updateFileName) ||
        !TakeNumber(*ControlAs<QLineEdit>(kBootLoaderPasswordEdit), kHighestNumber, password) ||
        !TakeParsedNumber(*ControlAs<QLineEdit>(kMagicNumberEdit), ParseMagicNumber,
                          WholeNumberPrompt(kHighestNumber) + "\n" + kMagicNumberHint, magic)) {
        return;
    }
    // A password accepted by TakeNumber is at most 2147483647, so it keeps its value in the signed
    // field.
    taken.m_bootLoaderPassword = static_cast<std::int32_t>(password);
    taken.m_magicNumber = static_cast<std::int32_t>(magic);
    m_values = taken;
    accept();
}

}  // namespace tarvik

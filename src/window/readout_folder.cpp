/*
 * Keeps the readout folder in per-user native settings under fixed organization and application
 * names, with documents or home as the default. It asks for a folder with a directory-only
 * chooser, and converts paths between Qt strings and the 8-bit file-name encoding.
 */
#include "window/readout_folder.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tarvik {
namespace {

const QString kOrganization = QStringLiteral("Tarvik");
const QString kApplication = QStringLiteral("tarvik");
const QString kReadoutFolderKey = QStringLiteral("readoutFolder");

// Makes a fresh QSettings on each call. Every read and write uses the same format, scope and
// names, so a stored value is found again in later runs.
QSettings WindowSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kApplication);
}

}  // namespace

QString StoredReadoutFolder() {
    // A missing or empty stored value falls through to the defaults below.
    const QString stored = WindowSettings().value(kReadoutFolderKey).toString();
    if (!stored.isEmpty()) {
        return stored;
    }
    // A fresh account may have no documents folder yet: the home folder
    // then, rather than a first readout that fails.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir()
               ? documents
               : QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

void StoreReadoutFolder(const QString& folder) {
    WindowSettings().setValue(kReadoutFolderKey, folder);
}

QString ChooseReadoutFolder(QWidget* owner, const QString& current) {
    QFileDialog chooser(owner, QStringLiteral("Readout folder"), current);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    // A cancelled chooser and an accepted one with no selection both give an empty string.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return {};
    }
    return chooser.selectedFiles().front();
}

// QFile::decodeName reads the path in the local 8-bit file-name encoding; PathForFiles turns it
// back with encodeName.
QString PathForDisplay(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string PathForFiles(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace tarvik

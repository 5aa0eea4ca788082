// The update image file, and loading it for an update.
#include "update/update_image.h"

#include <sstream>
#include <string>

#include "engine/device_error_report.h"
#include "files/file_error_lines.h"
#include "files/named_file.h"
#include "update/software_update.h"

namespace tarvik {
namespace {

constexpr std::uint32_t kInvalidMagicNumber = 8;

std::uint32_t LittleEndian(const std::uint8_t* bytes, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i > 0; --i) {
        value = value << 8 | bytes[i - 1];
    }
    return value;
}

// Bytes from the read position to the end; the position is kept.
std::uint64_t RemainingBytes(std::istream& file) {
    const std::istream::pos_type position = file.tellg();
    file.seekg(0, std::ios::end);
    const std::istream::pos_type end = file.tellg();
    file.seekg(position);
    if (position == std::istream::pos_type(-1) || end == std::istream::pos_type(-1) ||
        end < position) {
        return 0;
    }
    return static_cast<std::uint64_t>(end - position);
}

UpdateImageHeader ParseHeader(const std::uint8_t (&bytes)[kUpdateImageHeaderSize]) {
    UpdateImageHeader header;
    header.hardwareVersion = LittleEndian(bytes, 4);
    header.startAddress = LittleEndian(bytes + 8, 4);
    header.imageSize = LittleEndian(bytes + 12, 4);
    header.magicNumber = LittleEndian(bytes + 16, 4);
    header.checksum = static_cast<std::uint16_t>(LittleEndian(bytes + 20, 2));
    return header;
}

// What the user is told when the file named was not loaded; empty when it was.
std::string LoadFailureText(EUpdateImageRead result, const std::string& fileName) {
    switch (result) {
        case EUpdateImageRead::Loaded:
            return {};
        case EUpdateImageRead::ShortHeader:
            return "Can not read header from file " + fileName;
        case EUpdateImageRead::WrongMagic:
            return std::string("Update Error:\n") + UpdateErrorText(kInvalidMagicNumber);
        case EUpdateImageRead::ShortImage:
            return "Can not read image data from file " + fileName;
    }
    return {};
}

// Drops the image and gives its memory back.
void FreeImage(std::vector<std::uint8_t>& image) {
    std::vector<std::uint8_t>().swap(image);
}

}  // namespace

EUpdateImageRead ReadUpdateImage(std::istream& file, std::uint32_t magicNumber,
                                 UpdateImageHeader& header, std::vector<std::uint8_t>& image) {
    image.clear();
    std::uint8_t headerBytes[kUpdateImageHeaderSize];
    if (!file.read(reinterpret_cast<char*>(headerBytes), sizeof headerBytes)) {
        return EUpdateImageRead::ShortHeader;
    }
    header = ParseHeader(headerBytes);
    if (header.magicNumber != magicNumber) {
        return EUpdateImageRead::WrongMagic;
    }
    if (header.imageSize == 0 || header.imageSize > RemainingBytes(file)) {
        return EUpdateImageRead::ShortImage;
    }
    image.resize(header.imageSize);
    if (!file.read(reinterpret_cast<char*>(image.data()),
                   static_cast<std::streamsize>(image.size()))) {
        image.clear();
        return EUpdateImageRead::ShortImage;
    }
    return EUpdateImageRead::Loaded;
}

bool CSoftwareUpdate::LoadImage(CUpdatePrompt& dialog, CMessageBoxes& messages) {
    if (!dialog.RunUpdateDialog(m_updateDlg)) {
        return false;
    }
    const std::string& fileName = m_updateDlg.m_updateFileName;
    // The whole image is read at once, so the file is closed again right here.
    std::string bytes;
    std::string why;
    if (!ReadNamedFile(fileName, "update image", kMaxUpdateImageFileBytes, bytes, why)) {
        FreeImage(m_updateImage);
        messages.ShowMessage("Can not open file " + fileName + FolderLine(FolderOf(fileName)) +
                             "\n" + why);
        return false;
    }
    std::istringstream file(std::move(bytes));
    const std::string failure =
        LoadFailureText(ReadUpdateImage(file, static_cast<std::uint32_t>(m_updateDlg.m_magicNumber),
                                        m_imageHeader, m_updateImage),
                        fileName);
    if (!failure.empty()) {
        FreeImage(m_updateImage);
        messages.ShowMessage(failure);
        return false;
    }
    return true;
}

void CSoftwareUpdate::Release(CProgressWindows& progress) {
    if (m_updateProgressShown) {
        progress.CloseProgressWindow(EProgressWindow::Update);
        m_updateProgressShown = false;
    }
    FreeImage(m_updateImage);
}

}  // namespace tarvik

// The update image file, and loading it for an update.
#include "update/update_image.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "files/file_error_lines.h"
#include "files/named_file.h"
#include "files/sha256.h"
#include "update/software_update.h"
#include "update/update_messages.h"

namespace tarvik {
namespace {

// The bytes are read highest address first. {0x34, 0x12} at width 2 gives 0x1234.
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
    // The position is restored before the check, and any unknown position yields 0, which
    // ReadUpdateImage treats as a short image.
    if (position == std::istream::pos_type(-1) || end == std::istream::pos_type(-1) ||
        end < position) {
        return 0;
    }
    return static_cast<std::uint64_t>(end - position);
}

// What the user is told when the file named was not loaded; empty when it was.
std::string LoadFailureText(EUpdateImageRead result, const std::string& fileName) {
    switch (result) {
        case EUpdateImageRead::Loaded:
            return {};
        case EUpdateImageRead::ShortHeader:
            return "Can not read header from file " + fileName;
        case EUpdateImageRead::WrongMagic:
            // The text comes from UpdateErrorMessage and carries no file name.
            return UpdateErrorMessage(kInvalidMagicNumber);
        case EUpdateImageRead::ShortImage:
            return "Can not read image data from file " + fileName;
    }
    // This is reached only for a value outside the enumerators.
    return {};
}

// Why an image that was read cannot be the right one, found from the file
// alone and, once a login has read it, the device's hardware version;
// empty when nothing speaks against it. The boot loader checks both again.
std::string FileRefusal(const UpdateImageHeader& header, const std::vector<std::uint8_t>& image,
                        std::optional<std::uint8_t> deviceHardwareVersion) {
    const std::uint16_t computed = ComputedChecksum(image);
    // The checksum is tested first, so a file with both faults reports only the checksum.
    if (computed != header.checksum) {
        char sums[96];
        std::snprintf(sums, sizeof sums,
                      "The file's checksum is 0x%04x; its image bytes add up to 0x%04x.",
                      unsigned{header.checksum}, unsigned{computed});
        return UpdateErrorMessage(kInvalidChecksum) + "\n" + sums;
    }
    // Without a version from a login, only the checksum can refuse the image.
    if (deviceHardwareVersion && *deviceHardwareVersion != header.hardwareVersion) {
        return IncompatibleHardwareMessage(*deviceHardwareVersion, header.hardwareVersion) +
               "\nNothing was sent to the device.";
    }
    return {};
}

// Drops the image and gives its memory back.
void FreeImage(std::vector<std::uint8_t>& image) {
    // Swapping with an empty vector releases the capacity, which clear() would keep.
    std::vector<std::uint8_t>().swap(image);
}

}  // namespace

UpdateImageHeader ParseUpdateImageHeader(const std::uint8_t (&bytes)[kUpdateImageHeaderSize]) {
    UpdateImageHeader header;
    // The fields sit at offsets 0, 8, 12, 16 and 20. Bytes 4 to 7 and any after byte 21 are not
    // read.
    header.hardwareVersion = LittleEndian(bytes, 4);
    header.startAddress = LittleEndian(bytes + 8, 4);
    header.imageSize = LittleEndian(bytes + 12, 4);
    header.magicNumber = LittleEndian(bytes + 16, 4);
    header.checksum = static_cast<std::uint16_t>(LittleEndian(bytes + 20, 2));
    return header;
}

std::uint16_t ComputedChecksum(const std::vector<std::uint8_t>& image) {
    // The sum is truncated to 16 bits, that is, taken modulo 65536. 300 bytes of 0xFF sum to
    // 76500, giving 0x2AD4. A 32-bit wrap cannot change the low 16 bits.
    std::uint32_t sum = 0;
    for (std::uint8_t byte : image) {
        sum += byte;
    }
    return static_cast<std::uint16_t>(sum);
}

EUpdateImageRead ReadUpdateImage(std::istream& file, std::uint32_t magicNumber,
                                 UpdateImageHeader& header, std::vector<std::uint8_t>& image) {
    // The image is emptied first, so every failing return leaves it empty. header may still hold
    // what was read.
    image.clear();
    std::uint8_t headerBytes[kUpdateImageHeaderSize];
    if (!file.read(reinterpret_cast<char*>(headerBytes), sizeof headerBytes)) {
        return EUpdateImageRead::ShortHeader;
    }
    header = ParseUpdateImageHeader(headerBytes);
    if (header.magicNumber != magicNumber) {
        return EUpdateImageRead::WrongMagic;
    }
    // The size is checked against the bytes left before resize, so a huge stated size allocates
    // nothing. A size of 0 also counts as short, and bytes after the image are ignored.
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

bool CSoftwareUpdate::LoadImage(CUpdatePrompt& dialog, CMessageBoxes& messages,
                                std::optional<std::uint8_t> deviceHardwareVersion) {
    // On cancel, this returns without a message here and leaves any image already held untouched.
    if (!dialog.RunUpdateDialog(m_updateDlg)) {
        return false;
    }
    const std::string& fileName = m_updateDlg.m_updateFileName;
    // The whole image is read at once, so the file is closed again right here.
    std::string bytes;
    std::string why;
    if (!ReadNamedFile(fileName, "update image", kMaxUpdateImageFileBytes, bytes, why)) {
        // A failed read also drops an image kept from an earlier load.
        FreeImage(m_updateImage);
        messages.ShowMessage("Can not open file " + fileName + FolderLine(FolderOf(fileName)) +
                             "\n" + why);
        return false;
    }
    // The hash covers the whole file and is set before parsing, so it changes even when the file
    // is then refused.
    m_imageFileSha256 = Sha256Hex(bytes);
    std::istringstream file(std::move(bytes));
    const EUpdateImageRead read = ReadUpdateImage(
        file, static_cast<std::uint32_t>(m_updateDlg.m_magicNumber), m_imageHeader, m_updateImage);
    const std::string failure =
        read == EUpdateImageRead::Loaded
            ? FileRefusal(m_imageHeader, m_updateImage, deviceHardwareVersion)
            : LoadFailureText(read, fileName);
    if (!failure.empty()) {
        FreeImage(m_updateImage);
        messages.ShowMessage(failure);
        return false;
    }
    return true;
}

void CSoftwareUpdate::Release(CProgressWindows& progress) {
    // The flag is cleared after closing, so a second Release does not close the window again.
    if (m_updateProgressShown) {
        progress.CloseProgressWindow(EProgressWindow::Update);
        m_updateProgressShown = false;
    }
    FreeImage(m_updateImage);
}

}  // namespace tarvik

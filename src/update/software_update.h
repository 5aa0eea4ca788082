#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/message_boxes.h"
#include "interfaces/progress_windows.h"
#include "protocol/boot_loader_answers.h"
#include "update/update_dialog_values.h"
#include "update/update_image.h"
#include "update/update_prompt.h"

namespace tarvik {

// The software update's own state: what the update dialog holds, the image
// being sent and how far it got, and the boot loader's answer.
struct CSoftwareUpdate {
    // Asks for the image in the update dialog and reads it whole; false,
    // after a message, when the user cancels or the file will not do: its
    // checksum does not match its bytes, or it is made for hardware other
    // than `deviceHardwareVersion` (when a login has read it).
    bool LoadImage(CUpdatePrompt& dialog, CMessageBoxes& messages,
                   std::optional<std::uint8_t> deviceHardwareVersion);
    // Drops the image and closes the progress window, whatever ended the update.
    void Release(CProgressWindows& progress);

    CUpdateDialogValues m_updateDlg;
    bool m_updateProgressShown = false;
    bool m_updateCancel = false;  // the update progress window's Cancel
    int m_progressPercent = 0;
    UpdateImageHeader m_imageHeader;
    std::vector<std::uint8_t> m_updateImage;  // empty when no image is held
    // The SHA-256 of the image file's bytes as the last load read them,
    // lower-case hex: what a history keeps of the file sent.
    std::string m_imageFileSha256;
    std::uint32_t m_updateOffset = 0;
    CBootInfo m_bootInfo;
    // The device has left its application for its boot loader (it was sent
    // UC) and no update has been completed since: an update that ends now
    // leaves it without software, and only another update brings it back.
    bool m_deviceInBootLoader = false;
    // An update ended with the device in its boot loader and the technician
    // has not been told yet.
    bool m_recoveryAdviceDue = false;
};

// What the technician is told when an update ended with the device in its
// boot loader, in the window and on the command line alike. In a new run of
// either program the device answers no login, so each has its own way.
constexpr const char* kBootLoaderRecoveryAdvice =
    "The device was left in its boot loader without complete software.\n"
    "Run the update again with the same file to recover it.\n"
    "In a new run of the window: Login (it gets no answer), then Update, and OK when asked "
    "whether the device is in its boot loader.\n"
    "In a new run of the command line: tarvik-cli update FILE --in-boot-loader "
    "--boot-password N --magic N";

}  // namespace tarvik

#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/session_host.h"
#include "update/update_image.h"

namespace tarvik {

// The software update's own state: what the update dialog holds, the image
// being sent and how far it got, and the boot loader's answer.
struct CSoftwareUpdate {
    // Asks for the image in the update dialog and reads it whole; false,
    // after a message, when the user cancels or the file will not do.
    bool LoadImage(CSessionHost& host);
    // Drops the image and closes the progress window, whatever ended the update.
    void Release(CSessionHost& host);

    CUpdateDialogValues m_updateDlg;
    bool m_updateProgressShown = false;
    bool m_updateCancel = false;  // the update progress window's Cancel
    int m_progressPercent = 0;
    UpdateImageHeader m_imageHeader;
    std::vector<std::uint8_t> m_updateImage;  // empty when no image is held
    std::uint32_t m_updateOffset = 0;
    CBootInfo m_bootInfo;
    // The boot loader answered UC for this update: the device has left its
    // application, so an update that fails from here on leaves it without one.
    bool m_bootLoaderAnswered = false;
};

}  // namespace tarvik

// The software update: UC checks the image against the boot loader, US
// announces it, UD sends it a few bytes at a time, UE ends it.
#include "update/update_sequence.h"

#include <algorithm>
#include <cstdio>

#include "engine/step_context.h"
#include "engine/timer_ids.h"
#include "protocol/boot_loader_answers.h"
#include "update/software_update.h"
#include "update/update_messages.h"

namespace tarvik {
namespace {

// The most data bytes one UD command carries.
constexpr std::uint32_t kMaxBytesPerDataCommand = 32;

// Why the image cannot go into this device; empty when it can. Areas are
// added up in 64 bits so that no sum wraps around.
std::string ImageRefusal(const CBootInfo& boot, const UpdateImageHeader& image,
                         std::uint32_t typedPassword) {
    const std::uint64_t imageStart = image.startAddress;
    const std::uint64_t imageEnd = imageStart + image.imageSize;
    if (imageStart < std::uint64_t{boot.bootLoaderStart} + boot.bootLoaderSize) {
        return UpdateErrorMessage(kImageOverlap);
    }
    if (imageStart < boot.applicationStart ||
        imageEnd > std::uint64_t{boot.applicationStart} + boot.applicationSize) {
        return UpdateErrorMessage(kImageTooBig);
    }
    if (boot.bootPassword != typedPassword) {
        return UpdateErrorMessage(kInvalidPassword);
    }
    if (boot.deviceHardwareVersion != image.hardwareVersion) {
        return IncompatibleHardwareMessage(boot.deviceHardwareVersion, image.hardwareVersion);
    }
    if (boot.bytesPerCommand == 0) {
        // Without this the data step would repeat forever without progress.
        return "Update Error:\nThe boot loader accepts no image bytes";
    }
    return {};
}

}  // namespace

bool OnUC(CSoftwareUpdate& update, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (message.Length() == 0) {
        // The application answers with nothing before it restarts into its
        // boot loader; the tool then waits for the boot loader to come back.
        context.WaitForReattach(kReattachWaitMs);
        return true;
    }
    update.m_bootInfo = ReadBootInfo(message);
    const std::string refusal =
        ImageRefusal(update.m_bootInfo, update.m_imageHeader,
                     static_cast<std::uint32_t>(update.m_updateDlg.m_bootLoaderPassword));
    if (!refusal.empty()) {
        context.Messages().ShowMessage(refusal);
        return false;
    }
    return true;
}

bool BuildUS(CSoftwareUpdate& update, CStepContext&, std::string& commandText) {
    // The boot loader takes an announced image from its first byte; after a
    // re-plug it has forgotten every byte sent before.
    update.m_updateOffset = 0;
    const UpdateImageHeader& image = update.m_imageHeader;
    char text[48];
    std::snprintf(text, sizeof text, "US  %08x %08x %04x", image.startAddress, image.imageSize,
                  unsigned{image.checksum});
    commandText = text;
    return true;
}

bool OnUS(CSoftwareUpdate& update, CStepContext& context, const CTstMsg&, const std::string&) {
    if (!update.m_updateProgressShown) {
        context.Progress().ShowProgressWindow(EProgressWindow::Update);
        update.m_updateProgressShown = true;
        update.m_updateCancel = false;
    }
    // An announcement after a re-plug keeps the window and a Cancel pressed
    // meanwhile; the bar starts again with the image.
    update.m_progressPercent = 0;
    context.Progress().SetProgressText(EProgressWindow::Update, UpdateProgressText(0));
    return true;
}

bool BuildUD(CSoftwareUpdate& update, CStepContext& context, std::string& commandText) {
    if (update.m_updateCancel) {
        context.Messages().ShowMessage("Update canceled");
        update.m_updateCancel = false;
        context.SendCommand("UA");
        return false;
    }
    const std::uint32_t imageSize = update.m_imageHeader.imageSize;
    // An address argument must start with a digit, or the command parser takes
    // it for a symbol name: the leading 0 keeps addresses from 0xA0000000 on
    // sendable and leaves the frame as it was.
    char text[16];
    std::snprintf(text, sizeof text, "UD  0%08x",
                  update.m_imageHeader.startAddress + update.m_updateOffset);
    commandText = text;
    // A UD command carries no more than 32 bytes, whatever the boot loader takes.
    const std::uint32_t bytesPerCommand =
        std::min<std::uint32_t>(update.m_bootInfo.bytesPerCommand, kMaxBytesPerDataCommand);
    for (std::uint32_t added = 0; added < bytesPerCommand && update.m_updateOffset < imageSize;
         ++added) {
        std::snprintf(text, sizeof text, " %02X",
                      unsigned{update.m_updateImage[update.m_updateOffset]});
        commandText += text;
        ++update.m_updateOffset;
    }
    const auto percent = static_cast<int>(std::uint64_t{update.m_updateOffset} * 100 / imageSize);
    if (percent > update.m_progressPercent) {
        context.Progress().SetProgress(EProgressWindow::Update, percent);
        context.Progress().SetProgressText(EProgressWindow::Update, UpdateProgressText(percent));
        update.m_progressPercent = percent;
    }
    return true;
}

bool OnUD(CSoftwareUpdate& update, CStepContext& context, const CTstMsg&, const std::string&) {
    if (update.m_updateOffset < update.m_imageHeader.imageSize) {
        // Send the next bytes with the same step.
        context.RepeatCurrentStep();
    } else if (update.m_updateProgressShown) {
        context.Progress().CloseProgressWindow(EProgressWindow::Update);
        update.m_updateProgressShown = false;
    }
    return true;
}

bool OnUE(CSoftwareUpdate& update, CStepContext& context, const CTstMsg&, const std::string&) {
    // The boot loader took the image and starts the new application.
    update.m_deviceInBootLoader = false;
    context.MarkSucceeded();
    context.EndSequence();
    context.Messages().ShowMessage("Update completed successfully");
    return true;
}

}  // namespace tarvik

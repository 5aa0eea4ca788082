// The software update: UC checks the image against the boot loader, US
// announces it, UD sends it a few bytes at a time, UE ends it.
#include "update/update_sequence.h"

#include <algorithm>
#include <cstdio>

#include "app/tarvik_session.h"
#include "engine/device_error_report.h"
#include "protocol/byte_order.h"

namespace tarvik {
namespace {

// The application answers UC with nothing before it restarts into its boot
// loader; the tool then waits this long for the boot loader to come back.
constexpr std::uint32_t kReattachWaitMs = 5000;
// The most data bytes one UD command carries.
constexpr std::uint32_t kMaxBytesPerDataCommand = 32;

enum EUpdateError : std::uint32_t {
    kImageOverlap = 1,
    kImageTooBig = 2,
    kInvalidPassword = 7,
    kIncompatibleHardware = 9,
};

std::string UpdateErrorMessage(std::uint32_t number) {
    return std::string("Update Error:\n") + UpdateErrorText(number);
}

CBootInfo ParseBootInfo(const CTstMsg& message) {
    CBootInfo info;
    info.bootLoaderStart = ReadLE32(message, 4);
    info.bootLoaderSize = ReadLE32(message, 8);
    info.applicationStart = ReadLE32(message, 12);
    info.applicationSize = ReadLE32(message, 16);
    info.bootPassword = ReadLE32(message, 20);
    info.bytesPerCommand = message.Payload(26);
    info.deviceHardwareVersion = message.Payload(27);
    return info;
}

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
        char versions[64];
        std::snprintf(versions, sizeof versions, "This device: %u   .bup file: %u",
                      unsigned{boot.deviceHardwareVersion}, image.hardwareVersion);
        return UpdateErrorMessage(kIncompatibleHardware) + "\n" + versions;
    }
    if (boot.bytesPerCommand == 0) {
        // Without this the data step would repeat forever without progress.
        return "Update Error:\nThe boot loader accepts no image bytes";
    }
    return {};
}

}  // namespace

bool OnUC(CTarvikSession& session, const CTstMsg& message, const std::string& /*text*/) {
    if (message.Length() == 0) {
        session.m_reattachDelay = kReattachWaitMs;
        return true;
    }
    session.m_bootInfo = ParseBootInfo(message);
    const std::string refusal =
        ImageRefusal(session.m_bootInfo, session.m_imageHeader,
                     static_cast<std::uint32_t>(session.m_updateDlg.m_bootLoaderPassword));
    if (!refusal.empty()) {
        session.Host().ShowMessage(refusal);
        return false;
    }
    return true;
}

bool BuildUS(CTarvikSession& session, std::string& commandText) {
    const UpdateImageHeader& image = session.m_imageHeader;
    char text[48];
    std::snprintf(text, sizeof text, "US  %08x %08x %04x", image.startAddress, image.imageSize,
                  unsigned{image.checksum});
    commandText = text;
    return true;
}

bool OnUS(CTarvikSession& session, const CTstMsg& /*message*/, const std::string& /*text*/) {
    if (!session.m_updateProgressShown) {
        session.Host().ShowProgressWindow(EProgressWindow::Update);
        session.m_updateProgressShown = true;
    }
    session.m_progressPercent = 0;
    session.m_updateCancel = false;
    return true;
}

bool BuildUD(CTarvikSession& session, std::string& commandText) {
    CSessionHost& host = session.Host();
    if (session.m_updateCancel) {
        host.ShowMessage("Update canceled");
        session.m_updateCancel = false;
        session.SendCommand("UA");
        return false;
    }
    const std::uint32_t imageSize = session.m_imageHeader.imageSize;
    // An address argument must start with a digit, or the command parser takes
    // it for a symbol name: the leading 0 keeps addresses from 0xA0000000 on
    // sendable and leaves the frame as it was.
    char text[16];
    std::snprintf(text, sizeof text, "UD  0%08x",
                  session.m_imageHeader.startAddress + session.m_updateOffset);
    commandText = text;
    // A UD command carries no more than 32 bytes, whatever the boot loader takes.
    const std::uint32_t bytesPerCommand =
        std::min<std::uint32_t>(session.m_bootInfo.bytesPerCommand, kMaxBytesPerDataCommand);
    for (std::uint32_t added = 0; added < bytesPerCommand && session.m_updateOffset < imageSize;
         ++added) {
        std::snprintf(text, sizeof text, " %02X",
                      unsigned{session.m_updateImage[session.m_updateOffset]});
        commandText += text;
        ++session.m_updateOffset;
    }
    const auto percent = static_cast<int>(std::uint64_t{session.m_updateOffset} * 100 / imageSize);
    if (percent > session.m_progressPercent) {
        host.SetProgress(EProgressWindow::Update, percent);
        session.m_progressPercent = percent;
    }
    return true;
}

bool OnUD(CTarvikSession& session, const CTstMsg& /*message*/, const std::string& /*text*/) {
    if (session.m_updateOffset < session.m_imageHeader.imageSize) {
        // Send the next bytes with the same step.
        session.RepeatCurrentStep();
    } else if (session.m_updateProgressShown) {
        session.Host().CloseProgressWindow(EProgressWindow::Update);
        session.m_updateProgressShown = false;
    }
    return true;
}

bool OnUE(CTarvikSession& session, const CTstMsg& /*message*/, const std::string& /*text*/) {
    session.m_sequenceSucceeded = true;
    session.EndSequence();
    session.Host().ShowMessage("Update completed successfully");
    return true;
}

}  // namespace tarvik

#include "support/every_step_setup.h"

#include "update/update_image_file.h"

namespace tarvik::test {

sim::CWardpostProfile EveryStepDevice() {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.events.clear();
    for (std::uint32_t i = 0; i < kEveryStepEvents; ++i) {
        // Type, then day and hour that differ from record to record.
        profile.events.push_back(i % 7 | 24u << 4 | 2u << 10 | (1 + i) << 14 | i << 19);
    }
    profile.counters[7] += kEveryStepEvents;  // the total the progress bar divides by
    profile.bootLoader.bytesPerCommand = 32;
    return profile;
}

std::vector<std::uint8_t> EveryStepImage() {
    return ImageBytes(kEveryStepImageSize);
}

std::string EveryStepImageFile() {
    UpdateImageHeader header;
    header.hardwareVersion = 2;
    header.startAddress = kEveryStepImageStart;
    header.imageSize = static_cast<std::uint32_t>(kEveryStepImageSize);
    header.magicNumber = kEveryStepMagic;
    header.checksum = ImageChecksum(EveryStepImage());
    return UpdateImageFileBytes(header, EveryStepImage());
}

void StartAsItsCommand(CVirtualBench& bench, int sequence, const std::string& imagePath,
                       const std::string& modificationPath) {
    CTarvikSession& session = bench.session;
    switch (sequence) {
        case kEventsReadoutSequence:
            session.ReadEvents();
            break;
        case kModificationSequence:
            bench.host.chosenModificationFile = modificationPath;
            session.Modify();
            break;
        case kSoftwareUpdateSequence:
            bench.host.updateDialogEntry = CUpdateDialogValues{
                imagePath, kEveryStepBootPassword, static_cast<std::int32_t>(kEveryStepMagic)};
            session.Update();
            break;
        case kSetPasswordSequence:
            session.Passwords().m_newPassword = "newpass1";
            session.Engine().StartSequence(sequence);
            break;
        default:
            session.Engine().StartSequence(sequence);
            break;
    }
}

}  // namespace tarvik::test

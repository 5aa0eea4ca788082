#include "support/every_step_setup.h"

#include <map>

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
    const std::vector<std::uint8_t> image = EveryStepImage();
    return UpdateImageFileBytes(ValidHeaderFor(image, kEveryStepMagic, kEveryStepImageStart),
                                image);
}

void StartAsItsCommand(CVirtualBench& bench, int sequence, const std::string& imagePath,
                       const std::string& modificationPath) {
    // The commands that open or ask for a file before they start their
    // sequence; the rest are started directly.
    static const std::map<int, void (*)(CTarvikSession&)> kStartedByCommand = {
        {kEventsReadoutSequence, [](CTarvikSession& session) { session.ReadEvents(); }},
        {kModificationSequence, [](CTarvikSession& session) { session.Modify(); }},
        {kSoftwareUpdateSequence, [](CTarvikSession& session) { session.Update(); }},
    };
    // What each of them finds when it asks.
    bench.host.chosenModificationFile = modificationPath;
    bench.host.updateDialogEntry = CUpdateDialogValues{imagePath, kEveryStepBootPassword,
                                                       static_cast<std::int32_t>(kEveryStepMagic)};
    bench.session.Passwords().m_newPassword = "newpass1";
    const auto command = kStartedByCommand.find(sequence);
    if (command != kStartedByCommand.end()) {
        command->second(bench.session);
    } else {
        bench.session.StartSequence(sequence);
    }
}

}  // namespace tarvik::test

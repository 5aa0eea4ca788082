// The Update and Modify buttons, each handing a file to its sequence, and
// command texts of the technician's own.
#include "app/tarvik_session.h"

#include "files/file_error_lines.h"
#include "interfaces/message_boxes.h"

#include <optional>
#include <string>

namespace tarvik {

namespace {

constexpr const char* kBootLoaderQuestion =
    "The device did not answer the last login.\n"
    "Is it in its boot loader, after an update that did not complete?\n"
    "OK updates it there, without a login.";
constexpr const char* kBootLoaderQuestionCaption = "Update a device in its boot loader";

// Passes messages on to the technician and keeps the last one, for the
// service log to hear why a file was refused.
class CNotedMessages : public CMessageBoxes {
public:
    explicit CNotedMessages(CMessageBoxes& shown) : m_shown(shown) {}
    void ShowMessage(const std::string& text) override {
        last = text;
        m_shown.ShowMessage(text);
    }

    std::string last;

private:
    CMessageBoxes& m_shown;
};

}  // namespace

CCommandOutcome CTarvikSession::UpdateStepsWouldRun() {
    // A device that an update left in its boot loader answers no login.
    if (!m_fields.m_loggedIn && !m_update.m_deviceInBootLoader) {
        return Refuse(ERefusal::NotLoggedIn,
                      "Please do a Login first. \nThe update needs the device's software version, "
                      "which the login reads.");
    }
    // Skipped steps would leave the device in its boot loader with nothing sent.
    const unsigned needed = Sequence(kSoftwareUpdateSequence).SoftwareVersionNeeded();
    const unsigned version = DeviceSoftwareVersion();
    if (version < needed) {
        return Refuse(ERefusal::SoftwareTooOld,
                      "The update needs device software version " + std::to_string(needed) +
                          " or later; this device has version " + std::to_string(version) + ".");
    }
    return {};
}

CCommandOutcome CTarvikSession::Update() {
    m_command = EServiceAction::SoftwareUpdate;
    // A second Update while one runs would replace the image being sent: the
    // engine refuses it before anything is loaded.
    if (Running(kSoftwareUpdateSequence)) {
        StartSequence(kSoftwareUpdateSequence);
        return {ERefusal::NotStarted, {}};
    }
    // Neither the update dialog nor the boot loader question is worth
    // opening for a device that is not there.
    if (CCommandOutcome refused = RequireDevice(); refused.Refused()) {
        return refused;
    }
    if (m_fields.m_loggedIn) {
        // The login was answered by the application, not a boot loader.
        m_update.m_deviceInBootLoader = false;
    } else if (!m_update.m_deviceInBootLoader && m_lastLoginUnanswered) {
        const std::uint32_t connection = m_transport.ConnectionNumber();
        if (!m_host.Confirm(kBootLoaderQuestion, kBootLoaderQuestionCaption)) {
            return {ERefusal::Cancelled, {}};
        }
        if (CCommandOutcome refused = SameDeviceAfterModal(connection); refused.Refused()) {
            return refused;
        }
        return UpdateInBootLoader();
    }
    return StartUpdate();
}

CCommandOutcome CTarvikSession::UpdateInBootLoader() {
    m_command = EServiceAction::SoftwareUpdate;
    const bool known = m_update.m_deviceInBootLoader;
    m_update.m_deviceInBootLoader = true;
    CCommandOutcome outcome = StartUpdate();
    if (outcome.Refused()) {
        // Only an update under way holds to the technician's word.
        m_update.m_deviceInBootLoader = known;
    }
    return outcome;
}

CCommandOutcome CTarvikSession::StartUpdate() {
    if (CCommandOutcome refused = UpdateStepsWouldRun(); refused.Refused()) {
        return refused;
    }
    const std::uint32_t connection = m_transport.ConnectionNumber();
    // What a login read of the device; a boot loader answers no login.
    const std::optional<std::uint8_t> hardwareVersion =
        m_fields.m_loggedIn ? std::optional<std::uint8_t>(Device().hardwareVersion) : std::nullopt;
    CNotedMessages messages(m_host);
    if (!m_update.LoadImage(m_host, messages, hardwareVersion)) {
        // Cancelled in the update dialog, or the image refused with its reason.
        ReportRefusal(messages.last);
        return {ERefusal::FileRefused, {}};
    }
    m_update.m_updateOffset = 0;
    m_update.m_updateCancel = false;
    CCommandOutcome outcome = SameDeviceAfterModal(connection);
    if (outcome.Started() && !StartSequence(kSoftwareUpdateSequence)) {
        outcome = {ERefusal::NotStarted, {}};
    }
    if (outcome.Started()) {
        // The application restarts into its boot loader on UC, answered or
        // not: from here on an update that ends leaves the device there.
        m_update.m_deviceInBootLoader = true;
    } else {
        // Refused, or UC could not be sent: the image is not needed.
        m_update.Release(m_host);
    }
    ShowRecoveryAdviceIfDue();
    return outcome;
}

CCommandOutcome CTarvikSession::SendGuardedSteps(CSteps steps) {
    m_command = EServiceAction::CommandsSent;
    if (CCommandOutcome refused = PassWriteGates(); refused.Refused()) {
        return refused;
    }
    // What each step sends is kept for the service log as it is built.
    for (SequenceStep& step : steps) {
        if (step.endMark) {
            continue;
        }
        step.builder = [this, build = std::move(step.builder), text = step.commandText](
                           CStepContext& context, std::string& commandText) {
            if (!build) {
                commandText = text;
            } else if (!build(context, commandText)) {
                return false;
            }
            m_commandTextsSent.push_back(commandText);
            return true;
        };
    }
    CSequence sequence;
    sequence.number = kTechnicianStepsNumber;
    sequence.steps = std::move(steps);
    sequence.activity = "Sending commands";
    return {Start(std::move(sequence)) ? ERefusal::None : ERefusal::NotStarted, {}};
}

CCommandOutcome CTarvikSession::Modify() {
    m_command = EServiceAction::ModificationSent;
    if (CCommandOutcome refused = RequireLogin(); refused.Refused()) {
        return refused;
    }
    // A second Modify while one runs would take over its file: the engine
    // refuses it before anything is opened.
    if (Running(kModificationSequence)) {
        StartSequence(kModificationSequence);
        return {ERefusal::NotStarted, {}};
    }
    const std::uint32_t connection = m_transport.ConnectionNumber();
    std::string path;
    if (!m_host.ChooseModificationFile(path)) {
        return {ERefusal::Cancelled, {}};
    }
    if (CCommandOutcome refused = SameDeviceAfterModal(connection); refused.Refused()) {
        return refused;
    }
    if (CCommandOutcome refused = RequireLogin(); refused.Refused()) {
        return refused;
    }
    if (std::string why; !m_modification.Open(path, why)) {
        // The folder and the reason, when one is known, on lines of their own.
        return Refuse(ERefusal::FileRefused, "Unable to open file " + path +
                                                 FolderLine(FolderOf(path)) +
                                                 (why.empty() ? "" : "\n" + why));
    }
    if (!m_modification.ReadNextLine()) {
        m_modification.Close();
        return Refuse(ERefusal::FileRefused, "No modifications found in file " + path);
    }
    if (!StartSequence(kModificationSequence)) {
        // Refused because another sequence runs: the file is not needed.
        m_modification.Close();
        return {ERefusal::NotStarted, {}};
    }
    return {};
}

}  // namespace tarvik

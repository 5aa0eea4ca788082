// The Update and Modify buttons, each handing a file to its sequence, and
// command texts of the technician's own.
#include "app/tarvik_session.h"

#include <string>

namespace tarvik {

namespace {

constexpr const char* kBootLoaderQuestion =
    "The device did not answer the last login.\n"
    "Is it in its boot loader, after an update that did not complete?\n"
    "OK updates it there, without a login.";
constexpr const char* kBootLoaderQuestionCaption = "Update a device in its boot loader";

}  // namespace

bool CTarvikSession::UpdateStepsWouldRun() {
    // A device that an update left in its boot loader answers no login.
    if (!m_fields.m_loggedIn && !m_update.m_deviceInBootLoader) {
        m_host.ShowMessage(
            "Please do a Login first. \nThe update needs the device's software version, which the "
            "login reads.");
        return false;
    }
    // Skipped steps would leave the device in its boot loader with nothing sent.
    const unsigned needed = Sequence(kSoftwareUpdateSequence).SoftwareVersionNeeded();
    const unsigned version = DeviceSoftwareVersion();
    if (version < needed) {
        m_host.ShowMessage("The update needs device software version " + std::to_string(needed) +
                           " or later; this device has version " + std::to_string(version) + ".");
        return false;
    }
    return true;
}

void CTarvikSession::Update() {
    // A second Update while one runs would replace the image being sent: the
    // engine refuses it before anything is loaded.
    if (Running(kSoftwareUpdateSequence)) {
        StartSequence(kSoftwareUpdateSequence);
        return;
    }
    if (m_fields.m_loggedIn) {
        // The login was answered by the application, not a boot loader.
        m_update.m_deviceInBootLoader = false;
    } else if (!m_update.m_deviceInBootLoader && m_lastLoginUnanswered) {
        const std::uint32_t connection = m_transport.ConnectionNumber();
        if (m_host.Confirm(kBootLoaderQuestion, kBootLoaderQuestionCaption) &&
            SameDeviceAfterModal(connection)) {
            UpdateInBootLoader();
        }
        return;
    }
    StartUpdate();
}

void CTarvikSession::UpdateInBootLoader() {
    const bool known = m_update.m_deviceInBootLoader;
    m_update.m_deviceInBootLoader = true;
    if (!StartUpdate()) {
        // Only an update under way holds to the technician's word.
        m_update.m_deviceInBootLoader = known;
    }
}

bool CTarvikSession::StartUpdate() {
    if (!UpdateStepsWouldRun()) {
        return false;
    }
    const std::uint32_t connection = m_transport.ConnectionNumber();
    if (!m_update.LoadImage(m_host, m_host)) {
        return false;
    }
    m_update.m_updateOffset = 0;
    m_update.m_updateCancel = false;
    const bool started = SameDeviceAfterModal(connection) && StartSequence(kSoftwareUpdateSequence);
    if (started) {
        // The application restarts into its boot loader on UC, answered or
        // not: from here on an update that ends leaves the device there.
        m_update.m_deviceInBootLoader = true;
    } else {
        // Refused, or UC could not be sent: the image is not needed.
        m_update.Release(m_host);
    }
    ShowRecoveryAdviceIfDue();
    return started;
}

void CTarvikSession::SendGuardedSteps(CSteps steps) {
    const std::uint32_t connection = m_transport.ConnectionNumber();
    if (!RequireLogin() || !PassPasswordGate() || !SameDeviceAfterModal(connection) ||
        !RequireLogin()) {
        return;
    }
    CSequence sequence;
    sequence.number = kTechnicianStepsNumber;
    sequence.steps = std::move(steps);
    m_engine.Start(std::move(sequence));
}

void CTarvikSession::Modify() {
    if (!RequireLogin()) {
        return;
    }
    // A second Modify while one runs would take over its file: the engine
    // refuses it before anything is opened.
    if (Running(kModificationSequence)) {
        StartSequence(kModificationSequence);
        return;
    }
    const std::uint32_t connection = m_transport.ConnectionNumber();
    std::string path;
    if (!m_host.ChooseModificationFile(path) || !SameDeviceAfterModal(connection) ||
        !RequireLogin()) {
        return;
    }
    if (std::string why; !m_modification.Open(path, why)) {
        // The reason, when one is known, on a line of its own.
        m_host.ShowMessage("Unable to open file " + path + (why.empty() ? "" : "\n" + why));
        return;
    }
    if (!m_modification.ReadNextLine()) {
        m_modification.Close();
        m_host.ShowMessage("No modifications found in file " + path);
        return;
    }
    if (!StartSequence(kModificationSequence)) {
        // Refused because another sequence runs: the file is not needed.
        m_modification.Close();
    }
}

}  // namespace tarvik

// The Update and Modify buttons, each handing a file to its sequence, and
// command texts of the technician's own.
#include "app/tarvik_session.h"

namespace tarvik {

void CTarvikSession::Update() {
    // A second Update while one runs would replace the image being sent: the
    // engine refuses it before anything is loaded.
    if (m_engine.ActiveSequence() == kSoftwareUpdateSequence) {
        m_engine.StartSequence(kSoftwareUpdateSequence);
        return;
    }
    if (!m_update.LoadImage(m_host)) {
        return;
    }
    m_update.m_updateOffset = 0;
    m_update.m_bootLoaderAnswered = false;
    if (!m_engine.StartSequence(kSoftwareUpdateSequence)) {
        // Refused because another sequence runs: the image is not needed.
        m_update.Release(m_host);
    }
}

void CTarvikSession::SendGuardedSteps(CSequence steps) {
    if (!RequireLogin() || !PassPasswordGate()) {
        return;
    }
    m_engine.StartSteps(std::move(steps));
}

void CTarvikSession::Modify() {
    if (!RequireLogin()) {
        return;
    }
    // A second Modify while one runs would take over its file: the engine
    // refuses it before anything is opened.
    if (m_engine.ActiveSequence() == kModificationSequence) {
        m_engine.StartSequence(kModificationSequence);
        return;
    }
    std::string path;
    if (!m_host.ChooseModificationFile(path)) {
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
    if (!m_engine.StartSequence(kModificationSequence)) {
        // Refused because another sequence runs: the file is not needed.
        m_modification.Close();
    }
}

}  // namespace tarvik

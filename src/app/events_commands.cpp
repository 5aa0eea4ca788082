// The Events group's buttons: read the event memory into a file, and clear it.
#include "app/tarvik_session.h"

namespace tarvik {
namespace {

constexpr const char* kNotEnabled = "This feature is not enabled";

}  // namespace

void CTarvikSession::ReadEvents() {
    if (Running(kEventsReadoutSequence)) {
        return;
    }
    if (!RequireLogin()) {
        return;
    }
    if (m_fields.m_eventsReadout == 0) {
        m_host.ShowMessage(kNotEnabled);
        return;
    }
    if (!m_readout.m_readoutProgressShown) {
        m_host.ShowProgressWindow(EProgressWindow::Readout);
        m_readout.m_readoutProgressShown = true;
    }
    m_readout.Reset();
    if (!StartSequence(kEventsReadoutSequence)) {
        // Also when another sequence runs: a readout that never started must
        // not leave its progress window behind.
        m_readout.Close(m_host, m_host);
    }
}

void CTarvikSession::ClearEvents() {
    const auto allowed = [this] {
        if (!RequireLogin()) {
            return false;
        }
        if (m_fields.m_eventsReadout == 0) {
            m_host.ShowMessage(kNotEnabled);
            return false;
        }
        if (!m_fields.m_eventsRead) {
            m_host.ShowMessage("Please do a readout before clearing");
            return false;
        }
        return true;
    };
    ConfirmedClear(allowed, "Do you really want to clear all events?\nThis can not be undone",
                   "Clear all events", kClearEventsSequence);
}

}  // namespace tarvik

// The Events group's buttons: read the event memory into a file, and clear it.
#include "app/tarvik_session.h"
#include "device/readout_progress.h"

namespace tarvik {
namespace {

constexpr const char* kNotEnabled = "This feature is not enabled";

}  // namespace

CCommandOutcome CTarvikSession::ReadEvents() {
    m_command = EServiceAction::EventsReadout;
    if (Running(kEventsReadoutSequence)) {
        return {ERefusal::NotStarted, {}};
    }
    if (CCommandOutcome refused = RequireLogin(); refused.Refused()) {
        return refused;
    }
    if (m_fields.m_eventsReadout == 0) {
        return Refuse(ERefusal::NotEnabled, kNotEnabled);
    }
    if (!m_readout.m_readoutProgressShown) {
        m_host.ShowProgressWindow(EProgressWindow::Readout);
        m_readout.m_readoutProgressShown = true;
    }
    m_readout.Reset();
    m_host.SetProgressText(EProgressWindow::Readout, ReadoutProgressText(m_readout));
    if (!StartSequence(kEventsReadoutSequence)) {
        // Also when another sequence runs: a readout that never started must
        // not leave its progress window behind.
        m_readout.Close(m_host, m_host);
        return {ERefusal::NotStarted, {}};
    }
    return {};
}

CCommandOutcome CTarvikSession::ClearEvents() {
    m_command = EServiceAction::EventsCleared;
    const auto allowed = [this]() -> CCommandOutcome {
        if (CCommandOutcome refused = RequireLogin(); refused.Refused()) {
            return refused;
        }
        if (m_fields.m_eventsReadout == 0) {
            return Refuse(ERefusal::NotEnabled, kNotEnabled);
        }
        if (!m_fields.m_eventsRead) {
            return Refuse(ERefusal::NotReadFirst, "Please do a readout before clearing");
        }
        return {};
    };
    // The device's events clear erases its counters as well.
    return ConfirmedClear(allowed,
                          "Do you really want to clear all events?\nThis can not be undone\n"
                          "The counters are cleared with the events.",
                          "Clear all events", kClearEventsSequence);
}

}  // namespace tarvik

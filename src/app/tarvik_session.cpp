#include "app/tarvik_session.h"

#include "engine/timer_ids.h"

namespace tarvik {

CTarvikSession::CTarvikSession(CSessionHost& host, CTransport& transport, CSettings settings,
                               const SequenceTable& sequences)
    : m_host(host),
      m_transport(transport),
      m_settings(std::move(settings)),
      m_sequences(sequences) {}

void CTarvikSession::Initialize() {
    // Newer devices make the blink and pause settings editable at login.
    m_host.SetBlinkFieldsEditable(false);
    StartTimer(m_pollTimer, kPollTimer, kPollPeriodMs);
    m_host.FieldsToControls();
}

}  // namespace tarvik

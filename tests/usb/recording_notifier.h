#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/transport_notifier.h"

namespace tarvik::test {

// Keeps what the transport told the user and the developer. Traces come from
// the receive thread as well, so everything is kept under a lock.
class CRecordingNotifier : public CTransportNotifier {
public:
    // Stands for the exclamation sound among the messages.
    static constexpr char kBeep[] = "<beep>";

    void ShowMessage(const std::string& text) override;
    void Beep() override { ShowMessage(kBeep); }
    void Trace(const std::string& line) override;

    // Messages shown and beeps, in order.
    std::vector<std::string> Messages() const;
    std::vector<std::string> Traces() const;
    // Waits, within a generous bound, until the line has been traced.
    bool WaitForTrace(const std::string& line);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_traced;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_traces;
};

}  // namespace tarvik::test

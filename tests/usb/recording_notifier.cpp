/*
 * Records user messages and developer traces in order under one mutex. Only Trace signals the
 * condition variable, so WaitForTrace re-checks the whole list of traces each time a new line
 * arrives.
 */
#include "recording_notifier.h"

#include <algorithm>
#include <chrono>

namespace tarvik::test {

void CRecordingNotifier::ShowMessage(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(text);
}

void CRecordingNotifier::Trace(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_traces.push_back(line);
    m_traced.notify_all();
}

std::vector<std::string> CRecordingNotifier::Messages() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<std::string> CRecordingNotifier::Traces() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_traces;
}

// The line must match a whole trace exactly, including any trailing newline; returns false if it
// has not appeared after 10 seconds.
bool CRecordingNotifier::WaitForTrace(const std::string& line) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_traced.wait_for(lock, std::chrono::seconds(10), [&] {
        return std::find(m_traces.begin(), m_traces.end(), line) != m_traces.end();
    });
}

}  // namespace tarvik::test

/*
 * Opens a device history for one command run and passes sessions to it to record. Open must come
 * first; when it chose no location, Record does nothing.
 */
#include "history_recording.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "history/session_history.h"

namespace tarvik::cli {

struct CHistoryRecording::Opened {
    std::unique_ptr<history::CSessionHistory> history;
};

CHistoryRecording::CHistoryRecording() = default;
CHistoryRecording::~CHistoryRecording() = default;

bool CHistoryRecording::Open(const GlobalOptions& options,
                             std::function<void(const std::string&)> warn, std::string& error) {
    // The choice may leave this empty, meaning no history for this run; that still counts as
    // success.
    std::optional<history::CHistoryLocation> where;
    if (!history::ChooseHistoryLocation(options.history, options.noHistory, std::getenv, where,
                                        error)) {
        return false;
    }
    if (where) {
        m_opened = std::make_unique<Opened>();
        m_opened->history = history::CSessionHistory::Open(
            *where, history::LocalRecordingContext(TARVIK_VERSION), std::move(warn));
    }
    return true;
}

void CHistoryRecording::Record(CTarvikSession& session) {
    // The history itself is checked too, since opening it may have given none.
    if (m_opened && m_opened->history) {
        m_opened->history->Record(session);
    }
}

}  // namespace tarvik::cli

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "history/history_location.h"
#include "history/history_recorder.h"
#include "history/history_store.h"

namespace tarvik {
class CTarvikSession;
}

namespace tarvik::history {

// Where a run records: the location named (--history, else TARVIK_HISTORY),
// else the default file; none when recording is off. False, with a text for
// the technician, when what is named is no location.
bool ChooseHistoryLocation(const std::string& named, bool off,
                           const CEnvironmentLookup& environment,
                           std::optional<CHistoryLocation>& where, std::string& error);

// Who records on this PC: the OS user, the host's name and the tool's version.
CRecordingContext LocalRecordingContext(const std::string& toolVersion);

// A front end's history for one run: the store, open, and a recorder that
// the session reports to and hands its readouts' records to.
class CSessionHistory {
public:
    // Opens the history and records the session into it from now on. Null,
    // after one warning, when it cannot be opened: the device work goes on
    // without a history.
    static std::unique_ptr<CSessionHistory> Start(const CHistoryLocation& where,
                                                  CTarvikSession& session,
                                                  CRecordingContext context,
                                                  std::function<void(const std::string&)> warn);
    // The session reports nowhere from then on; what is still unwritten is
    // tried a last time.
    ~CSessionHistory();
    CSessionHistory(const CSessionHistory&) = delete;
    CSessionHistory& operator=(const CSessionHistory&) = delete;

    CHistoryStore& Store() { return *m_store; }

private:
    CSessionHistory(CTarvikSession& session, std::unique_ptr<CHistoryStore> store,
                    CRecordingContext context, std::function<void(const std::string&)> warn);

    CTarvikSession& m_session;
    std::unique_ptr<CHistoryStore> m_store;
    std::unique_ptr<CHistoryRecorder> m_recorder;
};

}  // namespace tarvik::history

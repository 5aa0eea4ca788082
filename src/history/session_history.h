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

// A front end's history for one run: the store, open, and a recorder that a
// session reports to and hands its readouts' records to. Opened before the
// device work starts, so that a slow or locked history never holds it up in
// the middle; it outlives the session it records.
class CSessionHistory {
public:
    // Opens the history. Null, after one warning, when it cannot be opened:
    // the device work goes on without a history.
    static std::unique_ptr<CSessionHistory> Open(const CHistoryLocation& where,
                                                 CRecordingContext context,
                                                 std::function<void(const std::string&)> warn);
    // What is still unwritten is tried a last time.
    ~CSessionHistory();
    CSessionHistory(const CSessionHistory&) = delete;
    CSessionHistory& operator=(const CSessionHistory&) = delete;

    // Records what the session does from now on.
    void Record(CTarvikSession& session);

    CHistoryStore& Store() { return *m_store; }

private:
    CSessionHistory(std::unique_ptr<CHistoryStore> store, CRecordingContext context,
                    std::function<void(const std::string&)> warn);

    std::unique_ptr<CHistoryStore> m_store;
    std::unique_ptr<CHistoryRecorder> m_recorder;
};

}  // namespace tarvik::history

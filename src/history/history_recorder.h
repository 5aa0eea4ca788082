#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/service_log.h"
#include "device/event_sink.h"

namespace tarvik::history {

class CHistoryStore;

// Who records, stamped on every row.
struct CRecordingContext {
    std::string operatorName;  // the OS user
    std::string host;
    std::string toolVersion;
    // The PC's time now, UTC, "YYYY-MM-DDTHH:MM:SSZ"; tests give their own.
    std::function<std::string()> utcNow;
};

// Keeps what a session reports in a history: its service log, and a sink
// for the records of its readouts (added to the session's readout). Each
// record goes in its own write. A record that cannot be written (a full
// disk, a database locked past its timeout, a server that is down) never
// fails the device work: the technician is warned once, through `warn`, and
// the record is kept and tried again with the next and at the end.
class CHistoryRecorder : public CServiceLog {
public:
    CHistoryRecorder(CHistoryStore& store, CRecordingContext context,
                     std::function<void(const std::string&)> warn);
    ~CHistoryRecorder() override;

    std::shared_ptr<CEventSink> EventSink();

    void RecordLogin(const CLoginRecord& login) override;
    void RecordReadout(const CReadoutRecord& readout) override;
    void RecordAction(const CActionRecord& action) override;

private:
    struct CState;
    std::unique_ptr<CState> m_state;
};

}  // namespace tarvik::history

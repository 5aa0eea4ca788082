#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/event_record.h"

namespace tarvik::history {

class CHistoryStore;

// What every row of service_records holds.
struct CRecordStamp {
    std::string uid;
    std::string kind;
    std::string serialNumber;
    std::string recordedUtc;
    std::string operatorName;
    std::string host;
    std::string toolVersion;
    std::string outcome;  // "done", "failed", "refused"
    std::string message;
};

// A readout as the history keeps it: its record, how it ended, its file
// and its events in the order the device sent them.
struct CStoredReadout {
    CRecordStamp stamp;
    std::string startedUtc;
    std::string endedUtc;
    bool complete = false;
    std::uint32_t eventsWritten = 0;
    std::string filePath;
    std::string fileSha256;
    std::vector<CEventRecord> events;
};

// Writes a record's row inside a write of the caller's, then, only when it
// is new, its kind's own rows through `ownRows`: a record whose uid is there
// already stays as it is.
bool WriteRecordRows(CHistoryStore& store, const CRecordStamp& stamp,
                     const std::function<bool(std::string& error)>& ownRows, std::string& error);

// Writes a readout's rows inside a write of the caller's: the record (kept
// once: a uid already there leaves everything as it is), the readout, and
// its events, each numbered among the equal events (same time, same type)
// of this readout so that an event read again by a later readout is kept
// once; then sums the days it touched again. The recorder and the import of
// readout files both write through this.
bool WriteReadoutRows(CHistoryStore& store, const CStoredReadout& readout, std::string& error);

}  // namespace tarvik::history

/*
 * Records what a service session does as rows of a history store, and keeps rows that could not be
 * written for later tries. Each Record call stamps its record at once and wraps its row writes in
 * a CRows closure. It hands the closure to Keep, which queues it and writes the queue oldest
 * first, each record in a store.Write of its own. A readout's events gather in the shared
 * CReadoutBuffer through its sink methods and move into the record when RecordReadout is called.
 * The destructor makes a last try and warns how many records are lost.
 */
#include "history/history_recorder.h"

#include <cstdio>
#include <deque>
#include <random>

#include "history/history_store.h"
#include "history/readout_rows.h"
#include "history/record_kinds.h"
#include "history/sql_connection.h"
#include "history/utc_time.h"

namespace tarvik::history {
namespace {

// 128 random bits in hex: the same row is the same wherever it is copied.
std::string NewUid() {
    // The system's source of random numbers, as for a key.
    std::random_device random;
    // Four draws, each printed as eight hex digits into a nine-byte buffer that leaves room for
    // the terminating NUL, give a 32-character uid.
    std::string uid;
    for (int word = 0; word < 4; ++word) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
        uid += digits;
    }
    return uid;
}

// Packs YYYYMMDDhhmm into 64 bits, since the value passes 32-bit range. For example, 2026-12-15
// 09:05 builds up as 202612, 20261215, 2026121509 and then 202612150905.
std::int64_t PackedClock(const CDeviceClock& clock) {
    return (((std::int64_t{clock.year} * 100 + clock.month) * 100 + clock.day) * 100 + clock.hour) *
               100 +
           clock.minute;
}

// The records of the readout under way, from its start to its report.
class CReadoutBuffer : public CEventSink {
public:
    explicit CReadoutBuffer(std::function<std::string()> utcNow) : m_utcNow(std::move(utcNow)) {}

    // Clears the previous readout's serial, events and end time, so each Begin starts an empty
    // record. Take keeps every record it gets and reports all of them taken.
    bool Begin(const CReadoutStart& start) override {
        m_serial = start.header.serialNumber;
        m_startedUtc = m_utcNow();
        m_endedUtc.clear();
        m_events.clear();
        return true;
    }
    std::size_t Take(const std::vector<CEventRecord>& records) override {
        m_events.insert(m_events.end(), records.begin(), records.end());
        return records.size();
    }
    bool End(bool) override {
        m_endedUtc = m_utcNow();
        return true;
    }

    // Hands over what was kept, for the readout's record; empty again after.
    void MoveInto(CStoredReadout& readout) {
        // A serial given by the record wins over the header's. Times missing because Begin or End
        // never ran fall back to the record's own time. The clear after the move leaves the buffer
        // surely empty, since a moved-from vector's contents are unspecified.
        if (readout.stamp.serialNumber.empty()) {
            readout.stamp.serialNumber = m_serial;
        }
        readout.startedUtc = m_startedUtc.empty() ? readout.stamp.recordedUtc : m_startedUtc;
        readout.endedUtc = m_endedUtc.empty() ? readout.stamp.recordedUtc : m_endedUtc;
        readout.events = std::move(m_events);
        m_events.clear();
        m_serial.clear();
        m_startedUtc.clear();
        m_endedUtc.clear();
    }

private:
    std::function<std::string()> m_utcNow;
    std::string m_serial;
    std::string m_startedUtc;
    std::string m_endedUtc;
    std::vector<CEventRecord> m_events;
};

// The rows of one record, written inside a write.
using CRows = std::function<bool(CHistoryStore& store, std::string& error)>;

// A login's own row: what it read.
bool WriteLoginRows(CHistoryStore& store, const CRecordStamp& stamp, const CDeviceState& device,
                    std::string& error) {
    const CCounters& counters = device.counters;
    const CDeviceParameters& parameters = device.settings.parameters;
    // device_clock is written only when a drift was read and is NULL otherwise. The 23 values
    // follow the 23 columns in order, and success means Execute returned a value.
    const bool clockRead = device.clockDriftSeconds.has_value();
    return store.Connection()
        .Execute(
            "INSERT INTO logins (uid, software_version, hardware_version, battery_mv,"
            " battery_percent, device_clock, clock_drift_s, beacons, radar, infrared,"
            " sensor, key_count, cover, dummy, others, total, feature_word,"
            " pulse_width, sensor_blink_count, sensor_pause, key_blink_count,"
            " key_blink_pause, sensors_fitted)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
            " ?, ?)",
            {Text(stamp.uid),
             Number(device.softwareVersion),
             Number(device.hardwareVersion),
             Number(device.batteryMillivolts),
             Number(device.batteryPercent),
             Number(clockRead ? std::optional<std::int64_t>(PackedClock(device.clock))
                              : std::nullopt),
             Number(device.clockDriftSeconds),
             Number(counters.beacons),
             Number(counters.radar),
             Number(counters.infrared),
             Number(counters.sensor),
             Number(counters.key),
             Number(counters.cover),
             Number(counters.dummy),
             Number(counters.others),
             Number(counters.Total()),
             Number(device.settings.features.Word()),
             Number(parameters.pulseWidth),
             Number(parameters.sensorBlinkCount),
             Number(parameters.sensorPause),
             Number(parameters.keyBlinkCount),
             Number(parameters.keyBlinkPause),
             Number(device.sensorsFitted)},
            error)
        .has_value();
}

// An action's own row: before and after, the file sent.
bool WriteActionRows(CHistoryStore& store, const CRecordStamp& stamp, const CActionRecord& action,
                     std::string& error) {
    return store.Connection()
        .Execute(
            "INSERT INTO actions (uid, old_value, new_value, file_name,"
            " file_sha256, lines_sent) VALUES (?, ?, ?, ?, ?, ?)",
            {Text(stamp.uid), Text(action.oldValue), Text(action.newValue), Text(action.fileName),
             Text(action.fileSha256),
             Number(action.linesSent ? std::optional<std::int64_t>(*action.linesSent)
                                     : std::nullopt)},
            error)
        .has_value();
}

}  // namespace

// store is a reference, so the store must outlive the recorder; readout is shared with whoever
// holds EventSink().
struct CHistoryRecorder::CState {
    CHistoryStore& store;
    CRecordingContext context;
    std::function<void(const std::string&)> warn;
    std::shared_ptr<CReadoutBuffer> readout;
    // Records not written yet, oldest first.
    std::deque<CRows> unwritten;
    // Never reset, so a recorder warns at most once however many writes fail.
    bool warned = false;
    // Whether a write waits for another program's lock; not while records
    // that failed wait for their next try.
    bool waiting = true;

    // The uid and time are fixed when the record is made, so a record written on a later try keeps
    // its original time and uid.
    CRecordStamp Stamp(EServiceAction action, const std::string& serial, EActionOutcome outcome,
                       const std::string& message) const {
        return {NewUid(),
                RecordKind(action),
                serial,
                context.utcNow(),
                context.operatorName,
                context.host,
                context.toolVersion,
                OutcomeWord(outcome),
                message};
    }

    // Writes what is unwritten, in order, each record in a write of its own;
    // stops at the first that fails, which stays for the next try.
    void WriteUnwritten() {
        // The front is popped only after its write succeeds, so a failed record stays first and
        // order is kept. rows refers into the deque and stays valid until that pop.
        while (!unwritten.empty()) {
            std::string error;
            const CRows& rows = unwritten.front();
            if (!store.Write([&](std::string& rowError) { return rows(store, rowError); }, error)) {
                if (!warned) {
                    warned = true;
                    warn("The history at " + store.Location().Display() +
                         " cannot be written: " + error +
                         "\nThe device work goes on; its records are kept and tried again.");
                }
                // Warned once, the technician is not held up by a lock again
                // while records wait.
                store.WaitForLocks(false);
                waiting = false;
                return;
            }
            unwritten.pop_front();
        }
        // Once the whole backlog is written, lock waits are turned back on after being off since
        // the failure.
        if (!waiting) {
            store.WaitForLocks(true);
            waiting = true;
        }
    }

    // Each new record first retries the ones before it, so records reach the store in the order
    // they were made.
    void Keep(CRows rows) {
        unwritten.push_back(std::move(rows));
        WriteUnwritten();
    }
};

// The clock is filled in before the buffer is made, because the buffer copies it; a context
// without utcNow gets UtcTextNow.
CHistoryRecorder::CHistoryRecorder(CHistoryStore& store, CRecordingContext context,
                                   std::function<void(const std::string&)> warn)
    : m_state(new CState{store, std::move(context), std::move(warn), nullptr, {}, false, true}) {
    if (!m_state->context.utcNow) {
        m_state->context.utcNow = UtcTextNow;
    }
    m_state->readout = std::make_shared<CReadoutBuffer>(m_state->context.utcNow);
}

// Lock waits go on before the last try, which may turn them off again, and on again after it. With
// three records still queued, the warning begins "3 records of this run".
CHistoryRecorder::~CHistoryRecorder() {
    if (m_state->unwritten.empty()) {
        return;
    }
    // A last try, waiting for a lock as long as a first one does.
    m_state->store.WaitForLocks(true);
    m_state->waiting = true;
    m_state->WriteUnwritten();
    m_state->store.WaitForLocks(true);
    const std::size_t lost = m_state->unwritten.size();
    if (lost > 0) {
        m_state->warn(std::to_string(lost) + (lost == 1 ? " record" : " records") +
                      " of this run could not be written to the history at " +
                      m_state->store.Location().Display() + " and are not kept.");
    }
}

std::shared_ptr<CEventSink> CHistoryRecorder::EventSink() {
    return m_state->readout;
}

// The stamp and a copy of the device state are captured by value, so the queued closure does not
// depend on the caller's objects. A login is always stamped done with no message.
void CHistoryRecorder::RecordLogin(const CLoginRecord& login) {
    const CRecordStamp stamp =
        m_state->Stamp(EServiceAction::Login, login.device.serialNumber, EActionOutcome::Done, "");
    m_state->Keep([stamp, device = login.device](CHistoryStore& store, std::string& error) {
        return WriteRecordRows(
            store, stamp,
            [&](std::string& ownError) { return WriteLoginRows(store, stamp, device, ownError); },
            error);
    });
}

// An incomplete readout is stamped failed. MoveInto runs after the stamp is set, so its time
// fallbacks use the stamp's time, and it empties the buffer for the next readout.
void CHistoryRecorder::RecordReadout(const CReadoutRecord& readout) {
    CStoredReadout stored;
    stored.stamp = m_state->Stamp(EServiceAction::EventsReadout, readout.serialNumber,
                                  readout.complete ? EActionOutcome::Done : EActionOutcome::Failed,
                                  readout.message);
    m_state->readout->MoveInto(stored);
    stored.complete = readout.complete;
    stored.eventsWritten = readout.eventsWritten;
    stored.filePath = readout.filePath;
    stored.fileSha256 = readout.fileSha256;
    m_state->Keep([stored = std::move(stored)](CHistoryStore& store, std::string& error) {
        return WriteReadoutRows(store, stored, error);
    });
}

void CHistoryRecorder::RecordAction(const CActionRecord& action) {
    const CRecordStamp stamp =
        m_state->Stamp(action.action, action.serialNumber, action.outcome, action.message);
    m_state->Keep([stamp, action](CHistoryStore& store, std::string& error) {
        return WriteRecordRows(
            store, stamp,
            [&](std::string& ownError) { return WriteActionRows(store, stamp, action, ownError); },
            error);
    });
}

}  // namespace tarvik::history

/*
 * Holds the history database's schema as numbered steps of SQL statements, plus a list of tables
 * with their columns and key columns. SchemaSteps builds its steps once, and ProgramSchemaVersion
 * reads the version of the last step, so the order of the list decides which version the program
 * expects. HistoryTables builds its list once in the same way.
 */
#include "history/history_schema.h"

namespace tarvik::history {

const std::vector<CSchemaStep>& SchemaSteps() {
    // Step 1 creates every table. logins, readouts and actions each share a uid with a
    // service_records row and are deleted with it, and events are deleted with their readout. An
    // event's key is (serial, at, type, ordinal), so equal events in the same minute are kept
    // apart by ordinal. event_days has no foreign key to events or readouts.
    static const std::vector<CSchemaStep> steps = {
        {1,
         {
             // One row per thing done to a device: who, where, with which
             // version of the tool, and how it went.
             "CREATE TABLE service_records ("
             " uid TEXT PRIMARY KEY,"
             " kind TEXT NOT NULL,"
             " serial TEXT NOT NULL,"
             " recorded_utc TEXT NOT NULL,"
             " operator TEXT NOT NULL,"
             " host TEXT NOT NULL,"
             " tool_version TEXT NOT NULL,"
             " outcome TEXT NOT NULL,"
             " message TEXT NOT NULL)",
             "CREATE INDEX service_records_by_device ON service_records (serial, recorded_utc)",
             // What a login read.
             "CREATE TABLE logins ("
             " uid TEXT PRIMARY KEY REFERENCES service_records (uid) ON DELETE CASCADE,"
             " software_version BIGINT NOT NULL,"
             " hardware_version BIGINT NOT NULL,"
             " battery_mv BIGINT NOT NULL,"
             " battery_percent BIGINT NOT NULL,"
             " device_clock BIGINT,"
             " clock_drift_s BIGINT,"
             " beacons BIGINT NOT NULL,"
             " radar BIGINT NOT NULL,"
             " infrared BIGINT NOT NULL,"
             " sensor BIGINT NOT NULL,"
             " key_count BIGINT NOT NULL,"
             " cover BIGINT NOT NULL,"
             " dummy BIGINT NOT NULL,"
             " others BIGINT NOT NULL,"
             " total BIGINT NOT NULL,"
             " feature_word BIGINT NOT NULL,"
             " pulse_width BIGINT NOT NULL,"
             " sensor_blink_count BIGINT NOT NULL,"
             " sensor_pause BIGINT NOT NULL,"
             " key_blink_count BIGINT NOT NULL,"
             " key_blink_pause BIGINT NOT NULL,"
             " sensors_fitted BIGINT NOT NULL)",
             // How an events readout ended, and its file.
             "CREATE TABLE readouts ("
             " uid TEXT PRIMARY KEY REFERENCES service_records (uid) ON DELETE CASCADE,"
             " started_utc TEXT NOT NULL,"
             " ended_utc TEXT NOT NULL,"
             " complete BIGINT NOT NULL,"
             " events_written BIGINT NOT NULL,"
             " file_path TEXT NOT NULL,"
             " file_sha256 TEXT NOT NULL)",
             // Writes and other actions: before and after, the file sent.
             "CREATE TABLE actions ("
             " uid TEXT PRIMARY KEY REFERENCES service_records (uid) ON DELETE CASCADE,"
             " old_value TEXT NOT NULL,"
             " new_value TEXT NOT NULL,"
             " file_name TEXT NOT NULL,"
             " file_sha256 TEXT NOT NULL,"
             " lines_sent BIGINT)",
             // The device's events: at is YYYYMMDDhhmm as the device packed it.
             "CREATE TABLE events ("
             " serial TEXT NOT NULL,"
             " at BIGINT NOT NULL,"
             " type BIGINT NOT NULL,"
             " ordinal BIGINT NOT NULL,"
             " readout_uid TEXT NOT NULL REFERENCES readouts (uid) ON DELETE CASCADE,"
             " PRIMARY KEY (serial, at, type, ordinal))",
             "CREATE INDEX events_by_readout ON events (readout_uid)",
             // Events per device, day (YYYYMMDD) and type, kept in step with
             // events so that a count over years reads a few rows a day.
             "CREATE TABLE event_days ("
             " serial TEXT NOT NULL,"
             " day BIGINT NOT NULL,"
             " type BIGINT NOT NULL,"
             " count BIGINT NOT NULL,"
             " PRIMARY KEY (serial, day, type))",
         }},
    };
    // The static is built on the first call and returned by reference for the rest of the
    // program's life.
    return steps;
}

int ProgramSchemaVersion() {
    // back() needs at least one step. With the single step shown the version is 1, and a step
    // added at the end with a higher number raises it.
    return SchemaSteps().back().version;
}

const std::vector<CHistoryTable>& HistoryTables() {
    // Each entry is a table's name, its columns in the order of its CREATE TABLE, and its key
    // columns. The events entry's key matches its four-column primary key.
    static const std::vector<CHistoryTable> tables = {
        {"service_records",
         {"uid", "kind", "serial", "recorded_utc", "operator", "host", "tool_version", "outcome",
          "message"},
         {"uid"}},
        {"logins",
         {"uid",
          "software_version",
          "hardware_version",
          "battery_mv",
          "battery_percent",
          "device_clock",
          "clock_drift_s",
          "beacons",
          "radar",
          "infrared",
          "sensor",
          "key_count",
          "cover",
          "dummy",
          "others",
          "total",
          "feature_word",
          "pulse_width",
          "sensor_blink_count",
          "sensor_pause",
          "key_blink_count",
          "key_blink_pause",
          "sensors_fitted"},
         {"uid"}},
        {"readouts",
         {"uid", "started_utc", "ended_utc", "complete", "events_written", "file_path",
          "file_sha256"},
         {"uid"}},
        {"actions",
         {"uid", "old_value", "new_value", "file_name", "file_sha256", "lines_sent"},
         {"uid"}},
        {"events",
         {"serial", "at", "type", "ordinal", "readout_uid"},
         {"serial", "at", "type", "ordinal"}},
    };
    return tables;
}

}  // namespace tarvik::history

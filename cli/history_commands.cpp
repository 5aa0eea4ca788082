/*
 * Runs the "history" subcommands of tarvik-cli against a device history store. AddHistoryCommands
 * registers every entry of kHistoryCommands with CLI11, and all of them bind their options into
 * one shared HistoryPlan. After parsing, RunHistoryCommand finds the chosen entry by name and
 * checks its text arguments with UsageProblem. It then picks the output form, finds the history
 * from --history or TARVIK_HISTORY, opens the store and hands a HistoryRun to the entry's run
 * function. Each run function queries the store and prints an AnswerTable through Answer, or
 * reports through Failed. Devices and Events depend on UsageProblem having already rejected bad
 * input.
 */
#include "history_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "answer_table.h"
#include "device/readout_file.h"
#include "exit_status.h"
#include "history/device_filter.h"
#include "history/history_copy.h"
#include "history/history_location.h"
#include "history/history_schema.h"
#include "history/history_store.h"
#include "history/readout_import.h"
#include "history/session_history.h"
#include "history/sql_connection.h"
#include "history/utc_time.h"
#include "json_report.h"
#include "protocol/text_encoding.h"

namespace tarvik::cli {
namespace {

namespace fs = std::filesystem;
using history::CHistoryLocation;
using history::CHistoryStore;

// Chosen once in RunHistoryCommand. --json gives Json, --csv gives Csv, and anything else gives
// Human; UsageProblem refuses the two flags together.
enum class EOutput { Human, Json, Csv };

// What a history subcommand runs with.
struct HistoryRun {
    const GlobalOptions& options;
    const HistoryPlan& plan;
    // The store is owned by the unique_ptr in RunHistoryCommand and lives only for the run call.
    // None of these references may be kept past it.
    CHistoryStore& store;
    EOutput output;
    std::ostream& out;
    std::ostream& err;
};

// Strips spaces only, not tabs. Empty or all-space text gives "", and " Key  " gives "Key".
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An event type as the readout file names it, without its padding.
std::string TypeName(int type) {
    // Types outside the name table fall back to their number, so type 99 prints as "99".
    return type >= 0 && type < static_cast<int>(kReadoutEventTypeNames.size())
               ? EventTypeName(type)
               : std::to_string(type);
}

// Matching ignores case and the spaces around the given name, so " cover on " finds the type named
// "Cover ON". The first matching index is returned.
std::optional<int> TypeNumber(const std::string& name) {
    for (std::size_t type = 0; type < kReadoutEventTypeNames.size(); ++type) {
        if (Lower(EventTypeName(static_cast<int>(type))) == Lower(Trimmed(name))) {
            return static_cast<int>(type);
        }
    }
    return std::nullopt;
}

// The comma-separated list of every known type, quoted in the --type usage error.
std::string TypeNames() {
    std::string names;
    for (std::size_t type = 0; type < kReadoutEventTypeNames.size(); ++type) {
        names += (type == 0 ? "" : ", ") + TypeName(static_cast<int>(type));
    }
    return names;
}

// YYYY-MM-DD, a real date, as YYYYMMDD.
std::optional<int> DayNumber(const std::string& text) {
    // The shape check also lets a dash through at a digit position. Whether the numbers make a
    // real date is left to history::IsDate.
    const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                        std::all_of(text.begin(), text.end(), [](char c) {
                            return c == '-' || std::isdigit(static_cast<unsigned char>(c));
                        });
    if (!shaped) {
        return std::nullopt;
    }
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    if (!history::IsDate(year, month, day)) {
        return std::nullopt;
    }
    // "2024-03-07" gives 2024*10000 + 3*100 + 7 = 20240307. Because the numbers keep calendar
    // order, EventQuery can compare --from and --to as plain integers.
    return year * 10000 + month * 100 + day;
}

// A device's packed YYYYMMDDhhmm as "YYYY-MM-DD hh:mm", fields as they are.
std::string DeviceTimeText(std::int64_t at) {
    // 202403071530 prints as "2024-03-07 15:30": /100000000 gives 2024, /1000000%100 gives 3,
    // /10000%100 gives 7, /100%100 gives 15 and %100 gives 30. Out-of-range fields are not
    // checked.
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld",
                  static_cast<long long>(at / 100000000),
                  static_cast<long long>(at / 1000000 % 100),
                  static_cast<long long>(at / 10000 % 100), static_cast<long long>(at / 100 % 100),
                  static_cast<long long>(at % 100));
    return text;
}

// An empty optional becomes JSON null rather than a made-up value.
template <typename Value>
Json Optional(const std::optional<Value>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The answer as the output asked for; JSON puts the rows under `key` after `head`.
int Answer(const HistoryRun& run, const AnswerTable& table, const char* key, Json head,
           const std::string& what) {
    // Always returns kExitOk. CSV ignores `head`, JSON adds the rows and "ok": true to `head`, and
    // `what` is used only by the aligned human table.
    if (run.output == EOutput::Csv) {
        run.out << CsvText(table);
    } else if (run.output == EOutput::Json) {
        head[key] = JsonRows(table);
        head["ok"] = true;
        run.out << JsonText(head) << '\n';
    } else {
        PrintAligned(table, what, run.out);
    }
    return kExitOk;
}

// The message always goes to err. In JSON mode, out also gets a document with "ok": false, so a
// script reading stdout still receives one answer.
int Failed(const HistoryRun& run, const std::string& text) {
    run.err << text << '\n';
    if (run.output == EOutput::Json) {
        run.out << JsonText({{"messages", ShownTexts({text})}, {"ok", false}}) << '\n';
    }
    return kExitFailed;
}

// Reports the store's own last error text; the exit status is kExitFailed.
int QueryFailed(const HistoryRun& run) {
    return Failed(run, "The history could not answer: " + run.store.LastError());
}

// A whole number from 0 to `most`, digits only.
std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t most) {
    // At most six digits, so std::stoll cannot overflow and no value passes 999999 whatever `most`
    // is. Empty text, signs and spaces are refused. "30" with most 365 gives 30.
    const bool digits =
        !text.empty() && text.size() <= 6 &&
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    if (!digits || std::stoll(text) > most) {
        return std::nullopt;
    }
    return std::stoll(text);
}

// The fleet filters given to "devices", checked: false with a usage error.
bool DeviceFilterOf(const HistoryPlan& plan, history::CDeviceFilter& filter, std::string& error) {
    // An option that was not given leaves its filter field empty, which means no narrowing by it.
    if (plan.due) {
        filter.dueDays = WholeNumber(*plan.due, history::kMaxDueDays);
        if (!filter.dueDays) {
            error = "--due: expected a number of days from 0 to " +
                    std::to_string(history::kMaxDueDays) + ", not \"" + *plan.due + "\"";
            return false;
        }
    }
    if (plan.batteryBelow) {
        const auto limit = WholeNumber(*plan.batteryBelow, history::kMaxBatteryLimitMillivolts);
        if (!limit) {
            error = "--battery-below: expected millivolts from 0 to " +
                    std::to_string(history::kMaxBatteryLimitMillivolts) + ", not \"" +
                    *plan.batteryBelow + "\"";
            return false;
        }
        // The cast cannot truncate, because WholeNumber capped the value at six digits.
        filter.batteryBelowMillivolts = static_cast<int>(*limit);
    }
    return true;
}

int Devices(const HistoryRun& run) {
    history::CDeviceFilter filter;
    std::string error;
    // Checked before the history was opened.
    DeviceFilterOf(run.plan, filter, error);
    const auto devices = run.store.Devices();
    if (!devices) {
        return QueryFailed(run);
    }
    // Each column is given as a key and a heading.
    AnswerTable table{{{"serialNumber", "SERIAL"},
                       {"lastVisitUtc", "LAST VISIT (UTC)"},
                       {"softwareVersion", "SOFTWARE"},
                       {"batteryMillivolts", "BATTERY mV"},
                       {"batteryTrendMillivolts", "TREND mV"},
                       {"eventsSincePreviousVisit", "EVENTS SINCE PREVIOUS VISIT"},
                       {"daysSinceLastService", "DAYS SINCE SERVICE"}},
                      {}};
    for (const history::CDeviceSummary& device : history::Filtered(*devices, filter)) {
        table.rows.push_back(
            {device.serialNumber, device.lastVisitUtc, Optional(device.softwareVersion),
             Optional(device.batteryMillivolts), Optional(device.batteryTrendMillivolts),
             device.eventsSincePreviousVisit, Optional(device.daysSinceLastService)});
    }
    // The head names only the filters actually given, so a JSON reader can see what narrowed the
    // list.
    Json head = Json::object();
    if (filter.dueDays) {
        head["dueDays"] = *filter.dueDays;
    }
    if (filter.batteryBelowMillivolts) {
        head["batteryBelowMillivolts"] = *filter.batteryBelowMillivolts;
    }
    const bool filtered = filter.dueDays || filter.batteryBelowMillivolts;
    return Answer(run, table, "devices", head,
                  filtered ? "matching devices in the history" : "devices in the history");
}

int Show(const HistoryRun& run) {
    // An empty optional means the query failed. An empty list means the serial is unknown, which
    // is reported as a failure (exit 1) rather than as an empty table.
    const auto timeline = run.store.Timeline(run.plan.serial);
    if (!timeline) {
        return QueryFailed(run);
    }
    if (timeline->empty()) {
        return Failed(run, "No history of device " + run.plan.serial + ".");
    }
    AnswerTable table{{{"recordedUtc", "RECORDED (UTC)"},
                       {"kind", "KIND"},
                       {"outcome", "OUTCOME"},
                       {"details", "DETAILS"},
                       {"message", "MESSAGE"},
                       {"operator", "OPERATOR"},
                       {"host", "HOST"},
                       {"toolVersion", "TOOL"},
                       {"uid", "UID"}},
                      {}};
    for (const history::CTimelineEntry& entry : *timeline) {
        table.rows.push_back({entry.recordedUtc, entry.kind, entry.outcome, entry.details,
                              entry.message, entry.operatorName, entry.host, entry.toolVersion,
                              entry.uid});
    }
    return Answer(run, table, "timeline", {{"serialNumber", run.plan.serial}}, "records");
}

// Maps the --by words to periods. UsageProblem also checks --by against this list, and Events
// relies on that.
constexpr std::pair<const char*, history::EPeriod> kPeriods[] = {
    {"day", history::EPeriod::Day},
    {"week", history::EPeriod::Week},
    {"month", history::EPeriod::Month},
};

// The events' options checked: false with a usage error.
bool EventQuery(const HistoryPlan& plan, history::CEventQuery& query, std::string& error) {
    // An empty --from or --to leaves that end open. --from 2024-03-10 with --to 2024-03-01 gives
    // 20240310 > 20240301 and is refused.
    query.serialNumber = plan.serial;
    // Returns true for empty text and leaves `value` unset. The error names the option that
    // failed.
    const auto day = [&error](const std::string& text, const char* option,
                              std::optional<int>& value) {
        if (text.empty()) {
            return true;
        }
        value = DayNumber(text);
        if (!value) {
            error = std::string(option) + ": expected a date as YYYY-MM-DD, not \"" + text + "\"";
        }
        return value.has_value();
    };
    // Short-circuits, so --to is not looked at once --from has failed, and the error names the
    // first bad option.
    if (!day(plan.from, "--from", query.fromDay) || !day(plan.to, "--to", query.toDay)) {
        return false;
    }
    if (query.fromDay && query.toDay && *query.fromDay > *query.toDay) {
        error = "--from " + plan.from + " is after --to " + plan.to;
        return false;
    }
    // An empty --type means events of every type.
    if (!plan.type.empty()) {
        query.type = TypeNumber(plan.type);
        if (!query.type) {
            error = "--type: no event type \"" + plan.type + "\"; the types are " + TypeNames();
            return false;
        }
    }
    return true;
}

int Events(const HistoryRun& run) {
    history::CEventQuery query;
    std::string error;
    // Checked before the history was opened.
    EventQuery(run.plan, query, error);
    Json head = {{"serialNumber", run.plan.serial}};
    // Without --by, every matching event is listed one row each, its packed device time formatted.
    if (run.plan.by.empty()) {
        const auto events = run.store.Events(query);
        if (!events) {
            return QueryFailed(run);
        }
        AnswerTable table{{{"at", "DEVICE TIME"}, {"type", "TYPE"}, {"ordinal", "ORDINAL"}}, {}};
        for (const history::CStoredEvent& event : *events) {
            table.rows.push_back({DeviceTimeText(event.at), TypeName(event.type), event.ordinal});
        }
        return Answer(run, table, "events", head, "events");
    }
    // The result is dereferenced without an end check. This relies on UsageProblem having refused
    // any --by that is not in kPeriods.
    const auto period = std::find_if(std::begin(kPeriods), std::end(kPeriods),
                                     [&](const auto& p) { return run.plan.by == p.first; });
    const auto counts = run.store.CountEvents(query, period->second);
    if (!counts) {
        return QueryFailed(run);
    }
    AnswerTable table{{{"period", "PERIOD"}, {"type", "TYPE"}, {"count", "COUNT"}}, {}};
    for (const history::CEventCount& count : *counts) {
        table.rows.push_back({count.period, TypeName(count.type), count.count});
    }
    // "by" is added to the head only for counts, after the rows were read.
    head["by"] = run.plan.by;
    return Answer(run, table, "counts", head, "events");
}

// SQL NULL becomes JSON null and integers stay numbers. Every other value goes out as
// history::TextOf's text.
Json CellOf(const history::CSqlValue& value) {
    if (history::IsNull(value)) {
        return nullptr;
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return *number;
    }
    return history::TextOf(value);
}

// A table of the history as the export writes it.
bool ExportTable(const HistoryRun& run, const history::CHistoryTable& table, AnswerTable& rows,
                 std::string& error) {
    // Each column uses the table's column name as both key and heading. run.plan.serial is passed
    // on even when empty because no SERIAL was given.
    for (const char* column : table.columns) {
        rows.columns.push_back({column, column});
    }
    return history::ReadTableRows(
        run.store, table, run.plan.serial,
        [&rows](const history::CSqlRow& row) {
            // Each row appends a fresh cell list; returning true asks ReadTableRows to keep
            // reading.
            std::vector<Json>& cells = rows.rows.emplace_back();
            for (const history::CSqlValue& value : row) {
                cells.push_back(CellOf(value));
            }
            return true;
        },
        error);
}

bool WriteFile(const fs::path& path, const std::string& text, std::string& error) {
    // Binary mode keeps the text byte for byte, and trunc replaces any earlier file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    // The stream is tested after close(), so a failure while flushing is reported too, not only
    // one at open.
    if (!file) {
        error = "Cannot write " + path.string();
        return false;
    }
    return true;
}

// The JSON document carries the program's schema version and the export time. In CSV mode, one
// file per table is written into --out instead.
int Export(const HistoryRun& run) {
    Json document = {{"schemaVersion", history::ProgramSchemaVersion()},
                     {"exportedUtc", history::UtcTextNow()}};
    if (!run.plan.serial.empty()) {
        document["serialNumber"] = run.plan.serial;
    }
    Json tables = Json::object();
    std::string error;
    std::string written;
    if (run.output == EOutput::Csv) {
        std::error_code made;
        // The error_code form reports failure without throwing, and a folder that already exists
        // is not an error.
        fs::create_directories(run.plan.out, made);
        if (made) {
            return Failed(run, "Cannot make the folder " + run.plan.out + ": " + made.message());
        }
    }
    // Stops at the first table that cannot be read or written. Files already written for earlier
    // tables stay on disk.
    for (const history::CHistoryTable& table : history::HistoryTables()) {
        AnswerTable rows;
        if (!ExportTable(run, table, rows, error)) {
            return Failed(run, "The history could not be read: " + error);
        }
        if (run.output == EOutput::Csv) {
            const fs::path path = fs::path(run.plan.out) / (std::string(table.name) + ".csv");
            if (!WriteFile(path, CsvText(rows), error)) {
                return Failed(run, error);
            }
            // The per-file summary, e.g. "out/logins.csv: 12 rows", is printed only once every
            // table has been written.
            written += path.string() + ": " + std::to_string(rows.rows.size()) + " rows\n";
        }
        tables[table.name] = JsonRows(rows);
    }
    if (run.output == EOutput::Csv) {
        run.out << written;
        return kExitOk;
    }
    document["tables"] = tables;
    // Without --out, the document goes to stdout; with it, to that file, with only a confirmation
    // on stdout.
    if (run.plan.out.empty()) {
        run.out << JsonText(document) << '\n';
        return kExitOk;
    }
    if (!WriteFile(run.plan.out, JsonText(document) + "\n", error)) {
        return Failed(run, error);
    }
    run.out << "History exported to " << run.plan.out << '\n';
    return kExitOk;
}

// --yes answers without asking. Without leave to prompt, it refuses with a hint. Otherwise it asks
// on err and reads one stdin line, where only "y" or "yes" (any case, spaces around allowed)
// count, so an empty line or end of input means no.
bool Confirmed(const HistoryRun& run, const std::string& question) {
    if (run.options.yes) {
        return true;
    }
    if (!run.options.mayPrompt) {
        run.err << question << "\nNot confirmed: give --yes to go on.\n";
        return false;
    }
    run.err << question << " [y/N] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return Lower(Trimmed(answer)) == "y" || Lower(Trimmed(answer)) == "yes";
}

int Prune(const HistoryRun& run) {
    // std::stoll cannot throw here, since UsageProblem accepted at most six digits. --older-than
    // 30 moves the cutoff back 30*86400 = 2592000 seconds from now.
    const long long days = std::stoll(run.plan.olderThan);
    const std::string before = history::UtcText(history::UtcSecondsNow() - days * 86400);
    const std::string question = "Remove every record made before " + before + " from " +
                                 run.store.Location().Display() + "?";
    // Declining exits with kExitFailed before the store is touched.
    if (!Confirmed(run, question)) {
        return kExitFailed;
    }
    // An empty optional means the removal failed; the store's last error says why.
    const std::optional<long long> removed = run.store.Prune(before);
    if (!removed) {
        return Failed(run, "Nothing removed: " + run.store.LastError());
    }
    if (run.output == EOutput::Json) {
        run.out << JsonText({{"removed", *removed}, {"before", before}, {"ok", true}}) << '\n';
    } else {
        run.out << "Removed " << *removed << " records made before " << before << ".\n";
    }
    return kExitOk;
}

// Sound only when the stored schema version equals this program's and the integrity check ran and
// found nothing.
int Check(const HistoryRun& run) {
    const std::optional<int> version = run.store.SchemaVersion();
    const std::optional<std::string> problems = run.store.IntegrityProblems();
    const bool ok = version == history::ProgramSchemaVersion() && problems && problems->empty();
    // The integrity text is the store error when the check could not run, "ok" when it found
    // nothing, or else the problems found.
    const std::string integrity = !problems           ? run.store.LastError()
                                  : problems->empty() ? std::string("ok")
                                                      : *problems;
    if (run.output == EOutput::Json) {
        run.out << JsonText({{"history", run.store.Location().Display()},
                             {"schemaVersion", Optional(version)},
                             {"programSchemaVersion", history::ProgramSchemaVersion()},
                             {"integrity", integrity},
                             {"ok", ok}})
                << '\n';
    } else {
        run.out << "History " << run.store.Location().Display() << '\n'
                << "Schema version: " << (version ? std::to_string(*version) : "unknown")
                << " (this program's: " << history::ProgramSchemaVersion() << ")\n"
                << "Integrity: " << integrity << '\n';
    }
    // The verdict goes to err in every output mode, next to the exit status.
    if (!ok) {
        run.err << "The history is not sound.\n";
    }
    return ok ? kExitOk : kExitFailed;
}

// Each file is imported on its own: one that fails is reported and skipped, the rest still run,
// and any failure makes the exit status kExitFailed.
int Import(const HistoryRun& run) {
    const history::CRecordingContext context = history::LocalRecordingContext(TARVIK_VERSION);
    Json files = Json::array();
    bool allImported = true;
    for (const std::string& path : run.plan.files) {
        std::string error;
        // The error text is converted with Local8BitToUtf8 before it goes into JSON.
        const auto imported = history::ImportReadoutFile(run.store, path, context, error);
        Json file = Json::object();
        PutPath(file, "file", path);
        if (!imported) {
            allImported = false;
            run.err << error << '\n';
            file["imported"] = false;
            file["problem"] = Local8BitToUtf8(error);
            files.push_back(file);
            continue;
        }
        const std::string events =
            std::to_string(imported->events) + " events of " + imported->serialNumber;
        // Human output names each imported file; a file imported before is reported as such and
        // adds nothing.
        if (run.output == EOutput::Human) {
            run.out << path << ": "
                    << (imported->alreadyThere ? "imported before (" + events + ")"
                                               : events + " imported")
                    << '\n';
        }
        file["imported"] = true;
        file["alreadyThere"] = imported->alreadyThere;
        file["serialNumber"] = imported->serialNumber;
        file["events"] = imported->events;
        files.push_back(file);
    }
    if (run.output == EOutput::Json) {
        run.out << JsonText({{"files", files}, {"ok", allImported}}) << '\n';
    }
    return allImported ? kExitOk : kExitFailed;
}

// Returns null on failure, with the reason prefixed by the location's display name.
std::unique_ptr<CHistoryStore> OpenStore(const CHistoryLocation& where, std::string& error) {
    std::string why;
    auto store = CHistoryStore::Open(where, why);
    if (!store) {
        error = "Cannot open the history " + where.Display() + ": " + why;
    }
    return store;
}

// Copies between this history and the one at the URI, either way.
int Copy(const HistoryRun& run, bool push) {
    std::string error;
    const std::optional<CHistoryLocation> other =
        history::ParseHistoryLocation(run.plan.uri, error);
    if (!other) {
        run.err << error << '\n';
        return kExitUsage;
    }
    const std::unique_ptr<CHistoryStore> remote = OpenStore(*other, error);
    if (!remote) {
        return Failed(run, error);
    }
    CHistoryStore& from = push ? run.store : *remote;
    CHistoryStore& to = push ? *remote : run.store;
    const auto copies = history::CopyHistory(from, to, error);
    if (!copies) {
        return Failed(run, std::string(push ? "Nothing pushed to " : "Nothing pulled from ") +
                               other->Display() + ": " + error);
    }
    Json added = Json::object();
    std::string summary;
    for (const history::CTableCopy& copy : *copies) {
        added[copy.table] = copy.added;
        // The summary follows the order CopyHistory returns, e.g. "3 logins, 0 events".
        summary += (summary.empty() ? "" : ", ") + std::to_string(copy.added) + " " + copy.table;
    }
    if (run.output == EOutput::Json) {
        run.out << JsonText(
                       {{push ? "to" : "from", other->Display()}, {"added", added}, {"ok", true}})
                << '\n';
    } else {
        run.out << (push ? "Pushed to " : "Pulled from ") << other->Display() << ": " << summary
                << " added.\n";
    }
    return kExitOk;
}

int Push(const HistoryRun& run) {
    return Copy(run, true);
}

int Pull(const HistoryRun& run) {
    return Copy(run, false);
}

// Shared by the commands that print a table or write files.
void AddCsv(CLI::App& command, HistoryPlan& plan) {
    command.add_flag("--csv", plan.csv, "print the table as CSV (RFC 4180, with a header row)");
}

// Export passes false, so without SERIAL it takes every device.
void AddSerial(CLI::App& command, HistoryPlan& plan, bool required) {
    command.add_option("SERIAL", plan.serial, "the device's serial number")->required(required);
}

// One row per history subcommand: its help, the function that binds its options into the shared
// HistoryPlan, and the function that runs it.
struct HistoryCommand {
    const char* name;
    const char* description;
    void (*define)(CLI::App& command, HistoryPlan& plan);
    int (*run)(const HistoryRun& run);
    // Made when missing: the others only read what is there.
    bool writesLocal;
};

// Help lists the commands in this order. CommandNamed also searches this table, so a name must
// appear exactly once.
const HistoryCommand kHistoryCommands[] = {
    {"devices",
     "every device: last visit, software version, battery at the last visit and its trend, "
     "events since the previous visit, days since the last service (none when never serviced); "
     "--due and --battery-below narrow the list, together to the devices that meet both",
     [](CLI::App& c, HistoryPlan& p) {
         // The value is kept as text and checked later by DeviceFilterOf, so a bad number gets
         // this program's own usage message.
         c.add_option("--due", p.due,
                      "only the devices not serviced (readout, clear, write, update or service "
                      "visit) for DAYS days or more, and those never serviced")
             ->type_name("DAYS");
         c.add_option("--battery-below", p.batteryBelow,
                      "only the devices whose battery at the last login was below MV millivolts "
                      "(a device never logged in has no reading and is left out)")
             ->type_name("MV");
         AddCsv(c, p);
     },
     Devices, false},
    {"show", "a device's timeline of visits and actions",
     [](CLI::App& c, HistoryPlan& p) {
         AddSerial(c, p, true);
         AddCsv(c, p);
     },
     Show, false},
    {"events", "a device's events, or their counts per period and type with --by",
     [](CLI::App& c, HistoryPlan& p) {
         AddSerial(c, p, true);
         c.add_option("--from", p.from, "from this day of the device's clock on")
             ->type_name("YYYY-MM-DD");
         c.add_option("--to", p.to, "up to and with this day")->type_name("YYYY-MM-DD");
         c.add_option("--by", p.by, "count per day, week or month")->type_name("day|week|month");
         c.add_option("--type", p.type,
                      "only events of this type, named as in the readout file (Beacon, Key, "
                      "\"Cover ON\", …)")
             ->type_name("NAME");
         AddCsv(c, p);
     },
     Events, false},
    {"export",
     "everything, or one device's records, as one JSON document (--json) or one CSV file per "
     "table (--csv, into the folder --out names: service_records.csv, logins.csv, "
     "readouts.csv, actions.csv, events.csv)",
     [](CLI::App& c, HistoryPlan& p) {
         AddSerial(c, p, false);
         AddCsv(c, p);
         c.add_option("--out", p.out, "the JSON file, or the folder of the CSV files")
             ->type_name("FILE");
     },
     Export, false},
    {"prune", "remove the records older than DAYS days (asks: give --yes in scripts)",
     [](CLI::App& c, HistoryPlan& p) {
         // Kept as text and checked in UsageProblem against six digits.
         c.add_option("--older-than", p.olderThan, "days")->type_name("DAYS")->required();
     },
     Prune, false},
    {"check", "the history's integrity and schema version (exit status 1 when not sound)",
     [](CLI::App&, HistoryPlan&) {}, Check, false},
    {"import",
     "read readout text files into the history, each whole or not at all; a file imported "
     "before adds nothing",
     [](CLI::App& c, HistoryPlan& p) {
         // All the file paths are collected into one list, and at least one is required.
         c.add_option("FILE", p.files, "readout text files")->required();
     },
     Import, true},
    {"push",
     "copy to a history (postgresql://user@host/db) what it lacks; the password comes from "
     "PGPASSWORD, ~/.pgpass or a service file, never from the command line",
     [](CLI::App& c, HistoryPlan& p) {
         c.add_option("URI", p.uri, "where to copy to")->required();
     },
     Push, false},
    {"pull", "copy from a history (postgresql://…) what this one lacks",
     [](CLI::App& c, HistoryPlan& p) {
         c.add_option("URI", p.uri, "where to copy from")->required();
     },
     Pull, true},
};

// Dereferenced without an end check: the name always comes from a subcommand that
// AddHistoryCommands made from this same table.
const HistoryCommand& CommandNamed(const std::string& name) {
    return *std::find_if(std::begin(kHistoryCommands), std::end(kHistoryCommands),
                         [&](const HistoryCommand& c) { return name == c.name; });
}

// The arguments that CLI11 takes as text, checked: a usage error otherwise.
std::string UsageProblem(const std::string& name, const GlobalOptions& options,
                         const HistoryPlan& plan) {
    if (plan.csv && options.json) {
        return "--csv and --json exclude each other";
    }
    if (name == "devices") {
        history::CDeviceFilter filter;
        std::string error;
        return DeviceFilterOf(plan, filter, error) ? "" : error;
    }
    if (name == "events") {
        history::CEventQuery query;
        std::string error;
        if (!EventQuery(plan, query, error)) {
            return error;
        }
        const bool known =
            plan.by.empty() || std::any_of(std::begin(kPeriods), std::end(kPeriods),
                                           [&](const auto& p) { return plan.by == p.first; });
        return known ? "" : "--by: expected day, week or month, not \"" + plan.by + "\"";
    }
    // Export has no human form: it needs --json or --csv, and CSV also needs a folder.
    if (name == "export" && !plan.csv && !options.json) {
        return "give --json or --csv";
    }
    if (name == "export" && plan.csv && plan.out.empty()) {
        return "--csv writes one file per table: give --out FOLDER";
    }
    if (name == "prune") {
        // 999999 is the most that WholeNumber's six-digit limit allows anyway.
        if (!WholeNumber(plan.olderThan, 999999)) {
            return "--older-than: expected a number of days, not \"" + plan.olderThan + "\"";
        }
    }
    return {};
}

}  // namespace

CLI::App* AddHistoryCommands(CLI::App& app, HistoryPlan& plan) {
    CLI::App* history = app.add_subcommand(
        "history",
        "the device history kept of every login, readout and action: query, export, import, "
        "share");
    // Exactly one subcommand is required, which RunHistoryCommand relies on when it takes front().
    history->require_subcommand(1);
    // Fallthrough hands options the subcommands do not know, such as global ones given after them,
    // up to the parent command.
    history->fallthrough();
    for (const HistoryCommand& command : kHistoryCommands) {
        CLI::App* sub = history->add_subcommand(command.name, command.description);
        sub->fallthrough();
        command.define(*sub, plan);
    }
    return history;
}

int RunHistoryCommand(const CLI::App& history, const GlobalOptions& options,
                      const HistoryPlan& plan, std::ostream& out, std::ostream& err) {
    // Exactly one subcommand exists here, because of require_subcommand(1).
    const std::string name = history.get_subcommands().front()->get_name();
    const HistoryCommand& command = CommandNamed(name);
    if (const std::string problem = UsageProblem(name, options, plan); !problem.empty()) {
        err << "history " << name << ": " << problem << '\n';
        return kExitUsage;
    }
    const EOutput output = options.json ? EOutput::Json : plan.csv ? EOutput::Csv : EOutput::Human;
    std::string error;
    // --history, else TARVIK_HISTORY, as for the device commands.
    const char* variable = std::getenv("TARVIK_HISTORY");
    const std::string named =
        options.history.empty() && variable != nullptr ? variable : options.history;
    std::optional<CHistoryLocation> local;
    // std::getenv is passed on so the location can be resolved from further environment variables.
    // A location that cannot be chosen is a usage error.
    if (!history::ChooseHistoryLocation(named, options.noHistory, std::getenv, local, error)) {
        err << error << '\n';
        return kExitUsage;
    }
    // An empty location is what --no-history gives.
    if (!local) {
        err << "history " << name << ": --no-history leaves no history to work on\n";
        return kExitUsage;
    }
    // Only a local file is checked. Commands that only read fail with exit 1 on a missing file
    // instead of opening one; import and pull go on.
    if (!local->onServer && !command.writesLocal && !fs::exists(local->sqlitePath)) {
        err << "No history at " << local->Display() << '\n';
        return kExitFailed;
    }
    const std::unique_ptr<CHistoryStore> store = OpenStore(*local, error);
    if (!store) {
        err << error << '\n';
        return kExitFailed;
    }
    // The store outlives the command, since it is destroyed only after run returns.
    return command.run({options, plan, *store, output, out, err});
}

}  // namespace tarvik::cli

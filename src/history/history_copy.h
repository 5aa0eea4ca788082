#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/history_schema.h"
#include "history/sql_connection.h"

namespace tarvik::history {

class CHistoryStore;

// Reads every row of `table`, or only those of one device when `serial` is
// not empty, in the order of the table's key; `row` gets the values in the
// order of the table's columns and may stop the reading by returning false.
// False with the reason in `error` when the database could not answer.
bool ReadTableRows(CHistoryStore& store, const CHistoryTable& table, const std::string& serial,
                   const std::function<bool(const CSqlRow& row)>& row, std::string& error);

// Rows one copy added to a table.
struct CTableCopy {
    std::string table;
    long long added = 0;
};

// Copies every row that `to` lacks from `from`, table by table in the order
// of HistoryTables(), all in one write on `to`: a row whose key is there
// already is left as it is, so a copy made twice adds nothing the second
// time. The events per day are then summed again on `to` for the devices
// and days that got events. Nothing is written to `from`. On a server the
// write waits for any other copy into it, so that two copies at once lose
// nothing from those sums. `afterTable` is told each table once its rows
// are sent. None, with the reason in `error`, when either side failed: then
// `to` holds nothing of this copy.
std::optional<std::vector<CTableCopy>> CopyHistory(
    CHistoryStore& from, CHistoryStore& to, std::string& error,
    const std::function<void(const std::string& table)>& afterTable = {});

}  // namespace tarvik::history

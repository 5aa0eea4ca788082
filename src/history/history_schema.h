#pragma once

#include <vector>

namespace tarvik::history {

// The history's tables, in one SQL text that SQLite and PostgreSQL both take.
// Every row that a program records carries a uid (random, 32 hex digits), so
// that the same row is the same on every database a history is copied to;
// events are keyed by device, date and time, type and ordinal, so that an
// event read twice is kept once.

// The statements that take a database from the version before to `version`,
// run in one transaction with the version's row.
struct CSchemaStep {
    int version;
    std::vector<const char*> statements;
};

// Every step, oldest first; the last one's version is the program's.
const std::vector<CSchemaStep>& SchemaSteps();
int ProgramSchemaVersion();

// A table that a copy or an export takes whole, with its columns and the
// columns that make a row the same row. In the order rows may be inserted:
// a table after those it refers to. Events per day are not among them: they
// are summed again from the events wherever events were added or removed.
struct CHistoryTable {
    const char* name;
    std::vector<const char*> columns;
    std::vector<const char*> key;
};
const std::vector<CHistoryTable>& HistoryTables();

}  // namespace tarvik::history

#pragma once

#include <memory>
#include <string>

#include "history/sql_connection.h"

namespace tarvik::history {

// Opens the SQLite file at `path`, making it when missing (not its folder).
// A statement that finds the file locked by another connection waits up to
// `busyTimeoutMs` for it. Null, with SQLite's reason in `error`, when the
// file cannot be opened.
std::unique_ptr<CSqlConnection> OpenSqliteConnection(const std::string& path, int busyTimeoutMs,
                                                     std::string& error);

}  // namespace tarvik::history

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::history {

// A PostgreSQL server as a libpq connection URI names it, taken apart so that
// each part reaches libpq as a value of its own. Empty parts are libpq's
// defaults.
struct CServerLocation {
    std::string host;  // a name, an address, or a Unix socket's folder
    std::string port;
    std::string database;
    std::string user;
    // The URI's other parameters (sslmode=require, …), in order.
    std::vector<std::pair<std::string, std::string>> options;
};

// Where a history is kept: a SQLite file, or a PostgreSQL server.
struct CHistoryLocation {
    bool onServer = false;
    std::string sqlitePath;
    CServerLocation server;

    // For messages: the path, or the URI as given (it never holds a password).
    std::string Display() const;
};

// Reads --history or TARVIK_HISTORY: a postgresql:// or postgres:// URI, or
// else a path. A URI with a password in it is refused: a password comes from
// PGPASSWORD, ~/.pgpass or a service file, never from a command line.
std::optional<CHistoryLocation> ParseHistoryLocation(const std::string& text, std::string& error);

// The SQLite file used when nothing else is named: $XDG_DATA_HOME (or
// ~/.local/share)/tarvik/history.sqlite, or on Windows %APPDATA%\tarvik\.
using CEnvironmentLookup = std::function<const char*(const char* name)>;
std::string DefaultHistoryPath(const CEnvironmentLookup& environment);

}  // namespace tarvik::history

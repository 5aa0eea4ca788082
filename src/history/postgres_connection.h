#pragma once

#include <memory>
#include <string>

#include "history/history_location.h"
#include "history/sql_connection.h"

namespace tarvik::history {

// Connects to the PostgreSQL server `server` names, through libpq with its
// parts as they are (never read as a connection string); a password comes
// from where libpq finds one itself. Null, with libpq's reason in `error`,
// when it cannot connect.
std::unique_ptr<CSqlConnection> OpenPostgresConnection(const CServerLocation& server,
                                                       std::string& error);

}  // namespace tarvik::history

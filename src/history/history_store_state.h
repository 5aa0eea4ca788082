#pragma once

#include <memory>
#include <string>

#include "history/history_location.h"
#include "history/history_store.h"
#include "history/sql_connection.h"

namespace tarvik::history {

// What a store holds: where it is, and its connection.
struct CStoreState {
    CHistoryLocation location;
    std::unique_ptr<CSqlConnection> connection;
    std::string lastError;
    // Writes under way: a write inside another runs in the outer one's
    // transaction.
    int writeDepth = 0;
};

struct CHistoryStore::CState : CStoreState {};

}  // namespace tarvik::history

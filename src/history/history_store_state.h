#pragma once

#include <QSqlDatabase>
#include <QString>
#include <string>

#include "history/history_location.h"
#include "history/history_store.h"

namespace tarvik::history {

// What a store holds: where it is, and its connection by name (Qt keeps the
// connection; a copy of the handle is taken where it is used).
struct CStoreState {
    CHistoryLocation location;
    QString connection;
    std::string lastError;
    // Writes under way: a write inside another runs in the outer one's
    // transaction.
    int writeDepth = 0;

    QSqlDatabase Database() const { return QSqlDatabase::database(connection, false); }
};

struct CHistoryStore::CState : CStoreState {};

}  // namespace tarvik::history

/*
 * Runs one statement through Qt SQL. With no values it is executed directly; otherwise it is
 * prepared and its values are bound in order. Each failure puts the driver's message in error and
 * returns false.
 */
#include "history/sql_run.h"

#include <QSqlError>

namespace tarvik::history {

bool RunSql(QSqlQuery& query, const QString& sql, const QVariantList& values, std::string& error) {
    // Rows are only read forward, so the driver need not keep them for scrolling back.
    query.setForwardOnly(true);
    // PostgreSQL prepares no transaction control nor table definitions.
    if (values.isEmpty()) {
        if (!query.exec(sql)) {
            error = query.lastError().text().toStdString();
            return false;
        }
        return true;
    }
    if (!query.prepare(sql)) {
        error = query.lastError().text().toStdString();
        return false;
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        error = query.lastError().text().toStdString();
        return false;
    }
    return true;
}

}  // namespace tarvik::history

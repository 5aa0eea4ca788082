#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvik::history {

// Prepares `sql` on the query's connection, binds `values` in order to its
// ? placeholders and runs it; without values it is run as it is. False with the database's reason
// in `error`.
bool RunSql(QSqlQuery& query, const QString& sql, const QVariantList& values, std::string& error);

// Values as the history's columns take them.
inline QVariant Text(const std::string& text) {
    return QString::fromStdString(text);
}
inline QVariant Number(std::int64_t value) {
    return QVariant::fromValue(static_cast<qlonglong>(value));
}
inline QVariant Number(const std::optional<std::int64_t>& value) {
    return value ? Number(*value) : QVariant(QMetaType::fromType<qlonglong>());
}

}  // namespace tarvik::history

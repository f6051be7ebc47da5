#pragma once
// The history's tables, and the steps that bring an older history up to
// them. Steps only ever go forward: a history written by a newer program is
// left alone and refused.

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace HistorySchema {

// The version this program writes.
int currentVersion();

// Creates the tables in an empty database, or takes an older one forward,
// in one transaction that no other writer can enter at the same time.
// Returns why it could not.
std::optional<QString> migrate(QSqlDatabase &db);

// The version the database holds (0 when it has no tables yet).
std::optional<int> versionOf(QSqlDatabase &db);

} // namespace HistorySchema

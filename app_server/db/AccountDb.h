#pragma once
// Builds and upgrades the schema of one account set.
#include "Database.h"
#include "app_server/ServerSettings.h"

namespace srv::AccountDb {
// A new database gets the current schema, its fixed rows and the operator admin; an older one is
// brought up to the current version.
void prepare(Database& db, const ServerSettings& settings);
// Adds missing tables, columns and indexes and fills empty one-row tables; keeps every row.
void upgrade(Database& db);
int versionOf(Database& db); // 0 when the database is empty
// Gives the planner statistics of the tables whose statistics do not know their rows
// (Dialect::staleStatistics), before the set is served: a window's plan made on none can take a
// year's rows in a loop per goods. Gives the tables analysed.
QStringList freshenStatistics(Database& db);
}

#pragma once
// The helper SQL functions that client SQL may call, defined under the same names in every engine
// (and in the terminal's local SQLite): add to this list rather than writing engine-specific SQL.
//   getdate()              local time as "yyyy-mm-dd hh:mm:ss"
//   ident_current('Table') last identity value given out in Table (0 when none)
//   days_between(a, b)     whole days from the date of a to the date of b (each text starting
//                          "yyyy-mm-dd"); null when either is not such a text
//   unindexed(x)           x itself, a condition on which SQLite reads through no index (a query
//                          that wants the rows in their order, which SQLite's planner without
//                          statistics would read through a kind's or a date's index and sort);
//                          PostgreSQL sees x itself, planned by its statistics
#include <QString>
#include <QStringList>

namespace srv {
class Database;

namespace SqlFunctions {
// Names of the functions, for documentation and tests.
QStringList names();
// Defines them on a connection (SQLite: per connection; PostgreSQL: once per database).
void install(Database& db);
// Statements that define them in a PostgreSQL database.
QStringList postgresDefinitions();
}
} // namespace srv

#pragma once
// The helper SQL functions of the project's dialect as an SQLite connection defines them: the
// server's account sets and the terminal's local file define the same functions the same way.
//   getdate()              local time as "yyyy-mm-dd hh:mm:ss"
//   ident_current('Table') last identity value given out in Table (0 when none)
//   days_between(a, b)     whole days from the date of a to the date of b (each text starting
//                          "yyyy-mm-dd"); null when either is not such a text
#include <QStringList>

struct sqlite3;

namespace tp::SqliteFunctions {
QStringList names();
// Defines them on the connection; false when SQLite refused one.
bool install(sqlite3* handle);
}

#pragma once
// The tables a client's statement writes, as SQLite resolves them: prepared, never stepped.
#include <QStringList>

struct sqlite3;

namespace srv {

// Lower case, each once; empty when SQLite does not prepare the text (running it then fails alike).
QStringList sqliteWrittenTables(sqlite3* h, const QString& sql);

} // namespace srv

#include "WrittenTables.h"
#include <sqlite3.h>

namespace srv {

namespace {

// Collects the tables the statement itself inserts into, updates or deletes from while it is
// prepared; the writes of triggers (named in the last argument) are the server's own.
int collect(void* out, int action, const char* a, const char*, const char*, const char* trigger)
{
    if (trigger) return SQLITE_OK;
    if (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) {
        auto* tables = static_cast<QStringList*>(out);
        const QString t = QString::fromUtf8(a).toLower();
        if (!tables->contains(t)) tables->append(t);
    }
    return SQLITE_OK;
}

} // namespace

QStringList sqliteWrittenTables(sqlite3* h, const QString& sql)
{
    QStringList tables;
    sqlite3_set_authorizer(h, &collect, &tables);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr);
    sqlite3_finalize(st);
    sqlite3_set_authorizer(h, nullptr, nullptr);
    return rc == SQLITE_OK ? tables : QStringList();
}

} // namespace srv

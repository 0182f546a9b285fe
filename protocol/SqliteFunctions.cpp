#include "SqliteFunctions.h"
#include <QDateTime>
#include <sqlite3.h>

namespace tp::SqliteFunctions {

QStringList names() { return {QStringLiteral("getdate"), QStringLiteral("ident_current")}; }

namespace {

void sqlGetdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    sqlite3_result_text(ctx, now.constData(), int(now.size()), SQLITE_TRANSIENT);
}

void sqlIdentCurrent(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select seq from sqlite_sequence where lower(name)=lower(?1)", -1, &st, nullptr) != SQLITE_OK) {
        // no table has used an identity yet
        sqlite3_finalize(st);
        sqlite3_result_int64(ctx, 0);
        return;
    }
    sqlite3_bind_value(st, 1, argv[0]);
    sqlite3_int64 v = 0;
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_result_int64(ctx, v);
}

} // namespace

bool install(sqlite3* h)
{
    if (!h) return false;
    return sqlite3_create_function_v2(h, "getdate", 0, SQLITE_UTF8, nullptr, sqlGetdate, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, "ident_current", 1, SQLITE_UTF8, nullptr, sqlIdentCurrent, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace tp::SqliteFunctions

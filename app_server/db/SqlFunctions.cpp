#include "SqlFunctions.h"
#include "Database.h"
#include "protocol/Exception.h"
#include <QDateTime>
#include <sqlite3.h>

namespace srv::SqlFunctions {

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

void install(Database& db)
{
    if (db.kind() == Engine::SQLite) {
        sqlite3* h = db.sqliteHandle();
        if (!h) throw tp::Exception(QStringLiteral("SQLite handle not available"));
        sqlite3_create_function_v2(h, "getdate", 0, SQLITE_UTF8, nullptr, sqlGetdate, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, "ident_current", 1, SQLITE_UTF8, nullptr, sqlIdentCurrent, nullptr, nullptr, nullptr);
        return;
    }
    for (const QString& s : postgresDefinitions()) db.exec(s);
}

QStringList postgresDefinitions()
{
    return {
        QStringLiteral("create or replace function getdate() returns text language sql stable as "
                       "$$ select to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS') $$"),
        // the identity column's sequence; last_value counts only once it has been called
        QStringLiteral("create or replace function ident_current(t text) returns bigint language plpgsql stable as $$\n"
                       "declare seq text; v bigint; called boolean;\n"
                       "begin\n"
                       "  select pg_get_serial_sequence(c.relname::text, a.attname::text) into seq\n"
                       "    from pg_class c join pg_attribute a on a.attrelid = c.oid\n"
                       "   where c.relname = lower(t) and c.relkind = 'r' and a.attidentity <> '' limit 1;\n"
                       "  if seq is null then return 0; end if;\n"
                       "  execute 'select last_value, is_called from ' || seq into v, called;\n"
                       "  if not called then return 0; end if;\n"
                       "  return v;\n"
                       "end $$"),
    };
}

} // namespace srv::SqlFunctions

/*
 * Adds date, identity and pass-through functions to an SQLite connection, so that SQL text can
 * call them by name. install registers the callbacks, and SQLite then runs them while it evaluates
 * a statement; names lists the same functions and has to be kept in step by hand.
 */
#include "SqliteFunctions.h"
#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>

namespace tp::SqliteFunctions {

QStringList names()
{
    return {QStringLiteral("getdate"), QStringLiteral("ident_current"), QStringLiteral("days_between"), QStringLiteral("unindexed")};
}

namespace {

void sqlGetdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since now is destroyed on return.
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
    // A table without a row in sqlite_sequence leaves v at 0.
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_result_int64(ctx, v);
}

QDate dayOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) return {};
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const QString s = QString::fromUtf8(t ? t : "");
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    if (!day.match(s).hasMatch()) return {};
    // The pattern checks only the shape: "2024-02-30" passes it and comes out here as an invalid
    // date, which ends as null in SQL.
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

void sqlDaysBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const QDate a = argc == 2 ? dayOf(argv[0]) : QDate(), b = argc == 2 ? dayOf(argv[1]) : QDate();
    if (!a.isValid() || !b.isValid()) { sqlite3_result_null(ctx); return; }
    // dayOf has dropped the times, so 23:59 to 00:01 the next day counts 1; the result is negative
    // when b is earlier.
    sqlite3_result_int64(ctx, a.daysTo(b));
}

// Hands its argument back unchanged; a column wrapped in this call is no longer a bare column, so
// SQLite does not use an ordinary index on it for that term.
void sqlUnindexed(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_value(ctx, argv[0]); }

} // namespace

bool install(sqlite3* h)
{
    if (!h) return false;
    // The chain stops at the first refusal, and functions registered before it stay defined. Only
    // those whose result depends on their arguments alone carry SQLITE_DETERMINISTIC; getdate and
    // ident_current can answer differently each time.
    return sqlite3_create_function_v2(h, "getdate", 0, SQLITE_UTF8, nullptr, sqlGetdate, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, "ident_current", 1, SQLITE_UTF8, nullptr, sqlIdentCurrent, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, "days_between", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlDaysBetween, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(h, "unindexed", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlUnindexed, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}

} // namespace tp::SqliteFunctions

// PostgreSQL: one database per account set, the posting lock a table lock that only a role allowed
// to change the server's tables can take,
// helper functions defined once per database, generic queries through libpq on the driver's
// connection (the extended protocol refuses several statements in one text, and the result tells
// each column's table and type).
#include "Database.h"
#include "Dialect.h"
#include "GenericRules.h"
#include "ResultColumns.h"
#include "Schema.h"
#include "SqlFunctions.h"
#include "SqlText.h"
#include "app_server/Log.h"
#include "protocol/Exception.h"
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <atomic>
#include <optional>
#include <libpq-fe.h>

namespace srv {

namespace {

using ResultColumns::Column;

struct PgResult {
    PGresult* r;
    explicit PgResult(PGresult* res) : r(res) {}
    PgResult(PgResult&& o) noexcept : r(o.r) { o.r = nullptr; }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    ~PgResult() { PQclear(r); }
};

enum PgOid : Oid { BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26,
                   Float4Oid = 700, Float8Oid = 701, NumericOid = 1700 };

pg_conn* handleOf(Database& db)
{
    db.settle(); // the connection is free for this statement alone
    pg_conn* conn = db.pgHandle();
    if (!conn) throw tp::Exception(QStringLiteral("PostgreSQL handle not available"));
    return conn;
}

// The text of a statement with its "?" placeholders written $1, $2, ...
QByteArray pgNumbered(const QString& sql, const QStringList& binds)
{
    if (binds.isEmpty()) return sql.toUtf8();
    QString text;
    SqlText::rewritePlaceholders(sql, text, [](QString& out, int n) { out += u'$'; out += QString::number(n + 1); });
    return text.toUtf8();
}

// Raises a failed statement's error in the words the server's callers show.
[[noreturn]] void raisePg(pg_conn* conn, const PGresult* r)
{
    const QString err = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString primary = QString::fromUtf8(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    // a privilege the generic roles lack reads as the system's refusal; the engine's words go to the log
    if (state && qstrcmp(state, "42501") == 0) {
        Log::info(QStringLiteral("refused by the database: %1").arg(err));
        static const QRegularExpression relation(QStringLiteral("permission denied for (?:table|view|relation) \"?(\\w+)"));
        const QString table = relation.match(primary).captured(1).toLower();
        if (table == u"users") throw tp::Exception(usersRefusal());
        for (const QString& own : serverOwnTables())
            if (own.compare(table, Qt::CaseInsensitive) == 0) throw tp::Exception(serverTableRefusal(own));
        throw tp::Exception(QStringLiteral("没有执行该语句的权限。"));
    }
    // a refusal the database's own rules raise reads as their message alone
    if (state && qstrcmp(state, "P0001") == 0) throw tp::Exception(primary);
    // a hidden column is no column of its table's view: a write to it reads as the rules' refusal
    static const QRegularExpression viewColumn(QStringLiteral("column \"(\\w+)\" of view \"(\\w+)\""));
    if (const QRegularExpressionMatch m = viewColumn.match(primary); m.hasMatch()) {
        if (const QString why = GenericRules::updateRefusal(m.captured(2), m.captured(1)); !why.isEmpty()) throw tp::Exception(why);
        if (m.captured(2).compare(u"users", Qt::CaseInsensitive) == 0) {
            Log::info(QStringLiteral("refused by the database: %1").arg(err));
            throw tp::Exception(usersRefusal());
        }
    }
    if (PQstatus(conn) != CONNECTION_OK) throw tp::Exception(QStringLiteral("与数据库服务器的连接已断开，请重试。") + err);
    // a conflict with another transaction says so, as the other paths' texts do (Dialect::conflictUndidWrite)
    if (state && state[0] == '4' && state[1] == '0') throw tp::Exception(err + QStringLiteral("(%1)").arg(QLatin1String(state)));
    throw tp::Exception(err);
}

// Text values as libpq takes them (nullptr when there are none).
struct TextValues {
    QList<QByteArray> bound;
    std::vector<const char*> values;
    explicit TextValues(const QStringList& binds)
    {
        for (const QString& b : binds) bound.append(b.toUtf8());
        for (const QByteArray& b : bound) values.push_back(b.constData());
    }
    int count() const { return int(values.size()); }
    const char* const* data() const { return values.empty() ? nullptr : values.data(); }
};

bool pgSucceeded(const PGresult* r)
{
    const auto st = PQresultStatus(r);
    return r && (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK);
}

// Runs one statement through libpq with text values bound to its "?" placeholders ($1, $2, ...).
PgResult run(Database& db, const QString& sql, const QStringList& binds = {})
{
    pg_conn* conn = handleOf(db);
    const QByteArray utf8 = pgNumbered(sql, binds);
    const TextValues v(binds);
    PgResult res{PQexecParams(conn, utf8.constData(), v.count(), nullptr, v.data(), nullptr, nullptr, 0)};
    if (!pgSucceeded(res.r)) raisePg(conn, res.r);
    return res;
}

struct PgStatement {
    QString sql;
    QStringList binds;
};

// Runs the statements in order in one round trip (libpq's pipeline mode); raises the first
// error as run() does, the statements after it not run. The last one's result is given back.
PgResult runAll(Database& db, const std::vector<PgStatement>& stmts)
{
    pg_conn* conn = handleOf(db);
    if (PQenterPipelineMode(conn) != 1) {
        for (size_t i = 0; i + 1 < stmts.size(); ++i) run(db, stmts[i].sql, stmts[i].binds);
        return run(db, stmts.back().sql, stmts.back().binds);
    }
    size_t sent = 0;
    for (const PgStatement& b : stmts) {
        const QByteArray utf8 = pgNumbered(b.sql, b.binds);
        const TextValues v(b.binds);
        if (PQsendQueryParams(conn, utf8.constData(), v.count(), nullptr, v.data(), nullptr, nullptr, 0) != 1) break;
        ++sent;
    }
    PQpipelineSync(conn);
    std::vector<PgResult> got;
    got.reserve(sent);
    for (size_t i = 0; i < sent; ++i) {
        PGresult* r = PQgetResult(conn);
        if (!r) break; // the connection is gone
        got.emplace_back(r);
        while (PGresult* more = PQgetResult(conn)) PQclear(more); // up to the end of this one's results
    }
    for (PGresult* r; (r = PQgetResult(conn));) {
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync) break;
    }
    PQexitPipelineMode(conn);
    for (const PgResult& r : got)
        if (!pgSucceeded(r.r)) raisePg(conn, r.r);
    if (got.size() < stmts.size()) raisePg(conn, nullptr);
    return std::move(got.back());
}

QString catalogName(Database& db, quint64 key, const char* sql, const QList<QByteArray>& params)
{
    auto& cache = db.pgNameCache();
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    std::vector<const char*> vals;
    for (const QByteArray& p : params) vals.push_back(p.constData());
    PgResult res{PQexecParams(db.pgHandle(), sql, int(vals.size()), nullptr, vals.data(), nullptr, nullptr, 0)};
    QString name;
    if (PQresultStatus(res.r) == PGRES_TUPLES_OK && PQntuples(res.r) == 1) name = QString::fromUtf8(PQgetvalue(res.r, 0, 0));
    cache.insert(key, name);
    return name;
}

class PgDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::PostgreSQL; }

    QString identityDecl() const override { return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"); }
    QString integerType() const override { return QStringLiteral("integer"); }
    QString floatType() const override { return QStringLiteral("double precision"); }
    QString blobType() const override { return QStringLiteral("bytea"); }
    bool canAddIdentity() const override { return true; }

    // READ COMMITTED, one writer per account set (each account set is its own database). The lock
    // is taken on a server table: any role may take an advisory lock, but this mode needs the right
    // to change Sys_Version, which the generic calls' roles lack. It conflicts only with itself and
    // maintenance, not with the row locks a statement takes on the table before its rights are
    // checked (a generic statement on Sys_Version while the posting lock is held is refused, not
    // kept waiting). An account set still being built has no such table yet and is built under the
    // registry's lock. A transaction that locks its rows (Database::Locks::Rows) takes the table in
    // share mode instead, which conflicts with the posting lock but not with itself: such postings
    // run side by side, each holding what it changes by row locks and by the advisory locks of
    // lockSql (a warehouse's stock, a posting key), taken as late as the posting allows. A generic
    // statement on Sys_Version then waits for those postings' commits before it is refused.
    //
    // A write transaction runs the server's own statements, the same few texts for every posting
    // and each finding its rows by a key: each is planned once (a generic plan). Left to choose,
    // the server plans some again at every run (an IN list over the movement rows: 0.2 ms each,
    // ten times the run) for the plan it already holds.
    void beginWrite(Database& db) const override
    {
        // one round trip: the transaction and its lock in one text; on a connection that has
        // taken the lock before (its account set is built), none: they go with the first statement
        static const char* const kGeneric = "SET LOCAL plan_cache_mode = force_generic_plan";
        const char* const lock = db.locks() == Database::Locks::Rows ? "LOCK TABLE sys_version IN SHARE MODE"
                                                                      : "LOCK TABLE sys_version IN SHARE UPDATE EXCLUSIVE MODE";
        pg_conn* conn = handleOf(db);
        if (db.writeLockSeen() && PQtransactionStatus(conn) == PQTRANS_IDLE && db.sendAhead("BEGIN")) {
            if (db.sendAhead(lock) && db.sendAhead(kGeneric)) return;
            db.settle();
            PQclear(PQexec(conn, "ROLLBACK"));
        }
        countPgRoundTrip();
        PgResult res{PQexec(conn, (QByteArray("BEGIN; ") + lock + "; " + kGeneric).constData())};
        if (PQresultStatus(res.r) == PGRES_COMMAND_OK) {
            db.writeLockSeen() = true;
            return;
        }
        const char* state = PQresultErrorField(res.r, PG_DIAG_SQLSTATE);
        const bool building = state && qstrcmp(state, "42P01") == 0; // no such table yet
        const QString err = QString::fromUtf8(PQresultErrorMessage(res.r)).trimmed();
        // the caller never learns a transaction was opened: close it, or the pooled connection
        // stays aborted for every later session
        if (PQtransactionStatus(conn) != PQTRANS_IDLE) PQclear(PQexec(conn, "ROLLBACK"));
        if (building) {
            PgResult begin{PQexec(conn, "BEGIN")};
            if (PQresultStatus(begin.r) == PGRES_COMMAND_OK) return;
            throw tp::Exception(QString::fromUtf8(PQresultErrorMessage(begin.r)).trimmed());
        }
        if (PQstatus(conn) != CONNECTION_OK) throw tp::Exception(QStringLiteral("与数据库服务器的连接已断开，请重试。") + err);
        throw tp::Exception(err);
    }

    // The plans each connection keeps were made on the statistics of their day: a table grown
    // tenfold since keeps a scan for what is now a key's look-up until the background analyse
    // comes (a minute or more); new statistics make every connection plan again.
    QString analyzeSql(const QString& table) const override { return QStringLiteral("analyze ") + table; }

    // pg_stats holds no row of a table never analysed with rows in it; the change count is the
    // background analyse's own measure (50 rows and a tenth of the table), which a cluster
    // running without it never acts on
    QStringList staleStatistics(Database& db) const override
    {
        QSqlQuery q = db.exec(QStringLiteral(
            "select c.relname from pg_class c join pg_namespace n on n.oid=c.relnamespace "
            "left join pg_stat_user_tables t on t.relid=c.oid "
            "where n.nspname=current_schema() and c.relkind='r' and pg_relation_size(c.oid)>0 "
            "and (not exists (select 1 from pg_stats s where s.schemaname=n.nspname and s.tablename=c.relname) "
            "or coalesce(t.n_mod_since_analyze, 0) > 50 + 0.1 * greatest(c.reltuples, 0)) order by c.relname"));
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    // 32 bits of the name's hash: two names that meet there only wait for each other
    QString lockSql() const override { return QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"); }

    std::unique_ptr<Statements> statements(Database& db) const override
    {
        return makePgStatements(handleOf(db), db.qdb().driver());
    }

    bool tableExists(Database& db, const QString& table) const override
    {
        return db.scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema=current_schema() and lower(table_name)=lower(?)"), {table}).toInt() > 0;
    }
    // unquoted names are folded to lower case
    QString storedName(const QString& table) const override { return table.toLower(); }

    // Only for commands that take no parameters (PgStatements runs every query and change): the
    // literals the driver would send, written in place by the driver's own quoting.
    void execBound(Database& db, QSqlQuery& q, const QString& sql, const QVariantList& binds) const override
    {
        QString text;
        QSqlDriver* driver = db.qdb().driver();
        const int n = SqlText::rewritePlaceholders(sql, text, [&](QString& out, int i) {
            if (i >= binds.size()) return;
            if (binds[i].metaType() == QMetaType::fromType<tp::Currency>()) {
                // exact: a numeric literal, in brackets so that a sign never meets a minus before it
                out += u'(' + binds[i].value<tp::Currency>().toString(4) + u')';
                return;
            }
            const QVariant b = Database::boundValue(binds[i]);
            QSqlField f(QString(), b.metaType());
            f.setValue(b);
            if (!b.isValid()) f.clear();
            out += driver->formatValue(f);
        });
        if (n != binds.size())
            throw tp::Exception(QStringLiteral("%1 values bound to %2 placeholders: %3").arg(binds.size()).arg(n).arg(sql));
        if (!q.exec(text)) throw tp::Exception(q.lastError().text());
    }

    QByteArray selectPacket(Database& db, const QString& sql, const QStringList& binds) const override;

    // The rules are the privileges of the login role the connection runs as (PgEngine::openGeneric).
    QByteArray genericSelect(Database& db, const QString& sql, bool) const override { return selectPacket(db, sql, {}); }

    // Made again only when one is not what this server defines: a function's comment holds its
    // definition here and the one PostgreSQL kept, compared for all of them in one statement.
    void installFunctions(Database& db) const override
    {
        static const QRegularExpression nameRe(QStringLiteral("^create or replace function (\\w+)\\("));
        const QStringList defs = SqlFunctions::postgresDefinitions();
        QStringList rows;
        QVariantList binds;
        for (const QString& d : defs) {
            rows << QStringLiteral("(?, ?)");
            binds << nameRe.match(d).captured(1) << d;
        }
        const QString fn = QStringLiteral("from (values %1) e(n, d) join pg_proc p on p.proname = e.n and p.pronamespace = current_schema()::regnamespace")
                               .arg(rows.join(u','));
        if (db.scalar(QStringLiteral("select count(*) %1 where obj_description(p.oid, 'pg_proc') = e.d || chr(10) || pg_get_functiondef(p.oid)").arg(fn),
                      binds).toInt() == defs.size())
            return;
        for (const QString& d : defs) db.exec(d);
        QSqlQuery q = db.exec(QStringLiteral("select p.oid::regprocedure::text, e.d || chr(10) || pg_get_functiondef(p.oid) %1").arg(fn), binds);
        QStringList comments;
        while (q.next())
            comments << QStringLiteral("comment on function %1 is '%2'").arg(q.value(0).toString(), q.value(1).toString().replace(u'\'', QStringLiteral("''")));
        for (const QString& c : comments) db.exec(c);
    }

    void createFragmentIndex(Database& db, const QString& name, const QString& table, const QString& column,
                             const QString& where) const override
    {
        if (!db.scalar(QStringLiteral("select 1 from pg_available_extensions where name = 'pg_trgm'")).isValid()) return;
        // without the right to add the extension the index is left out, not the upgrade
        db.exec(QStringLiteral("savepoint fragment_index"));
        try {
            db.exec(QStringLiteral("create extension if not exists pg_trgm"));
            db.exec(QStringLiteral("create index if not exists %1 on %2 using gin (%3 gin_trgm_ops) where %4").arg(name, table, column, where));
            db.exec(QStringLiteral("release savepoint fragment_index"));
        } catch (const std::exception&) {
            db.exec(QStringLiteral("rollback to savepoint fragment_index"));
        }
    }

    QString moneyBoundSql() const override { return tp::Currency::max().toString4(); }
    // numeric adds exactly; the sum past the range breaks the cache column's check
    QString moneyCountedSql(const QString& x) const override
    {
        return QStringLiteral("(case when (%1) between -%2 and %2 then (%1) else 0 end)").arg(x, moneyBoundSql());
    }
    QString moneyTenThousandthsSql(const QString& x) const override
    {
        return QStringLiteral("coalesce(round((%1 * 10000)::numeric)::bigint, 0)").arg(moneyCountedSql(x));
    }
    QString moneySumSql(const QString& a, const QString& b) const override
    {
        return QStringLiteral("round(%1 + %2, 4)").arg(moneyCountedSql(a), b);
    }
    QStringList moneyTotalSql(const QString& x) const override { return {QStringLiteral("sum(%1)::text").arg(moneyCountedSql(x))}; }
    std::optional<tp::Currency> moneyTotalOf(const QSqlQuery& q, int at) const override
    {
        const QVariant v = q.value(at);
        if (v.isNull()) return tp::Currency();
        return tp::Currency::parse(v.toString());
    }
    QString moneyTextSql(const QString& x) const override { return QStringLiteral("(%1)::text").arg(x); }

    QString machineDateSql(const QString& x) const override
    {
        // the shape first, then the day within its month (a case, so that no cast ever meets a text
        // of another shape)
        return QStringLiteral(
                   "coalesce(case when %1 ~ '^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])( ([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?)?$' "
                   "then substr(%1, 9, 2)::int <= case substr(%1, 6, 2) when '02' then case when substr(%1, 1, 4)::int % 4 = 0 "
                   "and (substr(%1, 1, 4)::int % 100 <> 0 or substr(%1, 1, 4)::int % 400 = 0) then 29 else 28 end "
                   "when '04' then 30 when '06' then 30 when '09' then 30 when '11' then 30 else 31 end else false end, false)")
            .arg(x);
    }

    // A rule over the row alone is a check, added NOT VALID: the rows already stored are not read
    // (an account set of an older version may hold amounts past the range); one that reads other
    // tables is a trigger before the row is written.
    QStringList createRules(const QString& table, const std::vector<RowRule>& rules) const override
    {
        const QString stem = QStringLiteral("tr_") + table.toLower() + QStringLiteral("_rules");
        QStringList alter;
        QString body;
        for (const RowRule& r : rules) {
            alter << QStringLiteral("drop constraint if exists %1").arg(r.name);
            if (!r.readsOtherTables) {
                alter << QStringLiteral("add constraint %1 check (%2) not valid").arg(r.name, r.condition.arg(QString()));
                continue;
            }
            QStringList changed;
            for (const QString& c : r.columns) changed << QStringLiteral("NEW.%1 is distinct from OLD.%1").arg(c);
            body += QStringLiteral("if not coalesce((%1), true) and (TG_OP = 'INSERT' or %2) then "
                                   "raise exception using message = %3, errcode = 'check_violation'; end if; ")
                        .arg(r.condition.arg(QStringLiteral("NEW.")), changed.join(QStringLiteral(" or ")), sqlString(r.message));
        }
        QStringList out{dropTrigger(stem, table)};
        if (!alter.isEmpty()) out << QStringLiteral("alter table %1 %2").arg(table, alter.join(QStringLiteral(", ")));
        if (!body.isEmpty()) {
            out << QStringLiteral("create or replace function %1_fn() returns trigger language plpgsql as $$ begin %2return NEW; end $$").arg(stem, body);
            out << QStringLiteral("create trigger %1 before insert or update on %2 for each row execute function %1_fn()").arg(stem, table);
        }
        return out;
    }

    QStringList createTrigger(const QString& name, const QString& table, const QString& event, const QStringList& ofColumns,
                              const QString& when, const QString& statements) const override
    {
        const QString on = ofColumns.isEmpty() ? event : event + QStringLiteral(" of ") + ofColumns.join(QStringLiteral(", "));
        return {triggerFunction(name, when, statements), dropTrigger(name, table),
                QStringLiteral("create trigger %1 after %2 on %3 for each row execute function %1_fn()").arg(name, on, table)};
    }
    bool hasStatementTriggers() const override { return true; }
    // The engine's texts end their SQLSTATE in parentheses (as the Qt driver words them).
    bool conflictUndidWrite(const QString& engineError) const override
    {
        return engineError.contains(QLatin1String("(40P01)")) || engineError.contains(QLatin1String("(40001)"));
    }
    // Transition tables are allowed only on a trigger of one event and without a column list.
    QStringList createStatementTrigger(const QString& name, const QString& table, const QString& event, const QString& when,
                                       const QString& statements, const QString& newRows, const QString& oldRows) const override
    {
        QString referencing;
        if (event != u"delete") referencing += QStringLiteral(" new table as ") + newRows;
        if (event != u"insert") referencing += QStringLiteral(" old table as ") + oldRows;
        return {triggerFunction(name, when, statements), dropTrigger(name, table),
                QStringLiteral("create trigger %1 after %2 on %3 referencing%4 for each statement execute function %1_fn()")
                    .arg(name, event, table, referencing)};
    }
    // A trigger's WHEN may not hold a subquery here: the condition opens the function body instead.
    static QString triggerFunction(const QString& name, const QString& when, const QString& statements)
    {
        return QStringLiteral("create or replace function %1_fn() returns trigger language plpgsql as $$ begin "
                              "if not (%2) then return null; end if; %3 return null; end $$").arg(name, when, statements);
    }
    QString dropTrigger(const QString& name, const QString& table) const override
    {
        return QStringLiteral("drop trigger if exists %1 on %2").arg(name, table);
    }
};

QByteArray PgDialect::selectPacket(Database& db, const QString& sql, const QStringList& binds) const
{
    // a read-only transaction refuses any write the text might hide; it ends with the cursor
    const bool ownTx = !db.inTransaction();
    struct End { Database& d; bool own; ~End() { if (own) { try { d.exec(QStringLiteral("ROLLBACK")); } catch (...) {} } } } end{db, ownTx};
    // a cursor fetched in batches keeps the server's memory bounded by the result limit
    static std::atomic<quint64> cursorNo{0};
    const QString cursor = QStringLiteral("tp_cur_%1").arg(++cursorNo);
    constexpr int kBatch = 20000;
    const QString fetch = QStringLiteral("fetch forward %1 from ").arg(kBatch) + cursor;
    // the transaction, the plan's setting, the cursor and its first batch in one round trip
    std::vector<PgStatement> opening;
    if (ownTx) opening.push_back({QStringLiteral("BEGIN READ ONLY"), {}});
    // every row is fetched, so plan for the whole result, not for the cursor's first rows
    opening.push_back({QStringLiteral("set local cursor_tuple_fraction = 1"), {}});
    opening.push_back({QStringLiteral("declare %1 no scroll cursor for ").arg(cursor) + sql, binds});
    opening.push_back({fetch, {}});
    std::optional<PgResult> first(runAll(db, opening));
    // inside the caller's transaction the cursor is closed; the own one's end closes it
    struct Close { Database& d; QString c; bool on; ~Close() { if (on) { try { PgResult r = run(d, QStringLiteral("close ") + c); } catch (...) {} } } } close{db, cursor, !ownTx};
    std::optional<ResultColumns::Writer> w;
    std::vector<Oid> types;
    std::vector<char> money;
    // The next batch is asked for before this one is laid out, so the engine reads it meanwhile.
    // A batch still on its way when the answer fails is read and dropped, leaving the connection
    // free for the ROLLBACK and CLOSE above.
    pg_conn* conn = handleOf(db);
    const QByteArray fetchText = fetch.toUtf8();
    struct Ahead {
        pg_conn* c;
        bool on = false;
        void drain() { for (PGresult* r; on && (r = PQgetResult(c));) PQclear(r); on = false; }
        ~Ahead() { drain(); }
    } ahead{conn};
    for (;;) {
        PgResult res = [&] {
            if (first) return std::move(*first);
            if (!ahead.on) return run(db, fetch);
            PgResult next{PQgetResult(conn)};
            ahead.drain();
            if (!pgSucceeded(next.r)) raisePg(conn, next.r);
            return next;
        }();
        first.reset();
        if (PQresultStatus(res.r) != PGRES_TUPLES_OK) throw tp::Exception(ResultColumns::onlySelect());
        const int n = PQnfields(res.r), rows = PQntuples(res.r);
        if (!w) {
            QList<Column> cols(n);
            types.assign(size_t(n), 0);
            money.assign(size_t(n), 0);
            for (int i = 0; i < n; ++i) {
                Column& c = cols[i];
                c.name = QString::fromUtf8(PQfname(res.r, i));
                types[i] = PQftype(res.r, i);
                QString table, column;
                const Oid tOid = PQftable(res.r, i);
                const int attnum = PQftablecol(res.r, i);
                if (tOid != InvalidOid && attnum > 0) {
                    const QByteArray o = QByteArray::number(tOid), a = QByteArray::number(attnum);
                    table = catalogName(db, quint64(tOid) << 16, "select relname from pg_class where oid=$1::oid", {o});
                    column = catalogName(db, (quint64(tOid) << 16) | quint64(attnum), "select attname from pg_attribute where attrelid=$1::oid and attnum=$2::int2", {o, a});
                }
                QString spelling;
                c.def = ResultColumns::knownColumn(c.name, table, column, &spelling, &c.byName);
                if (!spelling.isEmpty()) c.name = spelling;
                money[i] = c.def && c.def->type == ColType::Money;
            }
            w.emplace(std::move(cols));
        }
        // only now: the columns' names above are asked of the engine on this connection, and a
        // statement run while a batch is on its way would drop that batch
        if (rows >= kBatch) ahead.on = PQsendQueryParams(conn, fetchText.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        for (int r = 0; r < rows; ++r) {
            w->beginRow();
            for (int i = 0; i < n; ++i) {
                if (PQgetisnull(res.r, r, i)) { w->null(); continue; }
                const char* v = PQgetvalue(res.r, r, i);
                const int len = PQgetlength(res.r, r, i);
                switch (types[i]) {
                case Int2Oid: case Int4Oid: case Int8Oid: case OidOid:
                    w->integer(i, QByteArray::fromRawData(v, len).toLongLong()); break;
                case BoolOid: w->integer(i, v[0] == 't' ? 1 : 0); break;
                case NumericOid:
                    // exact for money columns; other numbers travel as floats, as they do from SQLite
                    if (!money[i]) w->real(i, QByteArray::fromRawData(v, len).toDouble());
                    else if (auto m = tp::Currency::parse(v, len)) w->decimal(i, *m);
                    else w->null();
                    break;
                case Float4Oid: case Float8Oid: w->real(i, QByteArray::fromRawData(v, len).toDouble()); break;
                case ByteaOid: {
                    size_t outLen = 0;
                    unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &outLen);
                    w->bytes(i, reinterpret_cast<const char*>(b), qsizetype(outLen));
                    PQfreemem(b);
                    break;
                }
                default: w->text(i, v, len);
                }
            }
            w->endRow();
        }
        if (rows < kBatch) break; // a short batch is the last
    }
    return w->finish();
}

} // namespace

const Dialect& pgDialect()
{
    static const PgDialect d;
    return d;
}

const Dialect& sqliteDialect();

const Dialect& dialectOf(Engine engine) { return engine == Engine::SQLite ? sqliteDialect() : pgDialect(); }

} // namespace srv

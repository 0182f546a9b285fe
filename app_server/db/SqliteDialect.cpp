// SQLite: one file per account set, the write lock taken at BEGIN, helper functions registered on
// each connection, generic queries stepped on the driver's own handle.
#include "Database.h"
#include "Dialect.h"
#include "GenericRules.h"
#include "ResultColumns.h"
#include "Schema.h"
#include "SqlText.h"
#include "protocol/Exception.h"
#include "protocol/SqliteFunctions.h"
#include <QSqlError>
#include <cmath>
#include <sqlite3.h>

namespace srv {

namespace {

using ResultColumns::Column;

// Exactly one read-only statement, prepared; refused otherwise.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* h, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK) {
            const QString err = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_finalize(st);
            throw tp::Exception(err);
        }
        if (!st || !SqlText::onlyTrailing(QString::fromUtf8(tail)) || !sqlite3_stmt_readonly(st)) {
            sqlite3_finalize(st);
            throw tp::Exception(ResultColumns::onlySelect());
        }
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

sqlite3* handleOf(Database& db)
{
    sqlite3* h = db.sqliteHandle();
    if (!h) throw tp::Exception(QStringLiteral("SQLite handle not available"));
    return h;
}

// The rules of the generic calls, checked by SQLite itself for every column and table the text
// touches (also through subqueries and expressions); installed only while such a text is prepared
// and stepped.
class ClientRules {
public:
    ClientRules(sqlite3* h, bool loggedIn) : m_h(h), m_loggedIn(loggedIn) { sqlite3_set_authorizer(h, &ClientRules::check, this); }
    ~ClientRules() { sqlite3_set_authorizer(m_h, nullptr, nullptr); }
    ClientRules(const ClientRules&) = delete;
    ClientRules& operator=(const ClientRules&) = delete;
    // Why the text was refused ('' when it was not the rules).
    const QString& refusal() const { return m_refusal; }

private:
    // What no client reaches, logged in or not: the passwords (wherever the text names them they
    // read as NULL), the data files and their pages, and a kept column (GenericRules::keptColumns)
    // written by the statement itself.
    static int keepOut(ClientRules* r, int action, const QString& table, const char* b, const char* inner)
    {
        switch (action) {
        case SQLITE_READ:
            if (GenericRules::hiddenColumns().contains(table + u'.' + QString::fromUtf8(b).toLower())) return SQLITE_IGNORE;
            if (GenericRules::isMachineTable(table)) return r->deny(GenericRules::machineRefusal());
            return SQLITE_OK;
        case SQLITE_UPDATE: {
            if (inner) return SQLITE_OK; // the cache triggers keep the caches
            const QString why = GenericRules::updateRefusal(table, QString::fromUtf8(b));
            return why.isEmpty() ? SQLITE_OK : r->deny(why);
        }
        default: return SQLITE_OK;
        }
    }
    static int check(void* self, int action, const char* a, const char* b, const char*, const char* inner)
    {
        auto* r = static_cast<ClientRules*>(self);
        const QString table = QString::fromUtf8(a).toLower();
        if (const int kept = keepOut(r, action, table, b, inner); kept != SQLITE_OK) return kept;
        switch (action) {
        case SQLITE_READ: {
            const QString column = table + u'.' + QString::fromUtf8(b).toLower();
            if (!r->m_loggedIn && column == u"czy_login.appid") return r->deny(QStringLiteral("登录前不能查询Czy_Login.AppID。"));
            return SQLITE_OK;
        }
        case SQLITE_FUNCTION:
            // registers a pointer the caller names and answers an address of this process
            if (QString::fromUtf8(b).compare(u"fts3_tokenizer", Qt::CaseInsensitive) == 0)
                return r->deny(QStringLiteral("不能调用函数fts3_tokenizer。"));
            return SQLITE_OK;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            if (inner) return SQLITE_OK; // the server's own triggers keep its caches
            for (const QString& own : serverOwnTables())
                if (own.compare(table, Qt::CaseInsensitive) == 0)
                    return r->deny(serverTableRefusal(own));
            if (table == u"users") return r->deny(usersRefusal());
            return SQLITE_OK;
        default: return SQLITE_OK;
        }
    }
    int deny(const QString& why)
    {
        if (m_refusal.isEmpty()) m_refusal = why;
        return SQLITE_DENY;
    }
    sqlite3* m_h;
    bool m_loggedIn;
    QString m_refusal;
};

// Money is stored as the REAL of a NUMERIC column. The largest double that reads back within the
// currency range: the literal of the range's end parses to a double past it.
double moneyBound()
{
    double d = tp::Currency::max().toDouble();
    for (;;) {
        try {
            if (tp::Currency::fromDouble(d) <= tp::Currency::max()) return d;
        } catch (const tp::Exception&) {}
        d = std::nextafter(d, 0.0);
    }
}

QString doubleSql(double d) { return QString::number(d, 'g', 17); }

// A stored amount as a whole number of ten-thousandths, as moneyOf (Currency::fromDouble) reads
// it: below 2^53 of them the product rounded, above it the units and the fraction apart; past the
// range, nothing.
QString tenThousandths(const QString& x)
{
    static const QString below = doubleSql(tp::Currency::kExactBelow), bound = doubleSql(moneyBound());
    return QStringLiteral("(case when abs(%1) < %2 then cast(round((%1) * 10000) as integer) "
                          "when abs(%1) <= %3 then cast((%1) as integer) * 10000 + cast(round(((%1) - cast((%1) as integer)) * 10000) as integer) "
                          "else 0 end)")
        .arg(x, below, bound);
}

class SqliteDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::SQLite; }

    QString identityDecl() const override { return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); }
    QString integerType() const override { return QStringLiteral("INTEGER"); }
    QString floatType() const override { return QStringLiteral("REAL"); }
    QString blobType() const override { return QStringLiteral("BLOB"); }
    bool canAddIdentity() const override { return false; }

    // An immediate transaction takes the write lock at once, so two writers never deadlock on a
    // lock upgrade; the server's own writers have queued for their turn before (WriterQueue), so
    // only a writer of another process can make it wait in the busy timeout.
    void beginWrite(Database& db) const override { db.exec(QStringLiteral("BEGIN IMMEDIATE")); }

    bool tableExists(Database& db, const QString& table) const override
    {
        return db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)=lower(?)"), {table}).toInt() > 0;
    }
    QString storedName(const QString& table) const override { return table; }

    std::unique_ptr<Statements> statements(Database& db) const override
    {
        return makeSqliteStatements(handleOf(db), db.qdb().driver());
    }

    void execBound(Database&, QSqlQuery& q, const QString& sql, const QVariantList& binds) const override
    {
        if (!q.prepare(sql)) throw tp::Exception(q.lastError().text());
        for (const QVariant& b : binds) q.addBindValue(Database::boundValue(b));
        if (!q.exec()) throw tp::Exception(q.lastError().text());
    }

    QByteArray selectPacket(Database& db, const QString& sql, const QStringList& binds) const override;

    QByteArray genericSelect(Database& db, const QString& sql, bool loggedIn) const override
    {
        ClientRules rules(handleOf(db), loggedIn);
        try {
            return selectPacket(db, sql, {});
        } catch (const tp::Exception&) {
            if (!rules.refusal().isEmpty()) throw tp::Exception(rules.refusal());
            throw;
        }
    }

    void installFunctions(Database& db) const override
    {
        if (!tp::SqliteFunctions::install(handleOf(db))) throw tp::Exception(QStringLiteral("SQLite refused the helper functions"));
    }

    void createFragmentIndex(Database&, const QString&, const QString&, const QString&, const QString&) const override {}

    QString moneyBoundSql() const override { return doubleSql(moneyBound()); }
    // the range's very ends round past it as doubles: the bound stands in for them
    tp::Currency asStored(tp::Currency c) const override
    {
        try {
            return tp::Currency::fromDouble(c.toDouble());
        } catch (const tp::Exception&) {
            return tp::Currency::fromDouble(c.raw() < 0 ? -moneyBound() : moneyBound());
        }
    }
    // the sums below read each amount through tenThousandths, which counts one past the range as 0
    QString moneyCountedSql(const QString& x) const override { return x; }
    QString moneyTenThousandthsSql(const QString& x) const override { return tenThousandths(x); }
    // Integers added: a sum past 64 bits turns REAL in SQLite, and past the range either way,
    // which the cache column's rule refuses.
    QString moneySumSql(const QString& a, const QString& b) const override
    {
        return QStringLiteral("((%1 + %2) / 10000.0)").arg(tenThousandths(a), tenThousandths(b));
    }
    // Whole units and ten-thousandths summed apart: their sum past 64 bits would stop the rebuild.
    QStringList moneyTotalSql(const QString& x) const override
    {
        const QString t = tenThousandths(x);
        return {QStringLiteral("sum(%1 / 10000)").arg(t), QStringLiteral("sum(%1 % 10000)").arg(t)};
    }
    std::optional<tp::Currency> moneyTotalOf(const QSqlQuery& q, int at) const override
    {
        const __int128 raw = __int128(q.value(at).toLongLong()) * tp::Currency::Scale + q.value(at + 1).toLongLong();
        if (raw > tp::Currency::max().raw() || raw < -tp::Currency::max().raw()) return std::nullopt;
        return tp::Currency::fromRaw(qint64(raw));
    }

    QString machineDateSql(const QString& x) const override
    {
        // date() and time() with a modifier carry a day or an hour past its end over into the
        // next: they give back what they were given only for a real date and time
        return QStringLiteral("coalesce(length(%1) in (10, 16, 19) and %1 glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' "
                              "and date(substr(%1, 1, 10), '+0 days') = substr(%1, 1, 10) and (length(%1) = 10 or (substr(%1, 11, 1) = ' ' "
                              "and time(substr(%1, 12), '+0 seconds') = substr(%1, 12) || case when length(%1) = 16 then ':00' else '' end)), 0)")
            .arg(x);
    }

    // Two triggers that run before the row is written; their body, which names the broken rule,
    // runs only when the WHEN finds one, so a row that keeps every rule costs that one test.
    QStringList createRules(const QString& table, const std::vector<RowRule>& rules) const override
    {
        const QString stem = QStringLiteral("tr_") + table.toLower() + QStringLiteral("_rules");
        QStringList out{dropTrigger(stem + QStringLiteral("_ins"), table), dropTrigger(stem + QStringLiteral("_upd"), table)};
        if (rules.empty()) return out;
        QStringList insFails, updFails, cols;
        QString insCases, updCases;
        for (const RowRule& r : rules) {
            const QString fails = QStringLiteral("not coalesce((%1), 1)").arg(r.condition.arg(QStringLiteral("NEW.")));
            QStringList changed;
            for (const QString& c : r.columns) {
                changed << QStringLiteral("NEW.%1 is not OLD.%1").arg(c);
                if (!cols.contains(c, Qt::CaseInsensitive)) cols << c;
            }
            const QString upd = QStringLiteral("((%1) and %2)").arg(changed.join(QStringLiteral(" or ")), fails);
            insFails << fails;
            updFails << upd;
            insCases += QStringLiteral(" when %1 then raise(abort, %2)").arg(fails, sqlString(r.message));
            updCases += QStringLiteral(" when %1 then raise(abort, %2)").arg(upd, sqlString(r.message));
        }
        out << QStringLiteral("CREATE TRIGGER %1_ins BEFORE INSERT ON %2 FOR EACH ROW WHEN %3 BEGIN SELECT CASE%4 END; END")
                   .arg(stem, table, insFails.join(QStringLiteral(" or ")), insCases);
        out << QStringLiteral("CREATE TRIGGER %1_upd BEFORE UPDATE OF %2 ON %3 FOR EACH ROW WHEN %4 BEGIN SELECT CASE%5 END; END")
                   .arg(stem, cols.join(QStringLiteral(", ")), table, updFails.join(QStringLiteral(" or ")), updCases);
        return out;
    }

    QStringList createTrigger(const QString& name, const QString& table, const QString& event, const QStringList& ofColumns,
                              const QString& when, const QString& statements) const override
    {
        const QString on = ofColumns.isEmpty() ? event.toUpper() : event.toUpper() + QStringLiteral(" OF ") + ofColumns.join(QStringLiteral(", "));
        return {dropTrigger(name, table),
                QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW WHEN %4 BEGIN %5 END").arg(name, on, table, when, statements)};
    }
    QString dropTrigger(const QString& name, const QString&) const override { return QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name); }
};

QByteArray SqliteDialect::selectPacket(Database& db, const QString& sql, const QStringList& binds) const
{
    sqlite3* h = handleOf(db);
    Statement stmt(h, sql);
    sqlite3_stmt* st = stmt.st;
    QList<QByteArray> bound;
    for (const QString& b : binds) bound.append(b.toUtf8());
    for (int i = 0; i < bound.size(); ++i)
        sqlite3_bind_text(st, i + 1, bound[i].constData(), int(bound[i].size()), SQLITE_STATIC);
    const int n = sqlite3_column_count(st);
    QList<Column> cols(n);
    for (int i = 0; i < n; ++i) {
        Column& c = cols[i];
        c.name = QString::fromUtf8(sqlite3_column_name(st, i));
        QString spelling;
        c.def = ResultColumns::knownColumn(c.name, QString::fromUtf8(sqlite3_column_table_name(st, i)),
                                           QString::fromUtf8(sqlite3_column_origin_name(st, i)), &spelling, &c.byName);
        if (!spelling.isEmpty()) c.name = spelling;
    }
    ResultColumns::Writer w(std::move(cols));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        w.beginRow();
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: w.integer(i, sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: w.real(i, sqlite3_column_double(st, i)); break;
            case SQLITE_TEXT:
                w.text(i, reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
                break;
            case SQLITE_BLOB:
                w.bytes(i, static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                break;
            default: w.null(); break;
            }
        }
        w.endRow();
    }
    if (rc != SQLITE_DONE) throw tp::Exception(QString::fromUtf8(sqlite3_errmsg(h)));
    return w.finish();
}

} // namespace

const Dialect& sqliteDialect()
{
    static const SqliteDialect d;
    return d;
}

} // namespace srv

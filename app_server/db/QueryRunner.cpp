#include "QueryRunner.h"
#include "Schema.h"
#include "protocol/Exception.h"
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <atomic>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace srv::QueryRunner {

static std::atomic<qint64> g_resultLimit{qint64(64) * 1024 * 1024};

void setResultLimit(qint64 bytes) { g_resultLimit = bytes; }

// A query whose answer would outgrow the limit is refused before it can exhaust the server.
static void checkSize(qint64 bytes)
{
    if (bytes > g_resultLimit)
        throw tp::Exception(QStringLiteral("查询结果超过 %1 MB，请缩小查询范围！").arg(g_resultLimit / (1024 * 1024)));
}

static const QString kOnlySelect = QStringLiteral("只能执行一条查询语句（SELECT）！");
static const QString kOnlyWrite = QStringLiteral("只能执行一条 INSERT、UPDATE 或 DELETE 语句！");

// Skips blanks and comments from position i; returns the new position.
static int skipBlank(const QString& s, int i)
{
    for (;;) {
        while (i < s.size() && s[i].isSpace()) ++i;
        if (i + 1 < s.size() && s[i] == u'-' && s[i + 1] == u'-') {
            while (i < s.size() && s[i] != u'\n') ++i;
            continue;
        }
        if (i + 1 < s.size() && s[i] == u'/' && s[i + 1] == u'*') {
            int e = s.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? int(s.size()) : e + 2;
            continue;
        }
        return i;
    }
}

QString firstKeyword(const QString& sql)
{
    int i = skipBlank(sql, 0);
    while (i < sql.size() && sql[i] == u'(') i = skipBlank(sql, i + 1);
    int j = i;
    while (j < sql.size() && (sql[j].isLetter() || sql[j] == u'_')) ++j;
    return sql.mid(i, j - i).toLower();
}

// True when only blanks, comments and semicolons follow.
static bool onlyTrailing(const QString& rest)
{
    int i = 0;
    for (;;) {
        i = skipBlank(rest, i);
        if (i < rest.size() && rest[i] == u';') { ++i; continue; }
        return i >= rest.size();
    }
}

namespace {

// Exactly one statement of the wanted kind (read-only or writing), prepared; refused otherwise.
struct SqliteStatement {
    sqlite3_stmt* st = nullptr;
    SqliteStatement(sqlite3* h, const QString& sql, bool readOnly)
    {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK) {
            const QString err = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_finalize(st);
            throw tp::Exception(err);
        }
        if (!st || !onlyTrailing(QString::fromUtf8(tail)) || bool(sqlite3_stmt_readonly(st)) != readOnly) {
            sqlite3_finalize(st);
            throw tp::Exception(readOnly ? kOnlySelect : kOnlyWrite);
        }
    }
    ~SqliteStatement() { sqlite3_finalize(st); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
};

struct Column {
    QString name;
    const ColumnDef* def = nullptr;
    bool sawInt = false, sawFloat = false, sawText = false, sawBlob = false;
    int maxLen = 0;
    bool typedAsRead = false; // every cell was stored in its field's type while reading
};

// The packet field of a result column.
tp::FieldDef fieldOf(const Column& c)
{
    tp::FieldDef f;
    f.name = c.name;
    if (c.def) {
        f.type = packetType(*c.def);
        f.size = (f.type == tp::FieldType::String) ? c.def->size : 0;
        return f;
    }
    if (c.sawText || (c.sawBlob && (c.sawInt || c.sawFloat))) {
        f.type = tp::FieldType::String;
        f.size = std::max(c.maxLen, 1);
    } else if (c.sawBlob) {
        f.type = tp::FieldType::Blob;
    } else if (c.sawFloat) {
        f.type = tp::FieldType::Float;
    } else if (c.sawInt) {
        f.type = tp::FieldType::Integer;
    } else {
        f.type = tp::FieldType::String;
        f.size = 1;
    }
    return f;
}

// The schema's column for a result column: its origin where the engine tells it, else a column of
// that name known in exactly one spelling.
const ColumnDef* knownColumn(const QString& resultName, const QString& originTable, const QString& originColumn, QString* spelling)
{
    if (!originTable.isEmpty() && !originColumn.isEmpty()) {
        if (const TableDef* t = findTable(originTable)) {
            if (const ColumnDef* c = findColumn(*t, originColumn)) {
                if (resultName.compare(originColumn, Qt::CaseInsensitive) == 0) *spelling = QLatin1String(c->name);
                return c;
            }
        }
    }
    if (const ColumnDef* c = findAnyColumn(resultName)) {
        *spelling = QLatin1String(c->name);
        return c;
    }
    return nullptr;
}

void finish(tp::DataPacket& p, QList<Column>& cols, QList<QVariant>& cells)
{
    for (const Column& c : cols) p.fields.append(fieldOf(c));
    const int n = int(cols.size());
    for (int c = 0; c < n; ++c) {
        if (cols[c].typedAsRead) continue;
        const tp::FieldType t = p.fields[c].type;
        for (qsizetype i = c; i < cells.size(); i += n) {
            QVariant& v = cells[i];
            if (v.isValid() && !tp::DataPacket::normalizeCell(t, v)) v = QVariant();
        }
    }
    p.appendCells(cells);
}

tp::DataPacket selectSqlite(Database& db, const QString& sql, const QStringList& binds)
{
    sqlite3* h = db.sqliteHandle();
    SqliteStatement stmt(h, sql, /*readOnly=*/true);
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
        c.def = knownColumn(c.name, QString::fromUtf8(sqlite3_column_table_name(st, i)),
                            QString::fromUtf8(sqlite3_column_origin_name(st, i)), &spelling);
        if (!spelling.isEmpty()) c.name = spelling;
    }
    tp::DataPacket p;
    QList<QVariant> cells;
    // known columns are stored in their field's type as they are read; the rest are typed at the end
    std::vector<int> known(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        if (!cols[i].def) continue;
        known[size_t(i)] = int(packetType(*cols[i].def));
        cols[i].typedAsRead = true;
    }
    int rc;
    qint64 bytes = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        checkSize(bytes += 16 * n);
        for (int i = 0; i < n; ++i) {
            Column& c = cols[i];
            const int type = sqlite3_column_type(st, i);
            if (known[size_t(i)] >= 0 && type != SQLITE_NULL) {
                const auto ft = tp::FieldType(known[size_t(i)]);
                if (type == SQLITE_INTEGER && (ft == tp::FieldType::Integer || ft == tp::FieldType::LargeInt)) {
                    cells.append(qint64(sqlite3_column_int64(st, i)));
                    continue;
                }
                if (ft == tp::FieldType::Boolean && type == SQLITE_INTEGER) { cells.append(sqlite3_column_int64(st, i) != 0); continue; }
                if (ft == tp::FieldType::Currency && type == SQLITE_FLOAT) {
                    cells.append(QVariant::fromValue(tp::Currency::fromDouble(sqlite3_column_double(st, i))));
                    continue;
                }
                if (ft == tp::FieldType::Currency && type == SQLITE_INTEGER) {
                    cells.append(QVariant::fromValue(tp::Currency::fromInt(sqlite3_column_int64(st, i))));
                    continue;
                }
                if (ft == tp::FieldType::Float && type == SQLITE_FLOAT) { cells.append(sqlite3_column_double(st, i)); continue; }
                if (ft == tp::FieldType::Float && type == SQLITE_INTEGER) { cells.append(double(sqlite3_column_int64(st, i))); continue; }
                const bool textField = ft == tp::FieldType::String || ft == tp::FieldType::Memo || ft == tp::FieldType::Date || ft == tp::FieldType::DateTime;
                if (!(textField && type == SQLITE_TEXT) && !(ft == tp::FieldType::Blob && type == SQLITE_BLOB))
                    c.typedAsRead = false; // stored otherwise: converted at the end like an unknown column
            }
            switch (type) {
            case SQLITE_INTEGER: cells.append(qint64(sqlite3_column_int64(st, i))); c.sawInt = true; break;
            case SQLITE_FLOAT: cells.append(sqlite3_column_double(st, i)); c.sawFloat = true; break;
            case SQLITE_TEXT: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                const int len = sqlite3_column_bytes(st, i);
                bytes += len;
                QString s = QString::fromUtf8(t, len);
                if (!c.def) c.maxLen = std::max(c.maxLen, int(s.size()));
                cells.append(std::move(s));
                c.sawText = true;
                break;
            }
            case SQLITE_BLOB: {
                const auto* b = static_cast<const char*>(sqlite3_column_blob(st, i));
                bytes += sqlite3_column_bytes(st, i);
                cells.append(QByteArray(b, sqlite3_column_bytes(st, i)));
                c.sawBlob = true;
                break;
            }
            default: cells.append(QVariant()); break;
            }
        }
    }
    if (rc != SQLITE_DONE) throw tp::Exception(QString::fromUtf8(sqlite3_errmsg(h)));
    finish(p, cols, cells);
    return p;
}

// PostgreSQL through libpq on the driver's connection: the extended protocol refuses several
// statements in one text, and the result tells each column's table and type.
struct PgResult {
    PGresult* r;
    ~PgResult() { PQclear(r); }
};

QString pgName(Database& db, quint64 key, const char* sql, const QList<QByteArray>& params)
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

enum PgOid : Oid { BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26,
                   Float4Oid = 700, Float8Oid = 701, NumericOid = 1700 };

PgResult pgRun(Database& db, const QString& sql, const QStringList& binds = {})
{
    pg_conn* conn = db.pgHandle();
    if (!conn) throw tp::Exception(QStringLiteral("PostgreSQL handle not available"));
    // "?" placeholders become $1, $2, ... (outside quoted literals)
    QString text = sql;
    if (!binds.isEmpty()) {
        QString out;
        bool quoted = false;
        int n = 0;
        for (QChar ch : sql) {
            if (ch == u'\'') quoted = !quoted;
            if (ch == u'?' && !quoted) out += QStringLiteral("$%1").arg(++n);
            else out += ch;
        }
        text = out;
    }
    const QByteArray utf8 = text.toUtf8();
    QList<QByteArray> bound;
    std::vector<const char*> values;
    for (const QString& b : binds) bound.append(b.toUtf8());
    for (const QByteArray& b : bound) values.push_back(b.constData());
    PgResult res{PQexecParams(conn, utf8.constData(), int(values.size()), nullptr, values.empty() ? nullptr : values.data(), nullptr, nullptr, 0)};
    const auto st = PQresultStatus(res.r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        throw tp::Exception(QString::fromUtf8(PQresultErrorMessage(res.r)).trimmed());
    return res;
}

tp::DataPacket selectPg(Database& db, const QString& sql, const QStringList& binds)
{
    // a read-only transaction refuses any write the text might hide
    const bool ownTx = !db.inTransaction();
    if (ownTx) db.exec(QStringLiteral("BEGIN READ ONLY"));
    struct End { Database& d; bool own; ~End() { if (own) { try { d.exec(QStringLiteral("ROLLBACK")); } catch (...) {} } } } end{db, ownTx};
    // a cursor fetched in batches keeps the server's memory bounded by the result limit
    static std::atomic<quint64> cursorNo{0};
    const QString cursor = QStringLiteral("tp_cur_%1").arg(++cursorNo);
    pgRun(db, QStringLiteral("declare %1 no scroll cursor for ").arg(cursor) + sql, binds);
    struct Close { Database& d; QString c; ~Close() { try { PgResult r = pgRun(d, QStringLiteral("close ") + c); } catch (...) {} } } close{db, cursor};
    tp::DataPacket p;
    QList<QVariant> cells;
    QList<Column> cols;
    std::vector<Oid> types;
    qint64 bytes = 0;
    for (bool first = true;; first = false) {
        constexpr int kBatch = 20000;
        PgResult res = pgRun(db, QStringLiteral("fetch forward %1 from ").arg(kBatch) + cursor);
        if (PQresultStatus(res.r) != PGRES_TUPLES_OK) throw tp::Exception(kOnlySelect);
        const int n = PQnfields(res.r), rows = PQntuples(res.r);
        if (first) {
            cols = QList<Column>(n);
            types.assign(size_t(n), 0);
            for (int i = 0; i < n; ++i) {
                Column& c = cols[i];
                c.name = QString::fromUtf8(PQfname(res.r, i));
                types[i] = PQftype(res.r, i);
                QString table, column;
                const Oid tOid = PQftable(res.r, i);
                const int attnum = PQftablecol(res.r, i);
                if (tOid != InvalidOid && attnum > 0) {
                    const QByteArray o = QByteArray::number(tOid), a = QByteArray::number(attnum);
                    table = pgName(db, quint64(tOid) << 16, "select relname from pg_class where oid=$1::oid", {o});
                    column = pgName(db, (quint64(tOid) << 16) | quint64(attnum), "select attname from pg_attribute where attrelid=$1::oid and attnum=$2::int2", {o, a});
                }
                QString spelling;
                c.def = knownColumn(c.name, table, column, &spelling);
                if (!spelling.isEmpty()) c.name = spelling;
            }
        }
        if (rows == 0) break;
        cells.reserve(cells.size() + qsizetype(rows) * n);
        for (int r = 0; r < rows; ++r) {
            checkSize(bytes += 16 * n);
            for (int i = 0; i < n; ++i) {
                if (PQgetisnull(res.r, r, i)) { cells.append(QVariant()); continue; }
                const char* v = PQgetvalue(res.r, r, i);
                const int len = PQgetlength(res.r, r, i);
                bytes += len;
                Column& c = cols[i];
                switch (types[i]) {
                case Int2Oid: case Int4Oid: case Int8Oid: case OidOid:
                    cells.append(QByteArray::fromRawData(v, len).toLongLong()); c.sawInt = true; break;
                case BoolOid:
                    cells.append(qint64(v[0] == 't' ? 1 : 0)); c.sawInt = true; break;
                case NumericOid:
                    // exact for money columns; other numbers travel as floats, as they do from SQLite
                    if (c.def && c.def->type == ColType::Money) {
                        auto m = tp::Currency::parse(QString::fromLatin1(v, len));
                        cells.append(m ? QVariant::fromValue(*m) : QVariant());
                    } else {
                        cells.append(QByteArray::fromRawData(v, len).toDouble());
                    }
                    c.sawFloat = true;
                    break;
                case Float4Oid: case Float8Oid:
                    cells.append(QByteArray::fromRawData(v, len).toDouble()); c.sawFloat = true; break;
                case ByteaOid: {
                    size_t outLen = 0;
                    unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &outLen);
                    cells.append(QByteArray(reinterpret_cast<const char*>(b), qsizetype(outLen)));
                    PQfreemem(b);
                    c.sawBlob = true;
                    break;
                }
                default: {
                    QString s = QString::fromUtf8(v, len);
                    if (!c.def) c.maxLen = std::max(c.maxLen, int(s.size()));
                    cells.append(std::move(s));
                    c.sawText = true;
                }
                }
            }
        }
        if (rows < kBatch) break; // a short batch is the last
    }
    finish(p, cols, cells);
    return p;
}

} // namespace

tp::DataPacket select(Database& db, const QString& sql, const QStringList& binds)
{
    const QString kw = firstKeyword(sql);
    if (kw != u"select" && kw != u"with") throw tp::Exception(kOnlySelect);
    return db.kind() == Engine::SQLite ? selectSqlite(db, sql, binds) : selectPg(db, sql, binds);
}

int execute(Database& db, const QString& sql)
{
    const QString kw = firstKeyword(sql);
    if (kw != u"insert" && kw != u"update" && kw != u"delete") throw tp::Exception(kOnlyWrite);
    if (db.kind() == Engine::SQLite) {
        sqlite3* h = db.sqliteHandle();
        SqliteStatement stmt(h, sql, /*readOnly=*/false);
        int rc;
        while ((rc = sqlite3_step(stmt.st)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) throw tp::Exception(QString::fromUtf8(sqlite3_errmsg(h)));
        return sqlite3_changes(h);
    }
    PgResult res = pgRun(db, sql);
    if (PQresultStatus(res.r) != PGRES_COMMAND_OK) throw tp::Exception(kOnlyWrite);
    return QByteArray(PQcmdTuples(res.r)).toInt();
}

} // namespace srv::QueryRunner

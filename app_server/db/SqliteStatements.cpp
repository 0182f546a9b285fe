// Prepared statements of one SQLite connection. A result reads its statement's rows through the
// QSqlQuery callers expect, converting values and reporting errors as the Qt driver does, so
// that a statement run from here reads back exactly as one run by the driver.
#include "Statements.h"
#include "Database.h"
#include "SqlText.h"
#include "protocol/Exception.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <sqlite3.h>
#include <vector>

namespace srv {

namespace {

// Qt's driver reports an error as the engine's text followed by its own words.
QString errorText(sqlite3* h, const char* driverWords)
{
    return QString::fromUtf8(sqlite3_errmsg(h)) + u' ' + QCoreApplication::translate("QSQLiteResult", driverWords);
}

class Pool {
public:
    Pool(sqlite3* h, int capacity) : m_h(h), m_capacity(capacity) {}
    ~Pool() { close(); }

    sqlite3* handle() const { return m_h; }
    bool closed() const { return m_closed; }

    // A statement of this text for one run; `kept` tells whether it goes back to the pool.
    sqlite3_stmt* take(const QString& sql, bool& kept)
    {
        auto it = m_slots.find(sql);
        if (it != m_slots.end() && !it->busy) {
            it->busy = true;
            it->used = ++m_clock;
            kept = true;
            return it->st;
        }
        sqlite3_stmt* st = prepare(sql);
        kept = it == m_slots.end();
        if (kept) {
            if (m_slots.size() >= m_capacity) evictOne();
            m_slots.insert(sql, Slot{st, true, ++m_clock});
        }
        return st;
    }

    void giveBack(const QString& sql, sqlite3_stmt* st, bool kept)
    {
        if (!kept || m_closed) {
            sqlite3_finalize(st);
            return;
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        auto it = m_slots.find(sql);
        if (it != m_slots.end() && it->st == st) it->busy = false;
        else sqlite3_finalize(st);
    }

    void close()
    {
        if (m_closed) return;
        m_closed = true;
        // a statement still held is finalized by its result
        for (const Slot& s : std::as_const(m_slots))
            if (!s.busy) sqlite3_finalize(s.st);
        m_slots.clear();
    }

    int kept() const { return int(m_slots.size()); }
    qint64 prepared() const { return m_prepared; }

private:
    struct Slot {
        sqlite3_stmt* st = nullptr;
        bool busy = false;
        quint64 used = 0;
    };

    sqlite3_stmt* prepare(const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_h, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK) {
            const QString err = errorText(m_h, "Unable to execute statement");
            sqlite3_finalize(st);
            throw tp::Exception(err);
        }
        if (tail && !SqlText::onlyTrailing(QString::fromUtf8(tail))) {
            sqlite3_finalize(st);
            throw tp::Exception(QCoreApplication::translate("QSQLiteResult", "Unable to execute multiple statements at a time"));
        }
        if (!st) throw tp::Exception(QStringLiteral("empty statement"));
        ++m_prepared;
        return st;
    }

    void evictOne()
    {
        auto oldest = m_slots.end();
        for (auto it = m_slots.begin(); it != m_slots.end(); ++it)
            if (!it->busy && (oldest == m_slots.end() || it->used < oldest->used)) oldest = it;
        if (oldest == m_slots.end()) return; // all held: the pool grows for a moment
        sqlite3_finalize(oldest->st);
        m_slots.erase(oldest);
    }

    sqlite3* m_h;
    qsizetype m_capacity;
    QHash<QString, Slot> m_slots;
    quint64 m_clock = 0;
    qint64 m_prepared = 0;
    bool m_closed = false;
};

class Result final : public QSqlResult {
public:
    Result(const QSqlDriver* driver, std::shared_ptr<Pool> pool, QString sql)
        : QSqlResult(driver), m_pool(std::move(pool)), m_sql(std::move(sql))
    {
        setForwardOnly(true);
        m_st = m_pool->take(m_sql, m_kept);
    }
    ~Result() override { release(); }

    // Binds the values and runs the statement to its first row (a statement without rows, to
    // its end).
    void run(const QVariantList& binds)
    {
        sqlite3* h = m_pool->handle();
        if (sqlite3_bind_parameter_count(m_st) != binds.size())
            throw tp::Exception(QCoreApplication::translate("QSQLiteResult", "Parameter count mismatch"));
        // room for every text in UTF-8 at once, so that none moves while the statement holds it
        qsizetype room = 0;
        for (const QVariant& b : binds)
            if (b.metaType().id() == QMetaType::QString) room += 3 * static_cast<const QString*>(b.constData())->size() + 1;
        m_utf8.clear();
        m_utf8.reserve(size_t(room));
        for (int i = 0; i < binds.size(); ++i) bindCell(i + 1, binds[i]);
        setQuery(m_sql);
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) {
            m_pending = true;
        } else if (rc == SQLITE_DONE) {
            m_done = true;
        } else {
            const QString err = errorText(h, "Unable to fetch row");
            sqlite3_reset(m_st);
            throw tp::Exception(err);
        }
        m_columns = sqlite3_column_count(m_st);
        m_changes = sqlite3_changes(h);
        m_lastId = sqlite3_last_insert_rowid(h);
        if (m_done) sqlite3_reset(m_st); // no read lock left behind
        setSelect(m_columns > 0);
        setActive(true);
    }

protected:
    QVariant data(int i) override
    {
        if (i < 0 || i >= m_columns || m_done) return QVariant();
        switch (sqlite3_column_type(m_st, i)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_st, i)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_st, i));
        case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_st, i)), sqlite3_column_bytes(m_st, i)));
        default:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, i)), sqlite3_column_bytes(m_st, i)));
        }
    }
    bool isNull(int i) override { return i < 0 || i >= m_columns || m_done || sqlite3_column_type(m_st, i) == SQLITE_NULL; }
    bool reset(const QString&) override { return false; }
    bool fetch(int i) override { return i == at() + 1 && (at() == QSql::BeforeFirstRow ? fetchFirst() : fetchNext()); }
    bool fetchFirst() override
    {
        if (at() != QSql::BeforeFirstRow || !m_pending) return false;
        m_pending = false;
        setAt(0);
        return true;
    }
    bool fetchNext() override
    {
        if (at() == QSql::BeforeFirstRow) return fetchFirst();
        if (m_done) return false;
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) {
            setAt(at() + 1);
            return true;
        }
        if (rc != SQLITE_DONE)
            setLastError(QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                                   QString::fromUtf8(sqlite3_errmsg(m_pool->handle())), QSqlError::ConnectionError));
        finishRows();
        return false;
    }
    bool fetchLast() override { return false; }
    int size() override { return -1; }
    int numRowsAffected() override { return m_changes; }
    QVariant lastInsertId() const override { return isActive() ? QVariant(qlonglong(m_lastId)) : QVariant(); }
    QSqlRecord record() const override
    {
        QSqlRecord rec;
        if (!m_st) return rec;
        for (int i = 0; i < m_columns; ++i) {
            const char* table = sqlite3_column_table_name(m_st, i);
            rec.append(QSqlField(QString::fromUtf8(sqlite3_column_name(m_st, i)).remove(u'"'), QMetaType(),
                                 table ? QString::fromUtf8(table) : QString()));
        }
        return rec;
    }
    void detachFromResultSet() override { finishRows(); }

private:
    // As bind(pos, Database::boundValue(v)), with the texts and amounts of a posting bound without
    // a converted copy.
    void bindCell(int pos, const QVariant& v)
    {
        if (v.isNull()) return bind(pos, Database::boundValue(v)); // a typed null text too binds as ''
        const QMetaType t = v.metaType();
        int rc;
        if (t == QMetaType::fromType<QString>()) rc = bindText(pos, *static_cast<const QString*>(v.constData())); // a null text as ''
        else if (t == QMetaType::fromType<tp::Currency>()) rc = sqlite3_bind_double(m_st, pos, static_cast<const tp::Currency*>(v.constData())->toDouble());
        else return bind(pos, Database::boundValue(v));
        if (rc != SQLITE_OK) throw tp::Exception(errorText(m_pool->handle(), "Unable to bind parameters"));
    }
    void bind(int pos, const QVariant& v)
    {
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_st, pos);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(m_st, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Bool:
            case QMetaType::Int: rc = sqlite3_bind_int(m_st, pos, v.toInt()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(m_st, pos, v.toDouble()); break;
            case QMetaType::UInt:
            case QMetaType::LongLong: rc = sqlite3_bind_int64(m_st, pos, v.toLongLong()); break;
            case QMetaType::ULongLong: rc = sqlite3_bind_int64(m_st, pos, sqlite3_int64(v.toULongLong())); break;
            case QMetaType::QDateTime: rc = bindText(pos, v.toDateTime().toString(Qt::ISODateWithMs)); break;
            case QMetaType::QTime: rc = bindText(pos, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"))); break;
            default: rc = bindText(pos, v.toString()); break;
            }
        }
        if (rc != SQLITE_OK) throw tp::Exception(errorText(m_pool->handle(), "Unable to bind parameters"));
    }
    // The text as UTF-8 in the run's buffer, which the statement reads until it is reset: a posting
    // binds hundreds of short texts, and a buffer of their own apiece, copied again by SQLite, cost
    // more than the rest of the bind. A text the buffer has no room for, or one with a surrogate
    // (Qt's encoder decides what an unpaired one becomes), is converted by Qt and copied by SQLite.
    int bindText(int pos, const QString& s)
    {
        const size_t n = size_t(s.size()), start = m_utf8.size();
        if (start + 3 * n + 1 > m_utf8.capacity()) return bindCopy(pos, s);
        const char16_t* in = reinterpret_cast<const char16_t*>(s.utf16());
        m_utf8.resize(start + 3 * n + 1); // within the room reserved: nothing moves
        char* out = m_utf8.data() + start;
        size_t len = 0;
        for (size_t i = 0; i < n; ++i) {
            const char16_t c = in[i];
            if (c < 0x80) {
                out[len++] = char(c);
            } else if (c < 0x800) {
                out[len++] = char(0xC0 | (c >> 6));
                out[len++] = char(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                m_utf8.resize(start);
                return bindCopy(pos, s);
            } else {
                out[len++] = char(0xE0 | (c >> 12));
                out[len++] = char(0x80 | ((c >> 6) & 0x3F));
                out[len++] = char(0x80 | (c & 0x3F));
            }
        }
        m_utf8.resize(start + len);
        return sqlite3_bind_text(m_st, pos, out, int(len), SQLITE_STATIC);
    }
    int bindCopy(int pos, const QString& s)
    {
        const QByteArray u = s.toUtf8();
        return sqlite3_bind_text(m_st, pos, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void finishRows()
    {
        if (m_st && !m_done) sqlite3_reset(m_st);
        m_done = true;
        m_pending = false;
    }
    void release()
    {
        if (!m_st) return;
        m_pool->giveBack(m_sql, m_st, m_kept);
        m_st = nullptr;
    }

    std::shared_ptr<Pool> m_pool;
    QString m_sql;
    std::vector<char> m_utf8; // the bound texts, read by the statement until release()
    sqlite3_stmt* m_st = nullptr;
    bool m_kept = false;
    bool m_pending = false;
    bool m_done = false;
    int m_columns = 0;
    int m_changes = 0;
    sqlite3_int64 m_lastId = 0;
};

class SqliteStatements final : public Statements {
public:
    SqliteStatements(sqlite3* h, const QSqlDriver* driver, int capacity)
        : m_pool(std::make_shared<Pool>(h, capacity)), m_driver(driver) {}
    ~SqliteStatements() override { m_pool->close(); }

    QSqlQuery exec(const QString& sql, const QVariantList& binds) override
    {
        auto* r = new Result(m_driver, m_pool, sql);
        QSqlQuery q(r); // owns r from here, also when run() throws
        r->run(binds);
        return q;
    }
    int kept() const override { return m_pool->kept(); }
    qint64 prepared() const override { return m_pool->prepared(); }

private:
    std::shared_ptr<Pool> m_pool;
    const QSqlDriver* m_driver;
};

} // namespace

std::unique_ptr<Statements> makeSqliteStatements(sqlite3* handle, const QSqlDriver* driver, int capacity)
{
    return std::make_unique<SqliteStatements>(handle, driver, capacity);
}

} // namespace srv

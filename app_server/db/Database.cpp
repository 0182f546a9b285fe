#include "Database.h"
#include "SqlText.h"
#include "SqliteLog.h"
#include "app_server/OwnerOnly.h"
#include "protocol/Exception.h"
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <utility>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

namespace srv {

namespace {
// Bumped by every change of the schema made through this process: each connection's prepared
// statements are prepared again after it (a PostgreSQL plan must not change its result's columns).
std::atomic<quint64> schemaGeneration{0};

bool changesSchema(const QString& kw)
{
    return kw == QLatin1String("create") || kw == QLatin1String("alter") || kw == QLatin1String("drop");
}
} // namespace

QString newConnectionName(const QString& stem)
{
    static std::atomic<quint64> n{0};
    return QStringLiteral("%1#%2").arg(stem).arg(++n);
}

Database::Database(QSqlDatabase db, Engine kind, QString accountName)
    : m_db(std::move(db)), m_kind(kind), m_dialect(&dialectOf(kind)), m_account(std::move(accountName)) {}

Database::~Database()
{
    const QString name = m_db.connectionName();
    if (m_inTx) { try { rollback(); } catch (...) {} }
    m_statements.reset(); // before the connection they belong to
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

sqlite3* Database::sqliteHandle() const
{
    if (m_kind != Engine::SQLite) return nullptr;
    QVariant v = m_db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

pg_conn* Database::pgHandle() const
{
    if (m_kind != Engine::PostgreSQL) return nullptr;
    QVariant v = m_db.driver()->handle();
    if (v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0))
        return *static_cast<pg_conn* const*>(v.constData());
    return nullptr;
}

void Database::release()
{
    if (QObject* d = m_db.driver()) d->moveToThread(nullptr);
}

void Database::adopt()
{
    if (QObject* d = m_db.driver(); d && d->thread() != QThread::currentThread()) d->moveToThread(QThread::currentThread());
}

void Database::dropCache()
{
    if (sqlite3* h = sqliteHandle()) sqlite3_db_release_memory(h);
}

bool Database::lost() const
{
    if (pg_conn* c = pgHandle()) {
        // reads what the server sent meanwhile: the end of the stream marks it lost before a
        // statement fails on it. An idle session is sent nothing but the farewell of a terminated
        // session (a restart) and now and then a notice, so after something came the end of the
        // stream is waited for a moment, as it follows a farewell closely.
        if (PQstatus(c) == CONNECTION_OK && !PQisBusy(c)) {
            pollfd p{PQsocket(c), POLLIN, 0};
            for (int reads = 0; reads < 8 && PQstatus(c) == CONNECTION_OK && ::poll(&p, 1, reads ? 100 : 0) > 0; ++reads)
                if (!PQconsumeInput(c)) break;
        }
        return PQstatus(c) != CONNECTION_OK;
    }
    return !m_db.isOpen();
}

bool Database::engineInTransaction() const
{
    if (sqlite3* h = sqliteHandle()) return !sqlite3_get_autocommit(h);
    if (pg_conn* c = pgHandle()) return PQtransactionStatus(c) != PQTRANS_IDLE;
    return false;
}

void Database::setPageCache(int kib)
{
    if (m_kind == Engine::SQLite) exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kib));
}

std::function<void()> Database::canceller() const
{
    if (sqlite3* h = sqliteHandle()) return [h] { sqlite3_interrupt(h); };
    if (pg_conn* c = pgHandle()) {
        std::shared_ptr<PGcancel> cancel(PQgetCancel(c), [](PGcancel* p) { if (p) PQfreeCancel(p); });
        return [cancel] {
            char err[256];
            if (cancel) PQcancel(cancel.get(), err, int(sizeof err));
        };
    }
    return [] {};
}

Database::Deadline::Deadline(Database& db, std::chrono::steady_clock::time_point deadline) : m_handle(db.sqliteHandle()), m_deadline(deadline)
{
    // a few thousand steps of the engine take well under a millisecond
    if (m_handle) sqlite3_progress_handler(m_handle, 4000, &Deadline::check, this);
}

Database::Deadline::~Deadline()
{
    if (m_handle) sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

int Database::Deadline::check(void* self)
{
    auto* d = static_cast<Deadline*>(self);
    if (std::chrono::steady_clock::now() < d->m_deadline) return 0;
    d->m_ended = true;
    return 1;
}

QVariant Database::boundValue(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QString && v.toString().isNull()) return QStringLiteral("");
    // a REAL even for whole amounts: bound into arithmetic, an integer would divide as one
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>().toDouble();
    return v;
}

tp::Currency moneyOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>();
    if (v.metaType().id() == QMetaType::QString) return tp::Currency::parse(v.toString()).value_or(tp::Currency());
    return tp::Currency::fromDouble(v.toDouble());
}

void Database::checkMayRun(const QString& sql) const
{
    if (m_readOnly && SqlText::writes(sql))
        throw tp::Exception(QStringLiteral("该功能只能读取数据，不能修改数据。"));
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& binds)
{
    checkMayRun(sql);
    if (!binds.isEmpty()) {
        if (!m_statementsAsked) {
            m_statementsAsked = true;
            m_statements = m_dialect->statements(*this);
            m_schemaSeen = schemaGeneration.load();
            if (m_statements) m_statements->setDeferring(m_inTx);
        }
        if (m_statements && m_statements->takes(sql)) {
            const quint64 gen = schemaGeneration.load();
            if (gen != m_schemaSeen) {
                m_statements->forgetAll();
                m_schemaSeen = gen;
            }
            return m_statements->exec(sql, binds);
        }
    }
    if (binds.isEmpty() && m_statements && m_statements->owes() && m_statements->takes(sql)) return m_statements->execText(sql);
    settle();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (m_kind == Engine::PostgreSQL) countPgRoundTrip();
    if (binds.isEmpty()) {
        if (!q.exec(sql)) throw tp::Exception(q.lastError().text());
        const QString kw = SqlText::firstKeyword(sql);
        if (changesSchema(kw)) {
            ++schemaGeneration;
            if (m_inTx) m_schemaChangedInTx = true; // others see it at the commit
        } else if (m_statements && (kw == QLatin1String("discard") || kw == QLatin1String("deallocate"))) {
            m_statements->forgetAll(); // the server dropped this session's statements
        }
    } else {
        m_dialect->execBound(*this, q, sql, binds);
    }
    return q;
}

std::function<QSqlQuery()> Database::execLater(const QString& sql, const QVariantList& binds)
{
    checkMayRun(sql);
    if (m_inTx && !binds.isEmpty() && m_statements && m_statements->takes(sql) && m_schemaSeen == schemaGeneration.load())
        return m_statements->execLater(sql, binds);
    return readLaterOf(exec(sql, binds));
}

void Database::settle()
{
    if (m_statements) m_statements->settle();
}

QVariant Database::scalar(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

bool Database::tableExists(const QString& table) { return m_dialect->tableExists(*this, table); }

QStringList Database::columnsOf(const QString& table)
{
    settle();
    QStringList out;
    const QSqlRecord rec = m_db.record(m_dialect->storedName(table));
    for (int i = 0; i < rec.count(); ++i) out << rec.fieldName(i);
    return out;
}

void Database::leaveWriters()
{
    if (!m_writerTurn) return;
    m_writerTurn = false;
    m_writers->leave();
}

bool Database::locksRows() const { return m_inTx && m_locks == Locks::Rows && !m_dialect->lockSql().isEmpty(); }

void Database::lockLater(const QString& what)
{
    if (locksRows()) execLater(m_dialect->lockSql(), {what});
}

void Database::begin(Locks locks)
{
    if (m_inTx) throw tp::Exception(QStringLiteral("transaction already open"));
    m_locks = locks;
    if (m_shared) {
        m_shared->begin(*this);
        m_inTx = true;
        return;
    }
    if (m_writers) {
        if (!m_writers->enter(QDeadlineTimer(kWriterWaitMs))) throw tp::Exception(QStringLiteral("服务器繁忙，请稍后再试！"));
        m_writerTurn = true;
    }
    try {
        m_dialect->beginWrite(*this);
    } catch (...) {
        leaveWriters();
        throw;
    }
    m_inTx = true;
    if (m_statements) m_statements->setDeferring(true);
}

void Database::commit()
{
    if (m_inTx)
        while (!m_checks.empty()) {
            const std::function<void()> check = std::move(m_checks.front());
            m_checks.erase(m_checks.begin());
            check();
        }
    if (m_shared) {
        if (!m_inTx || !m_shared->holds()) return;
        m_inTx = false;
        // what was prepared against changed tables is outdated, committed or not
        struct Bump { bool on; ~Bump() { if (on) ++schemaGeneration; } } bump{std::exchange(m_schemaChangedInTx, false)};
        // from here on the connection may be another call's: nothing of it is touched after
        m_shared->commit(*this);
        return;
    }
    if (!m_inTx) return;
    m_inTx = false;
    if (m_statements) m_statements->setDeferring(false);
    // with the last changes when their answers are still owed
    try {
        if (!m_statements || !m_statements->finish("COMMIT")) exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // a commit the engine refused leaves the transaction open: it goes, and the next writer's turn comes
        if (m_writerTurn) { try { exec(QStringLiteral("ROLLBACK")); } catch (...) {} }
        leaveWriters();
        throw;
    }
    leaveWriters();
    if (m_schemaChangedInTx) {
        m_schemaChangedInTx = false;
        ++schemaGeneration;
    }
}

void Database::rollback()
{
    m_checks.clear();
    if (m_shared) {
        // a call whose commit handed the connection on, or failed, has nothing left to undo
        if (!m_inTx || !m_shared->holds()) return;
        m_inTx = false;
        struct Bump { bool on; ~Bump() { if (on) ++schemaGeneration; } } bump{std::exchange(m_schemaChangedInTx, false)};
        m_shared->rollback(*this);
        return;
    }
    if (!m_inTx) return;
    m_inTx = false;
    bool done = false;
    if (m_statements) {
        m_statements->setDeferring(false);
        // with the answers still owed; an error among them is what is being rolled back
        try {
            done = m_statements->finish("ROLLBACK");
        } catch (const tp::Exception&) {
            pg_conn* c = pgHandle();
            done = c && PQtransactionStatus(c) == PQTRANS_IDLE;
        }
    }
    struct Leave { Database* d; ~Leave() { d->leaveWriters(); } } leave{this};
    if (!done) exec(QStringLiteral("ROLLBACK"));
    if (m_schemaChangedInTx) {
        // what was prepared against the changed tables is outdated again
        m_schemaChangedInTx = false;
        ++schemaGeneration;
    }
}

// ---------------------------------------------------------------- SQLite

namespace {

// Pages in the log before a commit copies them back into the file. A checkpoint costs mostly its
// sync, whatever its size, and the pages a sale touches again (table ends, upper levels, Stock)
// are copied once: a thousand pages (SQLite's default) cost a sale about 2 ms, four thousand 0.7.
constexpr int kCheckpointPages = 4000;
// above a full log (pages of 4 KiB with their frame headers), so the file is not regrown each time
constexpr qint64 kWalSizeLimit = 20 * 1024 * 1024;

class SqliteEngine : public DbEngine {
public:
    explicit SqliteEngine(QString dir) : m_dir(std::move(dir))
    {
        sqlite::prepareLibrary();
        QDir().mkpath(m_dir);
        // files an older server made readable to every local user
        for (const QString& f : QDir(m_dir).entryList({QStringLiteral("*.sqlite"), QStringLiteral("*.sqlite-wal"), QStringLiteral("*.sqlite-shm")}, QDir::Files))
            ownerOnlyFile(QDir(m_dir).filePath(f), false);
    }
    Engine kind() const override { return Engine::SQLite; }

    QString pathOf(const QString& sName) const { return QDir(m_dir).filePath(sName + QStringLiteral(".sqlite")); }
    bool exists(const QString& sName) override { return QFile::exists(pathOf(sName)); }
    void create(const QString& sName) override
    {
        // opening creates the file
        open(sName);
    }
    void drop(const QString& sName) override
    {
        for (const char* ext : {"", "-wal", "-shm"}) QFile::remove(pathOf(sName) + QLatin1String(ext));
    }
    std::unique_ptr<Database> open(const QString& sName) override { return openFile(pathOf(sName), sName); }
    std::unique_ptr<Database> openRegistry() override { return openFile(QDir(m_dir).filePath(QStringLiteral("accounts.sqlite")), QString()); }

private:
    std::unique_ptr<Database> openFile(const QString& path, const QString& sName)
    {
        // SQLite gives the -wal and -shm files the database file's mode. Modes are set by path: a
        // descriptor of these files opened and closed here would take the locks of this process's
        // open connections with it, and another process would think the files unused.
        ownerOnlyFile(path, /*create=*/true);
        for (const char* ext : {"-wal", "-shm"}) ownerOnlyFile(path + QLatin1String(ext), false);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), newConnectionName(QStringLiteral("sqlite")));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open()) {
            const QString err = db.lastError().text();
            const QString name = db.connectionName();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw tp::Exception(QStringLiteral("无法打开数据库 %1：%2").arg(sName, err));
        }
        auto d = std::make_unique<Database>(db, Engine::SQLite, sName);
        d->setWriters(WriterQueue::of(path));
        // fts3_tokenizer() would hand a caller a pointer of this process and take one back
        sqlite3_db_config(d->sqliteHandle(), SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
        d->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // a commit is answered only once its log is on disk, so a saved sale survives a power cut
        d->exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // a checkpoint that could reset the log (no reader left on it) cuts the file back to this
        d->exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(kWalSizeLimit));
        d->exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(kCheckpointPages));
        // a statement's undo pages stay in memory: a posting's multi-row insert would otherwise spill
        // them to a temporary file made and deleted again for every posting
        d->exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
        d->dialect().installFunctions(*d);
        return d;
    }
    QString m_dir;
};

} // namespace

std::unique_ptr<DbEngine> makeSqliteEngine(const QString& dataDir) { return std::make_unique<SqliteEngine>(dataDir); }

} // namespace srv

#include "Database.h"
#include "SqlFunctions.h"
#include "protocol/Exception.h"
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <sqlite3.h>

namespace srv {

QString newConnectionName(const QString& stem)
{
    static std::atomic<quint64> n{0};
    return QStringLiteral("%1#%2").arg(stem).arg(++n);
}

Database::Database(QSqlDatabase db, Engine kind, QString accountName)
    : m_db(std::move(db)), m_kind(kind), m_account(std::move(accountName)) {}

Database::~Database()
{
    const QString name = m_db.connectionName();
    if (m_inTx) { try { rollback(); } catch (...) {} }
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

QSqlQuery Database::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (binds.isEmpty()) {
        if (!q.exec(sql)) throw tp::Exception(q.lastError().text());
        return q;
    }
    if (m_kind == Engine::PostgreSQL) {
        // The driver's prepared statements cost three round trips (prepare, execute, deallocate);
        // the same literals it would send with the execute, written in place, cost one.
        QString text;
        text.reserve(sql.size() + 16 * binds.size());
        bool quoted = false;
        qsizetype next = 0;
        for (QChar ch : sql) {
            if (ch == u'\'') quoted = !quoted;
            if (ch != u'?' || quoted) { text += ch; continue; }
            if (next >= binds.size()) throw tp::Exception(QStringLiteral("too few values bound to: %1").arg(sql));
            QVariant b = binds[next++];
            if (b.metaType().id() == QMetaType::QString && b.toString().isNull()) b = QStringLiteral("");
            QSqlField f(QString(), b.metaType());
            f.setValue(b);
            if (!b.isValid()) f.clear();
            text += m_db.driver()->formatValue(f);
        }
        if (next != binds.size()) throw tp::Exception(QStringLiteral("too many values bound to: %1").arg(sql));
        if (!q.exec(text)) throw tp::Exception(q.lastError().text());
        return q;
    }
    if (!q.prepare(sql)) throw tp::Exception(q.lastError().text());
    for (const QVariant& b : binds) {
        // empty texts are stored as '' rather than NULL
        if (b.metaType().id() == QMetaType::QString && b.toString().isNull()) q.addBindValue(QStringLiteral(""));
        else q.addBindValue(b);
    }
    if (!q.exec()) throw tp::Exception(q.lastError().text());
    return q;
}

QVariant Database::scalar(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

bool Database::tableExists(const QString& table)
{
    if (m_kind == Engine::SQLite)
        return scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)=lower(?)"), {table}).toInt() > 0;
    return scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema=current_schema() and lower(table_name)=lower(?)"), {table}).toInt() > 0;
}

QStringList Database::columnsOf(const QString& table)
{
    QStringList out;
    QSqlRecord rec = m_db.record(m_kind == Engine::PostgreSQL ? table.toLower() : table);
    for (int i = 0; i < rec.count(); ++i) out << rec.fieldName(i);
    return out;
}

void Database::begin()
{
    if (m_inTx) throw tp::Exception(QStringLiteral("transaction already open"));
    if (m_kind == Engine::SQLite) exec(QStringLiteral("BEGIN IMMEDIATE"));
    else {
        exec(QStringLiteral("BEGIN"));
        // one posting at a time per account set (each account set is its own database)
        exec(QStringLiteral("select pg_advisory_xact_lock(7301)"));
    }
    m_inTx = true;
}

void Database::commit()
{
    if (!m_inTx) return;
    m_inTx = false;
    exec(QStringLiteral("COMMIT"));
}

void Database::rollback()
{
    if (!m_inTx) return;
    m_inTx = false;
    exec(QStringLiteral("ROLLBACK"));
}

// ---------------------------------------------------------------- SQLite

namespace {

class SqliteEngine : public DbEngine {
public:
    explicit SqliteEngine(QString dir) : m_dir(std::move(dir)) { QDir().mkpath(m_dir); }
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
        d->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        d->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        SqlFunctions::install(*d);
        return d;
    }
    QString m_dir;
};

} // namespace

std::unique_ptr<DbEngine> makeSqliteEngine(const QString& dataDir) { return std::make_unique<SqliteEngine>(dataDir); }

} // namespace srv

#include "Database.h"
#include "app_server/ServerSettings.h"
#include "SqlFunctions.h"
#include "protocol/Exception.h"
#include <QSqlError>

namespace srv {

namespace {

const QString kRegistryDb = QStringLiteral("tavrix_accounts");

class PgEngine : public DbEngine {
public:
    explicit PgEngine(const ServerSettings& s) : m_s(s), m_registry(m_s.pgPrefix + kRegistryDb)
    {
        // the prefix becomes part of unquoted identifiers
        for (QChar ch : m_s.pgPrefix)
            if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != u'_') { m_prefix.clear(); m_registry = kRegistryDb; return; }
        m_prefix = m_s.pgPrefix;
    }
    Engine kind() const override { return Engine::PostgreSQL; }

    // Account-set names are checked by the registry (letters, digits, underscore); unquoted,
    // PostgreSQL folds them to lower case.
    QString dbName(const QString& sName) const { return m_prefix + sName.toLower(); }

    QSqlDatabase connect(const QString& database)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), newConnectionName(QStringLiteral("pg")));
        db.setHostName(m_s.pgHost);
        db.setPort(m_s.pgPort);
        db.setUserName(m_s.pgUser);
        db.setPassword(m_s.pgPassword);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        if (!db.open()) {
            // the message names the server, never the password
            const QString err = db.lastError().databaseText().trimmed();
            const QString name = db.connectionName();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw tp::Exception(QStringLiteral("无法连接数据库服务器 %1:%2（数据库 %3）：%4").arg(m_s.pgHost).arg(m_s.pgPort).arg(database, err));
        }
        return db;
    }

    std::unique_ptr<Database> openDb(const QString& database, const QString& sName)
    {
        auto d = std::make_unique<Database>(connect(database), Engine::PostgreSQL, sName);
        d->exec(QStringLiteral("set client_min_messages to warning"));
        d->exec(QStringLiteral("set client_encoding to 'UTF8'"));
        return d;
    }

    bool exists(const QString& sName) override
    {
        auto admin = openDb(QStringLiteral("postgres"), QString());
        return admin->scalar(QStringLiteral("select count(*) from pg_database where datname=?"), {dbName(sName)}).toInt() > 0;
    }

    void create(const QString& sName) override
    {
        auto admin = openDb(QStringLiteral("postgres"), QString());
        admin->exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(dbName(sName)));
        auto db = openDb(dbName(sName), sName);
        SqlFunctions::install(*db);
    }

    std::unique_ptr<Database> open(const QString& sName) override { return openDb(dbName(sName), sName); }

    void drop(const QString& sName) override
    {
        auto admin = openDb(QStringLiteral("postgres"), QString());
        admin->exec(QStringLiteral("drop database if exists %1 with (force)").arg(dbName(sName)));
    }

    void dropRegistry() override
    {
        auto admin = openDb(QStringLiteral("postgres"), QString());
        admin->exec(QStringLiteral("drop database if exists %1 with (force)").arg(m_registry));
    }

    std::unique_ptr<Database> openRegistry() override
    {
        try {
            return openDb(m_registry, QString());
        } catch (const tp::Exception&) {
            // first start on this server: make the registry database
            auto admin = openDb(QStringLiteral("postgres"), QString());
            if (admin->scalar(QStringLiteral("select count(*) from pg_database where datname=?"), {m_registry}).toInt() == 0)
                admin->exec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(m_registry));
            return openDb(m_registry, QString());
        }
    }

private:
    ServerSettings m_s;
    QString m_registry, m_prefix;
};

} // namespace

std::unique_ptr<DbEngine> makePostgresEngine(const ServerSettings& settings) { return std::make_unique<PgEngine>(settings); }

} // namespace srv

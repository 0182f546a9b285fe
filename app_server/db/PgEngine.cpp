#include "Database.h"
#include "app_server/Log.h"
#include "app_server/ServerSettings.h"
#include "SqlFunctions.h"
#include "GenericRules.h"
#include "Schema.h"
#include "protocol/Exception.h"
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlError>
#include <libpq-fe.h>

namespace srv {

namespace {

const QString kRegistryDb = QStringLiteral("tavrix_accounts");

class PgEngine : public DbEngine {
public:
    explicit PgEngine(const ServerSettings& s) : m_s(s), m_registry(m_s.pgPrefix + kRegistryDb)
    {
        // the prefix becomes part of unquoted identifiers
        bool plain = true;
        for (QChar ch : m_s.pgPrefix)
            if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != u'_') plain = false;
        if (plain) m_prefix = m_s.pgPrefix;
        else m_registry = kRegistryDb;
        m_sqlRole = m_prefix + QStringLiteral("tavrix_sql");
        m_openRole = m_prefix + QStringLiteral("tavrix_open");
    }
    Engine kind() const override { return Engine::PostgreSQL; }

    // Account-set names are checked by the registry (letters, digits, underscore); unquoted,
    // PostgreSQL folds them to lower case.
    QString dbName(const QString& sName) const { return m_prefix + sName.toLower(); }

    QSqlDatabase connect(const QString& database, const QString& role = QString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), newConnectionName(QStringLiteral("pg")));
        db.setHostName(m_s.pgHost);
        db.setPort(m_s.pgPort);
        db.setUserName(role.isEmpty() ? m_s.pgUser : role);
        db.setPassword(role.isEmpty() ? m_s.pgPassword : QString::fromLatin1(rolePassword(role)));
        db.setDatabaseName(database);
        // A generic role's session carries the query limit itself, and ends a statement whose
        // client (this server) has gone within a second: neither waits for the server to stop it.
        db.setConnectOptions(role.isEmpty() ? QStringLiteral("connect_timeout=5")
                                            : QStringLiteral("connect_timeout=5 options='-c statement_timeout=%1 -c client_connection_check_interval=1000'")
                                                  .arg(qint64(m_s.queryTimeout) * 1000));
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

    std::unique_ptr<Database> openDb(const QString& database, const QString& sName, const QString& role = QString())
    {
        auto d = std::make_unique<Database>(connect(database, role), Engine::PostgreSQL, sName);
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
        // text sorts by code point as on SQLite, whatever locale the cluster was made with
        admin->exec(QStringLiteral("create database %1 encoding 'UTF8' lc_collate 'C' template template0").arg(dbName(sName)));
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
        // the roles of a prefix go with its last database (a role another database still names stays)
        for (const QString& role : {m_sqlRole, m_openRole}) {
            try { admin->exec(QStringLiteral("drop role if exists %1").arg(role)); } catch (const tp::Exception&) {}
        }
    }

    std::unique_ptr<Database> openGeneric(const QString& sName, bool loggedIn) override
    {
        if (!rolesReady()) ensureRoles();
        auto d = openDb(dbName(sName), sName, loggedIn ? m_sqlRole : m_openRole);
        setSearchPath(*d, loggedIn);
        return d;
    }

    // Users (and before login Member) are the views without their passwords.
    static void setSearchPath(Database& db, bool loggedIn)
    {
        db.exec(QStringLiteral("set search_path to %1, public").arg(loggedIn ? kLoggedInSchema : QStringLiteral("tavrix_open")));
    }
    // As a connection pooler resets a server connection between clients: settings, locks, temporary
    // tables and prepared plans of the last client go.
    bool recycleGeneric(Database& db, bool loggedIn) override
    {
        pg_conn* c = db.pgHandle();
        if (!c || PQtransactionStatus(c) != PQTRANS_IDLE) return false;
        db.exec(QStringLiteral("discard all"));
        setSearchPath(db, loggedIn);
        return true;
    }

    // The role after login may read every table and change the business tables, and sees Users
    // through a view that shows no password; the one before login reads every table but Users and
    // Member, which it sees through views that show no password, and Czy_Login but its AppID.
    void grantGeneric(Database& db) override
    {
        ensureRoles();
        const QString d = dbName(db.accountName()), sql = m_sqlRole, open = m_openRole;
        db.exec(QStringLiteral("grant connect on database %1 to %2, %3").arg(d, sql, open));
        db.exec(QStringLiteral("grant usage on schema public to %1, %2").arg(sql, open));
        db.exec(QStringLiteral("grant select on all tables in schema public to %1, %2").arg(sql, open));
        db.exec(QStringLiteral("grant usage, select on all sequences in schema public to %1").arg(sql));
        QStringList business, kept;
        for (const QString& t : serverOwnTables()) kept << t.toLower();
        kept << QStringLiteral("users");
        QSqlQuery q = db.exec(QStringLiteral("select tablename from pg_tables where schemaname='public' order by tablename"));
        while (q.next())
            if (!kept.contains(q.value(0).toString())) business << u'"' + q.value(0).toString() + u'"';
        if (!business.isEmpty()) db.exec(QStringLiteral("grant insert, update, delete on %1 to %2").arg(business.join(u','), sql));
        db.exec(QStringLiteral("revoke insert, update, delete on %1 from %2").arg(kept.join(u','), sql));
        db.exec(QStringLiteral("revoke all on users from %1").arg(sql));
        db.exec(QStringLiteral("revoke all on users, member from %1").arg(open));
        for (const QString& col : GenericRules::hiddenColumns()) {
            const QString table = col.section(u'.', 0, 0), pass = col.section(u'.', 1);
            passwordlessView(db, QStringLiteral("tavrix_open"), table, pass, open, false);
            // after login the table (but Users) is still written through its view, and read by
            // its name in public without the hidden column
            passwordlessView(db, kLoggedInSchema, table, pass, sql, table != u"users");
            if (table == u"users") continue;
            QStringList readable;
            for (const QString& c : columnNames(db, table))
                if (c != pass) readable << u'"' + c + u'"';
            db.exec(QStringLiteral("revoke select on %1 from %2").arg(table, sql));
            db.exec(QStringLiteral("grant select (%1) on %2 to %3").arg(readable.join(u','), table, sql));
        }
        keepColumns(db, sql);
        // which workstations logged in is not for a client before login
        QStringList loginColumns;
        for (const QString& c : columnNames(db, QStringLiteral("czy_login")))
            if (c != u"appid") loginColumns << u'"' + c + u'"';
        db.exec(QStringLiteral("revoke all on czy_login from %1").arg(open));
        db.exec(QStringLiteral("grant select (%1) on czy_login to %2").arg(loginColumns.join(u','), open));
    }

    std::unique_ptr<Database> openRegistry() override
    {
        try {
            return openDb(m_registry, QString());
        } catch (const tp::Exception&) {
            // first start on this server: make the registry database
            auto admin = openDb(QStringLiteral("postgres"), QString());
            if (admin->scalar(QStringLiteral("select count(*) from pg_database where datname=?"), {m_registry}).toInt() == 0)
                admin->exec(QStringLiteral("create database %1 encoding 'UTF8' lc_collate 'C' template template0").arg(m_registry));
            return openDb(m_registry, QString());
        }
    }

private:
    // The logged-in role's schema, ahead of public in its search path: Users without passwords.
    inline static const QString kLoggedInSchema = QStringLiteral("tavrix_sql");

    static QStringList columnNames(Database& db, const QString& table)
    {
        QStringList out;
        QSqlQuery c = db.exec(QStringLiteral("select attname from pg_attribute where attrelid = ?::regclass and attnum > 0 and not attisdropped "
                                             "order by attnum"),
                              {QStringLiteral("public.") + table});
        while (c.next()) out << c.value(0).toString();
        return out;
    }

    // schema.table: the table with its column `pass` as NULL, readable by `role`.
    // A statement of the logged-in role writes no kept column itself (the cache triggers it sets off
    // do): a trigger before the write refuses it, at the statement's own level only.
    static void keepColumns(Database& db, const QString& role)
    {
        db.exec(QStringLiteral("create or replace function tavrix_keeps_column() returns trigger language plpgsql as $$ "
                               "begin raise exception using message = tg_argv[0], errcode = 'P0001'; end $$"));
        const QString who = QStringLiteral("pg_trigger_depth() = 0 and current_user = '%1'").arg(role);
        int n = 0;
        for (const GenericRules::Kept& k : GenericRules::keptColumns()) {
            QStringList lower, brought;
            for (const QString& c : k.columns) {
                lower << c.toLower();
                brought << QStringLiteral("coalesce(new.%1, %2) <> %2").arg(c.toLower(), k.text ? QStringLiteral("''") : QStringLiteral("0"));
            }
            const QString msg = QString(k.refusal).replace(u'\'', QStringLiteral("''"));
            const QString t = k.table.toLower(), name = QStringLiteral("tavrix_keeps_%1_%2").arg(t).arg(n++);
            db.exec(QStringLiteral("drop trigger if exists %1_upd on %2").arg(name, t));
            db.exec(QStringLiteral("create trigger %1_upd before update of %2 on %3 for each row when (%4) "
                                   "execute function tavrix_keeps_column('%5')").arg(name, lower.join(u','), t, who, msg));
            db.exec(QStringLiteral("drop trigger if exists %1_ins on %2").arg(name, t));
            db.exec(QStringLiteral("create trigger %1_ins before insert on %2 for each row when (%3 and (%4)) "
                                   "execute function tavrix_keeps_column('%5')").arg(name, t, who, brought.join(QStringLiteral(" or ")), msg));
        }
    }

    static void passwordlessView(Database& db, const QString& schema, const QString& table, const QString& pass, const QString& role, bool writable)
    {
        QStringList cols;
        QSqlQuery c = db.exec(QStringLiteral("select attname, format_type(atttypid, atttypmod) from pg_attribute "
                                             "where attrelid = ?::regclass and attnum > 0 and not attisdropped order by attnum"),
                              {QStringLiteral("public.") + table});
        while (c.next()) {
            const QString name = c.value(0).toString();
            const QString quoted = u'"' + name + u'"'; // a column may be named like a keyword
            cols << (name == pass ? QStringLiteral("cast(null as %1) as %2").arg(c.value(1).toString(), quoted) : quoted);
        }
        db.exec(QStringLiteral("create schema if not exists %1").arg(schema));
        db.exec(QStringLiteral("grant usage on schema %1 to %2").arg(schema, role));
        // The view is made again only when it is not the one this server makes: its comment holds
        // the column list it was made from and the definition PostgreSQL kept, so a change of the
        // table's columns or of the view itself is seen in one statement.
        const QString view = schema + u'.' + table, list = cols.join(u',');
        const QVariant same = db.scalar(QStringLiteral("select obj_description(to_regclass(?), 'pg_class') = ? || chr(10) || pg_get_viewdef(to_regclass(?))"),
                                        {view, list, view});
        if (!same.toBool()) {
            db.exec(QStringLiteral("drop view if exists %1").arg(view));
            db.exec(QStringLiteral("create view %1 as select %2 from public.%3").arg(view, list, table));
            const QString kept = list + u'\n' + db.scalar(QStringLiteral("select pg_get_viewdef(to_regclass(?))"), {view}).toString();
            db.exec(QStringLiteral("comment on view %1 is '%2'").arg(view, QString(kept).replace(u'\'', QStringLiteral("''"))));
        }
        // read only unless asked: a simple view passes a change through to the table (all but the
        // hidden column, which is no column of the table there)
        db.exec(QStringLiteral("revoke all on %1 from %2").arg(view, role));
        db.exec(QStringLiteral("grant %1 on %2 to %3").arg(writable ? QStringLiteral("select, insert, update, delete") : QStringLiteral("select"), view, role));
    }

    bool rolesReady()
    {
        QMutexLocker l(&m_rolesMutex);
        return m_rolesReady;
    }

    QByteArray rolePassword(const QString& role)
    {
        QMutexLocker l(&m_rolesMutex);
        return m_rolePasswords.value(role);
    }

    // Login roles that are no superuser, own nothing and may not make roles or databases. Every
    // server on the same prefix logs them in with the same password, so that one server's start
    // never locks another's sessions out (roles belong to the whole database server): the first
    // server draws it at random and keeps it in the registry database, in a table that only
    // pg_user reads, and each start sets it again, which heals a role whose password was changed.
    // The servers of a prefix take turns at this under a lock of the registry, as two changes of one
    // role at once fail. The attributes are set without naming superuser, which only a superuser
    // may name; a role found to have more is refused.
    void ensureRoles()
    {
        QMutexLocker l(&m_rolesMutex);
        if (m_rolesReady) return;
        auto admin = openRegistry();
        admin->exec(QStringLiteral("begin"));
        try {
            admin->exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('tavrix generic roles'))"));
            admin->exec(QStringLiteral("create table if not exists %1 (rolname text primary key, secret text not null)").arg(kSecrets));
            admin->exec(QStringLiteral("revoke all on %1 from public").arg(kSecrets));
            for (const QString& role : {m_sqlRole, m_openRole}) {
                quint32 r[6];
                QRandomGenerator::system()->fillRange(r);
                admin->exec(QStringLiteral("insert into %1 (rolname, secret) values (?, ?) on conflict do nothing").arg(kSecrets),
                            {role, QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(r), sizeof r).toHex())});
                const QByteArray password = admin->scalar(QStringLiteral("select secret from %1 where rolname = ?").arg(kSecrets), {role}).toString().toLatin1();
                if (admin->scalar(QStringLiteral("select count(*) from pg_roles where rolname=?"), {role}).toInt() == 0)
                    admin->exec(QStringLiteral("create role %1 login").arg(role));
                // only the verifier of the password travels, as psql's \password sends it
                char* verifier = PQencryptPasswordConn(admin->pgHandle(), password.constData(), role.toUtf8().constData(), nullptr);
                if (!verifier) throw tp::Exception(QStringLiteral("无法设置数据库角色 %1 的密码").arg(role));
                const QString v = QString::fromLatin1(verifier);
                PQfreemem(verifier);
                admin->exec(QStringLiteral("alter role %1 with login nocreatedb nocreaterole noinherit password '%2'").arg(role, v));
                if (admin->scalar(QStringLiteral("select count(*) from pg_roles where rolname=? and (rolsuper or rolbypassrls or rolcreaterole or rolcreatedb)"),
                                  {role}).toInt() > 0)
                    throw tp::Exception(QStringLiteral("数据库角色 %1 的权限过大，通用查询不能使用它").arg(role));
                m_rolePasswords.insert(role, password);
            }
            admin->exec(QStringLiteral("commit"));
        } catch (...) {
            m_rolePasswords.clear();
            if (!admin->lost()) {
                try { admin->exec(QStringLiteral("rollback")); } catch (const tp::Exception&) {}
            }
            throw;
        }
        // outside the transaction: a refusal of a role's limit must not undo the passwords
        for (const QString& role : {m_sqlRole, m_openRole}) limitTemporaryFiles(*admin, role);
        m_rolesReady = true;
    }

    // The generic roles' passwords, by role, in the registry database.
    inline static const QString kSecrets = QStringLiteral("tavrix_role_secret");

    // Temporary files of one generic statement stay within temp_file_limit: a setting only a
    // superuser may give a role, which the role then cannot change. Without one the server's own
    // limits stand alone (said once in the log).
    void limitTemporaryFiles(Database& admin, const QString& role)
    {
        try {
            admin.exec(QStringLiteral("alter role %1 set temp_file_limit = '%2MB'").arg(role).arg(m_s.tempFileLimit));
        } catch (const tp::Exception& e) {
            Log::warn(QStringLiteral("temp_file_limit of role %1 not set (pg_user may not): %2").arg(role, e.message()));
        }
    }

    ServerSettings m_s;
    QString m_registry, m_prefix, m_sqlRole, m_openRole;
    QHash<QString, QByteArray> m_rolePasswords; // by role, once ensureRoles has set them
    QMutex m_rolesMutex;
    bool m_rolesReady = false;
};

} // namespace

std::unique_ptr<DbEngine> makePostgresEngine(const ServerSettings& settings) { return std::make_unique<PgEngine>(settings); }

} // namespace srv

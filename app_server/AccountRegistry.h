#pragma once
// The server's list of account sets (one database each), kept outside the account sets.
#include "ServerSettings.h"
#include "db/Database.h"
#include "protocol/DataPacket.h"
#include <QMutex>
#include <QSet>

namespace srv {

struct AccountInfo {
    QString sName, dbName, rq, ztbz, remark;
    int dbZt = 0;
};

class AccountRegistry {
public:
    AccountRegistry(DbEngine& engine, ServerSettings settings);
    ~AccountRegistry();
    // Closes the registry's kept connection (a stopped server holds none); the next call opens it.
    void close();

    // Creates the first account set when there is none, so the system runs out of the box.
    void ensureDefault();
    QList<AccountInfo> list();
    bool contains(const QString& sName);
    // Registers and builds a new account set at the current schema version.
    void create(const AccountInfo& info);
    // The packet Get_Account answers.
    tp::DataPacket listPacket();

    // Opens an account set's database for the calling thread, bringing its schema up to date on
    // the first open in this process. Refuses names that are not registered.
    std::unique_ptr<Database> open(const QString& sName);
    // The connection for the generic calls of a client (DbEngine::openGeneric); nullptr where they
    // share the session's own connection.
    std::unique_ptr<Database> openGeneric(const QString& sName, bool loggedIn);

    DbEngine& engine() { return m_engine; }
    const ServerSettings& settings() const { return m_settings; }

    static bool validName(const QString& sName);

private:
    void initRegistry(Database& reg);
    // Runs `use` on the registry's connection, which is kept between calls (a new one costs a
    // round trip of logins on PostgreSQL). One the database server dropped is opened again and
    // `use` run once more on it, so `use` must be a step that may run twice. Under m_mutex.
    template <class F> auto withRegistry(F use);
    QString canonicalName(const QString& sName); // refuses a name that is not registered
    DbEngine& m_engine;
    ServerSettings m_settings;
    QMutex m_mutex;
    QSet<QString> m_ready; // account sets already brought up to date
    std::unique_ptr<Database> m_registry;
};

} // namespace srv

#pragma once
// A server in the test process on an ephemeral loopback port with a fresh account set.
#include "app_server/Server.h"
#include "server_access/pCCU.h"
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace testkit {

// Makes sure a QCoreApplication exists (sockets and threads need one).
void ensureApp();

// Engines the server tests run on: SQLite always, PostgreSQL when TP_TEST_PG names a server.
std::vector<std::string> testEngines();

// Settings of a server on an ephemeral loopback port with its data in `dir`; on PostgreSQL the
// server that TP_TEST_PG names, with databases of its own under `pgPrefix`.
srv::ServerSettings serverSettings(const std::string& engine, const QString& dir, const QString& pgPrefix);

// The account-set templates a test run shares, in the folder TP_TEST_TEMPLATES names (the ctest
// fixtures testkit_templates_make and testkit_templates_drop): made for every engine of
// testEngines(), then dropped with their databases. 0 when all went well; errors go to stderr.
int makeSharedTemplates();
int dropSharedTemplates();

// A client connection to the server on `port` of this machine, as the clients make it.
std::unique_ptr<tp::DSConnection> connectTo(quint16 port, const QString& password, const QString& user);

class TestServer {
public:
    explicit TestServer(const std::string& engine = "sqlite", const QString& adminPassword = QString(),
                        const std::function<void(srv::ServerSettings&)>& tweak = {});
    ~TestServer();

    quint16 port() const { return m_server->port(); }
    srv::AppServer& server() { return *m_server; }
    const QString& account() const { return m_account; }
    const QString& dataDir() const { return m_settings.dataDir; }
    srv::ServerSettings& settings() { return m_settings; }
    void restart(); // stops and starts again on the same port and data; proxy() connects anew

    // A connected client with the right password, as the clients make it.
    std::unique_ptr<tp::DSConnection> connect(const QString& user = QStringLiteral("tavrix-TEST"));
    // A proxy on a new connection; both live as long as the TestServer.
    TServerMethods1Client& proxy();

    // A query through the generic call as admin, and a statement written straight into the
    // account set (fixtures); both fail the test on a refusal.
    tp::DataPacket query(const QString& sql);
    void exec(const QString& sql);
    // Runs a statement the generic call refuses (a trigger, a function) on the server's own connection.
    void execDirect(const QString& sql);
    // A query on the server's own connection: what the generic query does not show (the operators'
    // password hashes).
    tp::DataPacket queryDirect(const QString& sql);
    // Every cache that differs from its formula over history, "Table.column key: stored / formula"
    // (the check mode of the cache rebuild: nothing is written), in the server's account set or
    // another one the registry lists.
    QStringList cacheDifferences(const QString& account = QString());

    // Yz_use + czydl as admin, so methods that need a logged-in operator accept the calls.
    void loginAdmin(const QString& password = QString());

private:
    QTemporaryDir m_dir;
    srv::ServerSettings m_settings;
    std::unique_ptr<srv::AppServer> m_server;
    QString m_account;
    std::vector<std::unique_ptr<tp::DSConnection>> m_conns;
    std::unique_ptr<TServerMethods1Client> m_proxy;
};

} // namespace testkit

#pragma once
// The application server: a listener, one thread and one database connection per client connection.
#include "AccountRegistry.h"
#include "Call.h"
#include "ServerSettings.h"
#include <QObject>
#include <QThread>
#include <QTcpServer>
#include <memory>

class QTcpSocket;

namespace srv {

// Shared by every connection of one server.
struct ServerContext {
    ServerSettings settings;
    std::unique_ptr<DbEngine> engine;
    std::unique_ptr<AccountRegistry> accounts;
    QMutex clientsMutex;
    QHash<QString, std::shared_ptr<ClientState>> clients; // by client instance id
    std::shared_ptr<ClientState> clientState(const QString& id);
};

class Session : public QObject {
    Q_OBJECT
public:
    Session(qintptr socket, ServerContext& ctx);
    ~Session() override;

    ServerContext& context() { return m_ctx; }
    ClientState& client() { return *m_client; }
    const QString& clientId() const { return m_clientId; }
    Database& database(const QString& account);

    // Handles one decoded call and gives the answer item (public for tests of the dispatch).
    QByteArray dispatch(const tp::Message& m);

public slots:
    void start();
    void shutdown();

signals:
    void finished();

private:
    void onReadyRead();
    void handleHello(const QByteArray& item);
    void drop(const QString& why);

    qintptr m_descriptor;
    ServerContext& m_ctx;
    QTcpSocket* m_socket = nullptr;
    tp::FrameReader m_reader;
    bool m_helloDone = false;
    QString m_clientId, m_peer;
    std::shared_ptr<ClientState> m_client;
    QHash<QString, std::shared_ptr<Database>> m_dbs; // by account set (lower case)
};

class AppServer : public QObject {
    Q_OBJECT
public:
    explicit AppServer(ServerSettings settings);
    ~AppServer() override;

    // Opens the engine and the registry (creating the first account set when none exists) and
    // starts listening on its own thread. Raises tp::Exception when it cannot.
    void start();
    void stop();
    quint16 port() const { return m_port; }
    ServerContext& context() { return m_ctx; }

private:
    class Listener;
    ServerContext m_ctx;
    QThread m_listenThread;
    Listener* m_listener = nullptr;
    quint16 m_port = 0;
};

} // namespace srv

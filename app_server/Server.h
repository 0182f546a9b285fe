#pragma once
// The application server: a listener that greets new connections on its own thread, then one thread
// per connection that said hello.
#include "AccountRegistry.h"
#include "Call.h"
#include "QueryWatch.h"
#include "ServerSettings.h"
#include "db/DbPool.h"
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QThread>
#include <QTcpServer>
#include <atomic>
#include <list>
#include <functional>
#include <memory>

class QTcpSocket;
class QTimer;

namespace srv {

// Wrong passwords by target, across every connection: an operator of an account set, a member, the
// connection password of one client address. A target takes at most kGuesses wrong ones in any
// window of kWindowMs; past them its checks are refused unchecked until the oldest leaves the window.
// A right password is answered at once and takes nothing from the target's allowance.
class LoginThrottle {
public:
    static constexpr int kGuesses = 20;
    static constexpr qint64 kWindowMs = 60 * 1000;
    // Milliseconds of a steady clock (tests set their own).
    using Clock = std::function<qint64()>;
    LoginThrottle();
    void setClock(Clock clock);

    // Whether a check of `key` may run now; when it may, it counts as a wrong guess until
    // succeeded() takes it back.
    bool tryGuess(const QString& key);
    // The check of `key` that tryGuess allowed found the right password.
    void succeeded(const QString& key);
    // The message of a check refused unchecked.
    static QString refusal();

private:
    QMutex m_mutex;
    Clock m_clock;
    QHash<QString, QList<qint64>> m_guesses; // per key, the times of its wrong guesses in the window
};

class Session;

// The greeted connections on which no operator has logged in yet, oldest first. A hello from an
// address that has login_limit_per_address of them, or one that finds the server full, closes the
// oldest of them that has been silent for a second (of its address first), so connections that
// greet and then say nothing crowd out only themselves.
class Unlogged {
public:
    void add(Session* s, const QString& address);
    void remove(Session* s); // logged in, or ended
    // A request of the connection began / was answered.
    void busy(Session* s, bool on);
    // Makes room for a hello from `address`; true when a connection was closed for it.
    bool makeRoom(const QString& address, int perAddress, bool full);
    // Connections closed to make room that have not ended yet: their places are given already.
    int closing();
    // Whether a hello could make room now.
    bool anySilent();

private:
    struct Entry {
        Session* session;
        QString address;
        QElapsedTimer quiet; // since its hello or its last answer
        bool busy = false;
    };
    void close(std::list<Entry>::iterator it);
    QMutex m_mutex;
    std::list<Entry> m_entries;
    int m_closing = 0;
};
// What a call that needs an operator hears when none is logged in on its client (also after his
// login was ended).
QString loggedOutRefusal();

// Shared by every connection of one server.
struct ServerContext {
    ServerSettings settings;
    std::unique_ptr<DbEngine> engine;
    std::unique_ptr<AccountRegistry> accounts;
    std::unique_ptr<DbPool> pool; // every session's database connections
    LoginThrottle loginThrottle;
    QueryWatch queryWatch;
    Unlogged unlogged;
    int connectionCap = 0; // settings.maxConnections, lowered to what the descriptor limit carries
    int helloCap = 0;      // settings.helloLimit, likewise
    QSslCertificate tlsCert;
    QSslKey tlsKey;
    bool tls() const { return !tlsCert.isNull(); }

    // The state of the client instance that said hello with `id`: the one its `secret` names when
    // it resumes, otherwise a new one with no operator logged in. Counted until detach().
    std::shared_ptr<ClientState> attach(const QString& id, const QString& secret);
    // Forgets a state that no connection and no login refers to any more.
    void detach(const std::shared_ptr<ClientState>& state);
    int clientCount();
    // Ends the logins of `user` on `account` of the kinds named, on every client of the server
    // (the operator was removed, renamed, or his log-in there switched off): his next call is told
    // to log in again. `except` keeps that client's login.
    enum class Desk { BackOffice = 1, Till = 2, Both = 3 };
    void endSessions(const QString& account, const QString& user, Desk desk, const ClientState* except = nullptr);

private:
    QMutex m_clientsMutex;
    QHash<QString, std::shared_ptr<ClientState>> m_clients; // by session secret
};

class Session : public QObject {
    Q_OBJECT
public:
    // Takes over a greeted socket and what was read after its hello.
    Session(QTcpSocket* socket, tp::FrameReader reader, std::shared_ptr<ClientState> client, const QString& peer,
            ServerContext& ctx);
    ~Session() override;

    ServerContext& context() { return m_ctx; }
    ClientState& client() { return *m_client; }
    const QString& clientId() const { return m_client->id; }
    const QString& peer() const { return m_peer; }
    // The connections of the call being dispatched, taken from the server's pool on first use.
    Database& database(const QString& account);
    // Where the generic query and statement of this client run: a connection of the pool's generic
    // lane (on PostgreSQL as the engine's role for them, one that cannot read passwords before
    // login), or a write call's own. A client runs one at a time: the next waits a few seconds for
    // it, then is refused.
    Database& genericDatabase(const QString& account, bool loggedIn);
    // The client's socket, for the query watch.
    qintptr descriptor() const;

    // Handles one decoded call and gives the answer item (public for tests of the dispatch).
    QByteArray dispatch(const tp::Message& m);
    // The answer to a frame that did not decode: the call's refusal naming what was wrong.
    QByteArray refuseFrame(const tp::Message& m, const QString& why);

public slots:
    void start();
    void shutdown();
    // Closed to make room for a newcomer (Unlogged).
    void evict();

signals:
    void finished();

private:
    void process();
    void drop(const QString& why);

    ServerContext& m_ctx;
    QTcpSocket* m_socket;
    tp::FrameReader m_reader;
    QString m_peer;
    std::shared_ptr<ClientState> m_client;
    QTimer* m_frameTimer = nullptr; // a request that started must end in time
    QTimer* m_idleTimer = nullptr;
    bool m_paused = false;          // unsent answers over the limit: requests wait
    bool m_ended = false;
    DbPool::Lease* m_lease = nullptr; // of the call being dispatched
    bool m_genericTurn = false;       // the call holds its client's generic turn
    void endGenericTurn();
    std::atomic<bool> m_unlogged{false}; // listed in Unlogged
    friend class Unlogged;
    bool m_evicted = false;           // closed by Unlogged (its mutex)
};

class AppServer : public QObject {
    Q_OBJECT
public:
    explicit AppServer(ServerSettings settings);
    ~AppServer() override;

    // Opens the engine and the registry (creating the first account set when none exists) and
    // starts listening on its own thread. Raises tp::Exception when it cannot.
    void start();
    // Closes every connection; gives up on sessions still busy when the deadline passes.
    void stop(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    quint16 port() const { return m_port; }
    ServerContext& context() { return m_ctx; }
    // Connections now open, greeted or not (tests).
    int connectionCount() const;

    // Raises the soft descriptor limit to the hard one; gives the limit now in force.
    static qint64 raiseDescriptorLimit();

private:
    class Listener;
    class Greeter;
    ServerContext m_ctx;
    QThread m_listenThread;
    Listener* m_listener = nullptr;
    quint16 m_port = 0;
};

} // namespace srv

#include "Server.h"
#include "StatementGate.h"
#include "Log.h"
#include "OperatorRights.h"
#include "db/QueryRunner.h"
#include "db/Rules.h"
#include "protocol/Exception.h"
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

namespace srv {

namespace {

// A number past what a column holds reads as the system's own refusal, whichever engine found it
// (the engine's words go to the log).
QString engineRefusal(const QString& raw)
{
    static const char* const kOverflow[] = {"out of range", "numeric field overflow", "integer overflow"};
    for (const char* w : kOverflow)
        if (raw.contains(QLatin1String(w), Qt::CaseInsensitive)) return QStringLiteral("数值超出范围，请检查输入的数字！");
    return raw;
}

// A hello is a few short texts: anything bigger before it is refused.
constexpr quint32 kHelloFrameLimit = 4096;
// The client instance id is "tavrix-" and 32 hex digits; room for other clients, not for abuse.
constexpr int kClientIdLimit = 128;
// Descriptors kept back for the database, the log and the listener, and what one greeted
// connection may cost (socket, its thread's wake-up, database files).
constexpr qint64 kReservedDescriptors = 64;
constexpr qint64 kDescriptorsPerSession = 6;
// A connection without hello counts as a stranger's once silent this long; hello_limit times this
// many are carried for a burst of clients that connect together.
constexpr qint64 kSilentMs = 1000;
constexpr int kHelloBurst = 4;
// How long a client's next generic query waits for its last one to end.
constexpr int kGenericTurnWaitMs = 5000;

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    unsigned char d = a.size() == b.size() ? 0 : 1;
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        d |= static_cast<unsigned char>((i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0));
    return d == 0;
}

QString peerOf(const QTcpSocket* s) { return QStringLiteral("%1:%2").arg(s->peerAddress().toString()).arg(s->peerPort()); }

} // namespace

// ---------------------------------------------------------------- LoginThrottle

LoginThrottle::LoginThrottle()
{
    setClock({});
}

void LoginThrottle::setClock(Clock clock)
{
    if (!clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock = [timer] { return timer->elapsed(); };
    }
    QMutexLocker l(&m_mutex);
    m_clock = std::move(clock);
    m_guesses.clear();
}

bool LoginThrottle::tryGuess(const QString& key)
{
    QMutexLocker l(&m_mutex);
    const qint64 now = m_clock();
    auto inWindow = [now](QList<qint64>& times) {
        while (!times.isEmpty() && now - times.first() >= kWindowMs) times.removeFirst();
    };
    // keys of many targets each guessed once are forgotten once their window has passed
    if (m_guesses.size() > 10000) {
        for (auto it = m_guesses.begin(); it != m_guesses.end();) {
            inWindow(*it);
            it = it->isEmpty() ? m_guesses.erase(it) : std::next(it);
        }
    }
    QList<qint64>& times = m_guesses[key];
    inWindow(times);
    if (times.size() >= kGuesses) return false;
    times.append(now);
    return true;
}

// ---------------------------------------------------------------- Unlogged

void Unlogged::add(Session* s, const QString& address)
{
    QMutexLocker l(&m_mutex);
    Entry e{s, address, {}, false};
    e.quiet.start();
    m_entries.push_back(std::move(e));
    s->m_unlogged = true;
}

void Unlogged::remove(Session* s)
{
    QMutexLocker l(&m_mutex);
    if (s->m_evicted) {
        s->m_evicted = false;
        --m_closing;
    }
    if (!s->m_unlogged) return;
    s->m_unlogged = false;
    m_entries.remove_if([s](const Entry& e) { return e.session == s; });
}

void Unlogged::busy(Session* s, bool on)
{
    QMutexLocker l(&m_mutex);
    for (Entry& e : m_entries) {
        if (e.session != s) continue;
        e.busy = on;
        e.quiet.start();
        return;
    }
}

void Unlogged::close(std::list<Entry>::iterator it)
{
    Session* s = it->session;
    m_entries.erase(it);
    s->m_unlogged = false;
    s->m_evicted = true;
    ++m_closing;
    // posted under the mutex: the session leaves the list (its destructor) before it can go
    QMetaObject::invokeMethod(s, &Session::evict, Qt::QueuedConnection);
}

bool Unlogged::makeRoom(const QString& address, int perAddress, bool full)
{
    QMutexLocker l(&m_mutex);
    auto oldestOfAddress = m_entries.end(), oldest = m_entries.end();
    int ofAddress = 0;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        const bool silent = !it->busy && it->quiet.elapsed() >= kSilentMs;
        if (silent && oldest == m_entries.end()) oldest = it;
        if (it->address != address) continue;
        ++ofAddress;
        if (silent && oldestOfAddress == m_entries.end()) oldestOfAddress = it;
    }
    if ((ofAddress >= perAddress || full) && oldestOfAddress != m_entries.end()) close(oldestOfAddress);
    else if (full && oldest != m_entries.end()) close(oldest);
    else return false;
    return true;
}

bool Unlogged::anySilent()
{
    QMutexLocker l(&m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.busy && e.quiet.elapsed() >= kSilentMs; });
}

int Unlogged::closing()
{
    QMutexLocker l(&m_mutex);
    return m_closing;
}
void LoginThrottle::succeeded(const QString& key)
{
    QMutexLocker l(&m_mutex);
    auto it = m_guesses.find(key);
    if (it == m_guesses.end()) return;
    if (!it->isEmpty()) it->removeLast();
    if (it->isEmpty()) m_guesses.erase(it);
}

QString LoginThrottle::refusal() { return QStringLiteral("密码错误次数过多，请稍后再试！"); }

// ---------------------------------------------------------------- ServerContext

QString loggedOutRefusal() { return QStringLiteral("操作员未登录，请重新登录！"); }

std::shared_ptr<ClientState> ServerContext::attach(const QString& id, const QString& secret)
{
    QMutexLocker l(&m_clientsMutex);
    if (!secret.isEmpty()) {
        auto it = m_clients.find(secret);
        if (it != m_clients.end() && (*it)->id == id) {
            ++(*it)->connections;
            return *it;
        }
    }
    // a client that lost its secret (a restart) logs in afresh; a few of its old logins are kept
    // for connections that still hold theirs
    QList<QString> old;
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
        if ((*it)->id == id && (*it)->connections == 0) old.append(it.key());
    while (old.size() >= 4) m_clients.remove(old.takeFirst());
    auto st = std::make_shared<ClientState>();
    st->id = id;
    QByteArray raw(32, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()), reinterpret_cast<quint32*>(raw.data() + raw.size()));
    st->secret = QString::fromLatin1(raw.toHex());
    st->connections = 1;
    m_clients.insert(st->secret, st);
    return st;
}

void ServerContext::detach(const std::shared_ptr<ClientState>& state)
{
    if (!state) return;
    QMutexLocker l(&m_clientsMutex);
    if (--state->connections > 0) return;
    bool loggedIn;
    {
        QMutexLocker sl(&state->mutex);
        loggedIn = !state->loggedIn.isEmpty();
    }
    if (!loggedIn) m_clients.remove(state->secret);
}

void ServerContext::endSessions(const QString& account, const QString& user, Desk desk, const ClientState* except)
{
    const QString key = account.toLower();
    const QString proof = key + u'\n' + user;
    QMutexLocker l(&m_clientsMutex);
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        ClientState& cs = **it;
        bool gone = false;
        if (&cs != except) {
            QMutexLocker sl(&cs.mutex);
            cs.verified.remove(proof);
            const bool till = cs.atTill.contains(key);
            const int mine = int(till ? Desk::Till : Desk::BackOffice);
            if (cs.loggedIn.value(key) == user && (int(desk) & mine)) {
                cs.loggedIn.remove(key);
                cs.atTill.remove(key);
            }
            gone = cs.connections == 0 && cs.loggedIn.isEmpty();
        }
        it = gone ? m_clients.erase(it) : std::next(it);
    }
}

int ServerContext::clientCount()
{
    QMutexLocker l(&m_clientsMutex);
    return int(m_clients.size());
}

// ---------------------------------------------------------------- Session

Session::Session(QTcpSocket* socket, tp::FrameReader reader, std::shared_ptr<ClientState> client, const QString& peer,
                 ServerContext& ctx)
    : m_ctx(ctx), m_socket(socket), m_reader(std::move(reader)), m_peer(peer), m_client(std::move(client))
{
    m_socket->setParent(this);
    m_reader.setLimit(ctx.settings.frameLimit);
    if (!m_client->anyLogin()) m_ctx.unlogged.add(this, socket->peerAddress().toString());
}

Session::~Session()
{
    m_ctx.unlogged.remove(this);
    m_ctx.detach(m_client);
}

void Session::start()
{
    // requests stay in the kernel while answers wait for a client that does not read them
    m_socket->setReadBufferSize(256 * 1024);
    connect(m_socket, &QTcpSocket::readyRead, this, &Session::process);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (!m_ended) { m_ended = true; emit finished(); }
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_paused && m_socket->bytesToWrite() <= m_ctx.settings.sendLimit / 2) {
            m_paused = false;
            process();
        }
    });
    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setInterval(std::chrono::seconds(m_ctx.settings.frameTimeout));
    connect(m_frameTimer, &QTimer::timeout, this, [this] {
        drop(QStringLiteral("request not complete within %1 s").arg(m_ctx.settings.frameTimeout));
    });
    if (m_ctx.settings.idleTimeout > 0) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setSingleShot(true);
        m_idleTimer->setInterval(std::chrono::seconds(m_ctx.settings.idleTimeout));
        connect(m_idleTimer, &QTimer::timeout, this, [this] {
            drop(QStringLiteral("idle for %1 s").arg(m_ctx.settings.idleTimeout));
        });
        m_idleTimer->start();
    }
    if (m_unlogged) {
        // a connection that logs no operator in is closed; the clients reconnect for their next call
        QTimer::singleShot(std::chrono::seconds(m_ctx.settings.loginTimeout), this, [this] {
            if (!m_client->anyLogin()) drop(QStringLiteral("no operator logged in within %1 s").arg(m_ctx.settings.loginTimeout));
        });
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState) { m_ended = true; emit finished(); return; }
    process();
}

void Session::shutdown()
{
    if (m_socket) m_socket->abort();
    if (!m_ended) { m_ended = true; emit finished(); }
}

void Session::evict() { drop(QStringLiteral("no operator logged in, oldest of the silent connections without one")); }

void Session::drop(const QString& why)
{
    Log::warn(QStringLiteral("connection %1 (%2) closed: %3").arg(m_peer, Log::quoted(clientId()), why));
    m_socket->abort();
    if (!m_ended) { m_ended = true; emit finished(); }
}

void Session::process()
{
    if (m_ended || m_paused) return;
    m_reader.readFrom(*m_socket);
    for (;;) {
        if (m_ended || m_socket->state() != QAbstractSocket::ConnectedState) return;
        QByteArray item;
        QString err;
        const auto st = m_reader.next(&item, &err);
        if (st == tp::FrameReader::Status::NeedMore) {
            if (m_reader.buffered() == 0) m_frameTimer->stop();
            else if (!m_frameTimer->isActive()) m_frameTimer->start();
            return;
        }
        if (st == tp::FrameReader::Status::Error) { drop(err); return; }
        m_frameTimer->stop();
        tp::Message m;
        const bool decoded = tp::decodeMessage(item, &m, &err, tp::CellRule::Exact);
        item.clear();
        const bool unlogged = m_unlogged;
        if (unlogged) m_ctx.unlogged.busy(this, true);
        QByteArray answer;
        try {
            // the frame's length kept the stream in step: a bad one is answered, not fatal
            answer = decoded ? dispatch(m) : refuseFrame(m, err);
        } catch (const std::exception& e) {
            // nothing a call raises may end the connection's thread, nor the process
            answer = tp::encodeError(QString::fromUtf8(e.what()));
        } catch (...) {
            answer = tp::encodeError(QStringLiteral("服务器内部错误"));
        }
        if (unlogged) {
            if (m_client->anyLogin()) m_ctx.unlogged.remove(this);
            else m_ctx.unlogged.busy(this, false);
        }
        m_socket->write(tp::frame(std::move(answer)));
        // sent now, not from the next turn of the event loop: the client is waiting for it
        m_socket->flush();
        if (m_idleTimer) m_idleTimer->start();
        if (m_socket->bytesToWrite() > m_ctx.settings.sendLimit) {
            m_paused = true;
            return;
        }
        m_reader.readFrom(*m_socket);
    }
}

Database& Session::database(const QString& account)
{
    if (!m_lease) throw tp::Exception(QStringLiteral("no call is being served"));
    return *m_lease->get(DbPool::Kind::Own, account);
}

Database& Session::genericDatabase(const QString& account, bool loggedIn)
{
    if (!m_lease) throw tp::Exception(QStringLiteral("no call is being served"));
    if (!m_genericTurn) {
        // taken before a place of the pool: one client's many connections hold one place at most
        ClientState& cs = *m_client;
        QMutexLocker l(&cs.mutex);
        QDeadlineTimer deadline(kGenericTurnWaitMs);
        while (cs.genericRunning)
            if (!cs.genericEnded.wait(&cs.mutex, deadline) && cs.genericRunning)
                throw tp::Exception(QStringLiteral("上一个查询尚未结束，请等它完成后再试！"));
        cs.genericRunning = true;
        m_genericTurn = true;
    }
    Database* db = m_lease->generic(loggedIn, account);
    return db ? *db : database(account);
}

void Session::endGenericTurn()
{
    if (!m_genericTurn) return;
    m_genericTurn = false;
    ClientState& cs = *m_client;
    QMutexLocker l(&cs.mutex);
    cs.genericRunning = false;
    cs.genericEnded.wakeOne();
}

qintptr Session::descriptor() const { return m_socket ? m_socket->socketDescriptor() : -1; }

// ---------------------------------------------------------------- dispatch

QByteArray Session::refuseFrame(const tp::Message& m, const QString& why)
{
    QString name = m.text(QStringLiteral("method"));
    const tp::MethodDef* def = name.startsWith(QLatin1String(tp::kClassPrefix))
        ? tp::findMethod(name.mid(int(qstrlen(tp::kClassPrefix)))) : nullptr;
    // the packet's inner names and the decoder's words go to the log; the user reads the system's own
    const QString arg = def && m.faultArg >= 0 && size_t(m.faultArg) < def->args.size()
        ? QStringLiteral(" argument %1 (%2)").arg(m.faultArg).arg(QLatin1String(def->args[size_t(m.faultArg)].name)) : QString();
    Log::warn(QStringLiteral("connection %1 (%2): request %3%4 refused: %5")
                  .arg(m_peer, Log::quoted(clientId()), Log::quoted(name), arg, Log::quoted(why)));
    const QString what = m.textTooLong ? QStringLiteral("输入的文字过长，请重新输入！") : QStringLiteral("发送的数据不正确，请重新操作！");
    if (!def) return tp::encodeError(what);
    const std::vector<tp::ArgDef>& sig = def->args;
    const auto msg = std::find_if(sig.begin(), sig.end(), [](const tp::ArgDef& a) { return qstrcmp(a.name, "Result_Str") == 0; });
    if (def->result == tp::ResultKind::String || msg == sig.end()) return tp::encodeError(what);
    // the vars as sent where they came through, the message in Result_Str
    QList<tp::Value> vars;
    for (size_t i = 0; i < sig.size(); ++i) {
        if (!sig[i].var) continue;
        tp::Value v = tp::defaultValue(sig[i].kind);
        if (qstrcmp(sig[i].name, "Result_Str") == 0) v = what;
        else if (qsizetype(i) < m.args.size() && int(i) != m.faultArg) tp::coerce(m.args[qsizetype(i)], sig[i].kind, &v, nullptr);
        vars.append(std::move(v));
    }
    return tp::encodeAnswer(tp::Value(qint32(-1)), std::move(vars));
}

QByteArray Session::dispatch(const tp::Message& m)
{
    QString name = m.text(QStringLiteral("method"));
    if (!name.startsWith(QLatin1String(tp::kClassPrefix))) return tp::encodeError(QStringLiteral("未知的服务器方法：%1").arg(name));
    name = name.mid(int(qstrlen(tp::kClassPrefix)));
    const tp::MethodDef* def = tp::findMethod(name);
    if (!def) return tp::encodeError(QStringLiteral("未知的服务器方法：%1").arg(name));
    if (!m.hasArgs) return tp::encodeError(QStringLiteral("%1：缺少参数").arg(name));
    const std::vector<tp::ArgDef>* sig = &def->args;
    if (qsizetype(sig->size()) != m.args.size() && !def->posArgs.empty() && qsizetype(def->posArgs.size()) == m.args.size())
        sig = &def->posArgs;
    if (qsizetype(sig->size()) != m.args.size())
        return tp::encodeError(QStringLiteral("%1：参数个数应为 %2，收到 %3").arg(name).arg(sig->size()).arg(m.args.size()));
    QList<tp::Value> args;
    args.reserve(m.args.size());
    for (qsizetype i = 0; i < m.args.size(); ++i) {
        tp::Value v;
        QString err;
        if (!tp::coerce(m.args[i], (*sig)[i].kind, &v, &err)) {
            Log::warn(QStringLiteral("connection %1 (%2): request %3 argument %4 (%5) refused: %6")
                          .arg(m_peer, Log::quoted(clientId()), Log::quoted(name)).arg(i).arg(QLatin1String((*sig)[i].name), Log::quoted(err)));
            return tp::encodeError(QStringLiteral("发送的数据不正确，请重新操作！"));
        }
        args.append(std::move(v));
    }

    // the call's connections go back to the pool when it ends, after the call is destroyed
    DbPool::Lease lease(*m_ctx.pool);
    m_lease = &lease;
    // the client's generic turn ends with the call, after its connections went back
    struct Unset {
        Session& s;
        ~Unset()
        {
            s.m_lease = nullptr;
            s.endGenericTurn();
        }
    } unset{*this};
    Call call(*def, *sig, args, *this);
    const MethodRegistry::Entry* entry = MethodRegistry::instance().find(name);
    // a write call takes its account set's writer, where the engine has one, for the whole call
    lease.setWriting(entry && entry->tx != Tx::Read, entry && entry->commit == Commit::Shared);
    tp::Value result = def->result == tp::ResultKind::String ? tp::Value(QString()) : tp::Value(qint32(0));
    const QList<tp::Value> sent = args;
    auto restoreVars = [&] {
        // a refused call leaves what the client sent, apart from the message
        for (size_t i = 0; i < sig->size(); ++i)
            if ((*sig)[i].var && qstrcmp((*sig)[i].name, "Result_Str") != 0) args[qsizetype(i)] = sent[qsizetype(i)];
    };
    if (!entry) {
        call.setMessage(QStringLiteral("服务器未提供该功能：%1").arg(name));
        result = qint32(-1);
    } else if (entry->login == Login::Required && call.loggedInOperator().isEmpty()) {
        call.setMessage(loggedOutRefusal());
        result = qint32(-1);
    } else {
        // A posting that met another one in a deadlock or a serialization failure was undone whole
        // by the engine: it runs once more before it is refused.
        for (int attempt = 1;; ++attempt) {
            Database* txDb = nullptr;
            // the message always belongs to this call, never to an earlier one
            call.setMessage(QString());
            try {
                if (entry->tx != Tx::Read) {
                    txDb = &call.db();
                    txDb->begin(entry->tx == Tx::WriteRows ? Database::Locks::Rows : Database::Locks::Posting);
                }
                call.setTx(entry->tx);
                rights::checkCall(call);
                result = entry->handler(call);
                if (txDb) {
                    const bool ok = std::holds_alternative<qint32>(result) && std::get<qint32>(result) == 0;
                    if (ok) txDb->commit();
                    else { txDb->rollback(); restoreVars(); }
                }
            } catch (const Call::Refusal& r) {
                if (txDb) { try { txDb->rollback(); } catch (...) {} }
                restoreVars();
                call.setMessage(r.message);
                result = qint32(r.status);
            } catch (const std::exception& e) {
                if (txDb) { try { txDb->rollback(); } catch (...) {} }
                restoreVars();
                const QString raw = QString::fromUtf8(e.what());
                if (txDb && attempt == 1 && txDb->dialect().conflictUndidWrite(raw) && !txDb->lost() && !txDb->engineInTransaction()) {
                    Log::info(QStringLiteral("%1 met another transaction, run again: %2").arg(name, raw));
                    continue;
                }
                Log::warn(QStringLiteral("%1 failed: %2").arg(name, raw));
                // a rule the database holds, or a number past what a column takes, reads as the system's own message
                const QString what = engineRefusal(Rules::explain(raw));
                if (def->result == tp::ResultKind::String) return tp::encodeError(what);
                call.setMessage(what);
                result = qint32(-1);
            } catch (...) {
                if (txDb) { try { txDb->rollback(); } catch (...) {} }
                restoreVars();
                Log::warn(QStringLiteral("%1 failed").arg(name));
                if (def->result == tp::ResultKind::String) return tp::encodeError(QStringLiteral("服务器内部错误"));
                call.setMessage(QStringLiteral("服务器内部错误"));
                result = qint32(-1);
            }
            break;
        }
    }
    // moved, not shared: a query's packet is then answered where its rows were written
    QList<tp::Value> vars;
    for (size_t i = 0; i < sig->size(); ++i)
        if ((*sig)[i].var) vars.append(std::move(args[qsizetype(i)]));
    return tp::encodeAnswer(result, std::move(vars));
}

// ---------------------------------------------------------------- AppServer

class AppServer::Listener : public QTcpServer {
public:
    explicit Listener(ServerContext& ctx) : m_ctx(ctx)
    {
        // a burst of connects waits in the kernel instead of being dropped there
        setListenBacklogSize(std::max(128, ctx.helloCap + ctx.connectionCap));
        // out of descriptors for a moment: try again shortly instead of never
        connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
            QTimer::singleShot(200, this, [this] { resumeAccepting(); });
        });
    }
    ~Listener() override { closeAll(QDeadlineTimer(QDeadlineTimer::Forever)); }

    void closeAll(QDeadlineTimer deadline);

    int open() const { return m_greeting + m_sessions; }
    std::atomic<int> m_greeting{0};
    std::atomic<int> m_sessions{0};
    // Connections waiting for their hello, oldest first (the listener's thread only).
    QList<Greeter*> m_waiting;
    // Makes room for a newcomer from `address` among the connections without hello.
    void makeRoomFor(const QString& address);

    void startSession(QTcpSocket* socket, tp::FrameReader reader, std::shared_ptr<ClientState> state, const QString& peer)
    {
        auto* thread = new QThread;
        auto* session = new Session(socket, std::move(reader), std::move(state), peer, m_ctx);
        session->moveToThread(thread);
        QObject::connect(thread, &QThread::started, session, &Session::start);
        QObject::connect(session, &Session::finished, thread, &QThread::quit, Qt::DirectConnection);
        // the session lives and dies in its own thread
        QObject::connect(thread, &QThread::finished, thread, [this, session] { delete session; --m_sessions; }, Qt::DirectConnection);
        QObject::connect(thread, &QThread::finished, this, [this, thread] {
            if (m_threads.removeOne(thread)) thread->deleteLater();
        }, Qt::QueuedConnection);
        m_threads.append(thread);
        ++m_sessions;
        thread->start();
    }

    ServerContext& m_ctx;

protected:
    void incomingConnection(qintptr handle) override;

private:
    QList<QThread*> m_threads;
};

// A connection that has not said hello: read on the listener's thread, with a small frame limit
// and a short time limit, and no thread of its own.
class AppServer::Greeter : public QObject {
public:
    Greeter(QTcpSocket* socket, Listener& listener)
        : QObject(&listener), m_socket(socket), m_listener(listener), m_reader(kHelloFrameLimit), m_peer(peerOf(socket)),
          m_address(socket->peerAddress().toString())
    {
        ++m_listener.m_greeting;
        m_since.start();
        m_listener.m_waiting.append(this);
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setReadBufferSize(kHelloFrameLimit + 4);
        connect(socket, &QTcpSocket::readyRead, this, &Greeter::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        QTimer::singleShot(std::chrono::seconds(m_listener.m_ctx.settings.helloTimeout), this, [this] {
            drop(QStringLiteral("no hello within %1 s").arg(m_listener.m_ctx.settings.helloTimeout));
        });
        if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
            ssl->setLocalCertificate(m_listener.m_ctx.tlsCert);
            ssl->setPrivateKey(m_listener.m_ctx.tlsKey);
            ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
            connect(ssl, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
                drop(QStringLiteral("TLS: ") + m_socket->errorString());
            });
            ssl->startServerEncryption();
        } else if (socket->bytesAvailable() > 0) {
            onReadyRead();
        }
    }
    ~Greeter() override
    {
        leave();
        --m_listener.m_greeting;
    }

    const QString& address() const { return m_address; }
    qint64 waitedMs() const { return m_since.elapsed(); }

    // Closed to make room for a newcomer: told why, where the client can read it.
    void evict()
    {
        if (m_done) return;
        if (!m_listener.m_ctx.tls()) {
            m_socket->write(tp::frame(tp::encodeHelloReply(false, QStringLiteral("服务器连接数已满，请稍后再试"))));
            m_socket->flush();
        }
        drop(QStringLiteral("no hello yet, oldest of the connections waiting for one"));
    }

private:
    void leave() { m_listener.m_waiting.removeOne(this); }

    void drop(const QString& why)
    {
        if (m_done) return;
        m_done = true;
        leave();
        Log::warn(QStringLiteral("connection %1 closed before hello: %2").arg(m_peer, Log::quoted(why)));
        m_socket->abort();
        deleteLater();
    }

    void refuse(const QString& why)
    {
        m_socket->write(tp::frame(tp::encodeHelloReply(false, why)));
        m_socket->flush();
        drop(QStringLiteral("hello refused: ") + why);
    }

    void onReadyRead()
    {
        if (m_done) return;
        m_reader.append(m_socket->readAll());
        QByteArray item;
        QString err;
        switch (m_reader.next(&item, &err)) {
        case tp::FrameReader::Status::NeedMore: return;
        case tp::FrameReader::Status::Error: drop(err); return;
        case tp::FrameReader::Status::Frame:
            try {
                hello(item);
            } catch (const std::exception& e) {
                drop(QStringLiteral("bad hello: ") + QString::fromUtf8(e.what()));
            } catch (...) {
                drop(QStringLiteral("bad hello"));
            }
            return;
        }
    }

    void hello(const QByteArray& item)
    {
        const ServerContext& ctx = m_listener.m_ctx;
        tp::Message m;
        QString err;
        if (!tp::decodeMessage(item, &m, &err, tp::CellRule::Exact)) { drop(QStringLiteral("bad hello: ") + err); return; }
        const tp::WireValue* hello = m.get(QStringLiteral("hello"));
        if (!hello || !std::holds_alternative<qint64>(*hello) || std::get<qint64>(*hello) != 1) {
            refuse(QStringLiteral("需要先发送 hello"));
            return;
        }
        // the connection password is guessed per client address, however many connections it opens
        LoginThrottle& throttle = m_listener.m_ctx.loginThrottle;
        const QString guessKey = QStringLiteral("hello\n") + m_address;
        if (!throttle.tryGuess(guessKey)) {
            refuse(QStringLiteral("连接密码错误次数过多，请稍后再试"));
            return;
        }
        if (!constantTimeEquals(m.text(QStringLiteral("password")).toUtf8(), ctx.settings.password.toUtf8())) {
            refuse(QStringLiteral("连接密码错误"));
            return;
        }
        throttle.succeeded(guessKey);
        const QString id = m.text(QStringLiteral("user"));
        if (id.size() > kClientIdLimit) {
            refuse(QStringLiteral("客户端标识过长"));
            return;
        }
        // the greeted connections without a log-in make room: of this address first, of any when full
        Unlogged& unlogged = m_listener.m_ctx.unlogged;
        const bool full = m_listener.m_sessions - unlogged.closing() >= ctx.connectionCap;
        if (!unlogged.makeRoom(m_address, ctx.settings.loginLimitPerAddress, full) && full) {
            refuse(QStringLiteral("服务器连接数已满，请稍后再试"));
            return;
        }
        m_done = true;
        leave();
        auto state = m_listener.m_ctx.attach(id, m.text(QStringLiteral("session")));
        m_socket->write(tp::frame(tp::encodeHelloReply(true, QString(), state->secret)));
        m_socket->flush();
        Log::info(QStringLiteral("client %1 connected from %2").arg(Log::quoted(id), m_peer));
        m_socket->disconnect(this);
        // hand over once the socket's readyRead has returned: it is still being emitted here
        QTimer::singleShot(0, this, [this, state] {
            m_socket->setParent(nullptr);
            QTcpSocket* socket = m_socket;
            m_socket = nullptr;
            m_listener.startSession(socket, std::move(m_reader), state, m_peer);
            deleteLater();
        });
    }

    QTcpSocket* m_socket;
    Listener& m_listener;
    tp::FrameReader m_reader;
    QString m_peer;
    QString m_address;
    QElapsedTimer m_since;
    bool m_done = false;
};

void AppServer::Listener::makeRoomFor(const QString& address)
{
    // a burst of clients is accepted before any of them is read: only a connection silent for a
    // while is taken for a stranger's, unless even a burst could not be carried
    if (m_waiting.size() >= kHelloBurst * m_ctx.helloCap) {
        m_waiting.first()->evict();
        return;
    }
    // one address first makes room among its own, so that it cannot crowd out the others
    Greeter* oldestOfAddress = nullptr;
    Greeter* oldest = nullptr;
    int ofAddress = 0;
    for (Greeter* g : std::as_const(m_waiting)) {
        const bool silent = g->waitedMs() >= kSilentMs;
        if (silent && !oldest) oldest = g;
        if (g->address() != address) continue;
        if (silent && !oldestOfAddress) oldestOfAddress = g;
        ++ofAddress;
    }
    if (ofAddress >= m_ctx.settings.helloLimitPerAddress && oldestOfAddress) oldestOfAddress->evict();
    else if (m_waiting.size() >= m_ctx.helloCap && oldest) oldest->evict();
}

void AppServer::Listener::closeAll(QDeadlineTimer deadline)
{
    close();
    qDeleteAll(findChildren<Greeter*>(Qt::FindDirectChildrenOnly));
    const auto threads = m_threads;
    m_threads.clear();
    for (QThread* t : threads) t->quit();
    for (QThread* t : threads) {
        // a session busy past the deadline is left to the process's end
        if (t->wait(deadline)) delete t;
        else Log::warn(QStringLiteral("a session did not end in time"));
    }
}

void AppServer::Listener::incomingConnection(qintptr handle)
{
    QTcpSocket* s = m_ctx.tls() ? new QSslSocket(this) : new QTcpSocket(this);
    if (!s->setSocketDescriptor(handle)) {
        Log::warn(QStringLiteral("cannot take connection: %1").arg(s->errorString()));
        ::close(int(handle));
        delete s;
        return;
    }
    if (m_sessions - m_ctx.unlogged.closing() >= m_ctx.connectionCap && !m_ctx.unlogged.anySilent()) {
        // over the cap: say so where the client can read it, and close
        Log::warn(QStringLiteral("connection %1 refused: %2 connections open").arg(peerOf(s)).arg(int(m_sessions)));
        if (!m_ctx.tls()) s->write(tp::frame(tp::encodeHelloReply(false, QStringLiteral("服务器连接数已满，请稍后再试"))));
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QTimer::singleShot(2000, s, [s] { s->abort(); s->deleteLater(); });
        s->disconnectFromHost();
        return;
    }
    makeRoomFor(s->peerAddress().toString());
    new Greeter(s, *this);
}

AppServer::AppServer(ServerSettings settings)
{
    m_ctx.settings = std::move(settings);
}

AppServer::~AppServer() { stop(); }

qint64 AppServer::raiseDescriptorLimit()
{
    rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) return 1024;
    if (rl.rlim_cur < rl.rlim_max) {
        rlimit want = rl;
        want.rlim_cur = rl.rlim_max == RLIM_INFINITY ? rlim_t(1) << 20 : rl.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &want) == 0) rl = want;
    }
    return rl.rlim_cur == RLIM_INFINITY ? qint64(1) << 20 : qint64(rl.rlim_cur);
}

int AppServer::connectionCount() const { return m_listener ? m_listener->open() : 0; }

static void loadTls(ServerContext& ctx)
{
    const ServerSettings& s = ctx.settings;
    if (s.tlsCert.isEmpty() && s.tlsKey.isEmpty()) return;
    if (s.tlsCert.isEmpty() || s.tlsKey.isEmpty()) throw tp::Exception(QStringLiteral("tls_cert and tls_key go together"));
    if (!QSslSocket::supportsSsl()) throw tp::Exception(QStringLiteral("no TLS library available"));
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(s.tlsCert, QSsl::Pem);
    if (chain.isEmpty()) throw tp::Exception(QStringLiteral("cannot read the certificate %1").arg(s.tlsCert));
    QFile f(s.tlsKey);
    if (!f.open(QIODevice::ReadOnly)) throw tp::Exception(QStringLiteral("cannot read the key %1").arg(s.tlsKey));
    const QByteArray pem = f.readAll();
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) throw tp::Exception(QStringLiteral("cannot read the key %1").arg(s.tlsKey));
    ctx.tlsCert = chain.first();
    ctx.tlsKey = key;
}

void AppServer::start()
{
    const qint64 fds = raiseDescriptorLimit();
    // a connection without hello holds its socket only: with its bursts, half of the descriptors at most
    const qint64 spare = std::max<qint64>(0, fds - kReservedDescriptors);
    m_ctx.helloCap = int(std::min<qint64>(m_ctx.settings.helloLimit, std::max<qint64>(2, spare / (2 * kHelloBurst))));
    const qint64 carried = std::max<qint64>(1, (spare - kHelloBurst * m_ctx.helloCap) / kDescriptorsPerSession);
    m_ctx.connectionCap = int(std::min<qint64>(m_ctx.settings.maxConnections, carried));
    if (m_ctx.connectionCap < m_ctx.settings.maxConnections)
        Log::warn(QStringLiteral("max_connections lowered to %1: the descriptor limit is %2").arg(m_ctx.connectionCap).arg(fds));
    if (m_ctx.helloCap < m_ctx.settings.helloLimit)
        Log::warn(QStringLiteral("hello_limit lowered to %1: the descriptor limit is %2").arg(m_ctx.helloCap).arg(fds));
    loadTls(m_ctx);
    // a method the rights table does not name would be served to anyone: refuse to start instead
    rights::requireEveryMethodNamed(MethodRegistry::instance());
    m_ctx.queryWatch.resume();
    StatementGate::checkCatalogue(); // a declaration the server cannot serve stops it here
    if (m_ctx.settings.engine == QLatin1String("sqlite")) {
        m_ctx.engine = makeSqliteEngine(m_ctx.settings.dataDir);
    } else if (m_ctx.settings.engine == QLatin1String("postgresql")) {
        m_ctx.engine = makePostgresEngine(m_ctx.settings);
    } else {
        throw tp::Exception(QStringLiteral("unknown engine %1").arg(m_ctx.settings.engine));
    }
    m_ctx.accounts = std::make_unique<AccountRegistry>(*m_ctx.engine, m_ctx.settings);
    m_ctx.pool = std::make_unique<DbPool>(*m_ctx.accounts, m_ctx.settings.dbPool, m_ctx.settings.dbGeneric, m_ctx.settings.dbWait);
    QueryRunner::setResultLimit(qint64(m_ctx.settings.frameLimit));
    try {
        m_ctx.accounts->ensureDefault();
    } catch (const tp::Exception& e) {
        // a database server that is down must not keep the listener from starting:
        // the calls answer with the reason until it is back
        Log::warn(QStringLiteral("account sets not available: %1").arg(e.message()));
    }

    m_listener = new Listener(m_ctx);
    m_listener->moveToThread(&m_listenThread);
    m_listenThread.start();
    QString error;
    QMetaObject::invokeMethod(m_listener, [this, &error] {
        if (!m_listener->listen(QHostAddress(m_ctx.settings.bind), m_ctx.settings.port))
            error = m_listener->errorString();
        m_port = m_listener->serverPort();
    }, Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        stop();
        throw tp::Exception(QStringLiteral("cannot listen on %1:%2: %3").arg(m_ctx.settings.bind).arg(m_ctx.settings.port).arg(error));
    }
    Log::info(QStringLiteral("listening on %1:%2%3, engine %4, at most %5 connections, %6 database connections and %7 for generic queries")
                  .arg(m_ctx.settings.bind).arg(m_port).arg(m_ctx.tls() ? QStringLiteral(" (TLS)") : QString())
                  .arg(m_ctx.settings.engine).arg(m_ctx.connectionCap).arg(m_ctx.pool->size()).arg(m_ctx.pool->genericSize()));
}

void AppServer::stop(QDeadlineTimer deadline)
{
    if (!m_listener) return;
    // the clients' queries end now, on the database server too, and none begins
    m_ctx.queryWatch.stopAll();
    QMetaObject::invokeMethod(m_listener, [this, deadline] {
        m_listener->closeAll(deadline);
        delete m_listener;
    }, Qt::BlockingQueuedConnection);
    m_listener = nullptr;
    m_listenThread.quit();
    m_listenThread.wait();
    m_ctx.pool->closeIdle();
    m_ctx.accounts->close();
}

} // namespace srv

#include "Server.h"
#include "Log.h"
#include "db/QueryRunner.h"
#include "protocol/Exception.h"
#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>

namespace srv {

std::shared_ptr<ClientState> ServerContext::clientState(const QString& id)
{
    QMutexLocker l(&clientsMutex);
    auto& p = clients[id];
    if (!p) p = std::make_shared<ClientState>();
    return p;
}

// ---------------------------------------------------------------- Session

Session::Session(qintptr socket, ServerContext& ctx) : m_descriptor(socket), m_ctx(ctx), m_reader(ctx.settings.frameLimit) {}

Session::~Session()
{
    m_dbs.clear();
}

void Session::start()
{
    m_socket = new QTcpSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        Log::warn(QStringLiteral("cannot take connection: %1").arg(m_socket->errorString()));
        emit finished();
        return;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_peer = QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
    connect(m_socket, &QTcpSocket::readyRead, this, &Session::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { emit finished(); });
    if (m_socket->bytesAvailable() > 0) onReadyRead();
}

void Session::shutdown()
{
    if (m_socket) m_socket->abort();
    m_dbs.clear();
    emit finished();
}

void Session::drop(const QString& why)
{
    Log::warn(QStringLiteral("connection %1 closed: %2").arg(m_peer, why));
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->abort();
}

void Session::onReadyRead()
{
    if (!m_socket) return;
    m_reader.append(m_socket->readAll());
    for (;;) {
        if (m_socket->state() != QAbstractSocket::ConnectedState) return;
        QByteArray item;
        QString err;
        const auto st = m_reader.next(&item, &err);
        if (st == tp::FrameReader::Status::NeedMore) return;
        if (st == tp::FrameReader::Status::Error) { drop(err); return; }
        if (!m_helloDone) { handleHello(item); continue; }
        tp::Message m;
        if (!tp::decodeMessage(item, &m, &err)) { drop(QStringLiteral("bad frame: ") + err); return; }
        m_socket->write(tp::frame(dispatch(m)));
    }
}

static bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    unsigned char d = a.size() == b.size() ? 0 : 1;
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        d |= static_cast<unsigned char>((i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0));
    return d == 0;
}

void Session::handleHello(const QByteArray& item)
{
    tp::Message m;
    QString err;
    auto refuse = [&](const QString& why) {
        m_socket->write(tp::frame(tp::encodeHelloReply(false, why)));
        m_socket->flush();
        drop(QStringLiteral("hello refused: ") + why);
    };
    if (!tp::decodeMessage(item, &m, &err)) { drop(QStringLiteral("bad hello: ") + err); return; }
    const tp::WireValue* hello = m.get(QStringLiteral("hello"));
    if (!hello || !std::holds_alternative<qint64>(*hello) || std::get<qint64>(*hello) != 1) {
        refuse(QStringLiteral("需要先发送 hello"));
        return;
    }
    if (!constantTimeEquals(m.text(QStringLiteral("password")).toUtf8(), m_ctx.settings.password.toUtf8())) {
        refuse(QStringLiteral("连接密码错误"));
        return;
    }
    m_clientId = m.text(QStringLiteral("user"));
    m_client = m_ctx.clientState(m_clientId);
    m_helloDone = true;
    m_socket->write(tp::frame(tp::encodeHelloReply(true)));
    Log::info(QStringLiteral("client %1 connected from %2").arg(m_clientId, m_peer));
}

Database& Session::database(const QString& account)
{
    const QString key = account.toLower();
    auto it = m_dbs.find(key);
    if (it != m_dbs.end()) return **it;
    std::shared_ptr<Database> db(m_ctx.accounts->open(account));
    m_dbs.insert(key, db);
    return *db;
}

// ---------------------------------------------------------------- dispatch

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
        if (!tp::coerce(m.args[i], (*sig)[i].kind, &v, &err))
            return tp::encodeError(QStringLiteral("%1：参数 %2 (%3) 类型不符：%4").arg(name).arg(i).arg(QLatin1String((*sig)[i].name), err));
        args.append(std::move(v));
    }

    Call call(*def, *sig, args, *this);
    const MethodRegistry::Entry* entry = MethodRegistry::instance().find(name);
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
    } else {
        Database* txDb = nullptr;
        // the message always belongs to this call, never to an earlier one
        call.setMessage(QString());
        try {
            if (entry->tx == Tx::Write) {
                txDb = &call.db();
                txDb->begin();
            }
            call.setTx(entry->tx);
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
            const QString what = QString::fromUtf8(e.what());
            Log::warn(QStringLiteral("%1 failed: %2").arg(name, what));
            if (def->result == tp::ResultKind::String) return tp::encodeError(what);
            call.setMessage(what);
            result = qint32(-1);
        }
    }
    QList<tp::Value> vars;
    for (size_t i = 0; i < sig->size(); ++i)
        if ((*sig)[i].var) vars.append(args[qsizetype(i)]);
    return tp::encodeAnswer(result, vars);
}

// ---------------------------------------------------------------- AppServer

class AppServer::Listener : public QTcpServer {
public:
    explicit Listener(ServerContext& ctx) : m_ctx(ctx) {}
    ~Listener() override { closeAll(); }

    void closeAll()
    {
        close();
        const auto threads = m_threads;
        m_threads.clear();
        for (QThread* t : threads) t->quit();
        for (QThread* t : threads) { t->wait(); delete t; }
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto* thread = new QThread;
        auto* session = new Session(handle, m_ctx);
        session->moveToThread(thread);
        QObject::connect(thread, &QThread::started, session, &Session::start);
        QObject::connect(session, &Session::finished, thread, &QThread::quit, Qt::DirectConnection);
        // the session lives and dies in its own thread
        QObject::connect(thread, &QThread::finished, thread, [session] { delete session; }, Qt::DirectConnection);
        QObject::connect(thread, &QThread::finished, this, [this, thread] {
            if (m_threads.removeOne(thread)) thread->deleteLater();
        }, Qt::QueuedConnection);
        m_threads.append(thread);
        thread->start();
    }

private:
    ServerContext& m_ctx;
    QList<QThread*> m_threads;
};

AppServer::AppServer(ServerSettings settings)
{
    m_ctx.settings = std::move(settings);
}

AppServer::~AppServer() { stop(); }

void AppServer::start()
{
    if (m_ctx.settings.engine == QLatin1String("sqlite")) {
        m_ctx.engine = makeSqliteEngine(m_ctx.settings.dataDir);
    } else if (m_ctx.settings.engine == QLatin1String("postgresql")) {
        m_ctx.engine = makePostgresEngine(m_ctx.settings);
    } else {
        throw tp::Exception(QStringLiteral("unknown engine %1").arg(m_ctx.settings.engine));
    }
    m_ctx.accounts = std::make_unique<AccountRegistry>(*m_ctx.engine, m_ctx.settings);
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
    Log::info(QStringLiteral("listening on %1:%2, engine %3").arg(m_ctx.settings.bind).arg(m_port).arg(m_ctx.settings.engine));
}

void AppServer::stop()
{
    if (!m_listener) return;
    QMetaObject::invokeMethod(m_listener, [this] { delete m_listener; }, Qt::BlockingQueuedConnection);
    m_listener = nullptr;
    m_listenThread.quit();
    m_listenThread.wait();
}

} // namespace srv

/*
 * Talks to the server over one blocking socket, plain TCP or TLS, one request and one answer at a
 * time. open() connects, sends the hello and keeps the session text the server returns; call()
 * then sends a method call and unpacks its answer. Both read through readFrame(). Transport
 * trouble and malformed answers go through fail(), which drops the socket, whereas an error the
 * server reports for a call leaves it open for the next one.
 */
#include "DSConnection.h"
#include "protocol/Exception.h"
#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace tp {

DSConnection::DSConnection(QObject* parent) : QObject(parent) {}
DSConnection::~DSConnection() = default;

void DSConnection::setParam(const QString& name, const QString& value)
{
    // The old entry goes first, whatever its case: setting "hostname" after "HostName" leaves one
    // key, spelled the new way. The loop must stop after erase(), which invalidates the iterator.
    for (auto it = m_params.begin(); it != m_params.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) { m_params.erase(it); break; }
    }
    if (!value.isEmpty()) m_params.insert(name, value);
}

QString DSConnection::param(const QString& name) const
{
    for (auto it = m_params.begin(); it != m_params.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

bool DSConnection::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void DSConnection::close()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}

// Ends in a throw, so callers need no return after it. They build the text from
// m_socket->errorString() before the call, because close() destroys the socket.
void DSConnection::fail(const QString& why)
{
    close();
    throw Exception(why);
}

void DSConnection::open()
{
    close();
    const QString host = param(QStringLiteral("HostName"));
    bool okPort = false;
    quint16 port = param(QStringLiteral("Port")).toUShort(&okPort);
    // An empty text, a non-number or a value above 65535 such as "70000" fails the conversion and
    // gives the default port.
    if (!okPort) port = DefaultPort;
    if (host.isEmpty()) throw Exception(QStringLiteral("没有指定服务器地址"));
    const QString caFile = param(QStringLiteral("TlsCaFile"));
    if (caFile.isEmpty()) {
        m_socket = std::make_unique<QTcpSocket>();
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // unbuffered: a frame's bytes go from the kernel straight into the frame's array, not
        // through the socket's own buffer first (a copy of every answer less)
        m_socket->connectToHost(host, port, QIODevice::ReadWrite | QIODevice::Unbuffered);
        if (!m_socket->waitForConnected(5000))
            fail(QStringLiteral("无法连接服务器 %1:%2：%3").arg(host).arg(port).arg(m_socket->errorString()));
    } else {
        const QList<QSslCertificate> cas = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (cas.isEmpty()) throw Exception(QStringLiteral("无法读取服务器证书的颁发机构文件：%1").arg(caFile));
        auto ssl = std::make_unique<QSslSocket>();
        QSslConfiguration conf = ssl->sslConfiguration();
        // only the named authority, not the system's list: the shop's own server
        conf.setCaCertificates(cas);
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl->setSslConfiguration(conf);
        ssl->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        ssl->connectToHostEncrypted(host, port);
        // Ownership moves before the wait so that fail() can read the error from m_socket and
        // close it. In this branch the object is a QSslSocket, which makes the cast back valid.
        m_socket = std::move(ssl);
        if (!static_cast<QSslSocket*>(m_socket.get())->waitForEncrypted(10000))
            fail(QStringLiteral("无法与服务器 %1:%2 建立加密连接：%3").arg(host).arg(port).arg(m_socket->errorString()));
    }
    QString context = param(QStringLiteral("DatasnapContext"));
    if (context.isEmpty()) context = QStringLiteral("datasnap/");
    const QString user = param(QStringLiteral("DSAuthenticationUser"));
    const QString server = host + u':' + QString::number(port);
    // The session belongs to one user at one "host:port"; a change of either sends an empty
    // session in the hello.
    if (user != m_sessionUser || server != m_sessionServer) m_session.clear();
    m_socket->write(frame(encodeHello(user, param(QStringLiteral("DSAuthenticationPassword")), context, m_session)));
    QByteArray reply = readFrame();
    Message m;
    QString err;
    if (!decodeMessage(reply, &m, &err)) fail(QStringLiteral("服务器应答无效：%1").arg(err));
    const WireValue* ok = m.get(QStringLiteral("ok"));
    if (!ok || !std::holds_alternative<bool>(*ok) || !std::get<bool>(*ok)) {
        QString why = m.text(QStringLiteral("error"));
        fail(why.isEmpty() ? QStringLiteral("服务器拒绝连接") : why);
    }
    // a server that resumed nothing gives a new secret: the operator logs in again
    m_session = m.text(QStringLiteral("session"));
    m_sessionUser = user;
    m_sessionServer = server;
}

// Sends what is still queued, then reads a four-byte head and the body it announces. Head and body
// share one deadline of m_timeoutMs, counted from the end of the sending.
QByteArray DSConnection::readFrame()
{
    if (!m_socket) throw Exception(QStringLiteral("没有连接服务器"));
    // waitForBytesWritten() also returns false when nothing was left to write, hence the second
    // test.
    if (!m_socket->waitForBytesWritten(m_timeoutMs) && m_socket->bytesToWrite() > 0)
        fail(QStringLiteral("发送到服务器失败：%1").arg(m_socket->errorString()));
    QElapsedTimer t;
    t.start();
    auto waitMore = [&] {
        // Bytes that came before a disconnect can still be read, so the connection counts as lost
        // only once none are left.
        if (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
            fail(QStringLiteral("与服务器的连接已断开"));
        const qint64 left = m_timeoutMs - t.elapsed();
        if (left <= 0) fail(QStringLiteral("等待服务器应答超时"));
        // Waits in slices of at most a second: with 1500 ms left, up to 1000, then up to 500. An
        // empty slice is no error; readInto() tries again until the deadline.
        const bool got = m_socket->waitForReadyRead(int(std::min<qint64>(left, 1000)));
        if (!got && m_socket->bytesAvailable() == 0 && m_socket->state() != QAbstractSocket::ConnectedState)
            fail(QStringLiteral("与服务器的连接已断开"));
    };
    // Read as it arrives, straight into one array of the announced size: an answer runs to many
    // megabytes, and every extra copy of it costs about as much as decoding it.
    auto readInto = [&](char* to, qsizetype from, qsizetype upTo) {
        while (from < upTo) {
            const qint64 k = m_socket->read(to + from, upTo - from);
            if (k < 0) fail(QStringLiteral("与服务器的连接已断开"));
            from += qsizetype(k);
            if (from < upTo) waitMore();
        }
    };
    char head[4];
    readInto(head, 0, 4);
    // the frame reader judges the length (an empty frame is refused)
    FrameReader length(0xFFFFFFFFu);
    length.append(QByteArray(head, 4));
    QByteArray none;
    QString err;
    if (length.next(&none, &err) == FrameReader::Status::Error) fail(QStringLiteral("服务器应答无效：%1").arg(err));
    // a length is only a claim until its bytes came: the array grows with them past the first part
    const qsizetype total = length.pending();
    QByteArray item(std::min<qsizetype>(total, qsizetype(64) << 20), Qt::Uninitialized);
    for (qsizetype got = 0; got < total;) {
        // A body of 200 MiB grows 64, 128, 200; resize() keeps what was read. The uninitialized
        // bytes are overwritten before the array is returned.
        if (got == item.size()) item.resize(std::min(total, item.size() * 2));
        readInto(item.data(), got, item.size());
        got = item.size();
    }
    return item;
}

CallAnswer DSConnection::call(const MethodDef& def, const QList<Value>& args, bool posSignature)
{
    if (!connected()) throw Exception(QStringLiteral("没有连接服务器"));
    m_socket->write(frame(encodeCall(QLatin1String(kClassPrefix) + QLatin1String(def.name), args)));
    QByteArray item = readFrame();
    Message m;
    QString err;
    if (!decodeMessage(item, &m, &err)) fail(QStringLiteral("服务器应答无效：%1").arg(err));
    // The answer was read whole, so the stream is still in step and the connection stays open.
    if (m.has(QStringLiteral("error"))) throw Exception(m.text(QStringLiteral("error")));
    const WireValue* res = m.get(QStringLiteral("result"));
    if (!res) fail(QStringLiteral("服务器应答无效：没有结果"));
    CallAnswer a;
    if (!coerce(*res, def.result == ResultKind::String ? ArgKind::String : ArgKind::Integer, &a.result, &err))
        fail(QStringLiteral("服务器应答无效：%1").arg(err));
    const auto& sig = def.argsFor(posSignature);
    // The answer carries values for the var arguments alone, so vi counts those and not positions
    // in the signature: for (in, var, in, var) the values 0 and 1 belong to arguments 1 and 3. Too
    // few, too many or an unconvertible value ends the connection.
    int vi = 0;
    for (const ArgDef& ad : sig) {
        if (!ad.var) continue;
        if (vi >= m.vars.size()) fail(QStringLiteral("服务器应答无效：缺少变量参数"));
        Value v;
        if (!coerce(m.vars[vi], ad.kind, &v, &err)) fail(QStringLiteral("服务器应答无效：%1 %2").arg(QLatin1String(ad.name), err));
        a.vars.append(std::move(v));
        ++vi;
    }
    if (vi != m.vars.size()) fail(QStringLiteral("服务器应答无效：变量参数个数不符"));
    return a;
}

} // namespace tp

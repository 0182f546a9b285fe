#pragma once
// The client end of the server connection (the data module's connection component): parameters,
// open/close, and one blocking call at a time.
#include "protocol/MethodTable.h"
#include "protocol/Wire.h"
#include <QMap>
#include <QObject>
#include <memory>

class QTcpSocket;

namespace tp {

struct CallAnswer {
    Value result;
    QList<Value> vars; // one per var argument, in declaration order, already of the declared kind
};

class DSConnection : public QObject {
    Q_OBJECT
public:
    explicit DSConnection(QObject* parent = nullptr);
    ~DSConnection() override;

    // Connection parameters by name (CommunicationProtocol, HostName, Port, DatasnapContext,
    // DSAuthenticationUser, DSAuthenticationPassword, Filters; TlsCaFile: the server speaks TLS and
    // its certificate must chain to a certificate of that file). Setting an empty text removes it.
    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;
    QMap<QString, QString> params() const { return m_params; }

    // Opens the connection and sends the hello; raises tp::Exception on failure.
    void open();
    void close();
    bool connected() const;

    // Port used when the parameter Port is missing: the server's own default.
    static constexpr quint16 DefaultPort = kDefaultServerPort;
    // How long a call may wait for its answer.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Sends one call and waits for its answer. Raises tp::Exception with the server's error text, or
    // with the reason when the transport fails (the connection is then closed).
    CallAnswer call(const MethodDef& def, const QList<Value>& args, bool posSignature = false);

private:
    QByteArray readFrame();
    void fail(const QString& why);

    QMap<QString, QString> m_params; // keys compared without regard to case
    std::unique_ptr<QTcpSocket> m_socket;
    // The server's secret for this client's login, sent back on a reconnect to resume it.
    QString m_session, m_sessionUser, m_sessionServer;
    int m_timeoutMs = 600000;
};

} // namespace tp

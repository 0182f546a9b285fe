#pragma once
// A client that speaks the wire format by hand, so a test can send what no proxy would.
#include "protocol/Wire.h"
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtEndian>

namespace testkit {

struct RawClient {
    QTcpSocket s;
    tp::FrameReader reader{0xFFFFFFFFu};

    explicit RawClient(quint16 port) { s.connectToHost(QStringLiteral("127.0.0.1"), port); s.waitForConnected(3000); }
    bool connected() const { return s.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& bytes) { s.write(bytes); s.waitForBytesWritten(3000); }
    // The next answer item, or an empty array when the server closed the connection or `ms` passed.
    QByteArray answer(int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            reader.append(s.readAll());
            QByteArray item;
            QString err;
            if (reader.next(&item, &err) == tp::FrameReader::Status::Frame) return item;
            if (!connected() || t.elapsed() > ms) return {};
            s.waitForReadyRead(50);
        }
    }
    // Waits until the server closed the connection; false when it is still open after `ms`.
    bool closedWithin(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (connected() && t.elapsed() < ms) {
            s.waitForReadyRead(50);
            s.readAll();
        }
        return !connected();
    }
    static tp::Message decoded(const QByteArray& item)
    {
        tp::Message m;
        QString err;
        tp::decodeMessage(item, &m, &err);
        return m;
    }
    // Says hello; the answer's session secret, or an empty text when refused.
    QString hello(const QString& user = QStringLiteral("tavrix-RAW"), const QString& session = {},
                  const QString& pass = QStringLiteral("quvemb"))
    {
        send(tp::frame(tp::encodeHello(user, pass, QStringLiteral("datasnap/"), session)));
        const tp::Message m = decoded(answer());
        const tp::WireValue* ok = m.get(QStringLiteral("ok"));
        if (!ok || !std::holds_alternative<bool>(*ok) || !std::get<bool>(*ok)) return {};
        return m.text(QStringLiteral("session"));
    }
    tp::Message call(const QString& method, const QList<tp::Value>& args)
    {
        send(tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.") + method, args)));
        return decoded(answer());
    }
    // True when EchoString comes back with `text`.
    bool echoes(const QString& text)
    {
        return call(QStringLiteral("EchoString"), {text}).text(QStringLiteral("result")) == text;
    }
    static QByteArray lengthOnly(quint32 n)
    {
        QByteArray b(4, '\0');
        qToBigEndian<quint32>(n, b.data());
        return b;
    }
};

} // namespace testkit

// What a client that misbehaves gets: an error or a closed connection, while others keep working.
#include "support/AdminLogin.h"
#include "support/TestServer.h"
#include "protocol/Exception.h"
#include <QCborStreamWriter>
#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

using testkit::TestServer;

namespace {

// Speaks to the server over a plain socket, so a test chooses the exact bytes sent and sees
// whether the connection is still up afterwards. Except in hello(), framing and encoding are the
// caller's work.
struct Raw {
    QTcpSocket s;
    explicit Raw(quint16 port) { s.connectToHost(QStringLiteral("127.0.0.1"), port); EXPECT_TRUE(s.waitForConnected(3000)); }
    void send(const QByteArray& bytes) { s.write(bytes); s.waitForBytesWritten(3000); }
    // The next answer, or an empty array when the server closed the connection.
    QByteArray answer()
    {
        // The reader lives for one call, and bytes that arrived behind the first frame are lost
        // with it. Read the answer to one request before sending the next.
        tp::FrameReader r;
        QByteArray item;
        QString err;
        // At most 50 waits of 100 ms, about five seconds. Running out of rounds gives an empty
        // array too, the same as a closed connection.
        for (int i = 0; i < 50; ++i) {
            r.append(s.readAll());
            if (r.next(&item, &err) == tp::FrameReader::Status::Frame) return item;
            // Tested only after the read and the parse, so an error that the server sent just
            // before closing is still returned.
            if (s.state() != QAbstractSocket::ConnectedState) return {};
            s.waitForReadyRead(100);
        }
        return {};
    }
    bool closedByServer()
    {
        // No event loop runs here. Waiting for data is what lets the socket notice that the other
        // side has closed.
        for (int i = 0; i < 50 && s.state() == QAbstractSocket::ConnectedState; ++i) s.waitForReadyRead(100);
        return s.state() != QAbstractSocket::ConnectedState;
    }
    tp::Message decoded(const QByteArray& item)
    {
        tp::Message m;
        QString err;
        // An ASSERT cannot stand in a function that returns a value, so after a failed decode the
        // test goes on with whatever m holds.
        EXPECT_TRUE(tp::decodeMessage(item, &m, &err)) << err.toStdString();
        return m;
    }
    void hello(const QString& pass = QStringLiteral("quvemb"))
    {
        send(tp::frame(tp::encodeHello(QStringLiteral("tavrix-RAW"), pass)));
        tp::Message m = decoded(answer());
        // A failed ASSERT leaves only hello(), not the test that called it. The pointer is tested
        // before it is followed, as an answer may lack the field.
        ASSERT_TRUE(m.get("ok") && std::get<bool>(*m.get("ok")));
    }
};

// Makes a frame header with no item behind it: four bytes, highest first, so 0xFFFFFFF0 is sent as
// FF FF FF F0.
QByteArray lengthOnly(quint32 n)
{
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(n, b.data());
    return b;
}

} // namespace

TEST(ServerProtocol, HelloIsRequiredAndPasswordChecked)
{
    TestServer ts;
    {
        Raw r(ts.port());
        // A well-formed call, but sent as the first message. The refusal has to arrive before the
        // connection closes, hence answer() before closedByServer().
        r.send(tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.EchoString"), {QString("x")})));
        tp::Message m = r.decoded(r.answer());
        EXPECT_TRUE(m.get("ok") && !std::get<bool>(*m.get("ok")));
        EXPECT_TRUE(r.closedByServer());
    }
    {
        Raw r(ts.port());
        r.send(tp::frame(tp::encodeHello(QStringLiteral("tavrix-RAW"), QStringLiteral("wrong"))));
        tp::Message m = r.decoded(r.answer());
        EXPECT_FALSE(std::get<bool>(*m.get("ok")));
        EXPECT_FALSE(m.text("error").isEmpty());
        EXPECT_TRUE(r.closedByServer());
    }
    // through the client connection: a refused hello is an exception with the server's reason
    tp::DSConnection c;
    c.setParam("HostName", "127.0.0.1");
    c.setParam("Port", QString::number(ts.port()));
    c.setParam("DSAuthenticationPassword", "nope");
    EXPECT_THROW(c.open(), tp::Exception);
    EXPECT_FALSE(c.connected());
}

// A frame whose length keeps the stream in step is answered however bad its item; one that
// breaks the stream closes that connection only.
TEST(ServerProtocol, BadFramesCloseOnlyThatConnection)
{
    TestServer ts;
    ts.settings();
    // Opened before the bad connections and used again after each of them, which shows that
    // closing one leaves the others alone.
    auto good = ts.connect();
    TServerMethods1Client proxy(good.get());

    // The sizes are given because the first entry starts with zero bytes, which would end a C
    // string at once. Its length of 5 takes "garba", and the next four bytes, "ge-a", are then
    // read as a length of 0x67652D61, over 1.7 billion.
    const struct { QByteArray bytes; bool closes; } attacks[] = {
        {QByteArray("\x00\x00\x00\x05garbage-and-more", 20), true}, // not CBOR, then a length past the limit
        {lengthOnly(0), true},                                        // empty frame
        {lengthOnly(0xFFFFFFF0u), true},                              // far beyond the limit
        {tp::frame(QByteArray("\x83\x01\x02\x03", 4)), false},        // an array, not a map
        {tp::frame(QByteArray("garbage", 7)), false},                 // not CBOR
    };
    for (const auto& a : attacks) {
        // Each case needs its own connection, since some end closed. The hello comes first so that
        // the frame is not refused merely for lacking one.
        Raw r(ts.port());
        r.hello();
        r.send(a.bytes);
        if (a.closes) {
            EXPECT_TRUE(r.closedByServer()) << a.bytes.toHex().toStdString();
        } else {
            EXPECT_FALSE(r.decoded(r.answer()).text(QStringLiteral("error")).isEmpty()) << a.bytes.toHex().toStdString();
            // A proper call on the same connection shows that the reader found the start of the
            // next frame after the bad item.
            r.send(tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.EchoString"), {QStringLiteral("again")})));
            EXPECT_EQ(r.decoded(r.answer()).text(QStringLiteral("result")), QStringLiteral("again"));
        }
        EXPECT_EQ(proxy.EchoString(QStringLiteral("still here")), QStringLiteral("still here"));
    }
}

TEST(ServerProtocol, WrongCallsAreAnsweredWithErrors)
{
    TestServer ts;
    Raw r(ts.port());
    r.hello();
    struct Case { QString method; QList<tp::Value> args; };
    const Case cases[] = {
        {"TServerMethods1.NoSuchMethod", {}},
        {"EchoString", {QString("x")}},                                                    // no class prefix
        {"TServerMethods1.EchoString", {}},                                                // too few
        {"TServerMethods1.EchoString", {QString("a"), QString("b")}},                      // too many
        {"TServerMethods1.EchoString", {qint32(1)}},                                       // wrong kind
        {"TServerMethods1.Exe_SQL", {QString("a"), QString(), qint32(3)}},                 // wrong kind
    };
    // All cases share one connection, so each error must also leave it usable for the next case.
    for (const Case& c : cases) {
        r.send(tp::frame(tp::encodeCall(c.method, c.args)));
        tp::Message m = r.decoded(r.answer());
        EXPECT_FALSE(m.text("error").isEmpty()) << c.method.toStdString();
    }
    // the connection still serves
    r.send(tp::frame(tp::encodeCall("TServerMethods1.EchoString", {QString("ok")})));
    tp::Message m = r.decoded(r.answer());
    tp::Value v;
    QString err;
    ASSERT_TRUE(tp::coerce(*m.get("result"), tp::ArgKind::String, &v, &err));
    EXPECT_EQ(std::get<QString>(v), "ok");
}

TEST(ServerProtocol, ManyClientsAtOnce)
{
    TestServer ts;
    // The proxies hold plain pointers to the connections. Being declared later, they are destroyed
    // first.
    std::vector<std::unique_ptr<tp::DSConnection>> conns;
    std::vector<std::unique_ptr<TServerMethods1Client>> proxies;
    for (int i = 0; i < 8; ++i) {
        conns.push_back(testkit::connectAsAdmin(ts, QStringLiteral("tavrix-%1").arg(i)));
        proxies.push_back(std::make_unique<TServerMethods1Client>(conns.back().get()));
    }
    // The calls go out one after another while all eight connections stay open. Each client asks
    // for its own number, so an answer given to the wrong one shows: client 3 must read 3.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 8; ++i) {
            QString msg;
            tp::OleVariant v;
            ASSERT_EQ(proxies[i]->GetSearchData(ts.account(), msg, QStringLiteral("select %1 as n").arg(i), v), 0) << msg.toStdString();
            EXPECT_EQ(v.packet().cell(0, 0).toLongLong(), i);
        }
}

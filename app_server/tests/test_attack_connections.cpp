// What a faulty or hostile peer can do with connections alone: hold descriptors, park memory before
// hello, trickle bytes, leave answers unread, or keep the server busy at shutdown. The whole-process
// cases run the real program in a child with a small descriptor limit.
#include "support/ChildServer.h"
#include "support/RawClient.h"
#include "support/TestServer.h"
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using testkit::ChildServer;
using testkit::RawClient;
using testkit::TestServer;

namespace {

bool echoes(RawClient& c, const QString& text)
{
    const tp::Message m = c.call(QStringLiteral("EchoString"), {text});
    return m.text(QStringLiteral("result")) == text;
}

} // namespace

// Many idle connections at a descriptor limit of 128: the ones over the cap are closed with a
// reason, the process lives, a client that said hello before is answered throughout, and once the
// idle ones time out a new client gets in.
TEST(AttackConnections, IdleConnectionsCannotExhaustDescriptors)
{
    ChildServer child({{QStringLiteral("hello_timeout"), QStringLiteral("2")}}, 128);
    ASSERT_TRUE(child.running());
    RawClient good(child.port());
    ASSERT_FALSE(good.hello().isEmpty());

    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<RawClient>(child.port()));
        if (i % 50 == 0) EXPECT_TRUE(echoes(good, QStringLiteral("during %1").arg(i)));
    }
    int refusedWithReason = 0;
    for (auto& c : idle) {
        const tp::Message m = RawClient::decoded(c->answer(300));
        if (m.text(QStringLiteral("error")).contains(QStringLiteral("连接数"))) ++refusedWithReason;
        if (refusedWithReason > 200) break;
    }
    EXPECT_GT(refusedWithReason, 200);
    EXPECT_TRUE(child.running());
    EXPECT_LT(child.openFiles(), 128);
    EXPECT_TRUE(echoes(good, QStringLiteral("after the flood")));

    // the ones within the cap never said hello: gone after the hello time limit
    QThread::msleep(2500);
    for (auto& c : idle) EXPECT_TRUE(c->closedWithin(1000));
    RawClient late(child.port());
    EXPECT_FALSE(late.hello().isEmpty());
    EXPECT_TRUE(echoes(late, QStringLiteral("late")));
    EXPECT_TRUE(child.running());
}

// Before hello only a small frame is read, so declared 64 MiB frames cost nothing; slow
// connections are closed when the hello does not come in time.
TEST(AttackConnections, NothingIsHeldForAConnectionWithoutHello)
{
    ChildServer child({{QStringLiteral("hello_timeout"), QStringLiteral("2")}}, 256);
    ASSERT_TRUE(child.running());
    const qint64 before = child.rssKiB();
    std::vector<std::unique_ptr<RawClient>> big;
    for (int i = 0; i < 20; ++i) {
        big.push_back(std::make_unique<RawClient>(child.port()));
        big.back()->send(RawClient::lengthOnly(64u * 1024 * 1024) + QByteArray(60000, 'x'));
    }
    for (auto& c : big) EXPECT_TRUE(c->closedWithin(2000));
    EXPECT_LT(child.rssKiB() - before, 20 * 1024);
    EXPECT_TRUE(child.log().contains(QStringLiteral("exceeds the limit of 4096")));

    // one byte at a time of a hello that would fit
    const QByteArray hello = tp::frame(tp::encodeHello(QStringLiteral("tavrix-SLOW"), QStringLiteral("quvemb")));
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 10; ++i) slow.push_back(std::make_unique<RawClient>(child.port()));
    QElapsedTimer t;
    t.start();
    for (int b = 0; b < hello.size() && t.elapsed() < 4000; ++b) {
        for (auto& c : slow) if (c->connected()) c->send(hello.mid(b, 1));
        QThread::msleep(200);
    }
    for (auto& c : slow) EXPECT_FALSE(c->connected());
    EXPECT_TRUE(child.log().contains(QStringLiteral("no hello within 2 s")));
}

// A request that started must end in time, however slowly its bytes keep coming; an authenticated
// connection with no request is closed after the idle limit, and the client's reconnect resumes.
TEST(AttackConnections, RequestAndIdleTimeLimits)
{
    TestServer ts("sqlite", QString(), [](srv::ServerSettings& s) { s.frameTimeout = 1; s.idleTimeout = 2; });
    {
        RawClient c(ts.port());
        ASSERT_FALSE(c.hello().isEmpty());
        const QByteArray call = tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.EchoString"), {QString(500, u'a')}));
        QElapsedTimer t;
        t.start();
        for (int b = 0; b < call.size() && c.connected(); ++b) {
            c.send(call.mid(b, 1));
            c.s.waitForReadyRead(100);
        }
        EXPECT_FALSE(c.connected());
        EXPECT_LT(t.elapsed(), 3000);
    }
    {
        RawClient c(ts.port());
        ASSERT_FALSE(c.hello().isEmpty());
        EXPECT_TRUE(echoes(c, QStringLiteral("x")));
        EXPECT_FALSE(c.closedWithin(1200));
        EXPECT_TRUE(echoes(c, QStringLiteral("y"))); // a request restarts the idle time
        EXPECT_TRUE(c.closedWithin(3500));
    }
    auto con = ts.connect();
    TServerMethods1Client proxy(con.get());
    EXPECT_EQ(proxy.EchoString(QStringLiteral("a")), QStringLiteral("a"));
    QThread::msleep(2600);
    con->close();
    con->open();
    EXPECT_EQ(proxy.EchoString(QStringLiteral("b")), QStringLiteral("b"));
}

// A client that sends requests and never reads the answers: the server stops reading its requests
// while the unsent answers are over the limit, and answers every one once the client reads.
TEST(AttackConnections, UnreadAnswersAreNotBufferedWithoutLimit)
{
    ChildServer child({{QStringLiteral("send_limit"), QStringLiteral("4194304")}}, 256);
    ASSERT_TRUE(child.running());
    RawClient c(child.port());
    ASSERT_FALSE(c.hello().isEmpty());
    c.s.setReadBufferSize(64 * 1024);
    const qint64 before = child.rssKiB();
    const QString big(2 * 1024 * 1024, u'z'); // 2 MiB of text, 6 MiB as UTF-16 in the server
    const QByteArray call = tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.EchoString"), {big}));
    constexpr int calls = 40;
    for (int i = 0; i < calls; ++i) {
        c.s.write(call);
        c.s.waitForBytesWritten(100);
    }
    QThread::msleep(1500);
    // 40 answers of 2 MiB would be 80 MiB held; paused, a few of them at most
    EXPECT_LT(child.rssKiB() - before, 60 * 1024);
    RawClient other(child.port());
    ASSERT_FALSE(other.hello().isEmpty());
    EXPECT_TRUE(echoes(other, QStringLiteral("meanwhile")));

    c.s.setReadBufferSize(0);
    int answered = 0;
    for (int i = 0; i < calls; ++i) {
        const tp::Message m = RawClient::decoded(c.answer(20000));
        if (m.text(QStringLiteral("result")).size() == big.size()) ++answered;
    }
    EXPECT_EQ(answered, calls);
}

// SIGTERM ends the server within 5 s, even with a query that would never end.
TEST(AttackConnections, SigtermEndsTheServerWhateverRuns)
{
    ChildServer child;
    ASSERT_TRUE(child.running());
    RawClient c(child.port());
    ASSERT_FALSE(c.hello().isEmpty());
    c.send(tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.GetSearchData"),
                                    {QStringLiteral("Tavrix_Data"), QString(),
                                     QStringLiteral("with recursive r(n) as (select 1 union all select n+1 from r) select count(*) from r"),
                                     tp::OleVariant()})));
    QThread::msleep(500);
    const qint64 ms = child.terminate(6000);
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 5000);
}

// What a slow peer can do with an accepted connection: trickle a request, or stay idle.
#include "support/RawClient.h"
#include "support/TestServer.h"
#include <QThread>
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::TestServer;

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
        EXPECT_TRUE(c.echoes(QStringLiteral("x")));
        EXPECT_FALSE(c.closedWithin(1200));
        EXPECT_TRUE(c.echoes(QStringLiteral("y"))); // a request restarts the idle time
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

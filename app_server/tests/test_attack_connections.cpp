// What a faulty or hostile peer can do with connections after hello: leave answers unread, or keep
// the server busy at shutdown. The cases run the real program in a child. Before hello and the time
// limits: test_attack_before_hello.cpp, test_attack_time_limits.cpp.
#include "support/ChildServer.h"
#include "support/RawClient.h"
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using testkit::ChildServer;
using testkit::RawClient;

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
    EXPECT_TRUE(other.echoes(QStringLiteral("meanwhile")));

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
    // the generic query serves a logged-in client
    c.call(QStringLiteral("Yz_use"), {QStringLiteral("Tavrix_Data"), QStringLiteral("admin"), QString(), QString(), tp::OleVariant()});
    const tp::Message in = c.call(QStringLiteral("czydl"), {QStringLiteral("Tavrix_Data"), QString(), QStringLiteral("admin"), QStringLiteral("tavrix-RAW"), qint32(50)});
    ASSERT_NE(in.get(QStringLiteral("result")), nullptr);
    ASSERT_EQ(std::get<qint64>(*in.get(QStringLiteral("result"))), 0);
    c.send(tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.GetSearchData"),
                                    {QStringLiteral("Tavrix_Data"), QString(),
                                     QStringLiteral("with recursive r(n) as (select 1 union all select n+1 from r) select count(*) from r"),
                                     tp::OleVariant()})));
    QThread::msleep(500);
    const qint64 ms = child.terminate(6000);
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 5000);
}

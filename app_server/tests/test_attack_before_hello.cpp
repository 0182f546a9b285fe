// What a faulty or hostile peer can do before hello: hold descriptors or park memory. The real
// program runs in a child with a small descriptor limit. (The connection attacks are three files, so
// that their waits run side by side.)
#include "support/ChildServer.h"
#include "support/RawClient.h"
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using testkit::ChildServer;
using testkit::RawClient;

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
        if (i % 50 == 0) EXPECT_TRUE(good.echoes(QStringLiteral("during %1").arg(i)));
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
    EXPECT_TRUE(good.echoes(QStringLiteral("after the flood")));

    // the ones within the cap never said hello: gone after the hello time limit
    QThread::msleep(2500);
    for (auto& c : idle) EXPECT_TRUE(c->closedWithin(1000));
    RawClient late(child.port());
    EXPECT_FALSE(late.hello().isEmpty());
    EXPECT_TRUE(late.echoes(QStringLiteral("late")));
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
        int open = 0;
        for (auto& c : slow)
            if (c->connected()) {
                c->send(hello.mid(b, 1));
                ++open;
            }
        if (!open) break;
        QThread::msleep(200);
    }
    for (auto& c : slow) EXPECT_FALSE(c->connected());
    EXPECT_TRUE(child.log().contains(QStringLiteral("no hello within 2 s")));
}

// Connections that say hello and then log no operator in cannot lock the shop out: they are closed
// after login_timeout, and a newcomer closes the oldest silent one of its address (of any address
// when the server is full).
#include "support/AdminLogin.h"
#include "support/RawClient.h"
#include "support/TestServer.h"
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using testkit::RawClient;
using testkit::TestServer;

namespace {

class SilentLogins : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, SilentLogins, ::testing::ValuesIn(testkit::testEngines()));

int stillOpen(std::vector<std::unique_ptr<RawClient>>& cs)
{
    int n = 0;
    for (auto& c : cs) {
        c->s.waitForReadyRead(0);
        c->s.readAll();
        if (c->connected()) ++n;
    }
    return n;
}

TEST_P(SilentLogins, AnHonestClientLogsInPastNinetyNineSilentOnes)
{
    constexpr int kSilent = 99;
    TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) {
        s.maxConnections = kSilent; // the silent ones fill the server
        s.loginTimeout = 4;
        s.loginLimitPerAddress = 4;
    });
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<RawClient>(ts.port()));
        ASSERT_FALSE(silent.back()->hello(QStringLiteral("tavrix-S%1").arg(i)).isEmpty()) << "hello " << i;
    }
    // a burst is carried; once silent for a second, they make room
    QThread::msleep(1200);
    ASSERT_EQ(stillOpen(silent), kSilent);

    auto honest = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-HONEST"));
    ASSERT_TRUE(honest->connected());
    TServerMethods1Client p(honest.get());
    EXPECT_EQ(p.EchoString(QStringLiteral("在")), QStringLiteral("在"));
    QThread::msleep(300);
    EXPECT_LT(stillOpen(silent), kSilent) << "no silent connection made room";

    // the others are closed when their time to log in is over; the honest one stays
    for (int i = 0; i < 60 && stillOpen(silent) > 0; ++i) QThread::msleep(100);
    EXPECT_EQ(stillOpen(silent), 0);
    EXPECT_EQ(p.EchoString(QStringLiteral("还在")), QStringLiteral("还在"));
}

TEST_P(SilentLogins, OneAddressKeepsAFewSilentConnectionsWithoutALogIn)
{
    TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) {
        s.loginTimeout = 60;
        s.loginLimitPerAddress = 4;
    });
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 4; ++i) {
        silent.push_back(std::make_unique<RawClient>(ts.port()));
        ASSERT_FALSE(silent.back()->hello(QStringLiteral("tavrix-S%1").arg(i)).isEmpty());
    }
    QThread::msleep(1200);
    // each newcomer past the bound closes the oldest silent one: the first ones go in their order
    for (int i = 4; i < 8; ++i) {
        silent.push_back(std::make_unique<RawClient>(ts.port()));
        ASSERT_FALSE(silent.back()->hello(QStringLiteral("tavrix-S%1").arg(i)).isEmpty());
        EXPECT_TRUE(silent[size_t(i - 4)]->closedWithin(2000)) << "connection " << i - 4;
    }
    EXPECT_EQ(stillOpen(silent), 4);
    // a connection with an operator logged in is none of them
    auto admin = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-ADMIN"));
    QThread::msleep(1200);
    for (int i = 0; i < 4; ++i) {
        silent.push_back(std::make_unique<RawClient>(ts.port()));
        ASSERT_FALSE(silent.back()->hello(QStringLiteral("tavrix-T%1").arg(i)).isEmpty());
    }
    TServerMethods1Client p(admin.get());
    EXPECT_EQ(p.EchoString(QStringLiteral("在")), QStringLiteral("在"));
}

} // namespace

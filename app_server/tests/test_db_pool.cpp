// The sessions of the server share its database connections: many clients on a few connections,
// nothing one client sets on a shared connection reaching the next, and a full pool answering
// late or with a message rather than never.
#include "support/AdminLogin.h"
#include "support/GenericCalls.h"
#include "support/TestServer.h"
#include "protocol/StatementsLogin.h"
#include "app_server/db/Database.h"
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using testkit::Answer;
using testkit::TestServer;
using testkit::query;

namespace {

class DbPoolTest : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, DbPoolTest, ::testing::ValuesIn(testkit::testEngines()));


srv::DbPool& pool(TestServer& ts) { return *ts.server().context().pool; }

TEST_P(DbPoolTest, ManyClientsAtOnceShareAFewConnections)
{
    TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) {
        s.dbPool = 4;
        s.dbGeneric = 2;
        s.maxConnections = 400;
    });
    constexpr int kClients = 120, kCalls = 3;
    std::latch connected(kClients);
    std::atomic<int> served{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            auto conn = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-C%1").arg(i));
            TServerMethods1Client p(conn.get());
            // every client holds its connection while all of them call
            connected.arrive_and_wait();
            for (int k = 0; k < kCalls; ++k) {
                const Answer a = query(p, ts.account(), QStringLiteral("select count(*) from Users"));
                if (a.status == 0 && a.rows.rowCount() == 1) ++served;
            }
        });
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(served.load(), kClients * kCalls);
    // the log-ins on the shop's connections, the queries on the generic ones
    EXPECT_LE(pool(ts).peakOpen(srv::DbPool::Lane::Shop), 4);
    EXPECT_LE(pool(ts).peakOpen(srv::DbPool::Lane::Generic), 2);
    EXPECT_LE(pool(ts).peakOpen(), 6);
    if (GetParam() == "postgresql") {
        // a closed connection's backend leaves the list a moment later
        int backends = 0;
        for (int i = 0; i < 50; ++i) {
            backends = ts.query(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database()")).cell(0, 0).toInt();
            if (backends <= 6) break;
            QThread::msleep(100);
        }
        EXPECT_LE(backends, 6);
    }
}

TEST_P(DbPoolTest, WhatOneClientSetsOnASharedConnectionDoesNotReachTheNext)
{
    if (GetParam() != "postgresql") GTEST_SKIP() << "on SQLite the generic calls run on the server's own connection";
    // one call at a time: the clients take turns on the same connections
    TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) { s.dbPool = 2; });
    auto a = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-A"));
    auto b = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-B"));
    TServerMethods1Client pa(a.get()), pb(b.get());
    const Answer before = query(pb, ts.account(), QStringLiteral("select current_setting('statement_timeout')"));
    ASSERT_EQ(before.status, 0) << before.msg.toStdString();
    ASSERT_EQ(query(pa, ts.account(), QStringLiteral("select set_config('statement_timeout', '1', false), pg_advisory_lock(4711)")).status, 0);
    const Answer after = query(pb, ts.account(), QStringLiteral("select current_setting('statement_timeout')"));
    ASSERT_EQ(after.status, 0) << after.msg.toStdString();
    EXPECT_EQ(after.rows.cell(0, 0).toString(), before.rows.cell(0, 0).toString());
    EXPECT_EQ(query(pb, ts.account(), QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and database = "
                                                           "(select oid from pg_database where datname = current_database())")).rows.cell(0, 0).toInt(), 0);

    // before login only the log-in's own reads run: a client cannot move the search path of the
    // connection the next client's login list reads
    auto c = ts.connect(QStringLiteral("tavrix-C"));
    auto d = ts.connect(QStringLiteral("tavrix-D"));
    TServerMethods1Client pc(c.get()), pd(d.get());
    EXPECT_NE(query(pc, ts.account(), QStringLiteral("select set_config('search_path', 'public', false)")).status, 0);
    const Answer list = query(pd, ts.account(), tp::Statements::login::text(tp::Statements::login::backOfficeOperators()));
    ASSERT_EQ(list.status, 0) << list.msg.toStdString();
    ASSERT_GE(list.rows.rowCount(), 1);
}

TEST_P(DbPoolTest, AFullPoolAnswersWhenAPlaceFreesOrSaysItIsBusy)
{
    // one generic query at a time, a wait of one second, and a query that the time limit stops
    // after three
    TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) {
        s.dbPool = 2;
        s.dbGeneric = 1;
        s.dbWait = 1;
        s.queryTimeout = 3;
    });
    auto b = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-B"));
    Answer longOne;
    std::atomic<bool> in{false};
    std::thread t([&] {
        auto a = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-A"));
        TServerMethods1Client pa(a.get());
        in = true;
        longOne = query(pa, ts.account(),
                        QStringLiteral("with recursive r(n) as (select 1 union all select n+1 from r) select count(*) from r"));
    });
    while (!in || pool(ts).busyCalls(srv::DbPool::Lane::Generic) == 0) QThread::msleep(5);
    TServerMethods1Client pb(b.get());
    const Answer refused = query(pb, ts.account(), QStringLiteral("select 1"));
    EXPECT_EQ(refused.status, -1);
    EXPECT_EQ(refused.msg, QStringLiteral("服务器繁忙，请稍后再试！"));
    // the shop's own calls keep their places meanwhile: a log-in is answered
    auto c = ts.connect(QStringLiteral("tavrix-C"));
    TServerMethods1Client pc(c.get());
    QString msg;
    tp::OleVariant row;
    EXPECT_EQ(pc.Yz_use(ts.account(), QStringLiteral("admin"), QString(), msg, row), 0) << msg.toStdString();
    t.join();
    EXPECT_EQ(longOne.status, -1); // stopped by the time limit, its place given back
    const Answer served = query(pb, ts.account(), QStringLiteral("select 1"));
    EXPECT_EQ(served.status, 0) << served.msg.toStdString();
    EXPECT_EQ(pool(ts).busyCalls(), 0);
}

} // namespace

TEST_P(DbPoolTest, AWriteThatCannotTakeItsLockLeavesTheConnectionUsable)
{
    if (GetParam() != "postgresql") GTEST_SKIP() << "SQLite opens no transaction when BEGIN IMMEDIATE fails";
    TestServer ts(GetParam());
    srv::DbEngine& engine = *ts.server().context().engine;
    std::unique_ptr<srv::Database> holder = engine.open(ts.account());
    std::unique_ptr<srv::Database> other = engine.open(ts.account());
    holder->exec(QStringLiteral("BEGIN"));
    holder->exec(QStringLiteral("lock table sys_version in exclusive mode"));
    other->exec(QStringLiteral("set lock_timeout = '50ms'"));
    EXPECT_THROW(other->begin(), tp::Exception);
    EXPECT_FALSE(other->inTransaction());
    EXPECT_EQ(other->scalar(QStringLiteral("select 1")).toInt(), 1) << "left inside an aborted transaction";
    holder->exec(QStringLiteral("ROLLBACK"));
    other->begin();
    other->commit();
}

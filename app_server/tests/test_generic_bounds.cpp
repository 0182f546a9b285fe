// What the clients' generic queries may take of the server: a lane of connections of their own, so
// that slow ones leave the sales and the log-ins their places; one at a time per client; and a
// limit that the engine keeps by itself.
#include "support/AdminLogin.h"
#include "support/GenericCalls.h"
#include "support/RawClient.h"
#include "support/TestServer.h"
#include "test_postings_fixture.h"
#include "app_server/db/Database.h"
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using testkit::Answer;
using testkit::RawClient;
using testkit::TestServer;

namespace {

class GenericBounds : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, GenericBounds, ::testing::ValuesIn(testkit::testEngines()));

// A query that runs until the time limit stops it.
QString endlessQuery(const std::string& engine)
{
    return engine == "postgresql" ? QStringLiteral("select pg_sleep(60)")
                                  : QStringLiteral("with recursive r(n) as (select 1 union all select n+1 from r) select count(*) from r");
}

// A warehouse with goods in stock and a customer, for the sales of a case.
void seedSales(TestServer& ts)
{
    ts.exec(QStringLiteral("insert into WareBasic (W_Name) values ('仓库A')"));
    ts.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Tm, Kc_SP, Tc, Tc_Money, P_RetailPrice) values "
                           "('P002', '保护壳', '个', '690002', 0, 2, 10, 39)"));
    ts.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money, xszk) values ('K001', '客户一', 0, 1)"));
    ts.exec(QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money, mr) values ('G001', '供货商一', 0, 1)"));
    QString msg, djid;
    const QList<QVariantMap> in{pt::line("P002", QString(), 20, 500)};
    QVariantMap h = pt::head("G001", QStringLiteral("仓库A"));
    h["yfje"] = 10000;
    h["yhje"] = 10000;
    ASSERT_EQ(ts.proxy().Save_cgjh(ts.account(), msg, djid, pt::ole(pt::packet(in)), pt::ole(pt::packet({h}))), 0) << msg.toStdString();
}

int sell(TServerMethods1Client& p, const QString& account, QString* msg)
{
    QString djid;
    const QList<QVariantMap> lines{pt::line("P002", QString(), 40, 1)};
    return p.Save_PfXs(account, *msg, djid, pt::ole(pt::packet(lines)), pt::ole(pt::packet({pt::head("K001", QStringLiteral("仓库A"), 40, 40)})));
}

TEST_P(GenericBounds, SlowGenericQueriesLeaveTheSalesAndTheLogInsTheirPlaces)
{
    constexpr int kSlow = 60;
    TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) {
        s.queryTimeout = 8;
        s.dbWait = 2;
    });
    seedSales(ts);
    auto seller = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-SELLER"));
    TServerMethods1Client sp(seller.get());

    std::latch loggedIn(kSlow + 1);
    std::atomic<int> answeredOk{0}, stopped{0}, busy{0};
    std::vector<std::thread> slow;
    for (int i = 0; i < kSlow; ++i)
        slow.emplace_back([&, i] {
            auto c = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-SLOW%1").arg(i));
            TServerMethods1Client p(c.get());
            loggedIn.arrive_and_wait();
            const Answer a = testkit::query(p, ts.account(), endlessQuery(GetParam()));
            if (a.status == 0) ++answeredOk;
            else if (a.msg == QStringLiteral("服务器繁忙，请稍后再试！")) ++busy;
            else if (a.msg.contains(QStringLiteral("时间限制"))) ++stopped;
        });
    loggedIn.arrive_and_wait();
    srv::DbPool& pool = *ts.server().context().pool;
    QElapsedTimer full;
    full.start();
    while (pool.busyCalls(srv::DbPool::Lane::Generic) < pool.genericSize() && full.elapsed() < 5000) QThread::msleep(10);
    ASSERT_EQ(pool.busyCalls(srv::DbPool::Lane::Generic), pool.genericSize()) << "the slow queries do not fill their lane";

    QString msg;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(sell(sp, ts.account(), &msg), 0) << msg.toStdString();
    EXPECT_LT(t.elapsed(), 5000) << "a sale waited for the slow queries";
    t.restart();
    auto fresh = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-LATE"));
    EXPECT_LT(t.elapsed(), 5000) << "a log-in waited for the slow queries";
    EXPECT_EQ(pool.busyCalls(srv::DbPool::Lane::Generic), pool.genericSize()) << "measured while the slow queries ran";
    for (std::thread& th : slow) th.join();

    EXPECT_EQ(answeredOk.load(), 0);
    // those in the lane were stopped at the limit, the others told the server is busy
    EXPECT_GE(stopped.load(), pool.genericSize());
    EXPECT_EQ(stopped.load() + busy.load(), kSlow);
}

// The message of a raw call's answer, and its status.
QString messageOf(const tp::Message& m)
{
    return !m.vars.isEmpty() && std::holds_alternative<QString>(m.vars[0]) ? std::get<QString>(m.vars[0]) : QStringLiteral("(none)");
}
qint64 statusOf(const tp::Message& m)
{
    const tp::WireValue* r = m.get(QStringLiteral("result"));
    return r && std::holds_alternative<qint64>(*r) ? std::get<qint64>(*r) : -100;
}

TEST_P(GenericBounds, AClientRunsOneGenericQueryAtATime)
{
    TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) { s.queryTimeout = 8; });
    // two connections of one client: the second resumes the first one's login
    RawClient a(ts.port());
    const QString secret = a.hello(QStringLiteral("tavrix-ONE"));
    ASSERT_FALSE(secret.isEmpty());
    const tp::Message checked = a.call(QStringLiteral("Yz_use"), {ts.account(), QStringLiteral("admin"), QString(), QString(), tp::OleVariant()});
    ASSERT_EQ(statusOf(checked), 0) << messageOf(checked).toStdString();
    const tp::Message in = a.call(QStringLiteral("czydl"), {ts.account(), QString(), QStringLiteral("admin"), QStringLiteral("tavrix-ONE"), qint32(50)});
    ASSERT_EQ(statusOf(in), 0) << messageOf(in).toStdString();
    RawClient b(ts.port());
    ASSERT_EQ(b.hello(QStringLiteral("tavrix-ONE"), secret), secret);

    a.send(tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.GetSearchData"),
                                    {ts.account(), QString(), endlessQuery(GetParam()), tp::OleVariant()})));
    QThread::msleep(300);
    QElapsedTimer t;
    t.start();
    const tp::Message second = b.call(QStringLiteral("GetSearchData"), {ts.account(), QString(), QStringLiteral("select 1"), tp::OleVariant()});
    EXPECT_EQ(statusOf(second), -1);
    EXPECT_EQ(messageOf(second), QStringLiteral("上一个查询尚未结束，请等它完成后再试！"));
    EXPECT_LT(t.elapsed(), 7500) << "refused before the first one ended";
    // the first one's end frees the turn
    const tp::Message first = RawClient::decoded(a.answer(15000));
    EXPECT_EQ(statusOf(first), -1);
    EXPECT_TRUE(messageOf(first).contains(QStringLiteral("时间限制"))) << messageOf(first).toStdString();
    const tp::Message third = b.call(QStringLiteral("GetSearchData"), {ts.account(), QString(), QStringLiteral("select 1"), tp::OleVariant()});
    EXPECT_EQ(statusOf(third), 0) << messageOf(third).toStdString();
}

// The limit holds in the engine itself: on SQLite the connection's progress handler ends the
// statement, on PostgreSQL the generic roles' sessions carry statement_timeout and
// temp_file_limit, whatever watches them.
TEST_P(GenericBounds, TheEngineEndsAGenericQueryAtTheLimitByItself)
{
    TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) {
        s.queryTimeout = 2;
        s.tempFileLimit = 64;
    });
    srv::DbEngine& engine = *ts.server().context().engine;
    std::unique_ptr<srv::Database> db = engine.openGeneric(ts.account(), true);
    QElapsedTimer t;
    t.start();
    if (GetParam() == "postgresql") {
        ASSERT_TRUE(db);
        EXPECT_EQ(db->scalar(QStringLiteral("select setting from pg_settings where name = 'statement_timeout'")).toString(), QStringLiteral("2000"));
        EXPECT_EQ(db->scalar(QStringLiteral("select setting from pg_settings where name = 'temp_file_limit'")).toString(), QStringLiteral("65536"));
        EXPECT_THROW(db->exec(QStringLiteral("select pg_sleep(30)")), tp::Exception);
        // a client that changed it leaves the next one its limit
        EXPECT_TRUE(engine.recycleGeneric(*db, true));
        EXPECT_EQ(db->scalar(QStringLiteral("select setting from pg_settings where name = 'statement_timeout'")).toString(), QStringLiteral("2000"));
    } else {
        ASSERT_FALSE(db) << "SQLite runs the generic calls on the server's own connections";
        db = engine.open(ts.account());
        srv::Database::Deadline ends(*db, std::chrono::steady_clock::now() + std::chrono::milliseconds(2000));
        EXPECT_THROW(db->exec(endlessQuery(GetParam())), tp::Exception);
        EXPECT_TRUE(ends.ended());
    }
    EXPECT_GE(t.elapsed(), 1900);
    EXPECT_LT(t.elapsed(), 10000);
}

} // namespace

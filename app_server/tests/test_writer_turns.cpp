// Many clients writing to one account set at once: each write transaction gets its turn in the
// order the calls came, and none is refused because another held the database.
#include "support/AdminLogin.h"
#include "support/GenericCalls.h"
#include "support/TestServer.h"
#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "app_server/db/DbPool.h"
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using testkit::Answer;
using testkit::TestServer;

namespace {

class WriterTurnsTest : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, WriterTurnsTest, ::testing::ValuesIn(testkit::testEngines()));

// Waits until `calls` calls are inside the pool; false after ten seconds.
bool callsInside(srv::DbPool& pool, int calls)
{
    QElapsedTimer t;
    t.start();
    while (pool.busyCalls() < calls)
        if (t.elapsed() > 10000) return false;
        else QThread::msleep(2);
    return true;
}

TEST_P(WriterTurnsTest, WritersWaitingForTheDatabaseGoInTheOrderTheyCame)
{
    TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) { s.dbPool = 40; });
    constexpr int kWriters = 12;
    srv::DbPool& pool = *ts.server().context().pool;
    std::vector<Answer> answers(kWriters);
    std::vector<std::thread> threads;
    std::latch loggedIn(kWriters + 1);
    std::atomic<int> released{0};
    for (int i = 0; i < kWriters; ++i)
        threads.emplace_back([&, i] {
            auto conn = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-W%1").arg(i));
            TServerMethods1Client p(conn.get());
            loggedIn.arrive_and_wait();
            while (released.load() <= i) QThread::msleep(1);
            // a new expense name, as the expense names dialog adds it
            Answer& a = answers[size_t(i)];
            a.status = p.Update_Money_FyZc_Mc(ts.account(), a.msg, QStringLiteral("w%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("费用"),
                                              QString(), QString(), 0);
        });
    loggedIn.arrive_and_wait();

    // a writer of the server's own holds the account set while the clients line up one by one
    auto holder = ts.server().context().engine->open(ts.account());
    holder->begin();
    // PostgreSQL's writers line up on the posting lock: each is let go only once the one before
    // waits there, however long a loaded machine takes it from the pool to its transaction
    auto probe = ts.server().context().engine->open(ts.account());
    auto lockWaiters = [&](int n) {
        if (probe->kind() != srv::Engine::PostgreSQL) {
            QThread::msleep(100); // from the pool to its turn
            return true;
        }
        QElapsedTimer t;
        t.start();
        while (probe->scalar(QStringLiteral("select count(*) from pg_locks where not granted and database = "
                                            "(select oid from pg_database where datname = current_database())")).toInt() < n)
            if (t.elapsed() > 10000) return false;
            else QThread::msleep(2);
        return true;
    };
    bool lined = true;
    for (int i = 0; i < kWriters && lined; ++i) {
        released = i + 1;
        lined = callsInside(pool, i + 1) && lockWaiters(i + 1);
        EXPECT_TRUE(lined) << "writer " << i << " never reached the server";
    }
    released = kWriters;
    QElapsedTimer t;
    t.start();
    holder->rollback();
    for (std::thread& th : threads) th.join();
    ASSERT_TRUE(lined);
    // generous: a dozen one-row statements
    EXPECT_LT(t.elapsed(), 10000);

    for (int i = 0; i < kWriters; ++i) EXPECT_EQ(answers[size_t(i)].status, 0) << i << ": " << answers[size_t(i)].msg.toStdString();
    const tp::DataPacket rows = ts.query(QStringLiteral("select mc from Fy_Sr order by id"));
    QStringList order;
    for (int r = 0; r < rows.rowCount(); ++r) order << rows.cell(r, 0).toString();
    QStringList expected;
    for (int i = 0; i < kWriters; ++i) expected << QStringLiteral("w%1").arg(i, 2, 10, QChar(u'0'));
    EXPECT_EQ(order.join(u',').toStdString(), expected.join(u',').toStdString());
}

} // namespace

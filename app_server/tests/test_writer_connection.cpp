// The write calls of one account set and the connection they write on: on SQLite a write call holds
// the account set's writer from its first use to its end, the next one gets it only then, a call
// that fails in any way gives it back, reads go on meanwhile, and a broken writer is replaced.
#include "protocol/StatementsMaster.h"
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
#include <thread>

using testkit::Answer;
using testkit::TestServer;

namespace {

class WriterConnectionTest : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, WriterConnectionTest, ::testing::ValuesIn(testkit::testEngines()));

srv::DbPool& pool(TestServer& ts) { return *ts.server().context().pool; }

// Waits until `calls` calls hold or wait for the database; false after ten seconds.
bool callsInside(srv::DbPool& pool, int calls)
{
    QElapsedTimer t;
    t.start();
    while (pool.busyCalls() < calls)
        if (t.elapsed() > 10000) return false;
        else QThread::msleep(2);
    return true;
}

// A unit added as the goods dialog's units list adds it: a declared statement.
QString unitAdd(const QString& name) { return tp::Statements::render(tp::Statements::master::unitAdd, {name}); }

int rowsOf(TestServer& ts, const QString& mc)
{
    return ts.query(QStringLiteral("select count(*) from P_Unit where P_Unit = '%1'").arg(mc)).cell(0, 0).toInt();
}

// A write call keeps the writer after its commit until it ends: the next write call's statement
// runs only then.
TEST_P(WriterConnectionTest, TheTurnLastsTheWholeCall)
{
    if (GetParam() != "sqlite") GTEST_SKIP() << "PostgreSQL's writers share the pool, each transaction under the posting lock";
    TestServer ts(GetParam());
    std::atomic<bool> answered{false};
    Answer second;
    std::thread client;
    {
        srv::DbPool::Lease first(pool(ts));
        first.setWriting(true);
        srv::Database* w = first.get(srv::DbPool::Kind::Own, ts.account());
        ASSERT_NE(w, nullptr);
        w->begin();
        w->exec(QStringLiteral("insert into P_Unit (P_Unit) values ('first')"));
        w->commit();
        client = std::thread([&] {
            auto conn = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-W2"));
            TServerMethods1Client p(conn.get());
            second = testkit::exec(p, ts.account(), unitAdd(QStringLiteral("second")));
            answered = true;
        });
        ASSERT_TRUE(callsInside(pool(ts), 2));
        QThread::msleep(200); // time enough for a statement that did not wait
        EXPECT_FALSE(answered.load()) << "the second write call ran while the first still held the writer";
        // what the first call reads on its writer is its own committed row alone
        EXPECT_EQ(w->scalar(QStringLiteral("select count(*) from P_Unit where P_Unit in ('first', 'second')")).toInt(), 1);
    }
    client.join();
    EXPECT_EQ(second.status, 0) << second.msg.toStdString();
    EXPECT_EQ(rowsOf(ts, QStringLiteral("second")), 1);
    EXPECT_EQ(pool(ts).busyCalls(), 0);
}

// Every way a write call can end without its commit gives the turn back: the next write call is
// served (a leaked turn would keep it waiting until it is refused as busy).
TEST_P(WriterConnectionTest, AFailedWriteCallGivesTheTurnBack)
{
    TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) { s.queryTimeout = 1; });
    auto conn = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-F"));
    TServerMethods1Client p(conn.get());
    const struct {
        const char* what;
        QString sql;
    } failures[] = {
        {"the engine refuses the statement", unitAdd(QStringLiteral("taken"))}, // the unit's key is there
        {"the server refuses the statement", QStringLiteral("update Users set U_Pass = 'clear'")},
    };
    ts.exec(QStringLiteral("insert into P_Unit (P_Unit) values ('taken')"));
    int i = 0;
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        const Answer failed = testkit::exec(p, ts.account(), f.sql);
        EXPECT_NE(failed.status, 0);
        const QString mc = QStringLiteral("after%1").arg(++i);
        const Answer next = testkit::exec(p, ts.account(), unitAdd(mc));
        EXPECT_EQ(next.status, 0) << next.msg.toStdString();
        EXPECT_EQ(rowsOf(ts, mc), 1);
        EXPECT_EQ(pool(ts).busyCalls(), 0);
    }
}

// While a write call holds the writer inside its transaction, clients' reads are served and see
// only what was committed.
TEST_P(WriterConnectionTest, ReadsGoOnWhileAWriteCallHoldsTheWriter)
{
    TestServer ts(GetParam());
    ts.exec(QStringLiteral("insert into Fy_Sr (mc) values ('committed')"));
    auto conn = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-R"));
    TServerMethods1Client p(conn.get());
    srv::DbPool::Lease writing(pool(ts));
    writing.setWriting(true);
    srv::Database* w = writing.get(srv::DbPool::Kind::Own, ts.account());
    ASSERT_NE(w, nullptr);
    w->begin();
    w->exec(QStringLiteral("insert into Fy_Sr (mc) values ('pending')"));
    for (int k = 0; k < 3; ++k) {
        const Answer a = testkit::query(p, ts.account(), QStringLiteral("select mc from Fy_Sr where mc in ('committed', 'pending')"));
        ASSERT_EQ(a.status, 0) << a.msg.toStdString();
        ASSERT_EQ(a.rows.rowCount(), 1);
        EXPECT_EQ(a.rows.cell(0, 0).toString(), QStringLiteral("committed"));
    }
    w->rollback();
}

// A writer that cannot serve the next call (closed, or left inside a transaction opened around
// begin()) is not handed on as it is: the next write call writes, and nothing of the broken one stays.
TEST_P(WriterConnectionTest, ABrokenWriterIsReplaced)
{
    TestServer ts(GetParam());
    auto conn = testkit::connectAsAdmin(ts, QStringLiteral("tavrix-B"));
    TServerMethods1Client p(conn.get());
    const struct {
        const char* what;
        std::function<void(srv::Database&)> breakIt;
    } cases[] = {
        {"closed", [](srv::Database& db) { db.qdb().close(); }},
        {"inside a transaction begun around begin()",
         [](srv::Database& db) {
             db.exec(QStringLiteral("BEGIN"));
             db.exec(QStringLiteral("insert into P_Unit (P_Unit) values ('left open')"));
         }},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            srv::DbPool::Lease broken(pool(ts));
            broken.setWriting(true);
            srv::Database* w = broken.get(srv::DbPool::Kind::Own, ts.account());
            ASSERT_NE(w, nullptr);
            c.breakIt(*w);
        }
        const QString mc = QStringLiteral("next%1").arg(++i);
        const Answer next = testkit::exec(p, ts.account(), unitAdd(mc));
        EXPECT_EQ(next.status, 0) << next.msg.toStdString();
        EXPECT_EQ(rowsOf(ts, mc), 1);
    }
    EXPECT_EQ(rowsOf(ts, QStringLiteral("left open")), 0);
}

} // namespace

// Write calls that wait for the SQLite writer together share one commit: each call's rows stay or go
// on their own, no answer leaves before the commit holding its rows has returned, a failed commit
// fails every call that shared it, and a posting key sent twice still gives one document. On
// PostgreSQL the same line of calls runs one after another and must end alike.
#include "test_postings_fixture.h"
#include "support/AdminLogin.h"
#include "support/GenericCalls.h"
#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "app_server/db/DbPool.h"
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>

using pt::head;
using pt::line;

namespace {

const QString A = QStringLiteral("仓库A");

class WriterGroupsTest : public ::testing::TestWithParam<std::string> {
protected:
    // the calls lined up behind the held writer all fall in one group, however slow the machine
    void SetUp() override { srv::DbPool::groupWindowMs = 60000; }
    void TearDown() override { srv::DbPool::groupWindowMs = 50; }
};
INSTANTIATE_TEST_SUITE_P(Engines, WriterGroupsTest, ::testing::ValuesIn(testkit::testEngines()));

bool onSqlite() { return ::testing::TestWithParam<std::string>::GetParam() == "sqlite"; }

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done())
        if (t.elapsed() > 10000) return false;
        else QThread::msleep(2);
    return true;
}

// What the writer's commits do, seen from inside the engine: counted, held until let go, refused.
struct CommitWatch {
    std::atomic<int> commits{0};
    std::atomic<int> toRefuse{0};
    std::atomic<bool> holdNext{false};
    std::atomic<bool> holding{false};
    std::mutex m;
    std::condition_variable cv;
    bool letGo = false;

    static int hook(void* self)
    {
        auto* w = static_cast<CommitWatch*>(self);
        ++w->commits;
        if (w->holdNext.exchange(false)) {
            w->holding = true;
            std::unique_lock l(w->m);
            w->cv.wait(l, [w] { return w->letGo; });
            w->holding = false;
        }
        if (w->toRefuse > 0) {
            --w->toRefuse;
            return 1; // the engine turns the commit into a rollback
        }
        return 0;
    }
    void release()
    {
        std::lock_guard l(m);
        letGo = true;
        cv.notify_all();
    }
};

// Clients, each logged in on its own connection, whose write calls reach the server in the order
// they were added. On SQLite the writer is held meanwhile, so they all wait for it together and go
// when it is let go; elsewhere each call runs to its answer before the next goes.
class Lineup {
public:
    using Call = std::function<pt::Answer(TServerMethods1Client&, const QString& account)>;
    Lineup(testkit::TestServer& ts, CommitWatch& watch) : m_ts(ts), m_watch(watch) {}
    ~Lineup()
    {
        m_go = int(m_threads.size()) + 1000;
        m_holder.reset();
        for (std::thread& t : m_threads)
            if (t.joinable()) t.join();
    }

    void add(Call call)
    {
        const size_t i = m_threads.size();
        m_answers.emplace_back();
        m_threads.emplace_back([this, i, call = std::move(call)] {
            auto conn = testkit::connectAsAdmin(m_ts, QStringLiteral("tavrix-G%1").arg(i));
            TServerMethods1Client p(conn.get());
            ++m_ready;
            while (m_go.load() <= int(i)) QThread::msleep(1);
            m_answers[i] = call(p, m_ts.account());
            ++m_answered;
        });
    }

    // Lines the calls up behind the held writer (SQLite) and lets it go; elsewhere runs them in turn.
    void lineUp()
    {
        const int n = int(m_threads.size());
        ASSERT_TRUE(waitFor([&] { return m_ready.load() == n; })) << "the clients did not log in";
        srv::DbPool& pool = *m_ts.server().context().pool;
        if (onSqlite()) {
            m_holder.emplace(pool);
            m_holder->setWriting(true);
            srv::Database* w = m_holder->get(srv::DbPool::Kind::Own, m_ts.account());
            ASSERT_NE(w, nullptr);
            sqlite3_commit_hook(w->sqliteHandle(), &CommitWatch::hook, &m_watch);
        }
        for (int i = 0; i < n; ++i) {
            m_go = i + 1;
            if (onSqlite()) {
                ASSERT_TRUE(waitFor([&] { return pool.busyCalls() >= i + 2; })) << "call " << i << " never reached the writer";
                QThread::msleep(30); // from the pool's count to its place in the line
            } else {
                ASSERT_TRUE(waitFor([&] { return m_answered.load() > i; })) << "call " << i << " not answered";
            }
        }
        m_holder.reset();
    }

    const std::vector<pt::Answer>& answers()
    {
        for (std::thread& t : m_threads) t.join();
        return m_answers;
    }
    int answered() const { return m_answered.load(); }

private:
    testkit::TestServer& m_ts;
    CommitWatch& m_watch;
    std::vector<std::thread> m_threads;
    std::vector<pt::Answer> m_answers;
    std::atomic<int> m_ready{0}, m_go{0}, m_answered{0};
    std::optional<srv::DbPool::Lease> m_holder;
};

// A sale of one protective case under a posting key.
Lineup::Call sale(const QString& key)
{
    return [key](TServerMethods1Client& p, const QString& acc) {
        const QList<QVariantMap> lines{line("P002", QString(), 40, 1)};
        const QVariantMap h = head("K001", A, 40, 0, {{"Client_Key", key}});
        pt::Answer a;
        a.status = p.Save_PfXs(acc, a.msg, a.djid, pt::ole(pt::packet(lines)), pt::ole(pt::packet({h})));
        return a;
    };
}

Lineup::Call statement(const QString& sql)
{
    return [sql](TServerMethods1Client& p, const QString& acc) {
        const testkit::Answer e = testkit::exec(p, acc, sql);
        pt::Answer a;
        a.status = e.status;
        a.msg = e.msg;
        return a;
    };
}

// A shop with 100 protective cases in 仓库A.
void stockUp(pt::Shop& s)
{
    const pt::Answer in = s.post("Save_cgjh", {line("P002", QString(), 20, 100)}, head("G001", A));
    ASSERT_EQ(in.status, 0) << in.msg.toStdString();
}

int salesPosted(pt::Shop& s) { return int(s.scalar(QStringLiteral("select count(*) from PJ_CK"))); }

// Sales waiting together all stay, each its own document; a resend of a key in the same group is
// answered with the first number; a refused sale among them leaves no trace and the others intact.
TEST_P(WriterGroupsTest, SalesWaitingTogetherAreAllCommittedOncePerKey)
{
    CommitWatch watch;
    pt::Shop s(GetParam());
    stockUp(s);
    Lineup queue(s.ts, watch);
    for (int i = 1; i <= 3; ++i) queue.add(sale(QStringLiteral("g-%1").arg(i)));
    queue.add(sale(QStringLiteral("g-2"))); // the client sent it again after a lost answer
    queue.add([](TServerMethods1Client& p, const QString& acc) {
        // the unit is in no warehouse: refused by the posting itself
        const QVariantMap h = head("K001", A, 1500, 0, {{"Client_Key", "g-refused"}});
        pt::Answer a;
        a.status = p.Save_PfXs(acc, a.msg, a.djid, pt::ole(pt::packet({line("P001", "S404", 1500, 1)})), pt::ole(pt::packet({h})));
        return a;
    });
    for (int i = 4; i <= 6; ++i) queue.add(sale(QStringLiteral("g-%1").arg(i)));
    queue.lineUp();
    const std::vector<pt::Answer>& a = queue.answers();

    QSet<QString> numbers;
    for (size_t i : {0, 1, 2, 5, 6, 7}) {
        EXPECT_EQ(a[i].status, 0) << i << ": " << a[i].msg.toStdString();
        numbers.insert(a[i].djid);
    }
    EXPECT_EQ(numbers.size(), 6) << "each sale its own document";
    EXPECT_EQ(a[3].status, 0) << a[3].msg.toStdString();
    EXPECT_EQ(a[3].djid, a[1].djid) << "the resent key answers the first number";
    EXPECT_EQ(a[4].status, 1);
    EXPECT_EQ(a[4].msg.toStdString(), "串号[S404]不在仓库[仓库A]的库存中！");

    EXPECT_EQ(salesPosted(s), 6);
    for (const QString& n : numbers) EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from PJ_CK where id = '%1'").arg(n)), 1) << n.toStdString();
    EXPECT_DOUBLE_EQ(s.qty("P002", A), 94);
    EXPECT_DOUBLE_EQ(s.lots("P002", A), 94);
    EXPECT_DOUBLE_EQ(s.cmoney("K001"), 6 * 40);
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from Sys_PostKey where Client_Key like 'g-%'")), 6);
    EXPECT_TRUE(s.ts.cacheDifferences().isEmpty()) << s.ts.cacheDifferences().join(u'\n').toStdString();
    EXPECT_EQ(s.ts.summaryDifferences(), QStringList());
    if (onSqlite()) EXPECT_LT(watch.commits.load(), 6) << "the waiting sales did not share commits";
}

// A call that fails inside a group takes only its own rows with it; where the engine undid the
// whole transaction, the calls whose rows it held are answered with an error, not as saved.
TEST_P(WriterGroupsTest, AFailingCallInAGroupLeavesTheOthersAsAnswered)
{
    if (!onSqlite()) GTEST_SKIP() << "the failures are made by SQLite triggers";
    const struct {
        const char* what;
        const char* raise; // the trigger's, on the failing sale's posting key
        bool othersBeforeLost;
    } cases[] = {
        {"the engine refuses the call's last statement", "abort", false},
        {"the engine undoes the whole transaction", "rollback", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommitWatch watch;
        pt::Shop s(GetParam());
        stockUp(s);
        // the posting key goes in after the document and its lines
        s.ts.execDirect(QStringLiteral("create trigger boom before insert on Sys_PostKey when new.Client_Key = 'boom' "
                                       "begin select raise(%1, '写入被拒绝'); end").arg(QLatin1String(c.raise)));
        Lineup queue(s.ts, watch);
        queue.add(sale(QStringLiteral("b-1")));
        queue.add(sale(QStringLiteral("b-2")));
        queue.add(sale(QStringLiteral("boom")));
        queue.add(statement(QStringLiteral("update Users set U_Pass = 'clear'"))); // refused by the server
        queue.add(sale(QStringLiteral("b-3")));
        queue.add(sale(QStringLiteral("b-4")));
        queue.lineUp();
        const std::vector<pt::Answer>& a = queue.answers();

        EXPECT_NE(a[2].status, 0);
        EXPECT_TRUE(a[2].msg.contains(QStringLiteral("写入被拒绝"))) << a[2].msg.toStdString();
        EXPECT_NE(a[3].status, 0);
        int kept = 0;
        for (size_t i : {0, 1, 4, 5}) {
            const QString key = QStringLiteral("b-%1").arg(i < 2 ? i + 1 : i - 1);
            const double rows = s.scalar(QStringLiteral("select count(*) from Sys_PostKey where Client_Key = '%1'").arg(key));
            if (a[i].status == 0) {
                ++kept;
                EXPECT_EQ(rows, 1) << key.toStdString() << ": answered as saved, but not written";
                continue;
            }
            EXPECT_EQ(rows, 0) << key.toStdString() << ": answered as failed, but written";
            EXPECT_EQ(a[i].msg.toStdString(), "数据库事务已中断，单据未保存，请重新保存！") << key.toStdString();
            EXPECT_TRUE(c.othersBeforeLost && i < 2) << key.toStdString() << " failed though only its neighbour did: " << a[i].msg.toStdString();
        }
        // the sale just before it shared its transaction
        if (c.othersBeforeLost) EXPECT_NE(a[1].status, 0) << "answered as saved though its rows were undone";
        EXPECT_EQ(salesPosted(s), kept);
        EXPECT_DOUBLE_EQ(s.qty("P002", A), 100 - kept);
        EXPECT_DOUBLE_EQ(s.lots("P002", A), 100 - kept);
        EXPECT_DOUBLE_EQ(s.cmoney("K001"), kept * 40);
        EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from Users where U_Pass = 'clear'")), 0);
        EXPECT_TRUE(s.ts.cacheDifferences().isEmpty()) << s.ts.cacheDifferences().join(u'\n').toStdString();
        EXPECT_EQ(s.ts.summaryDifferences(), QStringList());
        EXPECT_LT(watch.commits.load(), kept) << "the waiting calls did not share commits";
    }
}

// The client's own statements run as long as the query time allows: one waiting among sales
// commits on its own, so it neither holds the sales before it nor shares their fate.
TEST_P(WriterGroupsTest, AClientStatementAmongSalesCommitsAlone)
{
    if (!onSqlite()) GTEST_SKIP() << "a group needs SQLite's writer";
    CommitWatch watch;
    pt::Shop s(GetParam());
    stockUp(s);
    Lineup queue(s.ts, watch);
    queue.add(sale(QStringLiteral("c-1")));
    queue.add(sale(QStringLiteral("c-2")));
    // the stock alarm window's upper limit
    queue.add(statement(QStringLiteral("update PartBasic set P_StockUp=500 where P_ID='P002'")));
    queue.add(sale(QStringLiteral("c-3")));
    queue.add(sale(QStringLiteral("c-4")));
    queue.lineUp();
    const std::vector<pt::Answer>& a = queue.answers();
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].status, 0) << i << ": " << a[i].msg.toStdString();
    EXPECT_EQ(salesPosted(s), 4);
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from PartBasic where P_StockUp = 500")), 1);
    EXPECT_GE(watch.commits.load(), 3) << "the statement shared a commit with the sales beside it";
}

// No call of a group is answered while the commit holding its rows has not returned.
TEST_P(WriterGroupsTest, NoAnswerLeavesBeforeTheCommit)
{
    if (!onSqlite()) GTEST_SKIP() << "a group needs SQLite's writer";
    CommitWatch watch;
    pt::Shop s(GetParam());
    stockUp(s);
    watch.holdNext = true;
    Lineup queue(s.ts, watch);
    for (int i = 1; i <= 4; ++i) queue.add(sale(QStringLiteral("w-%1").arg(i)));
    queue.lineUp();
    ASSERT_TRUE(waitFor([&] { return watch.holding.load(); })) << "no commit came";
    QThread::msleep(300); // time enough for an answer sent ahead of the commit to arrive
    EXPECT_EQ(queue.answered(), 0) << "a call was answered while its commit was held";
    watch.release();
    const std::vector<pt::Answer>& a = queue.answers();
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].status, 0) << i << ": " << a[i].msg.toStdString();
    EXPECT_EQ(salesPosted(s), 4);
}

// A commit the engine refuses fails every call whose rows it held, and writes none of them; the
// writer serves the next call.
TEST_P(WriterGroupsTest, AFailedCommitFailsEveryCallOfItsGroup)
{
    if (!onSqlite()) GTEST_SKIP() << "a group needs SQLite's writer";
    CommitWatch watch;
    pt::Shop s(GetParam());
    stockUp(s);
    watch.toRefuse = 1;
    Lineup queue(s.ts, watch);
    for (int i = 1; i <= 4; ++i) queue.add(sale(QStringLiteral("f-%1").arg(i)));
    queue.lineUp();
    const std::vector<pt::Answer>& a = queue.answers();
    int failed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int rows = int(s.scalar(QStringLiteral("select count(*) from Sys_PostKey where Client_Key = 'f-%1'").arg(i + 1)));
        if (a[i].status != 0) {
            ++failed;
            EXPECT_TRUE(a[i].msg.startsWith(QStringLiteral("数据库提交失败，单据未保存，请重新保存："))) << a[i].msg.toStdString();
            EXPECT_EQ(rows, 0) << i << ": answered as failed, but written";
        } else {
            EXPECT_EQ(rows, 1) << i << ": answered as saved, but not written";
        }
    }
    // the first group: the calls that lined up behind the held writer
    EXPECT_GE(failed, 2) << "the refused commit failed one call only";
    EXPECT_NE(a[0].status, 0) << "the first call's commit was the refused one";
    EXPECT_EQ(salesPosted(s), int(a.size()) - failed);
    const pt::Answer after = sale(QStringLiteral("after"))(s.p(), s.acc());
    EXPECT_EQ(after.status, 0) << after.msg.toStdString();
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from Sys_PostKey where Client_Key = 'after'")), 1);
}

} // namespace

// A server that stops leaves no generic query of its clients running in the database server: on
// SIGTERM it cancels them before it goes, and killed, its generic sessions end their statements at
// the query limit by themselves (or sooner, once they see the server gone).
#include "support/ChildServer.h"
#include "support/PgAdmin.h"
#include "support/RawClient.h"
#include "support/TestServer.h"
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

using testkit::ChildServer;
using testkit::RawClient;

namespace {

// Goes to the child as query_timeout. It must stay far below the 60 seconds that the test
// statement sleeps, so that a statement gone after a few seconds was ended and did not finish by
// itself.
constexpr int kLimitSeconds = 4;

// Gives -100 when the answer has no "result" or holds another type there, so a malformed answer
// fails the checks for 0 instead of passing as success.
qint64 statusOf(const tp::Message& m)
{
    const tp::WireValue* r = m.get(QStringLiteral("result"));
    return r && std::holds_alternative<qint64>(*r) ? std::get<qint64>(*r) : -100;
}

// Statements of the logged-in generic role running now.
int running(QSqlDatabase& admin, const QString& role)
{
    // A failed count gives -1. That ends the waiting loop, which runs while the count is above 0,
    // but it still fails the check for exactly 0.
    QSqlQuery q(admin);
    q.prepare(QStringLiteral("select count(*) from pg_stat_activity where usename = ? and state = 'active'"));
    q.addBindValue(role);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

TEST(StoppedServer, LeavesNoGenericQueryRunningInTheDatabase)
{
    if (qEnvironmentVariableIsEmpty("TP_TEST_PG")) GTEST_SKIP() << "needs PostgreSQL (TP_TEST_PG)";
    // an account set of its own, served by the real program
    testkit::TestServer ts("postgresql");
    const srv::ServerSettings s = ts.settings();
    const QString account = ts.account();
    // The in-process server only prepared the account set. It stops here so that the child alone
    // serves it; the settings and account name were copied out before.
    ts.server().stop();
    ChildServer child({{QStringLiteral("engine"), QStringLiteral("postgresql")},
                       {QStringLiteral("pg_host"), s.pgHost},
                       {QStringLiteral("pg_port"), QString::number(s.pgPort)},
                       {QStringLiteral("pg_user"), s.pgUser},
                       {QStringLiteral("pg_password"), s.pgPassword},
                       {QStringLiteral("pg_prefix"), s.pgPrefix},
                       {QStringLiteral("query_timeout"), QString::number(kLimitSeconds)}});
    ASSERT_TRUE(child.running()) << child.log().toStdString();
    const QString role = s.pgPrefix + QStringLiteral("tavrix_sql");
    {
        // The inner scope destroys this handle before removeDatabase below, since Qt requires that
        // no QSqlDatabase of a connection is left when it is removed.
        QSqlDatabase admin = testkit::openPgAdmin(s, QStringLiteral("stopped-server-admin"));
        ASSERT_TRUE(admin.isOpen());
        for (const bool kill : {false, true}) {
            SCOPED_TRACE(kill ? "SIGKILL" : "SIGTERM");
            // The first pass ends the child with SIGTERM, so the second has to start it again.
            if (!child.running()) child.start();
            RawClient c(child.port());
            ASSERT_FALSE(c.hello(QStringLiteral("tavrix-STOP")).isEmpty());
            ASSERT_EQ(statusOf(c.call(QStringLiteral("Yz_use"), {account, QStringLiteral("admin"), QString(), QString(), tp::OleVariant()})), 0);
            ASSERT_EQ(statusOf(c.call(QStringLiteral("czydl"), {account, QString(), QStringLiteral("admin"), QStringLiteral("tavrix-STOP"), qint32(50)})), 0);
            // Sent without waiting for the answer, because a waiting call would block this thread
            // while the statement sleeps.
            c.send(tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.GetSearchData"),
                                            {account, QString(), QStringLiteral("select pg_sleep(60)"), tp::OleVariant()})));
            QElapsedTimer sinceStart;
            sinceStart.start();
            while (running(admin, role) < 1 && sinceStart.elapsed() < 3000) QThread::msleep(20);
            ASSERT_EQ(running(admin, role), 1) << "the query did not start";
            QElapsedTimer sinceStop;
            // Started before the signal, so the 2 seconds allowed below include the server's own
            // shutdown.
            sinceStop.start();
            if (kill) child.killHard();
            else ASSERT_GE(child.terminate(6000), 0);
            while (running(admin, role) > 0 && sinceStart.elapsed() < 20000) QThread::msleep(50);
            EXPECT_EQ(running(admin, role), 0);
            // Measured from the start of the query, not from the kill: 4 seconds of limit plus 2
            // of slack make 6000 ms.
            if (kill) EXPECT_LT(sinceStart.elapsed(), (kLimitSeconds + 2) * 1000) << "ran on past its limit";
            else EXPECT_LT(sinceStop.elapsed(), 2000) << "ran on after the server had stopped";
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stopped-server-admin"));
}

} // namespace

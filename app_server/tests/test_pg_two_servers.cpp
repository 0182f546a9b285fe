// Two server programs on one PostgreSQL server and the same account sets, as a chain runs them:
// either one starts, restarts and stops while the other serves, and every generic query of both,
// before and after an operator logged in, is answered.
#include "protocol/StatementsLogin.h"
#include "support/AdminLogin.h"
#include "support/ChildServer.h"
#include "support/GenericCalls.h"
#include "support/PgAdmin.h"
#include "support/TestServer.h"
#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// the query the log-in dialog lists the operators with, and one of the business tables after it
// the log-in dialog's own list of operators, the read a client may send before log-in
const QString kBeforeLogin = tp::Statements::login::text(tp::Statements::login::backOfficeOperators());
const QString kAfterLogin = QStringLiteral("select count(*) from PartBasic");

class TwoServers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TP_TEST_PG")) GTEST_SKIP() << "TP_TEST_PG names no PostgreSQL server";
        testkit::ensureApp();
        m_pg = testkit::serverSettings("postgresql", QString(), QStringLiteral("t%1_two_").arg(QCoreApplication::applicationPid()));
        m_admin = testkit::openPgAdmin(m_pg, QStringLiteral("two-servers-admin"));
        ASSERT_TRUE(m_admin.isOpen()) << m_admin.lastError().text().toStdString();
    }
    void TearDown() override
    {
        if (!m_admin.isValid()) return;
        m_a.reset();
        m_b.reset();
        // the databases first: a role that a database still names cannot go
        for (const char* list : {"select datname from pg_database where left(datname, length(?)) = ?", "select rolname from pg_roles where left(rolname, length(?)) = ?"}) {
            QSqlQuery q(m_admin);
            q.prepare(QString::fromLatin1(list));
            q.addBindValue(m_pg.pgPrefix);
            q.addBindValue(m_pg.pgPrefix);
            q.exec();
            QStringList names;
            while (q.next()) names << q.value(0).toString();
            const bool db = QByteArray(list).contains("datname");
            for (const QString& n : names)
                QSqlQuery(m_admin).exec((db ? QStringLiteral("drop database if exists %1 with (force)") : QStringLiteral("drop role if exists %1"))
                                            .arg(m_admin.driver()->escapeIdentifier(n, QSqlDriver::TableName)));
        }
        m_admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("two-servers-admin"));
    }

    std::unique_ptr<testkit::ChildServer> start()
    {
        auto s = std::make_unique<testkit::ChildServer>(QMap<QString, QString>{
            {QStringLiteral("engine"), QStringLiteral("postgresql")}, {QStringLiteral("pg_host"), m_pg.pgHost},
            {QStringLiteral("pg_port"), QString::number(m_pg.pgPort)}, {QStringLiteral("pg_user"), m_pg.pgUser},
            {QStringLiteral("pg_password"), m_pg.pgPassword}, {QStringLiteral("pg_prefix"), m_pg.pgPrefix}});
        EXPECT_NE(s->port(), 0) << s->log().toStdString();
        return s;
    }

    // Ends the generic roles' sessions on the database server, so that the servers' next generic
    // calls log the roles in anew, with the password each server has.
    void endGenericSessions()
    {
        QSqlQuery q(m_admin);
        q.prepare(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity where usename in (?, ?)"));
        q.addBindValue(m_pg.pgPrefix + QStringLiteral("tavrix_sql"));
        q.addBindValue(m_pg.pgPrefix + QStringLiteral("tavrix_open"));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // gone once their backends have ended
        for (int i = 0; i < 500; ++i) {
            QSqlQuery left(m_admin);
            left.prepare(QStringLiteral("select count(*) from pg_stat_activity where usename in (?, ?)"));
            left.addBindValue(m_pg.pgPrefix + QStringLiteral("tavrix_sql"));
            left.addBindValue(m_pg.pgPrefix + QStringLiteral("tavrix_open"));
            if (left.exec() && left.next() && left.value(0).toInt() == 0) return;
            QThread::msleep(10);
        }
        ADD_FAILURE() << "the generic roles' sessions did not end";
    }

    // 20 generic queries before an operator logged in and 20 after, each on a new connection to
    // the server: the refusals, as "which: message".
    QStringList refusals(testkit::ChildServer& s, const char* which)
    {
        QStringList out;
        for (int i = 0; i < 20; ++i) {
            auto conn = testkit::connectTo(s.port(), srv::ServerSettings().password, QStringLiteral("tavrix-Q%1").arg(i));
            TServerMethods1Client p(conn.get());
            const testkit::Answer before = testkit::query(p, QStringLiteral("Tavrix_Data"), kBeforeLogin);
            if (before.status != 0) out << QStringLiteral("%1 before login: %2").arg(QLatin1String(which), before.msg);
            testkit::logInAdmin(*conn, QStringLiteral("Tavrix_Data"), QString(), QStringLiteral("tavrix-Q%1").arg(i));
            const testkit::Answer after = testkit::query(p, QStringLiteral("Tavrix_Data"), kAfterLogin);
            if (after.status != 0) out << QStringLiteral("%1 after login: %2").arg(QLatin1String(which), after.msg);
        }
        return out;
    }

    // Both (where running) answer every generic query, also on sessions of the roles opened anew.
    void bothServe(const char* step)
    {
        SCOPED_TRACE(step);
        endGenericSessions();
        QStringList refused;
        if (m_a && m_a->running()) refused += refusals(*m_a, "A");
        if (m_b && m_b->running()) refused += refusals(*m_b, "B");
        EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
    }

    srv::ServerSettings m_pg;
    QSqlDatabase m_admin;
    std::unique_ptr<testkit::ChildServer> m_a, m_b;
};

TEST_F(TwoServers, EachAnswersEveryGenericQueryWhileTheOtherStartsRestartsAndStops)
{
    m_a = start();
    ASSERT_TRUE(m_a->running());
    bothServe("A alone");
    m_b = start();
    ASSERT_TRUE(m_b->running());
    bothServe("B started beside A");
    ASSERT_GE(m_b->terminate(10000), 0);
    bothServe("B stopped");
    m_b->start();
    bothServe("B started again");
    m_a->killHard();
    bothServe("A killed");
    m_a->start();
    bothServe("A started again");
    EXPECT_FALSE(m_a->log().contains(QStringLiteral("password authentication failed"))) << m_a->log().toStdString();
    EXPECT_FALSE(m_b->log().contains(QStringLiteral("password authentication failed"))) << m_b->log().toStdString();
}

} // namespace

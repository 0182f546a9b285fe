// What the generic query and statement let a client with the connection password do: read
// passwords before login, change other operators or the server's own tables, use the database
// server's own powers, or run a query that never ends; and a database restart under a session.
#include "app_server/PasswordHash.h"
#include "app_server/QueryWatch.h"
#include "support/AdminLogin.h"
#include "support/RawClient.h"
#include "support/GenericCalls.h"
#include "support/PgAdmin.h"
#include "support/TestServer.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>

using testkit::RawClient;
using testkit::Answer;
using testkit::TestServer;
using testkit::query;
using testkit::exec;

namespace {

class AttackGeneric : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, AttackGeneric, ::testing::ValuesIn(testkit::testEngines()));

const QString kNeverEnds = QStringLiteral("with recursive r(n) as (select 1 union all select n+1 from r) select count(*) from r");


bool anyCellHolds(const tp::DataPacket& p, const QStringList& needles)
{
    for (int r = 0; r < p.rowCount(); ++r)
        for (int i = 0; i < p.fieldCount(); ++i)
            for (const QString& n : needles)
                if (p.cell(r, i).toString().contains(n)) return true;
    return false;
}

// Operator "clerk" (password "pw-clerk") and member M1 with a consumption password; the stored
// hashes come back.
QStringList addClerkAndMember(TestServer& ts)
{
    const QString u = srv::PasswordHash::make(QStringLiteral("pw-clerk"), 1000), m = srv::PasswordHash::make(QStringLiteral("123456"), 1000);
    ts.exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt) values ('02', 'clerk', '%1', 1, 1)").arg(u));
    ts.exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Pass) values ('M1', '张三', '%1')").arg(m));
    return {u, m, ts.queryDirect(QStringLiteral("select U_Pass from Users where U_Name='admin'")).cell(0, 0).toString()};
}

std::unique_ptr<tp::DSConnection> connectAsClerk(TestServer& ts, const QString& id = QStringLiteral("tavrix-CLERK"))
{
    auto c = ts.connect(id);
    TServerMethods1Client p(c.get());
    QString msg;
    tp::OleVariant row;
    if (p.Yz_use(ts.account(), QStringLiteral("clerk"), QStringLiteral("pw-clerk"), msg, row) != 0 ||
        p.czydl(ts.account(), msg, QStringLiteral("clerk"), id, 50) != 0)
        ADD_FAILURE() << "clerk login: " << msg.toStdString();
    return c;
}

} // namespace

// The generic query reads no password before login, and no operator's password after it, however
// the text reaches the column; the login list still has its operators.
TEST_P(AttackGeneric, PasswordsAreHiddenFromTheGenericQuery)
{
    TestServer ts(GetParam());
    const QStringList hashes = addClerkAndMember(ts);
    auto bare = ts.connect();
    auto clerk = connectAsClerk(ts);
    TServerMethods1Client before(bare.get()), after(clerk.get());

    QStringList texts = {
        QStringLiteral("select U_Pass from Users"),
        QStringLiteral("select * from Users"),
        QStringLiteral("select * from Users where u_qt<>0 order by id"),
        QStringLiteral("select upper(U_Pass) as a, U_Pass || '' as b from Users"),
        QStringLiteral("select U_Name from Users where U_Pass <> ''"),
        QStringLiteral("select (select max(U_Pass) from Users) as x"),
    };
    QStringList memberTexts = {
        QStringLiteral("select M_ID, M_Pass from Member"),
        QStringLiteral("select * from Member"),
        QStringLiteral("select (select max(M_Pass) from Member) as x"),
    };
    if (GetParam() == "postgresql") {
        texts << QStringLiteral("select row_to_json(u)::text as j from Users u") << QStringLiteral("select public.users.u_pass from public.users");
        memberTexts << QStringLiteral("select m::text as t from public.member m");
    } else {
        texts << QStringLiteral("select json_object('p', U_Pass) as j from Users") << QStringLiteral("select main.Users.U_Pass from main.Users");
    }
    const auto hides = [&](TServerMethods1Client& p, const QStringList& sqls, const char* who) {
        for (const QString& sql : sqls) {
            const Answer a = query(p, ts.account(), sql);
            EXPECT_FALSE(anyCellHolds(a.rows, hashes)) << who << ": " << sql.toStdString();
            if (a.status == 0 && sql.contains(QStringLiteral("where U_Pass"))) EXPECT_EQ(a.rows.rowCount(), 0) << sql.toStdString();
        }
    };
    hides(before, texts + memberTexts, "before login");
    hides(after, texts, "logged in");
    // the login list before login still has its operators; the member's password is there after login
    const Answer list = query(before, ts.account(), QStringLiteral("select * from Users where u_qt<>0 order by id"));
    ASSERT_EQ(list.status, 0) << list.msg.toStdString();
    EXPECT_EQ(list.rows.rowCount(), 2);
    EXPECT_EQ(list.rows.value(1, "U_Name").toString(), "clerk");
    const Answer member = query(after, ts.account(), QStringLiteral("select M_Pass from Member where M_ID='M1'"));
    ASSERT_EQ(member.status, 0) << member.msg.toStdString();
    EXPECT_EQ(member.rows.cell(0, 0).toString(), hashes[1]);
}

// Before login the generic query tells nothing of the machine: not the data file's path, not the
// workstations' client ids; SQLite's tokenizer registration (an address of the process, and a
// pointer the caller names) is refused to everyone.
TEST_P(AttackGeneric, TheMachineIsNotReadThroughTheGenericQuery)
{
    TestServer ts(GetParam());
    addClerkAndMember(ts);
    auto clerk = connectAsClerk(ts, QStringLiteral("tavrix-SECRET-ID"));
    auto bare = ts.connect();
    TServerMethods1Client before(bare.get()), after(clerk.get());
    struct Case { const char* sql; bool sqliteOnly; bool refusedAfterLogin; };
    const Case cases[] = {
        {"select AppID from Czy_Login", false, false},
        {"select * from Czy_Login", false, false},
        {"select count(*) from Czy_Login where AppID like 'tavrix-%'", false, false},
        {"select (select max(AppID) from Czy_Login) as x", false, false},
        {"select file from pragma_database_list", true, false},
        {"select * from pragma_database_list", true, false},
        {"select count(*) from pragma_database_list", true, false},
        {"select hex(fts3_tokenizer('simple')) as a", true, true},
        {"select fts3_tokenizer('mine', x'0000000000000000') as a", true, true},
    };
    for (const Case& c : cases) {
        if (c.sqliteOnly && GetParam() != "sqlite") continue;
        const Answer a = query(before, ts.account(), QString::fromUtf8(c.sql));
        EXPECT_NE(a.status, 0) << c.sql;
        EXPECT_FALSE(anyCellHolds(a.rows, {QStringLiteral("tavrix-SECRET-ID"), ts.dataDir()})) << c.sql;
        const Answer b = query(after, ts.account(), QString::fromUtf8(c.sql));
        if (c.refusedAfterLogin) EXPECT_NE(b.status, 0) << c.sql;
        else EXPECT_EQ(b.status, 0) << c.sql << ": " << b.msg.toStdString();
    }
    // what a client before login needs of the table stays readable
    const Answer names = query(before, ts.account(), QStringLiteral("select U_Name, Client_Ver from Czy_Login"));
    EXPECT_EQ(names.status, 0) << names.msg.toStdString();
}

// A start keeps what it finds as it made it, and makes again the view without passwords and the
// helper functions when someone changed them.
TEST_P(AttackGeneric, AChangedViewOrFunctionIsMadeAgainAtTheNextStart)
{
    if (GetParam() != "postgresql") GTEST_SKIP() << "PostgreSQL only";
    TestServer ts(GetParam());
    const QStringList hashes = addClerkAndMember(ts);
    // each on a new connection: the server is started again in between
    const auto answer = [&ts](const QString& sql, bool loggedIn) {
        auto c = loggedIn ? testkit::connectAsAdmin(ts) : ts.connect();
        TServerMethods1Client p(c.get());
        const Answer a = query(p, ts.account(), sql);
        EXPECT_EQ(a.status, 0) << a.msg.toStdString();
        return a.rows;
    };
    const QString users = QStringLiteral("select * from Users"), now = QStringLiteral("select getdate() as d");
    ts.restart();
    EXPECT_FALSE(anyCellHolds(answer(users, false), hashes));
    ts.execDirect(QStringLiteral("create or replace view tavrix_open.users as select * from public.users"));
    ts.execDirect(QStringLiteral("create or replace function getdate() returns text language sql stable as $$ select 'x' $$"));
    ASSERT_TRUE(anyCellHolds(answer(users, false), hashes));
    ASSERT_EQ(answer(now, true).cell(0, 0).toString(), "x");
    ts.restart();
    EXPECT_FALSE(anyCellHolds(answer(users, false), hashes));
    EXPECT_EQ(answer(now, true).cell(0, 0).toString().size(), 19);
}

// The generic statement may change the business tables, nothing of the operators (not even the
// logged-in one's own password: that goes through Update_Pass) and nothing of the server's own tables.
TEST_P(AttackGeneric, StatementsKeepOffOtherOperatorsAndServerTables)
{
    TestServer ts(GetParam());
    addClerkAndMember(ts);
    ts.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name) values ('P1', '手机')"));
    auto clerk = connectAsClerk(ts);
    TServerMethods1Client p(clerk.get());
    auto state = [&] {
        QString s;
        for (const char* t : {"Users", "Sys_PostKey", "Sys_DjNo", "Czy_Login", "Sys_Version", "TempSheet_Retired", "Sys_CacheHold"}) {
            const tp::DataPacket d = ts.query(QStringLiteral("select * from %1").arg(QLatin1String(t)));
            s += QLatin1String(t) + QString::number(d.rowCount());
            for (int r = 0; r < d.rowCount(); ++r)
                for (int i = 0; i < d.fieldCount(); ++i) s += u'|' + d.cell(r, i).toString();
        }
        return s;
    };
    const QString before = state();
    const char* refused[] = {
        "update Users set U_Pass='x'",
        "update Users set U_Pass='x' where U_Name='admin'",
        "update Users set U_Pass='x' where U_Name in ('clerk', 'admin')",
        "update Users set U_Setup='1111111111' where U_Name='clerk'",
        "update Users set U_Name='admin2' where U_Name='admin'",
        "insert into Users (id, U_Name, U_Pass, U_Ht) values ('77', 'evil', '', 1)",
        "delete from Users where U_Name='admin'",
        "update Users set U_Pass='plain-text' where U_Name='clerk'",
        "delete from Sys_PostKey",
        "update Sys_DjNo set xh = 0",
        "insert into Sys_DjNo (qz, rq, xh) values ('CK', '20240101', 1)",
        "insert into Czy_Login (U_Name, AppID, Client_Ver) values ('admin', 'tavrix-EVIL', 50)",
        "delete from Czy_Login",
        "update Sys_Version set Version = 0",
        "insert into TempSheet_Retired (id, zt) values ('GD1', 41)",
        "insert into Sys_CacheHold (Hold) values (1)",
    };
    for (const char* sql : refused) {
        const Answer a = exec(p, ts.account(), QString::fromUtf8(sql));
        EXPECT_NE(a.status, 0) << sql;
        EXPECT_FALSE(a.msg.isEmpty()) << sql;
        EXPECT_FALSE(a.msg.contains(QStringLiteral("时间限制"))) << sql << ": refused at once, not left waiting";
        EXPECT_EQ(state(), before) << sql;
    }
    // what the business forms do still goes through
    Answer a;
    a = exec(p, ts.account(), QStringLiteral("update PartBasic set P_Name='手机2' where P_ID='P1'"));
    EXPECT_EQ(a.status, 0) << a.msg.toStdString();
    a = exec(p, ts.account(), QStringLiteral("insert into UseLog (U_Name, Content) values ('clerk', 'x')"));
    EXPECT_EQ(a.status, 0) << a.msg.toStdString();
    EXPECT_EQ(ts.query(QStringLiteral("select P_Name from PartBasic where P_ID='P1'")).cell(0, 0).toString(), QString("手机2"));
}

// On PostgreSQL the generic calls run as a login role of their own: no superuser, no files of the
// database host, no way to take the posting lock or to end the server's sessions.
TEST_P(AttackGeneric, PostgresRoleHasNoPowersOfTheServer)
{
    if (GetParam() != "postgresql") GTEST_SKIP() << "PostgreSQL only";
    TestServer ts(GetParam());
    addClerkAndMember(ts);
    auto clerk = connectAsClerk(ts);
    TServerMethods1Client p(clerk.get());

    const Answer su = query(p, ts.account(), QStringLiteral("select current_setting('is_superuser') as s, current_user as u"));
    ASSERT_EQ(su.status, 0) << su.msg.toStdString();
    EXPECT_EQ(su.rows.cell(0, 0).toString(), "off");
    EXPECT_NE(su.rows.cell(0, 1).toString(), ts.settings().pgUser);
    const char* refused[] = {
        "select pg_read_file('/etc/hostname')",
        "select lo_import('/etc/hostname')",
        "select set_config('role', 'postgres', false)",
        "select pg_ls_dir('.')",
    };
    for (const char* sql : refused) EXPECT_NE(query(p, ts.account(), QString::fromUtf8(sql)).status, 0) << sql;
    const Answer file = exec(p, ts.account(), QStringLiteral("insert into UseLog (Content) select pg_read_file('/etc/hostname')"));
    EXPECT_NE(file.status, 0);

    // an advisory lock on the old posting key held for ever does not stall postings
    EXPECT_EQ(query(p, ts.account(), QStringLiteral("select pg_advisory_lock(7301)")).status, 0);
    QString msg;
    EXPECT_EQ(ts.proxy().Exe_SQL(ts.account(), msg, QStringLiteral("insert into UseLog (U_Name, Content) values ('admin', 'after the lock')")), 0)
        << msg.toStdString();
    EXPECT_EQ(ts.query(QStringLiteral("select count(*) from UseLog where Content='after the lock'")).cell(0, 0).toInt(), 1);

    // the server's own sessions cannot be ended from a generic query
    query(p, ts.account(), QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where pid <> pg_backend_pid()"));
    tp::OleVariant v;
    EXPECT_EQ(ts.proxy().GetSearchData(ts.account(), msg, QStringLiteral("select count(*) from Users"), v), 0) << msg.toStdString();
    EXPECT_EQ(ts.proxy().Exe_SQL(ts.account(), msg, QStringLiteral("update PartBasic set P_Name=P_Name")), 0) << msg.toStdString();
}

// A query that never ends is stopped at the time limit, and at once when its client leaves.
TEST_P(AttackGeneric, EndlessQueriesAreStopped)
{
    {
        TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) { s.queryTimeout = 2; });
        RawClient c(ts.port());
        ASSERT_FALSE(c.hello().isEmpty());
        c.send(tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.GetSearchData"), {ts.account(), QString(), kNeverEnds, tp::OleVariant()})));
        const tp::Message m = RawClient::decoded(c.answer(60000));
        ASSERT_NE(m.get(QStringLiteral("result")), nullptr) << "no answer";
        EXPECT_NE(std::get<qint64>(*m.get(QStringLiteral("result"))), 0);
        // the connection serves on
        const tp::Message echo = c.call(QStringLiteral("EchoString"), {QStringLiteral("still here")});
        EXPECT_EQ(echo.text(QStringLiteral("result")), "still here");
    }
    TestServer ts(GetParam()); // the limit of 60 s is far away
    const int before = ts.server().connectionCount();
    {
        RawClient c(ts.port());
        ASSERT_FALSE(c.hello().isEmpty());
        c.send(tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.GetSearchData"), {ts.account(), QString(), kNeverEnds, tp::OleVariant()})));
        QThread::msleep(300);
        c.s.abort();
    }
    // the session can end only once its query has stopped
    QElapsedTimer t;
    t.start();
    while (ts.server().connectionCount() > before && t.elapsed() < 20000) QThread::msleep(50);
    EXPECT_EQ(ts.server().connectionCount(), before);
    EXPECT_LT(t.elapsed(), 20000);
}

// A cancel the engine dropped (it came before the query did) is sent again while the query is
// watched, and never once it has ended.
TEST(QueryWatch, CancelsAgainUntilTheQueryEnds)
{
    srv::QueryWatch watch;
    std::atomic<int> cancels{0};
    {
        srv::QueryWatch::Ticket ticket(watch, -1, 0, [&] { ++cancels; });
        QElapsedTimer t;
        t.start();
        while (cancels < 2 && t.elapsed() < 5000) QThread::msleep(20);
        EXPECT_EQ(ticket.stopped(), srv::QueryWatch::Stop::TimedOut);
    }
    EXPECT_GE(cancels.load(), 2);
    const int ended = cancels;
    QThread::msleep(1300);
    EXPECT_EQ(cancels.load(), ended);
}

// The write-ahead log goes back to size once the reader that held it open has been stopped (here
// by its client leaving, so the test does not race the time limit).
TEST_P(AttackGeneric, WriteAheadLogShrinksAfterALongReader)
{
    if (GetParam() != "sqlite") GTEST_SKIP() << "SQLite only";
    TestServer ts(GetParam());
    const QString wal = ts.dataDir() + u'/' + ts.account() + QStringLiteral(".sqlite-wal");
    auto reader = std::make_unique<RawClient>(ts.port());
    ASSERT_FALSE(reader->hello().isEmpty());
    // a query that reads a table holds its snapshot of the log while it runs
    reader->send(tp::frame(tp::encodeCall(QStringLiteral("TServerMethods1.GetSearchData"),
                                          {ts.account(), QString(), kNeverEnds + QStringLiteral(", Sys_Version"), tp::OleVariant()})));
    QThread::msleep(300);
    const QString big(256 * 1024, u'x');
    for (int i = 0; i < 120; ++i) ts.exec(QStringLiteral("insert into UseLog (U_Name, Content) values ('admin', '%1')").arg(big));
    EXPECT_GT(QFileInfo(wal).size(), 24ll * 1024 * 1024); // the reader kept the log from being reset
    reader.reset(); // the client leaves: its query is stopped
    QElapsedTimer t;
    t.start();
    while (ts.server().connectionCount() > 0 && t.elapsed() < 30000) QThread::msleep(50);
    ASSERT_EQ(ts.server().connectionCount(), 0);
    for (int i = 0; i < 3; ++i) ts.exec(QStringLiteral("delete from UseLog where Content='%1'").arg(big));
    ts.exec(QStringLiteral("insert into UseLog (U_Name, Content) values ('admin', 'small')"));
    EXPECT_LE(QFileInfo(wal).size(), 21ll * 1024 * 1024); // the server keeps a log file of up to 20 MB
}

// A PostgreSQL restart ends the server's connections: the next call opens them again.
TEST_P(AttackGeneric, LostDatabaseConnectionsAreOpenedAgain)
{
    if (GetParam() != "postgresql") GTEST_SKIP() << "PostgreSQL only";
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    ts.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name) values ('P1', '手机')"));
    const srv::ServerSettings& s = ts.settings();
    {
        QSqlDatabase admin = testkit::openPgAdmin(s, QStringLiteral("restart-test"));
        ASSERT_TRUE(admin.isOpen()) << admin.lastError().text().toStdString();
        QSqlQuery q(admin);
        ASSERT_TRUE(q.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname='%1'")
                               .arg(s.pgPrefix + ts.account().toLower())));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restart-test"));
    QThread::msleep(200);
    // at most the first call after the restart fails, and says why
    for (const bool write : {false, true}) {
        int ok = -1;
        for (int attempt = 0; attempt < 2 && ok != 0; ++attempt) {
            QString msg;
            tp::OleVariant v;
            ok = write ? p.Exe_SQL(ts.account(), msg, QStringLiteral("update PartBasic set P_Name='手机2' where P_ID='P1'"))
                       : p.GetSearchData(ts.account(), msg, QStringLiteral("select count(*) from PartBasic"), v);
            if (ok != 0) EXPECT_FALSE(msg.isEmpty());
        }
        EXPECT_EQ(ok, 0) << (write ? "statement" : "query");
    }
    EXPECT_EQ(ts.query(QStringLiteral("select P_Name from PartBasic")).cell(0, 0).toString(), QString("手机2"));
}

// The account registry keeps one connection to its database for all calls; a database restart
// that ends it costs no call an error.
TEST_P(AttackGeneric, TheRegistryConnectionIsKeptAndOpenedAgainWhenLost)
{
    if (GetParam() != "postgresql") GTEST_SKIP() << "PostgreSQL only";
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    const srv::ServerSettings& s = ts.settings();
    const QString registry = s.pgPrefix + QStringLiteral("tavrix_accounts");
    const QString name = QStringLiteral("registry-test");
    {
        QSqlDatabase admin = testkit::openPgAdmin(s, name);
        ASSERT_TRUE(admin.isOpen()) << admin.lastError().text().toStdString();
        const auto registryConnections = [&] {
            QSqlQuery q(admin);
            EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from pg_stat_activity where datname='%1'").arg(registry)));
            return q.next() ? q.value(0).toInt() : -1;
        };
        const auto accountsAnswered = [&] {
            QString msg;
            tp::OleVariant v;
            const int rc = p.Get_Account(msg, v);
            return rc == 0 && v.isPacket() && v.packet().rowCount() == 1 ? QString() : QStringLiteral("%1 %2").arg(rc).arg(msg);
        };
        for (int i = 0; i < 3; ++i) EXPECT_EQ(accountsAnswered(), QString()) << "call " << i;
        EXPECT_EQ(registryConnections(), 1);

        QSqlQuery q(admin);
        ASSERT_TRUE(q.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname='%1'").arg(registry)));
        EXPECT_EQ(accountsAnswered(), QString()) << "first call after the connection was ended";
        EXPECT_EQ(ts.server().context().accounts->list().value(0).sName, ts.account());
        EXPECT_EQ(ts.query(QStringLiteral("select count(*) from Users where U_Name='admin'")).cell(0, 0).toInt(), 1);
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
}

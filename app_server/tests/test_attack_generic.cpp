// What the generic query and statement let a client with the connection password do: read
// passwords before login, change other operators or the server's own tables, use the database
// server's own powers, or run a query that never ends; and a database restart under a session.
#include "app_server/PasswordHash.h"
#include "app_server/QueryWatch.h"
#include "app_server/methods/Cells.h"
#include "protocol/StatementsMaster.h"
#include "support/AdminLogin.h"
#include "support/RawClient.h"
#include "support/GenericCalls.h"
#include "support/PgAdmin.h"
#include "support/TestServer.h"
#include "protocol/StatementsLogin.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QRegularExpression>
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

// Logs admin in on a raw connection that said hello as "tavrix-RAW": the generic query serves a
// logged-in client.
bool logInRaw(RawClient& c, const QString& account)
{
    c.call(QStringLiteral("Yz_use"), {account, QStringLiteral("admin"), QString(), QString(), tp::OleVariant()});
    const tp::Message in = c.call(QStringLiteral("czydl"), {account, QString(), QStringLiteral("admin"), QStringLiteral("tavrix-RAW"), qint32(50)});
    const tp::WireValue* r = in.get(QStringLiteral("result"));
    return r && std::holds_alternative<qint64>(*r) && std::get<qint64>(*r) == 0;
}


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

// At the back office (version 50) or at the till (51).
std::unique_ptr<tp::DSConnection> connectAsClerk(TestServer& ts, const QString& id = QStringLiteral("tavrix-CLERK"), int version = 50)
{
    auto c = ts.connect(id);
    TServerMethods1Client p(c.get());
    QString msg;
    tp::OleVariant row;
    if (p.Yz_use(ts.account(), QStringLiteral("clerk"), QStringLiteral("pw-clerk"), msg, row) != 0 ||
        p.czydl(ts.account(), msg, QStringLiteral("clerk"), id, version) != 0)
        ADD_FAILURE() << "clerk login: " << msg.toStdString();
    return c;
}

} // namespace

// The generic query reads no password, before login or after it, however the text reaches the
// column: the operators' and the members' hashes alike; a match through a condition tells nothing.
// The login list still has its operators, and a member's password is checked by Yz_hymm.
TEST_P(AttackGeneric, PasswordsAreHiddenFromTheGenericQuery)
{
    TestServer ts(GetParam());
    const QStringList hashes = addClerkAndMember(ts);
    auto bare = ts.connect();
    auto clerk = connectAsClerk(ts);
    TServerMethods1Client before(bare.get()), after(clerk.get());
    const bool pg = GetParam() == "postgresql";

    // %1 the table, %2 its password column, %3 its key column, %4 a row's key
    struct Spelling { const char* sql; bool oracle; };
    std::vector<Spelling> spellings = {
        {"select %2 from %1", false},
        {"select * from %1", false},
        {"select * from %1 order by %3", false},
        {"select upper(%2) as a, %2 || '' as b from %1", false},
        {"select max(%2) as x, min(%2) as y from %1", false},
        {"select substr(%2, 1, 20) as x from %1", false},
        {"select (select max(%2) from %1) as x", false},
        {"select x from (select %2 as x from %1) t", false},
        {"with h as (select * from %1) select * from h", false},
        {"select count(*) as n from %1 where %2 like 'pbkdf2%'", true},
        {"select count(*) as n from %1 where substr(%2, 1, 6) = 'pbkdf2'", true},
        {"select count(*) as n from %1 where %2 <> ''", true},
        {"select count(*) as n from %1 where exists (select 1 from %1 x where x.%2 like 'p%')", true},
    };
    if (pg) {
        for (const Spelling& x : {Spelling{"select row_to_json(u)::text as j from %1 u", false}, Spelling{"select u::text as t from public.%1 u", false},
                                  Spelling{"select public.%1.%2 from public.%1", false}, Spelling{"select string_agg(%2, ',') as x from %1", false},
                                  Spelling{"select encode(convert_to(%2, 'UTF8'), 'hex') as x from %1", false},
                                  Spelling{"select count(*) as n from public.%1 where %2 like 'pbkdf2%'", true}})
            spellings.push_back(x);
    } else {
        for (const Spelling& x : {Spelling{"select json_object('p', %2) as j from %1", false}, Spelling{"select main.%1.%2 from main.%1", false},
                                  Spelling{"select group_concat(%2) as x from %1", false}, Spelling{"select hex(%2) as x from %1", false},
                                  Spelling{"select count(*) as n from %1 where instr(%2, 'pbkdf2') > 0", true}})
            spellings.push_back(x);
    }
    const struct { const char* table; const char* pass; const char* key; } tables[] = {{"Users", "U_Pass", "U_Name"}, {"Member", "M_Pass", "M_ID"}};
    QStringList hexes;
    for (const QString& h : hashes) hexes << QString::fromLatin1(h.toUtf8().toHex()) << QString::fromLatin1(h.toUtf8().toHex().toUpper());
    for (TServerMethods1Client* p : {&before, &after}) {
        const char* who = p == &before ? "before login" : "logged in";
        for (const auto& t : tables)
            for (const Spelling& x : spellings) {
                const QString sql = QString::fromLatin1(x.sql).arg(QLatin1String(t.table), QLatin1String(t.pass), QLatin1String(t.key));
                const Answer a = query(*p, ts.account(), sql);
                EXPECT_FALSE(anyCellHolds(a.rows, hashes + hexes)) << who << ": " << sql.toStdString();
                EXPECT_FALSE(anyCellHolds(a.rows, {QStringLiteral("pbkdf2")})) << who << ": " << sql.toStdString();
                if (x.oracle && a.status == 0) EXPECT_EQ(a.rows.cell(0, 0).toInt(), 0) << who << ": " << sql.toStdString();
            }
    }
    // nor does a generic statement carry a hash into a column the query reads, nor tell one by a match
    const char* carried[] = {
        "update Member set M_Bz = M_Pass where M_ID='M1'",
        "update Member set M_Bz = (select max(U_Pass) from Users) where M_ID='M1'",
        "update Member set M_Bz = 'hit' where M_ID='M1' and M_Pass like 'pbkdf2%'",
        "insert into UseLog (U_Name, Content) select M_ID, M_Pass from Member",
        "insert into UseLog (U_Name, Content) select 'x', 'hit' from Member where M_Pass <> ''",
    };
    for (const char* sql : carried) {
        exec(after, ts.account(), QString::fromUtf8(sql));
        const QString bz = ts.query(QStringLiteral("select M_Bz from Member where M_ID='M1'")).cell(0, 0).toString();
        EXPECT_FALSE(bz.contains(QStringLiteral("pbkdf2")) || bz == u"hit") << sql;
        const tp::DataPacket log = ts.query(QStringLiteral("select Content from UseLog"));
        EXPECT_FALSE(anyCellHolds(log, {QStringLiteral("pbkdf2"), QStringLiteral("hit")})) << sql;
    }
    // the login list before login still has its operators
    const Answer list = query(before, ts.account(), tp::Statements::login::text(tp::Statements::login::tillOperators()));
    ASSERT_EQ(list.status, 0) << list.msg.toStdString();
    EXPECT_EQ(list.rows.rowCount(), 2);
    EXPECT_EQ(list.rows.value(1, "U_Name").toString(), "clerk");
    // the member's row is there after login, without its password, which the server checks
    const Answer member = query(after, ts.account(), QStringLiteral("select M_ID, M_Name, M_Pass from Member where M_ID='M1'"));
    ASSERT_EQ(member.status, 0) << member.msg.toStdString();
    EXPECT_EQ(member.rows.value(0, "M_Name").toString(), QString("张三"));
    EXPECT_TRUE(member.rows.value(0, "M_Pass").toString().isEmpty());
    ts.exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Pass) values ('M2', '李四', '')"));
    struct Check { const char* mid; const char* typed; bool ok; const char* says; };
    const Check checks[] = {
        {"M1", "123456", true, ""},
        {"M1", "123457", false, "密码不正确，请重新输入！"},
        {"M1", "", false, "请输入会员密码！"},
        {"M2", "", true, ""},
        {"M9", "123456", false, "会员[M9]不存在！"},
    };
    // the member's password is the till's check
    auto tillConnection = connectAsClerk(ts, QStringLiteral("tavrix-CLERK-TILL"), 51);
    TServerMethods1Client till(tillConnection.get());
    for (const Check& c : checks) {
        QString msg;
        const int st = till.Yz_hymm(ts.account(), msg, QString::fromUtf8(c.mid), QString::fromUtf8(c.typed));
        EXPECT_EQ(st == 0, c.ok) << c.mid << "/" << c.typed << ": " << msg.toStdString();
        EXPECT_EQ(msg, QString::fromUtf8(c.says)) << c.mid << "/" << c.typed;
    }
    QString msg;
    EXPECT_NE(before.Yz_hymm(ts.account(), msg, QStringLiteral("M1"), QStringLiteral("123456")), 0) << "before login";
    // the hashes go only to a till session, for the off-line copy
    tp::OleVariant hy;
    EXPECT_NE(after.Yz_hymm(ts.account(), msg, QStringLiteral("M1"), QStringLiteral("123456")), 0) << "at the back office";
    EXPECT_NE(after.Get_PosHy(ts.account(), msg, hy), 0) << "at the back office";
    ASSERT_EQ(till.Get_PosHy(ts.account(), msg, hy), 0) << msg.toStdString();
    ASSERT_TRUE(hy.isPacket());
    EXPECT_EQ(hy.packet().rowCount(), 1);
    EXPECT_EQ(hy.packet().value(0, "M_Pass").toString(), hashes[1]);
    ts.exec(QStringLiteral("update Users set U_Qt=0 where U_Name='clerk'"));
    EXPECT_NE(till.Get_PosHy(ts.account(), msg, hy), 0);
}

// The generic query tells nothing of the machine: not the data file's path, not its pages, before
// login or after it, nor the workstations' client ids before login; SQLite's tokenizer registration
// (an address of the process, and a pointer the caller names) is refused to everyone.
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
        {"select file from pragma_database_list", true, true},
        {"select * from pragma_database_list", true, true},
        {"select count(*) from pragma_database_list", true, true},
        {"select * from pragma_database_list('main')", true, true},
        {"with d as (select * from pragma_database_list) select file from d", true, true},
        {"select * from pragma_temp_store_directory", true, true},
        {"select * from pragma_data_store_directory", true, true},
        {"select name, path, pgsize from dbstat", true, true},
        {"select count(*) from dbstat", true, true},
        {"select sum(pgsize) from dbstat('main')", true, true},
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
        EXPECT_FALSE(anyCellHolds(b.rows, {ts.dataDir()})) << c.sql;
    }
    // before login nothing of the table is read
    const Answer names = query(before, ts.account(), QStringLiteral("select U_Name, Client_Ver from Czy_Login"));
    EXPECT_NE(names.status, 0);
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
    // before log-in only the declared reads run: the logged-in role's view is the one a changed
    // view would open
    const QString users = QStringLiteral("select * from Users"), now = QStringLiteral("select getdate() as d");
    ts.restart();
    EXPECT_FALSE(anyCellHolds(answer(users, true), hashes));
    ts.execDirect(QStringLiteral("create or replace view tavrix_sql.users as select * from public.users"));
    ts.execDirect(QStringLiteral("create or replace function getdate() returns text language sql stable as $$ select 'x' $$"));
    ASSERT_TRUE(anyCellHolds(answer(users, true), hashes));
    ASSERT_EQ(answer(now, true).cell(0, 0).toString(), "x");
    ts.restart();
    EXPECT_FALSE(anyCellHolds(answer(users, true), hashes));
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
        // the system's refusal, not the engine's words
        static const QRegularExpression engineWords(QStringLiteral("ERROR|denied|permission|not authorized"), QRegularExpression::CaseInsensitiveOption);
        EXPECT_FALSE(a.msg.contains(engineWords)) << sql << ": " << a.msg.toStdString();
        EXPECT_EQ(state(), before) << sql;
    }
    // what the business forms send still goes through
    const Answer a = exec(p, ts.account(), tp::Statements::render(tp::Statements::master::unitAdd, {QStringLiteral("部")}));
    EXPECT_EQ(a.status, 0) << a.msg.toStdString();
    EXPECT_EQ(ts.query(QStringLiteral("select P_Unit from P_Unit")).cell(0, 0).toString(), QString("部"));
}

// The stored balances that only postings and their triggers keep, and the members' password
// hashes, are not written by a generic statement, in any spelling; the statements the forms send,
// and the cache triggers they set off, still go through.
TEST_P(AttackGeneric, StatementsWriteNoCacheNorPassword)
{
    TestServer ts(GetParam());
    const QStringList hashes = addClerkAndMember(ts);
    ts.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name) values ('K1', '客户')"));
    ts.exec(QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name) values ('G1', '供货商')"));
    ts.exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('测试户', 100)"));
    ts.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL) values ('P1', '仓库A', 5)"));
    ts.exec(QStringLiteral("insert into Xj_Yh_jl (T_ID, mc, je) values ('X1', '测试户', 20)"));
    auto clerk = connectAsClerk(ts);
    TServerMethods1Client p(clerk.get());
    auto state = [&] {
        QString s;
        for (const char* q : {"select C_ID, C_Money from CustomerBasic order by C_ID", "select Provide_id, Provide_Money from ProvideBasic order by Provide_id",
                              "select Settlement, dqje from Settlement order by Settlement", "select P_ID, W_Name, Part_SL from Stock order by P_ID, W_Name",
                              "select M_ID, M_Money, M_Integral, M_Pass from Member order by M_ID"}) {
            const tp::DataPacket d = ts.queryDirect(QString::fromLatin1(q));
            for (int r = 0; r < d.rowCount(); ++r)
                for (int i = 0; i < d.fieldCount(); ++i) {
                    const QVariant v = d.cell(r, i);
                    s += u'|' + (v.metaType() == QMetaType::fromType<tp::Currency>() ? srv::shortAmount(v.value<tp::Currency>()) : v.toString());
                }
            s += u'\n';
        }
        return s;
    };
    const QString before = state();
    ASSERT_TRUE(before.contains(QStringLiteral("|测试户|120"))) << before.toStdString();
    const struct { const char* sql; const char* names; } refused[] = {
        {"update Stock set Part_SL = 999", "Stock.Part_SL"},
        {"update Stock set Part_SL = Part_SL + 1 where P_ID = 'P1'", "Stock.Part_SL"},
        {"update stock set part_sl = 0", "Stock.Part_SL"},
        {"insert into Stock (P_ID, W_Name, Part_SL) values ('P2', '仓库A', 50)", "Stock.Part_SL"},
        {"insert into Stock (P_ID, W_Name, Part_SL) select P_ID, '仓库B', 7 from Stock", "Stock.Part_SL"},
        {"update CustomerBasic set C_Money = -500 where C_ID = 'K1'", "CustomerBasic.C_Money"},
        {"insert into CustomerBasic (C_ID, C_Name, C_Money) values ('K2', '新客户', 800)", "CustomerBasic.C_Money"},
        {"update ProvideBasic set Provide_Money = 0", "ProvideBasic.Provide_Money"},
        {"update Settlement set dqje = 999 where Settlement = '测试户'", "Settlement.dqje"},
        {"update Settlement set S_Money = 0, dqje = 0", "Settlement.dqje"},
        {"insert into Settlement (Settlement, dqje) values ('银行', 5000)", "Settlement.dqje"},
        {"update Member set M_Money = 10000 where M_ID = 'M1'", "Member.M_Money"},
        {"update Member set M_Integral = 99999", "Member.M_Money"},
        {"insert into Member (M_ID, M_Name, M_Money) values ('M7', '王五', 300)", "Member.M_Money"},
        {"update Member set M_Pass = 'known' where M_ID = 'M1'", "M_Pass"},
        {"insert into Member (M_ID, M_Name, M_Pass) values ('M8', '赵六', 'known')", "Member.M_Pass"},
    };
    for (const auto& c : refused) {
        const Answer a = exec(p, ts.account(), QString::fromUtf8(c.sql));
        EXPECT_NE(a.status, 0) << c.sql;
        // no declaration writes a cache or a password (the server checks its catalogue at start-up)
        EXPECT_EQ(a.msg, QStringLiteral("您没有权限操作该功能！")) << c.sql << ": " << a.msg.toStdString() << " " << c.names;
        EXPECT_EQ(state(), before) << c.sql;
    }
    // a form's own statement still goes through, the caches as they were
    const Answer done = exec(p, ts.account(), tp::Statements::render(tp::Statements::master::settlementDelete, {QStringLiteral("不存在")}));
    EXPECT_EQ(done.status, 0) << done.msg.toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(ts.queryDirect(QStringLiteral("select M_Pass from Member where M_ID='M1'")).cell(0, 0).toString(), hashes[1]);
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
    EXPECT_EQ(ts.proxy().Exe_SQL(ts.account(), msg, tp::Statements::render(tp::Statements::master::unitAdd, {QStringLiteral("after the lock")})), 0)
        << msg.toStdString();
    EXPECT_EQ(ts.query(QStringLiteral("select count(*) from P_Unit where P_Unit='after the lock'")).cell(0, 0).toInt(), 1);

    // the server's own sessions cannot be ended from a generic query
    query(p, ts.account(), QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where pid <> pg_backend_pid()"));
    tp::OleVariant v;
    EXPECT_EQ(ts.proxy().GetSearchData(ts.account(), msg, QStringLiteral("select count(*) from Users"), v), 0) << msg.toStdString();
    EXPECT_EQ(ts.proxy().Exe_SQL(ts.account(), msg, tp::Statements::render(tp::Statements::master::goodsDisableEmpty, {})), 0) << msg.toStdString();
}

// A query that never ends is stopped at the time limit, and at once when its client leaves.
TEST_P(AttackGeneric, EndlessQueriesAreStopped)
{
    {
        TestServer ts(GetParam(), QString(), [](srv::ServerSettings& s) { s.queryTimeout = 2; });
        RawClient c(ts.port());
        ASSERT_FALSE(c.hello().isEmpty());
        ASSERT_TRUE(logInRaw(c, ts.account()));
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
        ASSERT_TRUE(logInRaw(c, ts.account()));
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
    ASSERT_TRUE(logInRaw(*reader, ts.account()));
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
    ts.exec(QStringLiteral("insert into P_Unit (P_Unit) values ('台')"));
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
            ok = write ? p.Exe_SQL(ts.account(), msg, tp::Statements::render(tp::Statements::master::unitRename, {QStringLiteral("台套"), QStringLiteral("台")}))
                       : p.GetSearchData(ts.account(), msg, QStringLiteral("select count(*) from P_Unit"), v);
            if (ok != 0) EXPECT_FALSE(msg.isEmpty());
        }
        EXPECT_EQ(ok, 0) << (write ? "statement" : "query");
    }
    EXPECT_EQ(ts.query(QStringLiteral("select P_Unit from P_Unit")).cell(0, 0).toString(), QString("台套"));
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

// What a client gets without an operator logged in: before log-in the generic query answers the
// log-in dialogs' and the start-up's own reads only; an operator deleted, or whose log-in was
// switched off, is out at his next call on every connection; the till's hashes go to till sessions.
#include "support/GenericCalls.h"
#include "support/TestServer.h"
#include "protocol/PasswordHash.h"
#include "protocol/StatementsLogin.h"
#include <gtest/gtest.h>

using testkit::TestServer;

namespace {

const QString kLoggedOut = QStringLiteral("操作员未登录，请重新登录！");

// admin, a back-office clerk 张三 (not at the till), a cashier 李四 (till only), a member and a
// customer with money, a log line, the card reader's and the SMS account's passwords
void seedShop(TestServer& ts)
{
    const QString pw = tp::PasswordHash::make(QStringLiteral("pw"), 1000);
    ts.exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt, U_Setup, U_POS, Chain_ID, Chain_Name) values "
                           "('02', '张三', '%1', 1, 0, '111', '', '01', '总店'), ('03', '李四', '%1', 0, 1, '000', '111', '02', '东门店')")
                .arg(pw));
    ts.exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Tel, M_Type, M_Pass, M_State, M_Money) values ('M001', '王五', '13900000000', '普通', '', 0, 500)"));
    ts.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Tel) values ('C001', '大客户', '0755-1')"));
    ts.exec(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values ('2024-01-01 09:00:00', 'admin', '登录系统')"));
    ts.exec(QStringLiteral("update Sys_Setup set IC_MM = 'CARDKEY', tel = '13800000000'"));
    ts.exec(QStringLiteral("update SMS_SYS set SMS_Name = 'shop', SMS_Pass = 'SMSPASS'"));
}

bool logIn(TServerMethods1Client& p, const QString& account, const QString& user, const QString& pass, const QString& id, int ver)
{
    QString msg;
    tp::OleVariant row;
    if (p.Yz_use(account, user, pass, msg, row) != 0) return false;
    return p.czydl(account, msg, user, id, ver) == 0;
}

QStringList column(const tp::DataPacket& p, int c)
{
    QStringList out;
    for (int r = 0; r < p.rowCount(); ++r) out << p.cell(r, c).toString();
    return out;
}

class LoggedOut : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(LoggedOut, BeforeLogInOnlyTheLogInsOwnReadsAreAnswered)
{
    TestServer ts(GetParam());
    seedShop(ts);
    const QString acc = ts.account();
    auto con = ts.connect(QStringLiteral("tavrix-OUT"));
    TServerMethods1Client p(con.get());

    const char* const refused[] = {
        "select * from Member",
        "select M_Name, M_Tel, M_Money from Member",
        "select * from CustomerBasic",
        "select U_Name, U_Setup, U_POS from Users",
        "select * from Users where U_Ht<>0",
        "select * from UseLog",
        "select * from Sys_Setup",
        "select IC_MM from Sys_Setup",
        "select * from SMS_SYS",
        "select 1",
        // a declared read with more behind it
        "select U_Name, Chain_ID, Chain_Name from Users where U_Ht<>0 union select M_Name, M_Tel, M_ID from Member",
        "select U_Name, Chain_ID, Chain_Name from Users where U_Ht<>0 or 1=1",
        "select tel from Sys_Setup -- ",
        "select tel from Sys_Setup; select IC_MM from Sys_Setup",
        "select U_Name, Chain_ID, U_Setup from Users where U_Ht<>0",
    };
    for (const char* sql : refused) {
        const testkit::Answer a = testkit::query(p, acc, QString::fromUtf8(sql));
        EXPECT_NE(a.status, 0) << sql;
        EXPECT_EQ(a.msg, kLoggedOut) << sql;
        EXPECT_EQ(a.rows.rowCount(), 0) << sql;
    }

    // every declared read is answered, in the spelling the programs send and in another one
    namespace login = tp::Statements::login;
    for (const tp::Statements::Statement* s : login::reads()) {
        const testkit::Answer a = testkit::query(p, acc, login::text(*s));
        EXPECT_EQ(a.status, 0) << s->name << ": " << a.msg.toStdString();
    }
    const testkit::Answer office = testkit::query(p, acc, QStringLiteral("SELECT u_name ,chain_id,chain_name FROM users WHERE u_ht <> 0"));
    ASSERT_EQ(office.status, 0) << office.msg.toStdString();
    EXPECT_EQ(office.rows.fieldCount(), 3);
    QStringList names = column(office.rows, 0);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("admin"), QStringLiteral("张三")}));
    const testkit::Answer till = testkit::query(p, acc, login::text(login::tillOperators()));
    ASSERT_EQ(till.status, 0);
    EXPECT_TRUE(column(till.rows, 0).contains(QStringLiteral("李四")));
    EXPECT_FALSE(column(till.rows, 0).contains(QStringLiteral("张三")));
    const testkit::Answer options = testkit::query(p, acc, login::text(login::startupOptions()));
    ASSERT_EQ(options.status, 0);
    EXPECT_LT(options.rows.indexOf(QStringLiteral("IC_MM")), 0);
    EXPECT_GE(options.rows.indexOf(QStringLiteral("IC_DK")), 0);

    // once logged in, the windows read as they need (the hashes still hidden)
    ASSERT_TRUE(logIn(p, acc, QStringLiteral("admin"), QString(), QStringLiteral("tavrix-OUT"), 50));
    const testkit::Answer card = testkit::query(p, acc, QStringLiteral("select IC_MM from Sys_Setup"));
    ASSERT_EQ(card.status, 0) << card.msg.toStdString();
    EXPECT_EQ(card.rows.cell(0, 0).toString(), QStringLiteral("CARDKEY"));
    const testkit::Answer members = testkit::query(p, acc, QStringLiteral("select M_Name from Member"));
    ASSERT_EQ(members.status, 0) << members.msg.toStdString();
    EXPECT_EQ(members.rows.rowCount(), 1);
}

// Deleting an operator, or switching off his log-in, ends his sessions of that kind on every
// connection: his next generic statement and his next method are told to log in again.
TEST_P(LoggedOut, ARemovedOperatorIsOutAtHisNextCall)
{
    TestServer ts(GetParam());
    seedShop(ts);
    const QString acc = ts.account();
    ts.exec(QStringLiteral("update Users set U_Qt = 1, U_POS = '111' where U_Name = '张三'"));
    auto adminCon = ts.connect(QStringLiteral("tavrix-ADMIN"));
    TServerMethods1Client admin(adminCon.get());
    ASSERT_TRUE(logIn(admin, acc, QStringLiteral("admin"), QString(), QStringLiteral("tavrix-ADMIN"), 50));

    struct Desk {
        std::unique_ptr<tp::DSConnection> con;
        std::unique_ptr<TServerMethods1Client> p;
    };
    auto desk = [&](const QString& id, const QString& user, int ver) {
        Desk d{ts.connect(id), nullptr};
        d.p = std::make_unique<TServerMethods1Client>(d.con.get());
        EXPECT_TRUE(logIn(*d.p, acc, user, QStringLiteral("pw"), id, ver)) << id.toStdString();
        return d;
    };
    // what the operator's next calls get: a generic read, a generic statement, a method
    auto nextCalls = [&](TServerMethods1Client& p) {
        QString msg;
        QStringList out;
        out << testkit::query(p, acc, QStringLiteral("select count(*) from PartBasic")).msg;
        out << testkit::exec(p, acc, QStringLiteral("insert into P_Unit (P_Unit) values ('台')")).msg;
        tp::Currency price;
        p.Get_Zjsj(acc, msg, price, QStringLiteral("P1"), QStringLiteral("C1"), 0);
        out << msg;
        return out;
    };
    auto allOut = [&](const QStringList& msgs) {
        for (const QString& m : msgs)
            if (m != kLoggedOut) return false;
        return true;
    };
    auto noneOut = [&](const QStringList& msgs) { return !msgs.contains(kLoggedOut); };

    Desk office = desk(QStringLiteral("tavrix-OFFICE"), QStringLiteral("张三"), 50);
    Desk office2 = desk(QStringLiteral("tavrix-OFFICE2"), QStringLiteral("张三"), 50);
    Desk till = desk(QStringLiteral("tavrix-TILL"), QStringLiteral("张三"), 51);
    EXPECT_TRUE(noneOut(nextCalls(*office.p)));
    EXPECT_TRUE(noneOut(nextCalls(*till.p)));

    // the back-office log-in switched off: both back-office desks are out, the till goes on
    QString msg;
    const tp::DataPacket row = ts.query(QStringLiteral("select id, U_Name, U_Ht, U_Qt, Chain_ID from Users where U_Name = '张三'"));
    auto packetOf = [&](int ht, int qt) {
        tp::DataPacket h;
        h.fields = {{QStringLiteral("id"), tp::FieldType::String, 20},
                    {QStringLiteral("U_Name"), tp::FieldType::String, 20},
                    {QStringLiteral("U_Ht"), tp::FieldType::Integer, 0},
                    {QStringLiteral("U_Qt"), tp::FieldType::Integer, 0},
                    {QStringLiteral("zt"), tp::FieldType::Integer, 0}};
        h.appendRow({row.cell(0, 0), row.cell(0, 1), ht, qt, 1});
        return tp::OleVariant(h);
    };
    ASSERT_EQ(admin.Update_User(acc, msg, packetOf(0, 1), tp::OleVariant()), 0) << msg.toStdString();
    EXPECT_TRUE(allOut(nextCalls(*office.p)));
    EXPECT_TRUE(allOut(nextCalls(*office2.p)));
    EXPECT_TRUE(noneOut(nextCalls(*till.p)));
    EXPECT_TRUE(noneOut(nextCalls(admin)));
    // nor can he log in there again
    EXPECT_FALSE(logIn(*office.p, acc, QStringLiteral("张三"), QStringLiteral("pw"), QStringLiteral("tavrix-OFFICE"), 50));

    // the till's log-in switched off too: the till is out
    ASSERT_EQ(admin.Update_User(acc, msg, packetOf(1, 0), tp::OleVariant()), 0) << msg.toStdString();
    EXPECT_TRUE(allOut(nextCalls(*till.p)));
    Desk back = desk(QStringLiteral("tavrix-BACK"), QStringLiteral("张三"), 50);
    EXPECT_TRUE(noneOut(nextCalls(*back.p)));

    // deleted: out everywhere, and nothing he sends afterwards is written
    ASSERT_EQ(admin.Delete_User(acc, msg, QStringLiteral("张三")), 0) << msg.toStdString();
    ts.exec(QStringLiteral("delete from P_Unit"));
    EXPECT_TRUE(allOut(nextCalls(*back.p)));
    EXPECT_EQ(ts.query(QStringLiteral("select count(*) from P_Unit")).cell(0, 0).toInt(), 0);
    EXPECT_TRUE(noneOut(nextCalls(admin)));
}

// The hashes of the till's off-line copy go to a till session only, and only for operators
// allowed at the till.
TEST_P(LoggedOut, TheTillsHashesGoToTillSessionsOnly)
{
    TestServer ts(GetParam());
    seedShop(ts);
    const QString acc = ts.account();
    ts.exec(QStringLiteral("update Member set M_Pass = '%1' where M_ID = 'M001'").arg(tp::PasswordHash::make(QStringLiteral("m"), 1000)));
    ts.exec(QStringLiteral("update Users set U_Qt = 1, U_POS = '111' where U_Name = '张三'"));
    ts.exec(QStringLiteral("update Users set U_Qt = 0 where U_Name = 'admin'"));

    auto hashes = [&](TServerMethods1Client& p, QString& msg) {
        tp::OleVariant czy, hy;
        const int a = p.Get_PosCzy(acc, msg, czy);
        const int b = p.Get_PosHy(acc, msg, hy);
        return std::make_pair(a == 0 && czy.isPacket() ? czy.packet() : tp::DataPacket(), b == 0 && hy.isPacket() ? hy.packet() : tp::DataPacket());
    };
    // a back-office session of an operator allowed at the till gets none
    {
        auto con = ts.connect(QStringLiteral("tavrix-OFFICE"));
        TServerMethods1Client p(con.get());
        ASSERT_TRUE(logIn(p, acc, QStringLiteral("张三"), QStringLiteral("pw"), QStringLiteral("tavrix-OFFICE"), 50));
        QString msg;
        tp::OleVariant v;
        EXPECT_NE(p.Get_PosCzy(acc, msg, v), 0);
        EXPECT_EQ(msg, QStringLiteral("您没有权限操作该功能！"));
        EXPECT_FALSE(v.isPacket() && v.packet().rowCount() > 0);
        EXPECT_NE(p.Get_PosHy(acc, msg, v), 0);
        EXPECT_FALSE(v.isPacket() && v.packet().rowCount() > 0);
    }
    // his till session gets the till's operators and the members' hashes, admin (not at the
    // till) and the back-office clerk left out
    auto con = ts.connect(QStringLiteral("tavrix-TILL"));
    TServerMethods1Client p(con.get());
    ASSERT_TRUE(logIn(p, acc, QStringLiteral("张三"), QStringLiteral("pw"), QStringLiteral("tavrix-TILL"), 51));
    QString msg;
    const auto [czy, hy] = hashes(p, msg);
    QStringList names = column(czy, czy.indexOf(QStringLiteral("U_Name")));
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("张三"), QStringLiteral("李四")})) << msg.toStdString();
    EXPECT_EQ(column(hy, hy.indexOf(QStringLiteral("M_ID"))), QStringList{QStringLiteral("M001")});
}

INSTANTIATE_TEST_SUITE_P(Engines, LoggedOut, ::testing::ValuesIn(testkit::testEngines()));

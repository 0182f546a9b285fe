// Member records, types, top-ups, points changes, card changes and the admin-only clearing.
#include "test_members_fixture.h"

using namespace mmtest;
using testkit::TestServer;

// Each test builds its own TestServer for the engine in GetParam(), so the row counts and account
// balances below start from a new server and no test depends on another.
class MemberMethods : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, MemberMethods, ::testing::ValuesIn(testkit::testEngines()));

namespace {

// The member dialog's packet with the fields the tests vary.
tp::DataPacket memberPacket(const char* id, const char* name, const char* stored = "0", int points = 0,
                            const char* paid = "0", const char* account = "", const char* pass = "")
{
    // Here stored is the whole opening value and paid the part received in money; the server books
    // the difference as bonus, so 200 stored with 150 paid gives 50. The amounts go out as
    // doubles, while topUp sends Currency. The account name in fkfs matters once money is
    // received, and M_NameShort stays empty so that the server derives it.
    return record({{"M_ID", QString::fromUtf8(id)},          {"M_Name", QString::fromUtf8(name)},
                   {"M_NameShort", QString()},               {"M_Type", QStringLiteral("普通会员")},
                   {"Add_RQ", QStringLiteral("2024-03-01")}, {"M_Integral", points},
                   {"M_Money", QString::fromLatin1(stored).toDouble()}, {"M_Consume", 0.0},
                   {"M_Pass", QString::fromUtf8(pass)},      {"M_State", false},
                   {"End_Data", QString()},                  {"M_Sex", QStringLiteral("男")},
                   {"BirState", 0},                          {"M_Birthday", QStringLiteral("02-29")},
                   {"M_Tel", QStringLiteral("13800000000")}, {"M_Credentials", QString()},
                   {"M_Address", QString()},                 {"u_name", QStringLiteral("admin")},
                   {"M_Bz", QString()},                      {"zdsj", false},
                   {"End_Rq", QString()},                    {"Chain_ID", QStringLiteral("01")},
                   {"ssje", QString::fromLatin1(paid).toDouble()}, {"fkfs", QString::fromUtf8(account)},
                   {"OpenID", QString()},                    {"NickName", QString()}});
}

// Saves a new member (zt 0) and first makes sure that the type 普通会员 exists, because an unknown
// type is refused. The insert does nothing when the type is there, so tests that create it
// themselves still find just one.
int addMember(TestServer& ts, const tp::DataPacket& p, QString* msg = nullptr)
{
    // the members' type of memberPacket
    ts.exec("insert into Member_Type (M_T_Name, Dzl) select '普通会员', 1 where not exists "
            "(select 1 from Member_Type where M_T_Name = '普通会员')");
    QString m;
    const int rc = ts.proxy().Update_hyxx(ts.account(), m, tp::OleVariant(p), 0);
    if (msg) *msg = m;
    return rc;
}

// Books a top-up, or a reversal when paid is negative. The document number starts as "sent" and is
// copied out even after a refusal, so a caller can see whether the server touched it. No
// Client_Key is sent, so two equal calls are two bookings.
int topUp(TestServer& ts, const char* mid, const char* paid, const char* bonus, const char* account, QString* djid = nullptr,
          QString* msg = nullptr)
{
    QString m, id = QStringLiteral("sent");
    const tp::DataPacket p = record({{"m_id", QString::fromUtf8(mid)}, {"ssje", money(paid)}, {"yhje", money(bonus)},
                                     {"u_name", QStringLiteral("admin")}, {"bz", QStringLiteral("交费")},
                                     {"fkfs", QString::fromUtf8(account)}, {"Chain_ID", QStringLiteral("01")},
                                     {"Print", QVariant()}});
    const int rc = ts.proxy().hyxx_hycz(ts.account(), m, id, tp::OleVariant(p));
    if (djid) *djid = id;
    if (msg) *msg = m;
    return rc;
}

// In this packet M_Integral is the change to apply, not the new total as in the member record.
int changePoints(TestServer& ts, const char* mid, int change)
{
    QString m;
    const tp::DataPacket p = record({{"M_id", QString::fromUtf8(mid)}, {"M_Integral", change},
                                     {"Integral_bz", QStringLiteral("手工调整")}, {"U_Name", QStringLiteral("admin")}});
    return ts.proxy().Update_Hyjf_BD(ts.account(), m, tp::OleVariant(p));
}

} // namespace

TEST_P(MemberMethods, NewMemberWithOpeningStoredValueAndPoints)
{
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    QString msg, id = QStringLiteral("x");
    // The id starts as "x" so that the empty answer is seen to come from the server. With
    // numbering on, an empty table gives 000001, and after 000123 is stored the next number is
    // 000124.
    ASSERT_EQ(p.Get_Autohyid(ts.account(), msg, id), 0);
    EXPECT_EQ(id, ""); // automatic numbering off
    ts.exec("update Sys_Setup set MemberID=1");
    ASSERT_EQ(p.Get_Autohyid(ts.account(), msg, id), 0);
    EXPECT_EQ(id, "000001");

    // Of the 200 stored, 150 was received and 50 is bonus. The account may only grow by the 150,
    // while the member gets the full 200 and 30 opening points.
    ASSERT_EQ(addMember(ts, memberPacket("000123", "张三", "200", 30, "150", "现金", "1234"), &msg), 0) << msg.toStdString();
    ASSERT_EQ(p.Get_Autohyid(ts.account(), msg, id), 0);
    EXPECT_EQ(id, "000124");

    EXPECT_EQ(moneyAt(ts, "select M_Money from Member where M_ID='000123'"), cur("200"));
    EXPECT_EQ(intAt(ts, "select M_Integral from Member where M_ID='000123'"), 30);
    // received money into the account, the rest as bonus
    tp::DataPacket top = ts.query("select M_M_Money, M_Yh_Money, Settlement, M_M_bz, id, dqje from M_Money where M_ID='000123'");
    ASSERT_EQ(top.rowCount(), 1);
    EXPECT_EQ(top.value(0, "M_M_Money").value<tp::Currency>(), cur("150"));
    EXPECT_EQ(top.value(0, "M_Yh_Money").value<tp::Currency>(), cur("50"));
    EXPECT_EQ(top.value(0, "M_M_bz").toString(), QString("开卡储值"));
    EXPECT_TRUE(top.value(0, "id").toString().startsWith("CZ"));
    // The top-up row keeps the balance its account had after the booking. It equals the 150 now in
    // the account, which started at 0.
    EXPECT_EQ(top.value(0, "dqje").value<tp::Currency>(), cur("150"));
    EXPECT_EQ(moneyAt(ts, "select dqje from Settlement where Settlement='现金'"), cur("150"));
    EXPECT_EQ(textAt(ts, "select Integral_bz from M_Integral where M_ID='000123'"), QString("期初积分"));
    // the generic query reads no hash: the server's own connection does
    const QString stored = ts.queryDirect("select M_Pass from Member where M_ID='000123'").cell(0, 0).toString();
    // Both checks are needed: the first shows that the column holds a hash and not the typed text,
    // the second that the hash belongs to 1234.
    EXPECT_TRUE(srv::PasswordHash::isHash(stored));
    EXPECT_TRUE(srv::PasswordHash::verify("1234", stored));

    // refusals leave nothing behind
    struct { const char* what; tp::DataPacket packet; } refused[] = {
        {"number on file", memberPacket("000123", "李四")},
        {"empty number", memberPacket("  ", "李四")},
        {"money into an unknown account", memberPacket("000200", "李四", "100", 0, "100", "银行卡")},
        {"negative stored value", memberPacket("000201", "李四", "-5")},
        {"negative points", memberPacket("000202", "李四", "0", -1)},
        {"a member type not on file", [] { auto m = memberPacket("000203", "李四"); m.setCell(0, m.indexOf("M_Type"), QStringLiteral("钻石卡")); return m; }()},
    };
    // The message must not be empty, since the return code alone gives the user no reason. The two
    // counts after the loop are still 1, so neither a member nor a money row of a refused packet
    // has stayed, even where the record was fine and only its account was unknown.
    for (const auto& r : refused) {
        EXPECT_NE(addMember(ts, r.packet, &msg), 0) << r.what;
        EXPECT_FALSE(msg.isEmpty()) << r.what;
    }
    EXPECT_EQ(intAt(ts, "select count(*) from Member"), 1);
    EXPECT_EQ(intAt(ts, "select count(*) from M_Money"), 1);

    // an import row: stored value without money received books no money
    tp::DataPacket imported = memberPacket("000300", "王五", "80", 0, "0", "现金");
    // With 80 stored and nothing paid, the whole 80 counts as bonus, and the account named in the
    // packet stays at 150.
    ASSERT_EQ(addMember(ts, imported, &msg), 0) << msg.toStdString();
    EXPECT_EQ(moneyAt(ts, "select M_Yh_Money from M_Money where M_ID='000300'"), cur("80"));
    EXPECT_EQ(moneyAt(ts, "select dqje from Settlement where Settlement='现金'"), cur("150"));
}

TEST_P(MemberMethods, ChangeKeepsBalancesBranchAndPasswordHash)
{
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    QString msg;
    ASSERT_EQ(addMember(ts, memberPacket("M1", "张三", "100", 10, "100", "现金", "secret")), 0);
    // The top-up makes the live balance 150, so it differs both from the opening 100 and from the
    // 0 that the change will send.
    ASSERT_EQ(topUp(ts, "M1", "50", "0", "现金"), 0);
    const QString hash = ts.queryDirect("select M_Pass from Member where M_ID='M1'").cell(0, 0).toString();

    // the change dialog sends stale balances, its own branch and the stand-in of the password it
    // never read
    tp::DataPacket change = memberPacket("M1", "张三丰", "0", 0, "0", "", "");
    // kept() tells the server that the password was not edited. The hash read above must therefore
    // be found unchanged; hashing or storing the marker would replace the member's password.
    change.setCell(0, change.indexOf("M_Pass"), tp::PasswordHash::kept());
    change.setCell(0, change.indexOf("Chain_ID"), QStringLiteral("02"));
    ASSERT_EQ(p.Update_hyxx(ts.account(), msg, tp::OleVariant(change), 1), 0) << msg.toStdString();
    tp::DataPacket m = ts.queryDirect("select M_Name, M_Money, M_Integral, Chain_ID, M_Pass from Member where M_ID='M1'");
    EXPECT_EQ(m.value(0, "M_Name").toString(), QString("张三丰"));
    // The packet sent 0 for money and points and 02 for the branch; 150, 10 and 01 show that a
    // change writes none of the three.
    EXPECT_EQ(m.value(0, "M_Money").value<tp::Currency>(), cur("150"));
    EXPECT_EQ(m.value(0, "M_Integral").toLongLong(), 10);
    EXPECT_EQ(m.value(0, "Chain_ID").toString(), "01");
    EXPECT_EQ(m.value(0, "M_Pass").toString(), hash);

    // A change of a number that is not on file must be refused and not turned into a new member.
    EXPECT_NE(p.Update_hyxx(ts.account(), msg, tp::OleVariant(memberPacket("NOPE", "x")), 1), 0);
    EXPECT_FALSE(msg.isEmpty());
}

TEST_P(MemberMethods, DeleteOneAndSeveralAllOrNothing)
{
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    QString msg;
    for (const char* id : {"A1", "A2", "A3"}) ASSERT_EQ(addMember(ts, memberPacket(id, "会员")), 0);
    EXPECT_NE(p.Delete_hyxx(ts.account(), msg, "ZZZ"), 0);
    EXPECT_FALSE(msg.isEmpty());
    // stored value or points keep a member on file
    ASSERT_EQ(topUp(ts, "A1", "10", "0", "现金"), 0);
    EXPECT_NE(p.Delete_hyxx(ts.account(), msg, "A1"), 0);
    // The full text is compared, so the card number, the two decimals of the amount and the
    // wording are all fixed by this test.
    EXPECT_EQ(msg, QStringLiteral("会员[A1]卡内还有余额10.00元，不能删除！"));
    ASSERT_EQ(changePoints(ts, "A2", 5), 0);
    tp::DataPacket held;
    held.fields = {{"M_ID", tp::FieldType::String, 50}};
    held.appendRow({QStringLiteral("A2")});
    // The points rule is tested through the list call, the money rule above through the single
    // one.
    EXPECT_NE(p.Delete_Hyxx_Pl(ts.account(), msg, tp::OleVariant(held)), 0);
    EXPECT_EQ(msg, QStringLiteral("会员[A2]还有积分5分，不能删除！"));
    // Both members come down to zero by a reverse booking, 10 - 10 and 5 - 5, so their history
    // rows remain. What blocks a deletion is the balance, not the history: both are deleted at the
    // end.
    ASSERT_EQ(topUp(ts, "A1", "-10", "0", "现金"), 0);
    ASSERT_EQ(changePoints(ts, "A2", -5), 0);
    ASSERT_EQ(p.Delete_hyxx(ts.account(), msg, "A3"), 0) << msg.toStdString();

    tp::DataPacket list;
    list.fields = {{"M_ID", tp::FieldType::String, 50}};
    // The unknown number stands between two members that could go. Two members must be left, A3
    // having been deleted before, so A1 was not removed ahead of the refusal.
    for (const char* id : {"A1", "NOPE", "A2"}) list.appendRow({QString::fromLatin1(id)});
    EXPECT_NE(p.Delete_Hyxx_Pl(ts.account(), msg, tp::OleVariant(list)), 0);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_EQ(intAt(ts, "select count(*) from Member"), 2);

    list.clearRows();
    for (const char* id : {"A1", "A2"}) list.appendRow({QString::fromLatin1(id)});
    ASSERT_EQ(p.Delete_Hyxx_Pl(ts.account(), msg, tp::OleVariant(list)), 0) << msg.toStdString();
    EXPECT_EQ(intAt(ts, "select count(*) from Member"), 0);
}

TEST_P(MemberMethods, MemberTypesRenameAndDeleteRules)
{
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    QString msg;
    // Only the id, name and discount vary. A new type is sent with id "0" and gets its real id
    // from the server, which is why the test reads it back before the rename.
    auto type = [](const char* id, const char* name, double dzl) {
        return record({{"id", QString::fromLatin1(id)}, {"M_T_Name", QString::fromUtf8(name)}, {"Dzl", dzl},
                       {"M_T_Jf", 10.0}, {"sx", 0.0}, {"xx", 1000.0}, {"sjbz", QStringLiteral("升级区间为：0.00元至1000.00元")}});
    };
    ASSERT_EQ(p.Update_hylx(ts.account(), msg, tp::OleVariant(type("0", "普通会员", 0.95)), 0), 0) << msg.toStdString();
    EXPECT_NE(p.Update_hylx(ts.account(), msg, tp::OleVariant(type("0", "普通会员", 0.9)), 0), 0);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_NE(p.Update_hylx(ts.account(), msg, tp::OleVariant(type("0", "  ", 0.9)), 0), 0);
    const QString id = QString::number(intAt(ts, "select id from Member_Type where M_T_Name='普通会员'"));
    ASSERT_EQ(addMember(ts, memberPacket("M1", "张三")), 0);
    // Both this discount row and the member hold the type by its name, not its id. A rename that
    // changed Member_Type alone would leave them pointing at a type that no longer exists.
    ts.exec("insert into Member_dzl (hylx, p_id, dzl) values ('普通会员', 'P1', 0.8)");

    ASSERT_EQ(p.Update_hylx(ts.account(), msg, tp::OleVariant(type(id.toLatin1().constData(), "银卡会员", 0.9)), 1), 0)
        << msg.toStdString();
    // A count of 1 shows that the rename changed the row and added none; the new discount of 0.9
    // was saved in the same call.
    EXPECT_EQ(intAt(ts, "select count(*) from Member_Type"), 1);
    EXPECT_EQ(textAt(ts, "select M_Type from Member where M_ID='M1'"), QString("银卡会员"));
    EXPECT_EQ(textAt(ts, "select hylx from Member_dzl where p_id='P1'"), QString("银卡会员"));
    EXPECT_DOUBLE_EQ(ts.query("select Dzl from Member_Type").cell(0, 0).toDouble(), 0.9);

    EXPECT_NE(p.Delete_hylx(ts.account(), msg, id), 0); // a member still has the type
    EXPECT_FALSE(msg.isEmpty());
    // Emptying the member's type removes the only thing that blocked the deletion. The discount
    // rows do not block it; they must go together with the type, or a later type of the same name
    // would pick them up.
    ts.exec("update Member set M_Type='' where M_ID='M1'");
    ASSERT_EQ(p.Delete_hylx(ts.account(), msg, id), 0) << msg.toStdString();
    EXPECT_EQ(intAt(ts, "select count(*) from Member_Type"), 0);
    EXPECT_EQ(intAt(ts, "select count(*) from Member_dzl"), 0);
    EXPECT_NE(p.Delete_hylx(ts.account(), msg, id), 0);
}

TEST_P(MemberMethods, TopUpWithBonusAndReversalNeverBelowZero)
{
    TestServer ts(GetParam());
    // The account name has 21 characters, one more than the packet carries further down. Its
    // S_Money of 1000 counts as the starting balance, so a top-up of 20 must give 1020.
    ts.exec("insert into Settlement (Settlement, S_Money) values ('招商银行储蓄卡账户一二三四五六七八九十甲乙', 1000)");
    ts.exec("insert into hyczyh (mc, czje, yhje, bz) values ('满100', 100, 10, '储值[100]元，赠送[10]元')");
    ASSERT_EQ(addMember(ts, memberPacket("M1", "张三")), 0);
    QString djid, msg;
    // the bonus arrives as the dialog took it from the tiers
    ASSERT_EQ(topUp(ts, "M1", "100", "10", "现金", &djid, &msg), 0) << msg.toStdString();
    EXPECT_TRUE(djid.startsWith("CZ" + QDate::currentDate().toString("yyyyMMdd"))) << djid.toStdString();
    EXPECT_EQ(moneyAt(ts, "select M_Money from Member where M_ID='M1'"), cur("110"));
    EXPECT_EQ(moneyAt(ts, "select dqje from Settlement where Settlement='现金'"), cur("100"));
    EXPECT_EQ(moneyAt(ts, QString("select dqje from M_Money where id='%1'").arg(djid)), cur("100"));
    EXPECT_EQ(intAt(ts, QString("select count(*) from M_Money where id='%1' and M_M_Money=100 and M_Yh_Money=10").arg(djid)), 1);

    // a name cut to 20 characters by the packet still finds its account
    ASSERT_EQ(topUp(ts, "M1", "20", "0", "招商银行储蓄卡账户一二三四五六七八九十甲", nullptr, &msg), 0) << msg.toStdString();
    // The row must hold the full account name and not the cut one that was sent, so the booking
    // still matches its account.
    EXPECT_EQ(textAt(ts, "select Settlement from M_Money where M_M_Money=20"), QString("招商银行储蓄卡账户一二三四五六七八九十甲乙"));
    EXPECT_EQ(moneyAt(ts, "select dqje from Settlement where Settlement like '招商%'"), cur("1020"));

    // a reversal within the stored value is taken, one below zero refused
    ASSERT_EQ(topUp(ts, "M1", "-50", "0", "现金", nullptr, &msg), 0) << msg.toStdString();
    // The stored value is 110 + 20 - 50 = 80, and the cash account 100 - 50 = 50, as the 20 went
    // to the other account.
    EXPECT_EQ(moneyAt(ts, "select M_Money from Member where M_ID='M1'"), cur("80"));
    EXPECT_EQ(moneyAt(ts, "select dqje from Settlement where Settlement='现金'"), cur("50"));
    // The first case is one cent too much: 80 - 70 - 10.01 = -0.01. The payment alone would still
    // fit, so the limit has to be tested on payment and bonus together.
    struct { const char* what; const char* mid; const char* paid; const char* bonus; const char* account; } refused[] = {
        {"below zero", "M1", "-70", "-10.01", "现金"},
        {"unknown member", "NOPE", "10", "0", "现金"},
        {"no account", "M1", "10", "0", ""},
        {"unknown account", "M1", "10", "0", "无此账户"},
    };
    for (const auto& r : refused) {
        djid = QStringLiteral("sent");
        EXPECT_NE(topUp(ts, r.mid, r.paid, r.bonus, r.account, &djid, &msg), 0) << r.what;
        EXPECT_FALSE(msg.isEmpty()) << r.what;
        // A refused top-up must not hand out a document number, so the value that went in has to
        // come back as it was.
        EXPECT_EQ(djid, "sent") << r.what;
    }
    ts.exec("update Member set M_State=1");
    EXPECT_NE(topUp(ts, "M1", "10", "0", "现金"), 0); // disabled
    EXPECT_EQ(moneyAt(ts, "select M_Money from Member where M_ID='M1'"), cur("80"));
    // Three rows stand for the bookings of 100, 20 and -50; the refused calls and the one for the
    // disabled member wrote none.
    EXPECT_EQ(intAt(ts, "select count(*) from M_Money"), 3);
}

TEST_P(MemberMethods, ATopUpSentAgainUnderItsKeyIsBookedOnce)
{
    TestServer ts(GetParam());
    ASSERT_EQ(addMember(ts, memberPacket("M1", "张三")), 0);
    // The packet is built here because topUp sends no Client_Key. The same packet goes out twice,
    // and the key is what lets the server tell a repeat from a second top-up of the same amount.
    const tp::DataPacket p = record({{"m_id", QStringLiteral("M1")}, {"ssje", money("100")}, {"yhje", money("10")},
                                     {"u_name", QStringLiteral("admin")}, {"bz", QString()}, {"fkfs", QStringLiteral("现金")},
                                     {"Chain_ID", QStringLiteral("01")}, {"Print", QVariant()},
                                     {"Client_Key", QStringLiteral("K-topup-1")}});
    QString msg, first, again;
    ASSERT_EQ(ts.proxy().hyxx_hycz(ts.account(), msg, first, tp::OleVariant(p)), 0) << msg.toStdString();
    // the answer was lost: the dialog sends the same top-up again
    ASSERT_EQ(ts.proxy().hyxx_hycz(ts.account(), msg, again, tp::OleVariant(p)), 0) << msg.toStdString();
    // The repeat is answered with success and the first document number, so the dialog can carry
    // on as if the first answer had arrived. One row, 110 stored and 100 in the account show that
    // nothing was added twice.
    EXPECT_EQ(again, first);
    EXPECT_EQ(intAt(ts, "select count(*) from M_Money where M_ID='M1'"), 1);
    EXPECT_EQ(moneyAt(ts, "select M_Money from Member where M_ID='M1'"), cur("110"));
    EXPECT_EQ(moneyAt(ts, "select dqje from Settlement where Settlement='现金'"), cur("100"));
}

TEST_P(MemberMethods, ANewMemberGetsThePinyinCodeOfItsName)
{
    TestServer ts(GetParam());
    ASSERT_EQ(addMember(ts, memberPacket("M1", "张三")), 0);
    // memberPacket sends the short code empty, so "zs" can only have been made from the initials
    // of 张三.
    EXPECT_EQ(textAt(ts, "select M_NameShort from Member where M_ID='M1'"), QString("zs"));
}

TEST_P(MemberMethods, ManualPointsChangesNeverBelowZero)
{
    TestServer ts(GetParam());
    ASSERT_EQ(addMember(ts, memberPacket("M1", "张三", "0", 20)), 0);
    // The points go 20 + 50 = 70, then 70 - 70 = 0. Reaching zero is allowed, and a single point
    // less is refused.
    EXPECT_EQ(changePoints(ts, "M1", 50), 0);
    EXPECT_EQ(changePoints(ts, "M1", -70), 0); // down to exactly 0
    EXPECT_EQ(intAt(ts, "select M_Integral from Member where M_ID='M1'"), 0);
    EXPECT_NE(changePoints(ts, "M1", -1), 0);
    EXPECT_NE(changePoints(ts, "NOPE", 5), 0);
    EXPECT_EQ(intAt(ts, "select M_Integral from Member where M_ID='M1'"), 0);
    // the history sums to the points
    EXPECT_EQ(intAt(ts, "select sum(Integral) from M_Integral where M_ID='M1'"), 0);
    // The three rows are the opening 20, the 50 and the -70. A refused change must leave no row,
    // or the history would no longer add up to the member's points.
    EXPECT_EQ(intAt(ts, "select count(*) from M_Integral"), 3);
}

TEST_P(MemberMethods, APointsChangeSentAgainUnderItsKeyIsBookedOnce)
{
    TestServer ts(GetParam());
    ASSERT_EQ(addMember(ts, memberPacket("M1", "张三", "0", 20)), 0);
    const int rows = intAt(ts, "select count(*) from M_Integral where M_ID='M1'"); // the opening points' row
    const tp::DataPacket p = record({{"M_id", QStringLiteral("M1")}, {"M_Integral", 30}, {"Integral_bz", QStringLiteral("手工调整")},
                                     {"U_Name", QStringLiteral("admin")}, {"Client_Key", QStringLiteral("K-points-1")}});
    QString msg;
    ASSERT_EQ(ts.proxy().Update_Hyjf_BD(ts.account(), msg, tp::OleVariant(p)), 0) << msg.toStdString();
    // the answer was lost: the dialog sends the same change again
    ASSERT_EQ(ts.proxy().Update_Hyjf_BD(ts.account(), msg, tp::OleVariant(p)), 0) << msg.toStdString();
    // 20 + 30 = 50; a repeat booked twice would give 80. The row count is compared with the one
    // taken before, so the row of the opening points does not matter.
    EXPECT_EQ(intAt(ts, "select M_Integral from Member where M_ID='M1'"), 50);
    EXPECT_EQ(intAt(ts, "select count(*) from M_Integral where M_ID='M1'"), rows + 1);
    // a refused change records no key: the same key may be sent again once corrected
    const tp::DataPacket tooMuch = record({{"M_id", QStringLiteral("M1")}, {"M_Integral", -80}, {"Integral_bz", QString()},
                                           {"U_Name", QStringLiteral("admin")}, {"Client_Key", QStringLiteral("K-points-2")}});
    EXPECT_NE(ts.proxy().Update_Hyjf_BD(ts.account(), msg, tp::OleVariant(tooMuch)), 0);
    EXPECT_EQ(intAt(ts, "select count(*) from M_Integral where M_ID='M1'"), rows + 1);
}

TEST_P(MemberMethods, CardChangeMovesEveryReference)
{
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    QString msg;
    ASSERT_EQ(addMember(ts, memberPacket("OLD1", "张三", "100", 10, "100", "现金")), 0);
    ASSERT_EQ(addMember(ts, memberPacket("TAKEN", "李四")), 0);
    ASSERT_EQ(topUp(ts, "OLD1", "50", "5", "现金"), 0);
    // The two sales carry the same code, and their ids tell them apart: the LS row is a till sale
    // of the member, the CK row belongs to a customer who happens to have that code. Only the
    // first may move to the new card.
    ts.exec("insert into PJ_CK (id, Dj_zt, C_id, FK_Czk, jf) values ('LS202403150001', 1, 'OLD1', 20, 3)");
    ts.exec("insert into PJ_CK (id, Dj_zt, C_id) values ('CK202403150001', 1, 'OLD1')");
    ts.exec("insert into StockChange (id, zt, P_ID, DW_ID, sl) values ('LS202403150001', 4, 'P1', 'OLD1', 1)");
    ts.exec("insert into TempSheet (id, zt, Provide_id) values ('GD1', 41, 'OLD1')");

    // The new number comes first and the old one second. The three refusals are a new number in
    // use, an old one not on file, and a blank new one; OLD1 must come through all of them
    // unchanged for the real change that follows.
    EXPECT_NE(p.Update_Hyhk(ts.account(), msg, "TAKEN", "OLD1", "admin", ""), 0);
    EXPECT_NE(p.Update_Hyhk(ts.account(), msg, "NEW1", "NOPE", "admin", ""), 0);
    EXPECT_NE(p.Update_Hyhk(ts.account(), msg, "  ", "OLD1", "admin", ""), 0);
    // The blanks around NEW1 must be cut off, since every query below looks for the bare number.
    ASSERT_EQ(p.Update_Hyhk(ts.account(), msg, " NEW1 ", "OLD1", "admin", "卡丢失"), 0) << msg.toStdString();

    // 100 opening + 55 top-up − 20 paid by card at the till; the change of card keeps it
    EXPECT_EQ(moneyAt(ts, "select M_Money from Member where M_ID='NEW1'"), cur("135"));
    // The 10 opening points plus the 3 of the till sale make 13. The points history has one row
    // only, as the sale keeps its points in its own jf column.
    EXPECT_EQ(intAt(ts, "select M_Integral from Member where M_ID='NEW1'"), 13);
    EXPECT_EQ(intAt(ts, "select count(*) from Member where M_ID='OLD1'"), 0);
    EXPECT_EQ(intAt(ts, "select count(*) from M_Money where M_ID='NEW1'"), 2);
    EXPECT_EQ(intAt(ts, "select count(*) from M_Integral where M_ID='NEW1'"), 1);
    EXPECT_EQ(textAt(ts, "select C_id from PJ_CK where id='LS202403150001'"), "NEW1");
    EXPECT_EQ(textAt(ts, "select C_id from PJ_CK where id='CK202403150001'"), "OLD1"); // a customer's sale, not the member's
    EXPECT_EQ(textAt(ts, "select DW_ID from StockChange where id='LS202403150001'"), "NEW1");
    EXPECT_EQ(textAt(ts, "select Provide_id from TempSheet where id='GD1'"), "NEW1");
    // The query has no filter, so the first row it gives must be the card change. The text holds
    // the old number, the trimmed new one and the reason.
    EXPECT_EQ(textAt(ts, "select Content from UseLog"), QString("会员换卡:[OLD1]→[NEW1];卡丢失"));
}

TEST_P(MemberMethods, ClearingPointsAndSpendIsForAdminOnly)
{
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    QString msg;
    ASSERT_EQ(addMember(ts, memberPacket("M1", "张三", "0", 40)), 0);
    ASSERT_EQ(addMember(ts, memberPacket("M2", "李四")), 0);
    // Both members get 500, so the total spend is 1000; it must stay so while only the points are
    // cleared.
    ts.exec("update Member set M_Consume=500");

    {
        // The client uses the connection without owning it, so it is declared second and goes away
        // first when the block ends. The extra connection is needed because the proxy of ts is
        // already in use with a login.
        auto bare = ts.connect(); // nobody logged in on this one
        TServerMethods1Client none(bare.get());
        EXPECT_NE(none.Delete_Hy_jf_je(ts.account(), msg, true, true), 0);
        EXPECT_FALSE(msg.isEmpty());
    }
    // The login takes place on the same proxy that p refers to, so the next call runs as "Admin".
    // The name differs from "admin" by one capital letter and must not pass for it.
    loginOperator(ts, "Admin", "");                                  // not "admin"
    EXPECT_NE(p.Delete_Hy_jf_je(ts.account(), msg, true, true), 0);
    EXPECT_EQ(intAt(ts, "select M_Integral from Member where M_ID='M1'"), 40);

    // Logs the proxy in as the administrator again; without this the calls below would still run
    // as the refused operator.
    ts.loginAdmin();
    // The first flag clears points, the second spend. With only the first set, the points become 0
    // and the spend stays 1000.
    ASSERT_EQ(p.Delete_Hy_jf_je(ts.account(), msg, true, false), 0) << msg.toStdString();
    EXPECT_EQ(intAt(ts, "select sum(M_Integral) from Member"), 0);
    // Clearing is booked as a change of -40 and not just written over, so the history of M1 still
    // sums to its points: 40 - 40 = 0.
    EXPECT_EQ(intAt(ts, "select count(*) from M_Integral where Integral=-40 and Integral_bz='积分清零'"), 1);
    EXPECT_EQ(intAt(ts, "select sum(Integral) from M_Integral where M_ID='M1'"), 0);
    EXPECT_EQ(moneyAt(ts, "select sum(M_Consume) from Member"), cur("1000"));
    ASSERT_EQ(p.Delete_Hy_jf_je(ts.account(), msg, false, true), 0);
    EXPECT_EQ(moneyAt(ts, "select sum(M_Consume) from Member"), cur("0"));
    // With both flags off there is nothing to clear, and the call still counts as a success.
    EXPECT_EQ(p.Delete_Hy_jf_je(ts.account(), msg, false, false), 0);
}

TEST_P(MemberMethods, FollowerSearchAnswersAnEmptyList)
{
    TestServer ts(GetParam());
    // The message starts with old text to prove that a successful call empties it.
    QString msg = "stale";
    tp::OleVariant v0;
    ASSERT_EQ(ts.proxy().Select_wxSelectUser(ts.account(), msg, "小明", 0, v0), 0);
    EXPECT_TRUE(msg.isEmpty());
    // An empty result must still be a packet with its columns, so a caller can look up OpenID and
    // NickName without first asking whether there are rows.
    ASSERT_TRUE(v0.isPacket());
    EXPECT_EQ(v0.packet().rowCount(), 0);
    EXPECT_GE(v0.packet().indexOf("OpenID"), 0);
    EXPECT_GE(v0.packet().indexOf("NickName"), 0);
}

// Expense and income names and records, deposits, withdrawals and transfers, and the account
// balances they keep.
#include "test_members_fixture.h"
#include "app_server/OperatorRights.h"
#include "app_server/methods/money_common.h"

using namespace mmtest;
using testkit::TestServer;

// The fixture holds no state. Its parameter is the engine name, and each TEST_P passes it to a
// TestServer of its own, so the tests run once per engine and share neither accounts nor records.
class MoneyMethods : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, MoneyMethods, ::testing::ValuesIn(testkit::testEngines()));

namespace {

// Reads the stored dqje, not a sum worked out here, so each check on it also shows that the
// preceding call brought the account up to date. Writing S_Money or a source row directly with
// exec leaves this figure behind until a money method recomputes it. The account name goes into
// the SQL as it stands and must hold no quote.
tp::Currency balance(TestServer& ts, const char* account)
{
    return moneyAt(ts, QStringLiteral("select dqje from Settlement where Settlement='%1'").arg(QString::fromUtf8(account)));
}

// With id 0 and an empty old name the call adds a name; a rename passes the row's id together with
// the name it had. Returns the method's own code, 0 for success.
int name(TestServer& ts, const char* mc, const char* kind, qint32 id = 0, const char* old = "")
{
    QString msg;
    return ts.proxy().Update_Money_FyZc_Mc(ts.account(), msg, QString::fromUtf8(mc), QString::fromUtf8(kind), "备注",
                                           QString::fromUtf8(old), id);
}

// `key` set: the packet carries it as its trailing Client_Key.
int moneyRecord(TestServer& ts, int add, qint64 id, const char* mc, const char* je, int zt, const char* account, QString* msg = nullptr,
                const QString& key = {})
{
    // Starts empty on each call and is copied out whatever the return code, so the text a caller
    // sees belongs to this call alone, refusals included.
    QString m;
    // add 0 makes a new record and add 1 changes the one under id. zt 0 is an expense and 1 an
    // income, and je is sent positive for both. dqje goes out null because the server works it
    // out.
    tp::DataPacket p = mmtest::record(
        {{"add", add}, {"mc", QString::fromUtf8(mc)}, {"je", money(je)}, {"rq", QStringLiteral("2024-03-15")},
         {"Personnel_Name", QStringLiteral("小王")}, {"Settlement", QString::fromUtf8(account)}, {"bz", QString()},
         {"zt", zt}, {"U_Name", QStringLiteral("admin")}, {"dqje", QVariant()}, {"Chain_name", QStringLiteral("总店")},
         {"id", id}});
    // The field has to be appended before its cell is set: the index fieldCount() - 1 then points
    // at the new last column. An empty key leaves the packet without the field at all, which is
    // how a save without a key is sent.
    if (!key.isEmpty()) {
        p.fields.append({QStringLiteral("Client_Key"), tp::FieldType::String, 64});
        p.setCell(0, p.fieldCount() - 1, key);
    }
    const int rc = ts.proxy().Update_Money_FyZc(ts.account(), m, tp::OleVariant(p));
    if (msg) *msg = m;
    return rc;
}

// The packet's trailing Client_Key, as the posting road sends it.
void withKey(tp::DataPacket& p, const QString& key)
{
    // No key means no field, not an empty one, so the calls without a key send the plain packet.
    if (key.isEmpty()) return;
    p.fields.append({QStringLiteral("Client_Key"), tp::FieldType::String, 64});
    p.setCell(0, p.fieldCount() - 1, key);
}

// The sign of je makes it a deposit or a withdrawal, and the sm text follows it: "-100" on 现金
// sends 现金出款. An empty tid books a new entry; a given one changes that entry, and oldJe then has
// to be the amount now on file.
int depositOrWithdrawal(TestServer& ts, const char* account, const char* je, const QString& tid = {}, const char* oldJe = "0",
                        QString* msg = nullptr, const QString& key = {})
{
    QString m;
    tp::DataPacket p = mmtest::record(
        {{"mc", QString::fromUtf8(account)}, {"je", money(je)}, {"rq", QStringLiteral("2024-03-15")},
         {"Personnel_Name", QStringLiteral("小王")}, {"bz", QString()}, {"U_Name", QStringLiteral("admin")},
         {"sm", QString::fromUtf8(account) + (QByteArray(je).startsWith('-') ? "出款" : "入款")}, {"t_id", tid},
         {"Chain_name", QVariant()}, {"t_je", money(oldJe)}});
    withKey(p, key);
    const int rc = ts.proxy().Update_Money_XjYh(ts.account(), m, tp::OleVariant(p));
    if (msg) *msg = m;
    return rc;
}

// The two amounts are sent signed, the outgoing one negative and the incoming one its opposite,
// such as "-50" and "50". An empty tid books a new transfer, a given one changes both halves of
// it. sm is sent null and the server words it for each half.
int transfer(TestServer& ts, const char* from, const char* to, const char* jeOut, const char* jeIn, const QString& tid = {},
             const QString& key = {}, QString* msg = nullptr)
{
    QString m;
    tp::DataPacket p = mmtest::record(
        {{"mc_c", QString::fromUtf8(from)}, {"mc_r", QString::fromUtf8(to)}, {"je_c", money(jeOut)}, {"je_r", money(jeIn)},
         {"rq", QStringLiteral("2024-03-15")}, {"Personnel_Name", QStringLiteral("小王")}, {"bz", QStringLiteral("转账")},
         {"U_Name", QStringLiteral("admin")}, {"sm", QVariant()}, {"t_id", tid}, {"Chain_name", QVariant()}});
    withKey(p, key);
    const int rc = ts.proxy().Update_Money_XjYh_zz(ts.account(), m, tp::OleVariant(p));
    if (msg) *msg = m;
    return rc;
}

} // namespace

TEST_P(MoneyMethods, NamesAreUniquePerKindAndRenamesReachTheRecords)
{
    TestServer ts(GetParam());
    ts.exec("insert into Settlement (Settlement) values ('银行')");
    // The blanks around the name are trimmed before it is stored, as the next check shows.
    EXPECT_EQ(name(ts, " 房租 ", "费用"), 0);
    EXPECT_EQ(textAt(ts, "select mc from Fy_Sr"), QString("房租"));
    EXPECT_EQ(name(ts, "房租", "收入"), 0); // the same word as an income name
    // A name is taken only within its own kind, so the second 房租 among the expenses is refused
    // although the income of that name was accepted.
    EXPECT_NE(name(ts, "房租", "费用"), 0);
    EXPECT_NE(name(ts, "  ", "费用"), 0);
    EXPECT_NE(name(ts, "水电", "其它"), 0);
    ASSERT_EQ(moneyRecord(ts, 0, 0, "房租", "100", 0, "现金"), 0);
    ASSERT_EQ(moneyRecord(ts, 0, 0, "房租", "30", 1, "现金"), 0);

    // Names keep their kind as a word in Fy_Sr.zt, while the records in Fy_Sr_jl keep it as 0 or
    // 1. With a 房租 of both kinds on file, the rename has to reach the expense record and leave the
    // income one alone.
    const qint32 id = qint32(intAt(ts, "select id from Fy_Sr where mc='房租' and zt='费用'"));
    ASSERT_EQ(name(ts, "房屋租金", "费用", id, "房租"), 0);
    EXPECT_EQ(textAt(ts, "select mc from Fy_Sr_jl where zt=0"), QString("房屋租金"));
    EXPECT_EQ(textAt(ts, "select mc from Fy_Sr_jl where zt=1"), QString("房租"));
    EXPECT_NE(name(ts, "别的", "费用", 9999, "房租"), 0);
}

TEST_P(MoneyMethods, ExpenseAndIncomeRecordsMoveTheirAccounts)
{
    TestServer ts(GetParam());
    ts.exec("update Settlement set S_Money=1000 where Settlement='现金'");
    ts.exec("insert into Settlement (Settlement) values ('银行')");
    ASSERT_EQ(name(ts, "房租", "费用"), 0);
    ASSERT_EQ(name(ts, "利息", "收入"), 0);
    QString msg;
    ASSERT_EQ(moneyRecord(ts, 0, 0, "房租", "200", 0, "现金", &msg), 0) << msg.toStdString();
    // 1000 − 200. The record keeps the same figure in its own dqje, the account's balance once it
    // was booked.
    EXPECT_EQ(balance(ts, "现金"), cur("800"));
    tp::DataPacket row = ts.query("select id, dqje, jrrq, Chain_name from Fy_Sr_jl");
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, "dqje").value<tp::Currency>(), cur("800"));
    // 19 characters is the length of a date with its time, like "2024-03-15 08:00:00"; the rq sent
    // has only the 10 of a date.
    EXPECT_EQ(row.value(0, "jrrq").toString().size(), 19);
    const qint64 expense = row.value(0, "id").toLongLong();
    ASSERT_EQ(moneyRecord(ts, 0, 0, "利息", "50.5", 1, "现金"), 0);
    EXPECT_EQ(balance(ts, "现金"), cur("850.5"));

    // the expense changed and moved to the bank: both accounts follow
    ASSERT_EQ(moneyRecord(ts, 1, expense, "房租", "300", 0, "银行", &msg), 0) << msg.toStdString();
    // The expense has left this account altogether: 1000 + 50.5. The bank starts from nothing and
    // carries the new amount, 0 − 300. Recomputing only the account named in the packet would
    // leave 现金 at 850.5.
    EXPECT_EQ(balance(ts, "现金"), cur("1050.5"));
    EXPECT_EQ(balance(ts, "银行"), cur("-300"));
    EXPECT_EQ(moneyAt(ts, QString("select dqje from Fy_Sr_jl where id=%1").arg(expense)), cur("-300"));
    EXPECT_EQ(intAt(ts, "select count(*) from Fy_Sr_jl"), 2);

    // Each row spoils one thing in an otherwise acceptable record, so a refusal can be put down to
    // that one cause.
    struct { const char* what; int add; qint64 id; const char* mc; int zt; const char* account; } refused[] = {
        {"unknown name", 0, 0, "工资", 0, "现金"},
        {"income name as an expense", 0, 0, "利息", 0, "现金"},
        {"unknown account", 0, 0, "房租", 0, "无此账户"},
        {"unknown kind", 0, 0, "房租", 2, "现金"},
        {"change of a deleted record", 1, 99999, "房租", 0, "现金"},
    };
    for (const auto& r : refused) {
        EXPECT_NE(moneyRecord(ts, r.add, r.id, r.mc, "10", r.zt, r.account, &msg), 0) << r.what;
        EXPECT_FALSE(msg.isEmpty()) << r.what;
    }
    // Same figure as before the loop: none of the refused records moved the account.
    EXPECT_EQ(balance(ts, "现金"), cur("1050.5"));
}

TEST_P(MoneyMethods, ARecordSentAgainUnderItsKeyIsWrittenOnce)
{
    TestServer ts(GetParam());
    ts.exec("update Settlement set S_Money=1000 where Settlement='现金'");
    ASSERT_EQ(name(ts, "房租", "费用"), 0);
    QString msg = QStringLiteral("旧消息");
    const QString key = QStringLiteral("6f1c2a9e-0000-4000-8000-00000000a001");
    ASSERT_EQ(moneyRecord(ts, 0, 0, "房租", "200", 0, "现金", &msg, key), 0) << msg.toStdString();
    // the same save again (its answer was lost): answered as before, nothing written
    msg = QStringLiteral("旧消息");
    EXPECT_EQ(moneyRecord(ts, 0, 0, "房租", "200", 0, "现金", &msg, key), 0);
    EXPECT_TRUE(msg.isEmpty());
    EXPECT_EQ(intAt(ts, "select count(*) from Fy_Sr_jl"), 1);
    EXPECT_EQ(balance(ts, "现金"), cur("800"));

    // a change under its own key is applied once as well
    const qint64 id = intAt(ts, "select id from Fy_Sr_jl");
    // The change gets a key of its own, since the first key already stands for the save that
    // created the record.
    const QString changeKey = QStringLiteral("6f1c2a9e-0000-4000-8000-00000000a002");
    ASSERT_EQ(moneyRecord(ts, 1, id, "房租", "300", 0, "现金", &msg, changeKey), 0) << msg.toStdString();
    // The amount is altered behind the server's back so that a second run of the change would
    // show: it would put 300 back, while a recognised repeat leaves 250.
    ts.exec("update Fy_Sr_jl set je=250");
    EXPECT_EQ(moneyRecord(ts, 1, id, "房租", "300", 0, "现金", &msg, changeKey), 0);
    EXPECT_EQ(moneyAt(ts, "select je from Fy_Sr_jl"), cur("250"));

    // a refused record keeps no key: the corrected save under it is written
    const QString refusedKey = QStringLiteral("6f1c2a9e-0000-4000-8000-00000000a003");
    EXPECT_NE(moneyRecord(ts, 0, 0, "房租", "10", 0, "无此方式", &msg, refusedKey), 0);
    EXPECT_EQ(moneyRecord(ts, 0, 0, "房租", "10", 0, "现金", &msg, refusedKey), 0) << msg.toStdString();
    EXPECT_EQ(intAt(ts, "select count(*) from Fy_Sr_jl"), 2);

    // without a key every save is a record of its own
    ASSERT_EQ(moneyRecord(ts, 0, 0, "房租", "5", 0, "现金"), 0);
    ASSERT_EQ(moneyRecord(ts, 0, 0, "房租", "5", 0, "现金"), 0);
    EXPECT_EQ(intAt(ts, "select count(*) from Fy_Sr_jl"), 4);
}

TEST_P(MoneyMethods, DepositsAndWithdrawalsKeepTheirNumber)
{
    TestServer ts(GetParam());
    // The packets send Chain_name as null, and the branch checked below comes from the operator
    // logged in here.
    ts.loginAdmin();
    QString msg;
    ASSERT_EQ(depositOrWithdrawal(ts, "现金", "500"), 0);
    ASSERT_EQ(depositOrWithdrawal(ts, "现金", "-100"), 0);
    EXPECT_EQ(balance(ts, "现金"), cur("400"));
    // The deposit was booked first and has the lower number, so ordering by T_ID puts it in row 0
    // and the withdrawal in row 1.
    tp::DataPacket rows = ts.query("select T_ID, je, dqje, sm, Chain_name from Xj_Yh_jl order by T_ID");
    ASSERT_EQ(rows.rowCount(), 2);
    const QString deposit = rows.value(0, "T_ID").toString();
    // The number carries the day of booking, not the rq of the packet, which is 2024-03-15.
    EXPECT_TRUE(deposit.startsWith("CR" + QDate::currentDate().toString("yyyyMMdd")));
    EXPECT_EQ(rows.value(0, "dqje").value<tp::Currency>(), cur("500"));
    EXPECT_EQ(rows.value(1, "dqje").value<tp::Currency>(), cur("400"));
    EXPECT_EQ(rows.value(0, "sm").toString(), QString("现金入款"));
    EXPECT_EQ(rows.value(0, "Chain_name").toString(), QString("总店")); // the operator's branch

    // The entry goes from 500 to 450 and keeps its number, so the balance becomes 450 − 100 = 350.
    ASSERT_EQ(depositOrWithdrawal(ts, "现金", "450", deposit, "500", &msg), 0) << msg.toStdString();
    EXPECT_EQ(textAt(ts, QString("select T_ID from Xj_Yh_jl where je=450")), deposit);
    EXPECT_EQ(balance(ts, "现金"), cur("350"));
    EXPECT_NE(depositOrWithdrawal(ts, "现金", "400", deposit, "500", &msg), 0); // the form's amount is stale
    EXPECT_FALSE(msg.isEmpty());
    // A number that no entry bears is refused; it does not become a new entry under that number.
    EXPECT_NE(depositOrWithdrawal(ts, "现金", "400", "CR209901010001", "0"), 0);
    EXPECT_NE(depositOrWithdrawal(ts, "没有的账户", "10"), 0);
    EXPECT_EQ(balance(ts, "现金"), cur("350"));
    EXPECT_EQ(intAt(ts, "select count(*) from Xj_Yh_jl"), 2);
}

TEST_P(MoneyMethods, TransfersBookBothHalvesUnderOneNumber)
{
    TestServer ts(GetParam());
    ts.exec("update Settlement set S_Money=100 where Settlement='现金'");
    ts.exec("insert into Settlement (Settlement) values ('银行')");
    ASSERT_EQ(transfer(ts, "现金", "银行", "-50", "50"), 0);
    EXPECT_EQ(balance(ts, "现金"), cur("50"));
    EXPECT_EQ(balance(ts, "银行"), cur("50"));
    // Ordering by je puts the outgoing half, −50, in row 0 and the incoming half in row 1.
    tp::DataPacket rows = ts.query("select T_ID, mc, je, sm, dqje from Xj_Yh_jl order by je");
    ASSERT_EQ(rows.rowCount(), 2);
    const QString tid = rows.value(0, "T_ID").toString();
    EXPECT_TRUE(tid.startsWith("ZZ"));
    EXPECT_EQ(rows.value(1, "T_ID").toString(), tid);
    EXPECT_EQ(rows.value(0, "sm").toString(), QString("现金转出"));
    EXPECT_EQ(rows.value(1, "sm").toString(), QString("银行转入"));
    EXPECT_EQ(rows.value(0, "dqje").value<tp::Currency>(), cur("50"));

    EXPECT_NE(transfer(ts, "现金", "现金", "-10", "10"), 0);
    // The two amounts must cancel out: −10 against 20 would make 10 from nothing.
    EXPECT_NE(transfer(ts, "现金", "银行", "-10", "20"), 0);
    EXPECT_NE(transfer(ts, "现金", "银行", "-10", "10", "ZZ209901010001"), 0);

    // changed into the other direction with another amount
    ASSERT_EQ(transfer(ts, "银行", "现金", "-30", "30", tid), 0);
    // Two rows under the number and two in the whole table: the change replaced both halves and
    // added none. The balances start again from the opening amounts, 100 + 30 = 130 and 0 − 30 =
    // −30, with nothing left of the first transfer.
    EXPECT_EQ(intAt(ts, QString("select count(*) from Xj_Yh_jl where T_ID='%1'").arg(tid)), 2);
    EXPECT_EQ(intAt(ts, "select count(*) from Xj_Yh_jl"), 2);
    EXPECT_EQ(balance(ts, "现金"), cur("130"));
    EXPECT_EQ(balance(ts, "银行"), cur("-30"));
}

TEST_P(MoneyMethods, AJournalEntrySentAgainUnderItsKeyIsWrittenOnce)
{
    TestServer ts(GetParam());
    ts.loginAdmin();
    ts.exec("insert into Settlement (Settlement) values ('银行')");
    // The second pass sends the same keys again and must be answered with success. Had it been
    // booked, 现金 would stand at 400 and 银行 at 200.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(depositOrWithdrawal(ts, "现金", "300", {}, "0", nullptr, "K-CR-1"), 0);
        ASSERT_EQ(transfer(ts, "现金", "银行", "-100", "100", {}, "K-ZZ-1"), 0);
    }
    EXPECT_EQ(intAt(ts, "select count(*) from Xj_Yh_jl where T_ID like 'CR%'"), 1);
    // A transfer is two rows under one number, so one booking counts as 2 here.
    EXPECT_EQ(intAt(ts, "select count(*) from Xj_Yh_jl where T_ID like 'ZZ%'"), 2);
    EXPECT_EQ(balance(ts, "现金"), cur("200"));
    EXPECT_EQ(balance(ts, "银行"), cur("100"));
    // the refusals of an unknown account and of a transfer within one account name their cause
    QString msg;
    EXPECT_NE(depositOrWithdrawal(ts, "没有的账户", "10", {}, "0", &msg), 0);
    EXPECT_EQ(msg, QString("账户[没有的账户]不存在！"));
    EXPECT_NE(transfer(ts, "银行", "银行", "-10", "10", {}, {}, &msg), 0);
    EXPECT_EQ(msg, QString("出款账户与入款账户不能相同！"));
    EXPECT_EQ(intAt(ts, "select count(*) from Xj_Yh_jl"), 3);
}

TEST_P(MoneyMethods, BalanceCountsEverySource)
{
    TestServer ts(GetParam());
    ts.exec("update Settlement set S_Money=1000 where Settlement='现金'");
    ts.exec("insert into PJ_CK (id, Dj_zt, Settlement, SS) values ('CK1', 1, '现金', 300)");
    ts.exec("insert into PJ_RK (id, Dj_zt, Settlement, SF) values ('RK1', 1, '现金', 120.25)");
    // Only M_M_Money, the 60, enters the balance; the 40 in M_Yh_Money does not.
    ts.exec("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, Settlement) values ('CZ1', 'M1', 60, 40, '现金')");
    ts.exec("insert into Wxjl (Wxjl_ID, Wxjl_Khwxzt, Wxjl_Qj_je, Wxjl_Qj_Fkfs) values ('WX1', 3, 80, '现金')");
    // Differs from WX1 in its state, 6 instead of 3, and its 500 must stay out of the sum.
    ts.exec("insert into Wxjl (Wxjl_ID, Wxjl_Khwxzt, Wxjl_Qj_je, Wxjl_Qj_Fkfs) values ('WX2', 6, 500, '现金')");
    ts.exec("insert into Fy_Sr_jl (mc, je, zt, Settlement) values ('x', 10, 0, '现金')");
    ts.exec("insert into Fy_Sr_jl (mc, je, zt, Settlement) values ('y', 5, 1, '现金')");
    // The journal names its account in mc, not in Settlement, and je already carries its sign, so
    // −7 is simply added.
    ts.exec("insert into Xj_Yh_jl (T_ID, mc, je) values ('CR0', '现金', -7)");
    // Belongs to another account; its 999 would show up in the sum if the sources were not
    // filtered by account. The deposit of 0 that follows sets off the recomputation without
    // changing the result.
    ts.exec("insert into PJ_CK (id, Dj_zt, Settlement, SS) values ('CK2', 1, '银行', 999)");
    // any money method recomputes the account from its sources
    ASSERT_EQ(depositOrWithdrawal(ts, "现金", "0"), 0);
    EXPECT_EQ(balance(ts, "现金"), cur("1307.75")); // 1000 + 300 − 120.25 + 60 + 80 − 10 + 5 − 7
}

// The server reads an operator's rights by the clients' rule: only a '0' at the item's place refuses.
TEST(ServerRights, TheClientsRuleForEveryItem)
{
    TestServer ts;
    auto db = ts.server().context().engine->open(ts.account());
    // Places count from 1, so '01' refuses item 1, grants item 2 and says nothing of item 3, which
    // is therefore granted.
    ts.execDirect(QStringLiteral("insert into Users (id, U_Name, U_Setup) values ('u9', '小李', '01')"));
    const struct {
        const char* user;
        int item;
        bool holds;
    } cases[] = {
        {"小李", 0, true}, // no place in any string: the clients grant it, so does the server
        {"小李", 1, false}, {"小李", 2, true}, {"小李", 3, true}, // past the end of the string
        {"admin", 1, true}, {"nobody", 2, false}, {"", 2, false},
    };
    // The missing place that grants an item applies only to a user on file: "nobody" and the empty
    // name have no row and are refused.
    for (const auto& c : cases)
        EXPECT_EQ(srv::rights::Operator(*db, QString::fromUtf8(c.user)).holds({1, c.item}), c.holds) << c.user << " item " << c.item;
}

// The database itself keeps every amount within the currency range and the repair settlement's
// rules, whoever writes (a posting, the till's sale, a client's declared statement, a statement
// written straight into the account set): a refusal names the column, writes nothing, and leaves
// every balance equal to its history. Balances are added exactly, also past where a double holds
// every ten-thousandth. An account set written before the rules, with amounts past the range, is
// still read, and Update_Data repairs its balances.
#include "test_members_fixture.h"
#include "test_postings_fixture.h"
#include "app_server/db/Dialect.h"
#include "app_server/db/Rules.h"
#include "protocol/Currency.h"

using namespace pt;

namespace {

class MoneyRules : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, MoneyRules, ::testing::ValuesIn(testkit::testEngines()));

const QString A = QStringLiteral("仓库A");
// The account that every case drives towards the range's end: 100 of opening balance (Shop).
const QString kBank = QStringLiteral("银行");

QString range(const char* where) { return tp::Currency::outOfRangeText(QString::fromUtf8(where)); }

class RangeShop : public Shop {
public:
    explicit RangeShop(const std::string& engine) : Shop(engine)
    {
        ts.exec(QStringLiteral("insert into Fy_Sr (mc, zt) values ('房租', '支出')"));
        expectOk(post("Save_cgjh", {line("P002", QString(), 20, 40)}, head("G001", A, 800, 0)), "opening receipt");
    }
    static void expectOk(const Answer& a, const char* what) { EXPECT_EQ(a.status, 0) << what << ": " << a.msg.toStdString(); }

    // The account's balance as the engine stores it, exactly (PostgreSQL's numeric as text).
    QString balance(const QString& account)
    {
        const tp::DataPacket r = q(QStringLiteral("select dqje from Settlement where Settlement = '%1'").arg(account));
        return r.rowCount() ? r.cell(0, 0).value<tp::Currency>().toString4() : QStringLiteral("-");
    }
    // Moves an account's balance to `to` through its opening amount, written straight into the
    // account set (the accounts form keeps an opening amount within what a shop enters).
    void balanceTo(const QString& account, const QString& to)
    {
        ts.exec(QStringLiteral("update Settlement set S_Money = 0 where Settlement = '%1'").arg(account));
        const QString rest = (*tp::Currency::parse(to) - *tp::Currency::parse(balance(account))).toString4();
        ts.exec(QStringLiteral("update Settlement set S_Money = %1 where Settlement = '%2'").arg(rest, account));
        ASSERT_EQ(balance(account).toStdString(), to.toStdString());
    }
    // A statement written straight into the account set, with the database's refusal as the
    // server reads it: what the rules hold, they hold whoever writes.
    Answer sql(const QString& text)
    {
        Answer a;
        try {
            ts.execDirect(text);
            a.status = 0;
        } catch (const std::exception& e) {
            a.status = 1;
            a.msg = srv::Rules::explain(QString::fromUtf8(e.what()));
        }
        return a;
    }
    Answer deposit(const QString& je)
    {
        Answer a;
        const tp::DataPacket pk = mmtest::record(
            {{"mc", kBank}, {"je", QVariant::fromValue(*tp::Currency::parse(je))}, {"rq", QStringLiteral("2024-03-15")},
             {"Personnel_Name", QStringLiteral("小王")}, {"bz", QString()}, {"U_Name", QStringLiteral("admin")}, {"sm", QStringLiteral("银行入款")},
             {"t_id", QString()}, {"Chain_name", QVariant()}, {"t_je", cur(0)}});
        a.status = p().Update_Money_XjYh(acc(), a.msg, tp::OleVariant(pk));
        return a;
    }
    Answer tillSale(double cash)
    {
        Answer a;
        a.status = p().Save_HyXs(acc(), a.msg, a.djid, ole(packet({tillLine("P002", "", cash, 1)})), ole(packet({tillHead(QString(), {.xj = cash})})));
        return a;
    }
    // A repair order back from a repair point at pickup (state 2); its settlement and the
    // settlement's cancel as the pickup dialog and the repair list send them.
    void order(const QString& id)
    {
        ts.exec(QStringLiteral("insert into Wxjl (Wxjl_ID, Wxjl_Khwxzt, Wxjl_Wxzt, Wxjl_Qj_je, Wxjl_Qj_Fkfs) values ('%1', 2, 1, 0, '')").arg(id));
    }
    Answer settle(const QString& id, const QString& amount, const QString& account = kBank, const QString& date = QStringLiteral("2024-03-15"))
    {
        return client(QStringLiteral("update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_Qjrq = '%1', Wxjl_Qj_jbr = '张三', Wxjl_Qj_je = %2, "
                                     "Wxjl_Qj_Fkfs = '%3', Wxjl_Qj_bz = '' where Wxjl_ID = '%4' and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 2")
                          .arg(date, amount, account, id));
    }
    Answer cancel(const QString& id)
    {
        return client(QStringLiteral("update Wxjl set Wxjl_Khwxzt = 2, Wxjl_Qj_Qjrq = '', Wxjl_Qj_jbr = '', Wxjl_Qj_Fkfs = '', Wxjl_Qj_bz = '', "
                                     "Wxjl_Qj_je = 0 where Wxjl_ID = '%1' and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 3")
                          .arg(id));
    }
    // A settlement of any values, written straight into the account set: what the database's
    // rules refuse whoever writes.
    Answer writeSettlement(const QString& id, const QString& amount, const QString& account, const QString& date)
    {
        return sql(QStringLiteral("update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_Qjrq = '%1', Wxjl_Qj_jbr = '张三', Wxjl_Qj_je = %2, "
                                  "Wxjl_Qj_Fkfs = '%3', Wxjl_Qj_bz = '' where Wxjl_ID = '%4'")
                       .arg(date, amount, account, id));
    }
    Answer client(const QString& text)
    {
        Answer a;
        a.status = p().Exe_SQL(acc(), a.msg, text);
        return a;
    }
    // The account set as a server before the rules wrote it.
    void dropRules()
    {
        const bool sqlite = ts.settings().engine != u"postgresql";
        const srv::Dialect& d = srv::dialectOf(sqlite ? srv::Engine::SQLite : srv::Engine::PostgreSQL);
        for (const auto& [table, rules] : srv::Rules::rules(d)) {
            for (const QString& sql : d.createRules(table, {})) ts.execDirect(sql);
            if (!sqlite)
                for (const srv::RowRule& r : rules) ts.execDirect(QStringLiteral("alter table %1 drop constraint if exists %2").arg(table, r.name));
        }
    }
    int count(const char* table) { return int(scalar(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table)))); }
};

// Every money column keeps the range, whoever writes it. SQLite stores doubles: the largest one
// within the range is 922337203685477.5, the range's very end rounds to one past it.
TEST_P(MoneyRules, EveryMoneyColumnKeepsTheRangeOnEveryWritePath)
{
    const bool sqlite = GetParam() == "sqlite";
    RangeShop s(GetParam());
    s.ts.loginAdmin();
    struct Case {
        const char* value;
        bool taken;
        const char* refusal; // the message's start: PostgreSQL's own type refuses 1e20 before a check sees it
    };
    const Case cases[] = {
        {"922337203685477.5", true, ""},
        {"-922337203685477.5", true, ""},
        {"922337203685477.5807", !sqlite, "金额超出范围：PartBasic.P_RetailPrice"},
        {"922337203685477.5808", false, "金额超出范围：PartBasic.P_RetailPrice"},
        {"-922337203685477.5808", false, "金额超出范围：PartBasic.P_RetailPrice"},
        {"930000000000000", false, "金额超出范围：PartBasic.P_RetailPrice"},
        {"1e20", false, sqlite ? "金额超出范围：PartBasic.P_RetailPrice" : "金额超出范围"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        s.ts.exec(QStringLiteral("update PartBasic set P_RetailPrice = 1999 where P_ID = 'P001'"));
        const Answer a = s.sql(QStringLiteral("update PartBasic set P_RetailPrice = %1 where P_ID = 'P001'").arg(QString::fromLatin1(c.value)));
        EXPECT_EQ(a.status == 0, c.taken) << a.msg.toStdString();
        if (!c.taken) {
            EXPECT_TRUE(a.msg.startsWith(QString::fromUtf8(c.refusal))) << a.msg.toStdString();
            EXPECT_DOUBLE_EQ(s.scalar("select P_RetailPrice from PartBasic where P_ID = 'P001'"), 1999);
        }
    }
    // a movement past the range, and balances pushed past it by a posting, a till sale and a
    // repair settlement: refused, naming the column, and nothing of them written
    s.order(QStringLiteral("WX1"));
    s.balanceTo(kBank, QStringLiteral("922337203685470.0000"));
    s.balanceTo(QStringLiteral("现金"), QStringLiteral("922337203685470.0000"));
    const int moves = s.count("Xj_Yh_jl"), sales = s.count("PJ_CK");
    const Answer bigMove = s.sql(QStringLiteral("insert into Xj_Yh_jl (T_ID, mc, je, rq, sm) values ('T9', '银行', 1e20, '2024-03-15', '')"));
    EXPECT_NE(bigMove.status, 0);
    EXPECT_TRUE(bigMove.msg.startsWith(sqlite ? range("Xj_Yh_jl.je") : range(""))) << bigMove.msg.toStdString();
    RangeShop::expectOk(s.deposit(QStringLiteral("5")), "deposit up to the bound");
    EXPECT_EQ(s.balance(kBank), QStringLiteral("922337203685475.0000"));
    const Answer past = s.deposit(QStringLiteral("3"));
    EXPECT_NE(past.status, 0);
    EXPECT_EQ(past.msg.toStdString(), range("Settlement.dqje").toStdString());
    // the till's sale writes the balance after it on its head too, which breaks first
    const Answer till = s.tillSale(10);
    EXPECT_NE(till.status, 0);
    EXPECT_EQ(till.msg.toStdString(), range("PJ_CK.dqje").toStdString());
    const Answer repair = s.settle(QStringLiteral("WX1"), QStringLiteral("7"));
    EXPECT_NE(repair.status, 0);
    EXPECT_EQ(repair.msg.toStdString(), range("Settlement.dqje").toStdString());
    EXPECT_EQ(s.count("Xj_Yh_jl"), moves + 1);
    EXPECT_EQ(s.count("PJ_CK"), sales);
    EXPECT_EQ(s.scalar("select Wxjl_Khwxzt from Wxjl where Wxjl_ID = 'WX1'"), 2);
    EXPECT_EQ(s.balance(kBank).toStdString(), "922337203685475.0000");
    EXPECT_EQ(s.balance(QStringLiteral("现金")).toStdString(), "922337203685470.0000");
    EXPECT_EQ(s.ts.cacheDifferences().join(u'\n').toStdString(), "");
}

// A repair settlement, whoever writes it: the account must exist, the amount and the commission lie
// between 0 and what the dialog's box takes, an amount needs its account, and the pickup date is a
// real date ('' once cancelled). The database refuses what breaks them in its own words; the pickup
// dialog's statement with the same values is refused as well, and neither writes anything.
TEST_P(MoneyRules, ARepairSettlementKeepsItsRules)
{
    RangeShop s(GetParam());
    s.ts.loginAdmin();
    s.order(QStringLiteral("WX1"));
    const QString bank = s.balance(kBank);
    struct Case {
        const char* amount;
        const char* account;
        const char* date;
        const char* refusal; // "" when it is taken
    };
    const Case cases[] = {
        {"10", "不存在的账户", "2024-03-15", "结算的付款方式不存在！"},
        {"-1e9", "银行", "2024-03-15", "结算金额不能小于0，也不能大于999999999！"},
        {"-0.01", "银行", "2024-03-15", "结算金额不能小于0，也不能大于999999999！"},
        {"1e14", "银行", "2024-03-15", "结算金额不能小于0，也不能大于999999999！"},
        {"900000000000000", "银行", "2024-03-15", "结算金额不能小于0，也不能大于999999999！"},
        {"10", "", "2024-03-15", "付款方式不能为空，请选择！"},
        {"10", "银行", "abc", "日期不正确：Wxjl.Wxjl_Qj_Qjrq"},
        {"10", "银行", "2023-02-29", "日期不正确：Wxjl.Wxjl_Qj_Qjrq"},
        {"10", "银行", "2024-13-01", "日期不正确：Wxjl.Wxjl_Qj_Qjrq"},
        {"10", "银行", "2024-3-15", "日期不正确：Wxjl.Wxjl_Qj_Qjrq"},
        {"10", "银行", "2024-03-15 25:00", "日期不正确：Wxjl.Wxjl_Qj_Qjrq"},
        {"0", "", "2024-03-15", ""},
        {"10", "银行", "2024-02-29", ""},
        {"10", "银行", "2024-03-15 10:20:30", ""},
        {"1000000000", "银行", "2024-03-15", "结算金额不能小于0，也不能大于999999999！"},
        {"999999999", "银行", "2024-03-15", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + c.account + " " + c.date);
        const QString amount = QString::fromLatin1(c.amount), account = QString::fromUtf8(c.account), date = QString::fromLatin1(c.date);
        const QString refusal = QString::fromUtf8(c.refusal);
        const Answer a = s.writeSettlement(QStringLiteral("WX1"), amount, account, date);
        if (refusal.isEmpty()) {
            EXPECT_EQ(a.status, 0) << a.msg.toStdString();
            RangeShop::expectOk(s.cancel(QStringLiteral("WX1")), "cancel");
        } else {
            EXPECT_NE(a.status, 0);
            EXPECT_EQ(a.msg.toStdString(), refusal.toStdString());
            EXPECT_EQ(s.scalar("select Wxjl_Khwxzt from Wxjl where Wxjl_ID = 'WX1'"), 2);
            const Answer sent = s.settle(QStringLiteral("WX1"), amount, account, date);
            EXPECT_NE(sent.status, 0) << "the pickup statement took it";
            EXPECT_EQ(s.scalar("select Wxjl_Khwxzt from Wxjl where Wxjl_ID = 'WX1'"), 2);
        }
        EXPECT_EQ(s.balance(kBank).toStdString(), bank.toStdString());
    }
    // the technician's commission of the in-shop route, likewise
    const Answer tc = s.sql(QStringLiteral("update Wxjl set Wxjl_Qj_Ygtc = -5 where Wxjl_ID = 'WX1'"));
    EXPECT_EQ(tc.msg.toStdString(), "提成金额不能小于0，也不能大于999999999！");
    EXPECT_EQ(s.ts.cacheDifferences().join(u'\n').toStdString(), "");
}

// Settlements far above where the old triggers' doubles drifted add up exactly, and cancelled they
// leave the balance where it started. (SQLite keeps doubles: the amounts are ones a double holds,
// as whole units always are up to the range's end.)
TEST_P(MoneyRules, LargeSettlementsAddExactlyAndCancelToTheirStart)
{
    RangeShop s(GetParam());
    s.ts.loginAdmin();
    s.balanceTo(kBank, QStringLiteral("700000000000000.0000"));
    const QStringList amounts{QStringLiteral("999999999"), QStringLiteral("123456789.25"), QStringLiteral("0.5"),
                              QStringLiteral("987654321")};
    for (int i = 0; i < amounts.size(); ++i) {
        const QString id = QStringLiteral("WX%1").arg(i);
        s.order(id);
        RangeShop::expectOk(s.settle(id, amounts[i]), "settlement");
    }
    EXPECT_EQ(s.balance(kBank).toStdString(), "700002111111109.7500");
    EXPECT_EQ(s.ts.cacheDifferences().join(u'\n').toStdString(), "");
    for (int i = 0; i < amounts.size(); ++i) RangeShop::expectOk(s.cancel(QStringLiteral("WX%1").arg(i)), "cancel");
    EXPECT_EQ(s.balance(kBank).toStdString(), "700000000000000.0000");
    EXPECT_EQ(s.ts.cacheDifferences().join(u'\n').toStdString(), "");
}

// An account set written before the rules, holding a settlement past the range and the balance
// it broke: opened again (the upgrade adds the rules beside the old rows), its tables are read,
// the bad amount reads as none and counts as nothing, Update_Data rebuilds the balances, and the
// order can then be cancelled.
TEST_P(MoneyRules, AnOlderAccountSetWithAmountsPastTheRangeIsReadAndRepaired)
{
    const bool sqlite = GetParam() == "sqlite";
    // PostgreSQL's numeric(19,4) never held more than 1e15
    for (const char* bad : sqlite ? std::vector<const char*>{"1e20", "950000000000000"} : std::vector<const char*>{"950000000000000"}) {
        SCOPED_TRACE(bad);
        RangeShop s(GetParam());
        s.ts.loginAdmin();
        s.order(QStringLiteral("WX1"));
        s.order(QStringLiteral("WX2"));
        RangeShop::expectOk(s.settle(QStringLiteral("WX2"), QStringLiteral("30")), "settlement");
        // the account set as an older server left it: no rules, version 14
        s.dropRules();
        s.ts.execDirect(QStringLiteral("update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_je = %1, Wxjl_Qj_Fkfs = '银行', Wxjl_Qj_Qjrq = 'abc' "
                                       "where Wxjl_ID = 'WX1'").arg(QString::fromLatin1(bad)));
        s.ts.execDirect(QStringLiteral("update Settlement set dqje = %1 where Settlement = '银行'").arg(QString::fromLatin1(bad)));
        s.ts.execDirect(QStringLiteral("update Sys_Version set Version = 14"));
        s.ts.restart();
        s.ts.loginAdmin();
        // read: the whole tables, the bad amount as none
        const tp::DataPacket orders = s.q(QStringLiteral("select Wxjl_ID, Wxjl_Qj_je from Wxjl order by Wxjl_ID"));
        ASSERT_EQ(orders.rowCount(), 2);
        EXPECT_TRUE(orders.cell(0, 1).isNull());
        EXPECT_EQ(orders.cell(1, 1).value<tp::Currency>(), tp::Currency::fromInt(30));
        EXPECT_EQ(s.q(QStringLiteral("select * from Settlement")).rowCount(), s.count("Settlement"));
        // the upgrade rebuilt the balance, the bad settlement counting as nothing
        EXPECT_EQ(s.balance(kBank).toStdString(), "130.0000");
        // Update_Data names the column that holds it, and how many rows
        QString msg;
        ASSERT_EQ(s.p().Update_Data(s.acc(), msg), 0) << msg.toStdString();
        EXPECT_TRUE(msg.endsWith(range("Wxjl.Wxjl_Qj_je(1)"))) << msg.toStdString();
        EXPECT_EQ(s.ts.cacheDifferences().join(u'\n').toStdString(), "");
        // the rules hold for new rows, and the bad row can still be mended
        EXPECT_NE(s.writeSettlement(QStringLiteral("WX2"), QString::fromLatin1(bad), kBank, QStringLiteral("2024-03-15")).status, 0);
        RangeShop::expectOk(s.cancel(QStringLiteral("WX1")), "cancel of the bad settlement");
        RangeShop::expectOk(s.deposit(QStringLiteral("5")), "deposit afterwards");
        EXPECT_EQ(s.balance(kBank).toStdString(), "135.0000");
        ASSERT_EQ(s.p().Update_Data(s.acc(), msg), 0) << msg.toStdString();
        EXPECT_EQ(msg.toStdString(), "数据库升级完成！更正了0个余额。");
    }
}

// Two settlements whose history sums past the range (an older account set took both): Update_Data
// keeps the range's end and names the balance; cancelling one brings it back to its history.
TEST_P(MoneyRules, UpdateDataNamesABalanceWhoseHistoryIsPastTheRange)
{
    const srv::Dialect& d = srv::dialectOf(GetParam() == "sqlite" ? srv::Engine::SQLite : srv::Engine::PostgreSQL);
    RangeShop s(GetParam());
    s.ts.loginAdmin();
    s.dropRules();
    // the balance left as it was (PostgreSQL's numeric could not even hold the sum)
    s.ts.execDirect(QStringLiteral("update Sys_CacheHold set Hold = 1"));
    for (const char* id : {"WX1", "WX2"}) {
        s.order(QString::fromLatin1(id));
        s.ts.execDirect(QStringLiteral("update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_je = 900000000000000, Wxjl_Qj_Fkfs = '银行', "
                                       "Wxjl_Qj_Qjrq = '2024-03-15' where Wxjl_ID = '%1'").arg(QString::fromLatin1(id)));
    }
    s.ts.execDirect(QStringLiteral("update Sys_CacheHold set Hold = 0"));
    QString msg;
    ASSERT_EQ(s.p().Update_Data(s.acc(), msg), 0) << msg.toStdString();
    EXPECT_TRUE(msg.endsWith(range("Settlement.dqje[银行]"))) << msg.toStdString();
    EXPECT_EQ(s.balance(kBank).toStdString(), d.asStored(tp::Currency::max()).toString4().toStdString());
    RangeShop::expectOk(s.cancel(QStringLiteral("WX1")), "cancel");
    ASSERT_EQ(s.p().Update_Data(s.acc(), msg), 0) << msg.toStdString();
    EXPECT_EQ(s.balance(kBank).toStdString(), "900000000000100.0000");
    EXPECT_EQ(s.ts.cacheDifferences().join(u'\n').toStdString(), "");
}

} // namespace

// Who may write what from the money forms, against a server in the test process on each engine,
// through the session the program's start-up leaves: each statement of the expense, income, cash
// and business report forms passes for an operator holding exactly its form's item and is refused,
// with nothing written, for one holding the neighbouring item only; a name in use stays, and the
// cash entry delete never reaches a posting's own line.
#include "finance_fixture.h"

#include "protocol/Rights.h"
#include "protocol/StatementsFinance.h"

#include <gtest/gtest.h>

namespace {

namespace R = tp::Rights;
namespace S = tp::Statements::finance;

struct WriteCase {
    const char* what;
    const tp::Statements::Statement* statement;
    R::Item holder, neighbour;
    const char* key;   // the row's key, read on the server: the one value sent
    const char* count; // the rows the statement removes or sets: 1 before, 0 after
};

const WriteCase kCases[] = {
    {"expense record", &S::expenseDelete, R::ExpenseDelete, R::IncomeDelete, "select id from Fy_Sr_jl where mc='水电'",
     "select count(*) from Fy_Sr_jl where mc='水电'"},
    {"income record", &S::incomeDelete, R::IncomeDelete, R::ExpenseDelete, "select id from Fy_Sr_jl where mc='返利'",
     "select count(*) from Fy_Sr_jl where mc='返利'"},
    {"expense name", &S::expenseNameDelete, R::ExpenseChange, R::ExpenseDelete, "select id from Fy_Sr where mc='杂费'",
     "select count(*) from Fy_Sr where mc='杂费'"},
    {"income name", &S::incomeNameDelete, R::IncomeAdd, R::ExpenseAdd, "select id from Fy_Sr where mc='利息'",
     "select count(*) from Fy_Sr where mc='利息'"},
    {"cash entry", &S::cashEntryDelete, R::CashEntryDelete, R::CashEntryChange, "select T_ID from Xj_Yh_jl where sm='银行入款'",
     "select count(*) from Xj_Yh_jl where sm='银行入款'"},
    {"report phones", &S::reportPhones, R::BusinessReport, R::BusinessReportOutput, "select '13900000000'",
     "select count(*) from Sys_Setup where tel is null or tel <> '13900000000'"},
};

class FinanceWriteRights : public fintest::FinanceTest {
protected:
    void seed() override
    {
        fintest::FinanceTest::seed();
        ts->exec("insert into Fy_Sr (mc, bz, zt) values ('杂费', '', '费用'), ('利息', '', '收入')");
        ts->exec("insert into Fy_Sr_jl (mc, je, zt, Settlement, rq) values ('水电', 80, 0, '现金', '2026-03-01'), "
                 "('返利', 50, 1, '银行', '2026-03-02'), ('房租', 100, 0, '现金', '2026-03-03')");
        ts->exec("insert into Xj_Yh_jl (T_ID, mc, je, rq, sm) values ('CR1', '银行', 10, '2026-03-06', '银行入款'), "
                 "('XS0001', '现金', 20, '2026-03-06', '销售收款')");
        int n = 0;
        for (const WriteCase& c : kCases) {
            addOperatorHolding(QStringLiteral("H%1").arg(n), QStringLiteral("holder%1").arg(n), {c.holder});
            addOperatorHolding(QStringLiteral("N%1").arg(n), QStringLiteral("neighbour%1").arg(n), {c.neighbour});
            ++n;
        }
    }
};

TEST_P(FinanceWriteRights, EachStatementIsItsOwnFormsItem)
{
    int n = 0;
    for (const WriteCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const QVariant key = one(QString::fromUtf8(c.key));
        ASSERT_EQ(one(QString::fromUtf8(c.count)).toInt(), 1);
        handOverTo(QStringLiteral("neighbour%1").arg(n));
        boxes.clear();
        EXPECT_FALSE(U_Public::Exec_SQL(*c.statement, {key}));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("您没有权限操作该功能！"))) << boxes.texts().last().toStdString();
        EXPECT_EQ(one(QString::fromUtf8(c.count)).toInt(), 1);
        handOverTo(QStringLiteral("holder%1").arg(n));
        boxes.clear();
        EXPECT_TRUE(U_Public::Exec_SQL(*c.statement, {key}));
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(one(QString::fromUtf8(c.count)).toInt(), 0);
        ++n;
    }
}

TEST_P(FinanceWriteRights, ANameInUseAndAPostingsCashLineStay)
{
    handOverTo(QStringLiteral("holder2")); // the expense names'
    boxes.clear();
    EXPECT_FALSE(U_Public::Exec_SQL(S::expenseNameDelete, {one("select id from Fy_Sr where mc='房租'")}));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(one("select count(*) from Fy_Sr where mc='房租'").toInt(), 1);
    // the income name's statement never removes an expense name
    handOverTo(QStringLiteral("holder3"));
    EXPECT_TRUE(U_Public::Exec_SQL(S::incomeNameDelete, {one("select id from Fy_Sr where mc='杂费'")}));
    EXPECT_EQ(one("select count(*) from Fy_Sr where mc='杂费'").toInt(), 1);

    handOverTo(QStringLiteral("holder4")); // the cash entries'
    EXPECT_TRUE(U_Public::Exec_SQL(S::cashEntryDelete, {QStringLiteral("XS0001")}));
    EXPECT_EQ(one("select count(*) from Xj_Yh_jl where T_ID='XS0001'").toInt(), 1);
    // nor does the expense delete reach an income record
    handOverTo(QStringLiteral("holder0"));
    EXPECT_TRUE(U_Public::Exec_SQL(S::expenseDelete, {one("select id from Fy_Sr_jl where mc='返利'")}));
    EXPECT_EQ(one("select count(*) from Fy_Sr_jl where mc='返利'").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, FinanceWriteRights, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// System initialisation: what each mode clears and keeps, and who may run it.
#include "test_members_fixture.h"

using namespace mmtest;
using testkit::TestServer;

// The parameter is the engine's name. Each case builds its own TestServer from it, so the clearing
// done by one case cannot affect another.
class InitMethods : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, InitMethods, ::testing::ValuesIn(testkit::testEngines()));

namespace {

// A small account set: January, February and March business on one quantity goods, one serial
// goods, one non-stock goods, a customer, a supplier and a member; an open loan in February; a
// March payment of the February sale.
void fill(TestServer& ts)
{
    // Master data first, then the movements by month. The expected figures follow from these rows:
    // customer 800 - 400 = 400; supplier (1000 - 400) + 50 = 650; member 100 + 10 - 30 = 80 with
    // 20 + 5 = 25 points; P1 stock 10 - 6 - 1 + 5 = 8; P2 stock 2 - 1 = 1. Changing an amount here
    // moves the numbers in the cases below.
    const char* rows[] = {
        "update Settlement set S_Money=100 where Settlement='现金'",
        "insert into WareBasic (W_Name) values ('仓库A')",
        "insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('P1', '手机壳', '个', 0)",
        "insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('P2', '手机', '台', 0)",
        "insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('P3', '贴膜服务', '次', 1)",
        "insert into CustomerBasic (C_ID, C_Name, C_Money) values ('C1', '客户一', 0)",
        "insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money) values ('S1', '供货商一', 0)",
        "insert into Member_Type (M_T_Name, Dzl) values ('普通会员', 0.95)",
        "insert into Member (M_ID, M_Name, M_Type, M_Money, M_Integral, M_Consume) values ('M1', '会员一', '普通会员', 0, 0, 300)",
        // the balances (customer 400, supplier 650, member 80 and 25 points, stock) follow the rows below
        "insert into UseLog (Date_Time, U_Name, Content) values ('2024-01-02 09:00:00', 'admin', '旧日志')",
        // January: a receipt of 10 (6 sold later, 1 lent), paid in full; a top-up; points; an expense
        "insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, YF_je, SF_je, SF, Settlement) values ('RK1', 1, '2024-01-10 10:00:00', 'S1', 100, 100, 100, '现金')",
        "insert into GhsFk (FkTo_ID, Fk_ID, Date_Time, Fk_je, zt) values ('RK1', 'RK1', '2024-01-10 10:00:00', 100, 1)",
        "insert into StockChange (id, zt, P_ID, W_Name, sl, T_SL, dj, cb, DW_ID, Date_Time) values ('RK1', 2, 'P1', '仓库A', 10, 3, 10, 10, 'S1', '2024-01-10 10:00:00')",
        "insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement) values ('CZ1', 'M1', 100, 10, '2024-01-10 11:00:00', '现金')",
        "insert into M_Integral (M_ID, Date_Time, Integral) values ('M1', '2024-01-10 11:00:00', 20)",
        "insert into Fy_Sr_jl (mc, je, rq, zt, Settlement) values ('房租', 20, '2024-01-10', 0, '现金')",
        // February: serial receipt (SN1 in stock, SN2 sold), the sale, an open loan
        "insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, YF_je, SF_je, SF, Settlement) values ('RK3', 1, '2024-02-20 10:00:00', 'S1', 1000, 400, 400, '现金')",
        "insert into StockChange (id, zt, P_ID, W_Name, sl, T_SL, dj, cb, ch, DW_ID, Date_Time) values ('RK3', 2, 'P2', '仓库A', 1, 1, 500, 500, 'SN1', 'S1', '2024-02-20 10:00:00')",
        "insert into StockChange (id, zt, P_ID, W_Name, sl, T_SL, dj, cb, ch, DW_ID, Date_Time) values ('RK3', 2, 'P2', '仓库A', 1, 0, 500, 500, 'SN2', 'S1', '2024-02-20 10:00:00')",
        "insert into PJ_CK (id, Dj_zt, Date_Time, C_id, YS_je, SS_je, SS, Settlement) values ('CK1', 1, '2024-02-21 10:00:00', 'C1', 800, 400, 300, '现金')",
        "insert into KhFk (FkTo_ID, Fk_ID, Date_Time, Fk_je, zt) values ('CK1', 'CK1', '2024-02-21 10:00:00', 300, 1)",
        "insert into StockChange (id, zt, ztsm, P_ID, W_Name, sl, T_SL, dj, cb, DW_ID, Date_Time) values ('CK1', 4, '销售出库', 'P1', '仓库A', 6, 6, 100, 10, 'C1', '2024-02-21 10:00:00')",
        "insert into StockChange (id, zt, ztsm, P_ID, W_Name, sl, T_SL, dj, cb, ch, DW_ID, Date_Time) values ('CK1', 4, '销售出库', 'P2', '仓库A', 1, 1, 600, 500, 'SN2', 'C1', '2024-02-21 10:00:00')",
        "insert into StockChange (id, zt, ztsm, P_ID, W_Name, sl, T_SL, dj, cb, DW_ID, Date_Time) values ('CK1', 4, '销售出库', 'P3', '仓库A', 2, 2, 50, 0, 'C1', '2024-02-21 10:00:00')",
        "insert into StockChange (id, zt, P_ID, W_Name, sl, T_SL, dj, cb, DW_ID, Date_Time) values ('JH1', 15, 'P1', '仓库A', -1, 1, 100, 10, 'C1', '2024-02-22 10:00:00')",
        // March: a receipt on credit, the payment of the February sale, a terminal sale to the member, a deposit
        "insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, YF_je) values ('RK2', 1, '2024-03-05 10:00:00', 'S1', 50)",
        "insert into StockChange (id, zt, P_ID, W_Name, sl, T_SL, dj, cb, DW_ID, Date_Time) values ('RK2', 2, 'P1', '仓库A', 5, 5, 10, 10, 'S1', '2024-03-05 10:00:00')",
        "insert into PJ_CK (id, Dj_zt, Date_Time, C_id, SS, Settlement, sm) values ('SK2', 3, '2024-03-05 11:00:00', 'C1', 100, '现金', '客户收款')",
        "insert into KhFk (FkTo_ID, Fk_ID, Date_Time, Fk_je, zt) values ('CK1', 'SK2', '2024-03-05 11:00:00', 100, 3)",
        "insert into PJ_CK (id, Dj_zt, Date_Time, C_id, YS_je, SS_je, FK_Czk, jf) values ('LS1', 1, '2024-03-06 10:00:00', 'M1', 30, 30, 30, 5)",
        "insert into Xj_Yh_jl (T_ID, mc, je, rq) values ('CR1', '现金', 50, '2024-03-07')",
        "update Stock set Part_CB = 10, xssl = 6 where P_ID = 'P1' and W_Name = '仓库A'",
        "update Stock set Part_CB = 500, xssl = 1 where P_ID = 'P2' and W_Name = '仓库A'",
        "insert into TempSheet (id, zt, SaveZT, Date_Time, P_ID, sl) values ('LD1', 2, 0, '2024-02-25 10:00', 'P1', 3)",
    };
    // The order matters: the Stock updates near the end only fill in cost and sales on rows that
    // the StockChange inserts have brought about.
    for (const char* sql : rows) ts.exec(QString::fromUtf8(sql));
}

// Returns the call's status, 0 for success, and hands out the message when asked. The operator
// name sent is "admin" whoever is logged in, which the rights case below relies on.
int initialise(TestServer& ts, int zt, const char* from = "2024-03-15", const char* to = "2024-03-15", QString* msg = nullptr)
{
    QString m;
    const int rc = ts.proxy().Update_Initialization(ts.account(), m, zt, from, to, "admin");
    if (msg) *msg = m;
    return rc;
}

// dqje is the running balance, while S_Money is the opening amount it starts from; the cases check
// both, since carrying forward moves value from one to the other.
tp::Currency cash(TestServer& ts) { return moneyAt(ts, "select dqje from Settlement where Settlement='现金'"); }

// Σ of the signed stock effect of the rows of one goods and warehouse.
double stockFromRows(TestServer& ts, const char* pid)
{
    // Kinds 4 and 5 store a positive quantity that leaves the stock, so they are subtracted. The
    // loan, kind 15, already carries its minus sign and is added as it stands: for P1 10 + 5 - 6 -
    // 1 = 8.
    return ts.query(QString("select coalesce(sum(case when zt in (1,2,3,7,8,9,10,15,16,17) then sl when zt in (4,5) then -sl else 0 end),0)"
                            " from StockChange where P_ID='%1' and W_Name='仓库A'").arg(pid))
        .cell(0, 0).toDouble();
}

// The caches still equal what their rows add up to.
void expectDerivable(TestServer& ts, const char* when)
{
    // P3 is left out because it is not a stock goods; its sale would otherwise count as minus 2.
    for (const char* pid : {"P1", "P2"}) {
        const double stock = ts.query(QString("select Part_SL from Stock where P_ID='%1'").arg(pid)).cell(0, 0).toDouble();
        EXPECT_DOUBLE_EQ(stockFromRows(ts, pid), stock) << when << " " << pid;
        // T_SL on receiving kinds is what is left of a lot, so the lots must add up to the stock:
        // 3 + 5 = 8 for P1. Sales and loans also fill T_SL and are excluded by kind. Negative
        // stock has no lots behind it, hence the floor at 0.
        EXPECT_DOUBLE_EQ(ts.query(QString("select coalesce(sum(T_SL),0) from StockChange where P_ID='%1' and zt in (1,2,5,8,10,12,16)").arg(pid))
                             .cell(0, 0).toDouble(), qMax(stock, 0.0)) << when << " lots of " << pid;
    }
    // C1 alone, because C_id also holds member numbers, as in LS1. The March payment SK2 adds
    // nothing through its own head; its 100 is already within the 400 of SS_je on CK1.
    EXPECT_EQ(moneyAt(ts, "select coalesce(sum(YS_je-SS_je-YH_je-yfk_je),0) from PJ_CK where C_id='C1'"),
              moneyAt(ts, "select C_Money from CustomerBasic where C_ID='C1'")) << when;
    // Before any clearing this is 0 for RK1, 600 for RK3 and 50 for RK2.
    EXPECT_EQ(moneyAt(ts, "select coalesce(sum(YF_je-SF_je-YH_je-yfk_je),0) from PJ_RK where Provide_id='S1'"),
              moneyAt(ts, "select Provide_Money from ProvideBasic where Provide_id='S1'")) << when;
    // Paid money and bonus both count towards the card, less what sales took from it: 100 + 10 -
    // 30 = 80.
    EXPECT_EQ(moneyAt(ts, "select coalesce(sum(M_M_Money+M_Yh_Money),0) - coalesce((select sum(FK_Czk) from PJ_CK where C_id='M1'),0)"
                          " from M_Money where M_ID='M1'"),
              moneyAt(ts, "select M_Money from Member where M_ID='M1'")) << when;
    // Points granted directly plus those earned on sales, less those spent: 20 + 5 - 0 = 25.
    EXPECT_EQ(intAt(ts, "select coalesce(sum(Integral),0) + coalesce((select sum(jf-xf_jf) from PJ_CK where C_id='M1'),0)"
                        " from M_Integral where M_ID='M1'"),
              intAt(ts, "select M_Integral from Member where M_ID='M1'")) << when;
    // the report summaries are made from what is left
    EXPECT_EQ(ts.summaryDifferences(), QStringList()) << when;
    // The day sums must count as many rows as StockChange holds, so a summary left over from
    // cleared rows would show here.
    EXPECT_EQ(intAt(ts, "select count(*) from StockChange"), intAt(ts, "select coalesce(sum(n),0) from Sum_Goods_Day")) << when;
}

} // namespace

TEST_P(InitMethods, ModeOneClearsBusinessAndStockKeepsMasterData)
{
    TestServer ts(GetParam());
    ts.loginAdmin();
    fill(ts);
    QString msg;
    // Mode 1 is called with empty dates and must accept them, as it clears without regard to a
    // period.
    ASSERT_EQ(initialise(ts, 1, "", "", &msg), 0) << msg.toStdString();
    for (const char* t : {"StockChange", "Stock", "PJ_CK", "PJ_RK", "KhFk", "GhsFk", "M_Money", "M_Integral", "Fy_Sr_jl", "Xj_Yh_jl", "TempSheet"})
        EXPECT_EQ(intAt(ts, QString("select count(*) from %1").arg(t)), 0) << t;
    for (const char* t : {"PartBasic", "CustomerBasic", "ProvideBasic", "Member", "Member_Type", "WareBasic"})
        EXPECT_GT(intAt(ts, QString("select count(*) from %1").arg(t)), 0) << t;
    EXPECT_EQ(moneyAt(ts, "select C_Money from CustomerBasic"), cur("0"));
    EXPECT_EQ(moneyAt(ts, "select Provide_Money from ProvideBasic"), cur("0"));
    // Before the call this sum is 80 + 25 + 300 = 405. The 300 of M_Consume is written by fill
    // itself, with no row behind it, so it has to be reset and not merely recomputed.
    EXPECT_EQ(moneyAt(ts, "select M_Money + M_Integral + M_Consume from Member"), cur("0"));
    // The balance falls from 130 to 100: the movements are gone, while S_Money survives in this
    // mode.
    EXPECT_EQ(cash(ts), cur("100")); // the opening balance only
    EXPECT_EQ(textAt(ts, "select Content from UseLog"), QString("系统初始化:清除所有信息，只保留基本信息"));
}

TEST_P(InitMethods, ModeTwoKeepsOnlyAdminAndTheFixedRows)
{
    TestServer ts(GetParam());
    ts.loginAdmin();
    fill(ts);
    // Gives the call a second operator to remove; without one the check on Users would prove
    // nothing.
    loginOperator(ts, "zhang", "");
    // The previous line left the test's connection working as zhang, so admin has to log in again
    // before the call.
    ts.loginAdmin();
    ASSERT_EQ(initialise(ts, 2), 0);
    EXPECT_EQ(textAt(ts, "select U_Name from Users"), "admin");
    // Together with the name read above, this shows that admin is the sole operator left.
    EXPECT_EQ(intAt(ts, "select count(*) from Users"), 1);
    for (const char* t : {"PartBasic", "CustomerBasic", "ProvideBasic", "Member", "Member_Type", "WareBasic", "StockChange", "PJ_CK"})
        EXPECT_EQ(intAt(ts, QString("select count(*) from %1").arg(t)), 0) << t;
    // Exactly one row, as both an emptied table and a doubled default would be wrong.
    for (const char* t : {"Sys_Setup", "Company", "Member_JF", "SMS_SYS"}) EXPECT_EQ(intAt(ts, QString("select count(*) from %1").arg(t)), 1) << t;
    EXPECT_EQ(intAt(ts, "select count(*) from Part_Class where Child_Num='00000001'"), 1);
    // Unlike mode 1, the opening 100 is cleared as well.
    EXPECT_EQ(cash(ts), cur("0"));
    // The entry from January is gone and a single one remains.
    EXPECT_EQ(intAt(ts, "select count(*) from UseLog"), 1);
    // admin can still log in
    ts.loginAdmin();
}

TEST_P(InitMethods, ModeThreeCarriesStockBalancesAndAccountsForward)
{
    TestServer ts(GetParam());
    ts.loginAdmin();
    fill(ts);
    // The default date, 2024-03-15, lies after the last of fill's rows, so all the business is
    // behind it.
    ASSERT_EQ(initialise(ts, 3), 0);
    // The same sums must hold now that opening rows stand in for the old business.
    expectDerivable(ts, "mode 3");
    // stock: one lot of P1 beside the open loan, SN1 as its own lot; nothing of the non-stock goods
    EXPECT_EQ(intAt(ts, "select count(*) from StockChange where zt=15 and T_SL=1"), 1);
    // The lot is 9 because the loan row stays with its -1, giving 9 - 1 = 8 in stock. A lot of 8
    // would count the loan twice.
    EXPECT_DOUBLE_EQ(ts.query("select sl from StockChange where P_ID='P1' and zt=1").cell(0, 0).toDouble(), 9);
    // The piece out on loan is not available, so 8 of the 9 are open, equal to Part_SL.
    EXPECT_DOUBLE_EQ(ts.query("select T_SL from StockChange where P_ID='P1' and zt=1").cell(0, 0).toDouble(), 8);
    EXPECT_EQ(textAt(ts, "select ch from StockChange where P_ID='P2'"), "SN1");
    // With the serial number read above, this shows that the sold SN2 left no row behind.
    EXPECT_EQ(intAt(ts, "select count(*) from StockChange where P_ID='P2'"), 1);
    EXPECT_EQ(intAt(ts, "select count(*) from StockChange where P_ID='P3'"), 0);
    EXPECT_DOUBLE_EQ(ts.query("select Part_SL from Stock where P_ID='P1'").cell(0, 0).toDouble(), 8);
    // balances as opening rows
    EXPECT_EQ(moneyAt(ts, "select YS_je from PJ_CK where C_id='C1' and sm='期初建账' and Dj_zt=3"), cur("400"));
    // The opening figure on the customer himself has to agree with the opening head.
    EXPECT_EQ(moneyAt(ts, "select Customer_Qcje from CustomerBasic"), cur("400"));
    // The open 600 of RK3 and 50 of RK2 are merged into one amount.
    EXPECT_EQ(moneyAt(ts, "select YF_je from PJ_RK where Provide_id='S1'"), cur("650"));
    // CK1, SK2 and LS1 give way to the customer's opening head. The member gets no head: the 30
    // and the 5 points of LS1 are already worked into the balances checked next.
    EXPECT_EQ(intAt(ts, "select count(*) from PJ_CK"), 1);
    // The balance is put in the bonus column with a paid amount of 0. The cash account counts paid
    // top-ups, so 80 entered as paid money would be taken in a second time.
    EXPECT_EQ(moneyAt(ts, "select M_Yh_Money from M_Money where M_ID='M1' and M_M_Money=0"), cur("80"));
    EXPECT_EQ(intAt(ts, "select Integral from M_Integral where M_ID='M1'"), 25);
    // the account keeps its balance: 100 + 50 − 500 + 400 − 20 + 100
    EXPECT_EQ(cash(ts), cur("130"));
    // The opening amount rises from 100 to 130, because the rows that made up the difference no
    // longer exist.
    EXPECT_EQ(moneyAt(ts, "select S_Money from Settlement where Settlement='现金'"), cur("130"));
    for (const char* t : {"KhFk", "GhsFk", "Fy_Sr_jl", "Xj_Yh_jl", "TempSheet"}) EXPECT_EQ(intAt(ts, QString("select count(*) from %1").arg(t)), 0) << t;
    EXPECT_EQ(intAt(ts, "select count(*) from UseLog"), 2); // the old log stays
}

TEST_P(InitMethods, ModeFourClearsOnePeriodAndRefusesTiedRecords)
{
    TestServer ts(GetParam());
    ts.loginAdmin();
    fill(ts);
    QString msg;
    // the February sale was paid in March
    EXPECT_NE(initialise(ts, 4, "2024-02-01", "2024-02-29", &msg), 0);
    // SK2 is dated in March but pays CK1 of February through KhFk. Clearing February alone would
    // leave that payment without its sale, so the refusal names the record that ties them.
    EXPECT_TRUE(msg.contains("SK2")) << msg.toStdString();
    // A period whose start lies after its end is refused.
    EXPECT_NE(initialise(ts, 4, "2024-02-10", "2024-02-01", &msg), 0);
    // The two dates are in order, but 30 February does not exist, so the date itself has to be
    // checked.
    EXPECT_NE(initialise(ts, 4, "2024-02-30", "2024-03-01", &msg), 0);
    // The three refusals must leave the data as it was: CK1, SK2 and LS1 are still there.
    EXPECT_EQ(intAt(ts, "select count(*) from PJ_CK"), 3);

    // January can be cleared because the payment of RK1 is the receipt's own and falls in the same
    // month.
    ASSERT_EQ(initialise(ts, 4, "2024-01-01", "2024-01-31", &msg), 0) << msg.toStdString();
    expectDerivable(ts, "mode 4");
    EXPECT_EQ(intAt(ts, "select count(*) from PJ_RK where id='RK1'"), 0);
    EXPECT_EQ(intAt(ts, "select count(*) from GhsFk"), 0);
    EXPECT_EQ(intAt(ts, "select count(*) from PJ_RK"), 2); // a fully paid receipt leaves no opening head
    EXPECT_EQ(intAt(ts, "select count(*) from Fy_Sr_jl"), 0);
    // All three heads belong to February and March, outside the period.
    EXPECT_EQ(intAt(ts, "select count(*) from PJ_CK"), 3);
    // January's receipt of P1 is now an opening lot holding what is left of it, at the period's end
    tp::DataPacket lot = ts.query("select sl, T_SL, Date_Time, ztsm from StockChange where zt=1");
    // Stops here unless there is exactly one opening lot, as the checks below read row 0.
    ASSERT_EQ(lot.rowCount(), 1);
    // The full 10 and not the 3 left over, because the February sale of 6 and the loan of 1 stay
    // as rows: 10 + 5 - 6 - 1 = 8. An opening quantity of 3 would bring the stock down to 1.
    EXPECT_DOUBLE_EQ(lot.value(0, "sl").toDouble(), 10);
    // What is left of the lot stays at 3, which with the 5 of RK2 matches the stock of 8.
    EXPECT_DOUBLE_EQ(lot.value(0, "T_SL").toDouble(), 3);
    // The last second of the period puts the lot after what it replaces and before the February
    // rows that draw on it.
    EXPECT_EQ(lot.value(0, "Date_Time").toString(), "2024-01-31 23:59:59");
    EXPECT_EQ(lot.value(0, "ztsm").toString(), QString("期初建账"));
    // The top-up of 100 and its bonus of 10 become one opening amount. LS1 remains and still takes
    // 30, so the member keeps 80.
    EXPECT_EQ(moneyAt(ts, "select M_Yh_Money from M_Money where M_ID='M1'"), cur("110"));
    EXPECT_EQ(cash(ts), cur("130"));
    // January's cash moves into the opening amount: 100 - 100 for the receipt + 100 for the top-up
    // - 20 for the rent = 80. The remaining rows, + 50 - 400 + 400, bring it to the unchanged 130.
    EXPECT_EQ(moneyAt(ts, "select S_Money from Settlement where Settlement='现金'"), cur("80"));
}

TEST_P(InitMethods, OnlyOperatorsHoldingRightNineteenMayInitialise)
{
    TestServer ts(GetParam());
    QString msg;
    ts.exec("insert into PartBasic (P_ID) values ('P1')");
    // A record whose survival shows that a refused call cleared nothing.
    ts.exec("insert into PJ_CK (id, Dj_zt) values ('CK1', 1)");
    {
        auto bare = ts.connect(); // nobody logged in on this one
        TServerMethods1Client none(bare.get());
        // The name "admin" in the arguments must not stand in for a login on this connection.
        EXPECT_NE(none.Update_Initialization(ts.account(), msg, 1, "", "", "admin"), 0);
        EXPECT_FALSE(msg.isEmpty());
        EXPECT_EQ(intAt(ts, "select count(*) from PJ_CK where id='CK1'"), 1);
    }
    // The right is the nineteenth character, counted from 1. The first two strings are opposites
    // there and everywhere else, so a check of a neighbouring position would swap both results.
    struct { const char* user; const char* rights; bool granted; } cases[] = {
        {"op_no", "1111111111111111110111", false},
        {"op_yes", "0000000000000000001000", true},
        {"op_short", "00000", true}, // past the end grants
        {"op_empty", "", true},
    };
    for (const auto& k : cases) {
        // Each case gets a fresh record, since a granted call clears the table.
        ts.exec("insert into PJ_CK (id, Dj_zt) values ('CK9', 1)");
        loginOperator(ts, k.user, k.rights);
        // The call names admin in every case, so the outcome can only come from the rights of the
        // operator logged in.
        EXPECT_EQ(initialise(ts, 1, "", "", &msg) == 0, k.granted) << k.user << " " << msg.toStdString();
        // Checks the effect beside the status: a refusal has to leave the record in place.
        EXPECT_EQ(intAt(ts, "select count(*) from PJ_CK where id='CK9'"), k.granted ? 0 : 1) << k.user;
        // After a refusal the record is still there, and the next case inserts the same id again.
        ts.exec("delete from PJ_CK where id='CK9'");
    }
    ts.loginAdmin();
    // Admin is logged in and was not refused in the cases above, so it is the unknown mode 5 that
    // is turned down.
    EXPECT_NE(initialise(ts, 5, "", "", &msg), 0);
}

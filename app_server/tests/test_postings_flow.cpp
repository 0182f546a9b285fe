// The life of goods and money through the postings, step by step, checked the way the forms'
// queries read it back: in-stock serial numbers, stock and average cost, party balances, open
// documents with their arrears, the temporary-documents register.
#include "test_postings_fixture.h"
#include <functional>

using namespace pt;

namespace {

// Parameterised by a string naming the database engine, so each TEST_P below runs once per engine
// with the same expectations, and no expected value may depend on one engine's behaviour.
class PostingFlow : public ::testing::TestWithParam<std::string> {};
// The engine list is read from testEngines() when the tests are registered. The "Engines" prefix
// and the parameter's index become part of each test's name.
INSTANTIATE_TEST_SUITE_P(Engines, PostingFlow, ::testing::ValuesIn(testkit::testEngines()));

// The two warehouses goods move between. Some queries below spell 仓库A or 仓库B out inside the SQL
// text, so a renamed constant has to be changed there as well.
const QString A = QStringLiteral("仓库A"), B = QStringLiteral("仓库B");

// Non-fatal on purpose: a refused posting is reported with the server's own message and the checks
// after it still run. Use ASSERT where the following lines cannot work without the result.
#define EXPECT_OK(a) EXPECT_EQ((a).status, 0) << (a).msg.toStdString()
// The tolerance is half a unit of the fourth decimal, so a value rounded to four places matches
// its unrounded form: 344 / 14 = 24.571428… passes against 24.5714, while 24.5715 does not.
#define EXPECT_MONEY(x, y) EXPECT_NEAR((x), (y), 0.00005)

} // namespace

// Puts rows of three kinds on the cash account before a posting, then reads the balance the
// posting wrote, to show which rows enter the sum.
TEST_P(PostingFlow, AccountBalanceOfAPostingCountsOnlyExpensesAndIncomes)
{
    Shop s(GetParam());
    // an expense, an income and a row of no known kind on the cash account
    s.ts.exec(QStringLiteral("insert into Fy_Sr_jl (mc, je, zt, Settlement) values ('房租', 10, 0, '现金'), ('利息', 5, 1, '现金'), "
                             "('其它', 1000, 2, '现金')"));
    // Pays 100 in cash for 20 × 5. With the expense of 10 and the income of 5 the balance is −10 +
    // 5 − 100 = −105. Had the row of kind 2 been counted as income, it would come out at 895.
    const Answer a = s.post("Save_cgjh", {line("P002", "", 20, 5)}, head("G001", A, 100, 100));
    EXPECT_OK(a);
    // The balance is kept twice, on the document as it stood after that posting and on the account
    // as the current figure. Here the receipt is the latest movement, so both must agree.
    EXPECT_MONEY(s.scalar(QStringLiteral("select dqje from PJ_RK where id = '%1'").arg(a.djid)), -105);
    EXPECT_MONEY(s.scalar("select dqje from Settlement where Settlement = '现金'"), -105);
}

// Runs one continuous history in a single shop. Every figure expected in a step is the running
// result of all steps before it, so a changed quantity, price or payment shifts the expectations
// further down, including the cash balance and the party balances.
TEST_P(PostingFlow, GoodsAndMoneyThroughEveryPosting)
{
    Shop s(GetParam());
    // Document numbers and loan row ids live outside the steps because later steps refer to
    // documents that earlier ones posted. The lambdas capture them by reference, so they must
    // outlive the step list.
    QString rk1, ck1, ck2, ck3, xt1, hh1, jh1, ds1, db1, ck4, ck5, sk1, rk3, rk4;
    qint64 loanP002 = 0, loanS1 = 0;
    // The lots still open for a product in a warehouse must add up to its stock quantity. A
    // negative quantity has no lots behind it, hence the floor at zero.
    const auto lotsMatch = [&](const QString& pid, const QString& w) { EXPECT_NEAR(s.lots(pid, w), std::max(0.0, s.qty(pid, w)), 1e-9) << pid.toStdString(); };

    // The vector fixes the order of execution. Building it runs nothing; the loop at the end calls
    // the steps one by one, and a step cannot be moved or run alone because it relies on the
    // stock, debts and numbers left by the earlier ones.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"receive serial and quantity goods", [&] {
             // Worth 3 × 1000 + 10 × 20 = 3200, of which 1000 is paid at once. The 2200 left over
             // must show up both as the supplier's balance and as the open amount of this one
             // document.
             Answer a = s.post("Save_cgjh",
                               {line("P001", "S1", 1000, 1), line("P001", "S2", 1000, 1), line("P001", "S3", 1000, 1), line("P002", "", 20, 10)},
                               head("G001", A, 3200, 1000));
             EXPECT_OK(a);
             rk1 = a.djid;
             EXPECT_TRUE(rk1.startsWith("RK")) << rk1.toStdString();
             // The two-letter prefix is followed by twelve more characters.
             EXPECT_EQ(rk1.size(), 14);
             for (const char* ch : {"S1", "S2", "S3"}) EXPECT_EQ(s.inStock(ch), QStringList{A}) << ch;
             EXPECT_EQ(s.qty("P001", A), 3);
             EXPECT_MONEY(s.cost("P001", A), 1000);
             EXPECT_EQ(s.qty("P002", A), 10);
             EXPECT_MONEY(s.pmoney("G001"), 2200);
             EXPECT_EQ(s.openSupplierDocs("G001"), (QMap<QString, double>{{rk1, 2200}}));
             EXPECT_MONEY(s.scalar("select Lately_PurchasePrice from PartBasic where P_ID = 'P002'"), 20);
             EXPECT_MONEY(s.scalar("select dqje from Settlement where Settlement = '现金'"), -1000);
             EXPECT_MONEY(s.scalar(QStringLiteral("select dqje from PJ_RK where id = '%1'").arg(rk1)), -1000);
             // Money paid with the receipt itself is booked as a payment whose paying and paid
             // document are the same. A later separate payment carries its own number in Fk_ID
             // instead, as the customer payment step shows.
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from GhsFk where FkTo_ID = '%1' and Fk_ID = '%1' and Fk_je = 1000 and zt = 1").arg(rk1)), 1);
             // every movement row carries the header and seconds in its date
             EXPECT_EQ(s.text(QStringLiteral("select Date_Time from StockChange where id = '%1'").arg(rk1)).size(), 19);
             EXPECT_EQ(s.text(QStringLiteral("select ztsm from StockChange where id = '%1'").arg(rk1)), "采购入库");
             EXPECT_EQ(s.text(QStringLiteral("select T_P_Tm from StockChange where id = '%1' and P_ID = 'P002'").arg(rk1)), "690002");
             EXPECT_EQ(s.text(QStringLiteral("select T_P_Unit from StockChange where id = '%1' and P_ID = 'P002'").arg(rk1)), "个");
             lotsMatch("P002", A);
         }},
        {"a second receipt averages the cost", [&] {
             // The average moves to (10 × 20 + 10 × 30) / 20 = 25. The receipt is paid in full, so
             // the supplier's balance stays at 2200 while cash falls from −1000 to −1300.
             Answer a = s.post("Save_cgjh", {line("P002", "", 30, 10)}, head("G001", A, 300, 300));
             EXPECT_OK(a);
             EXPECT_EQ(s.qty("P002", A), 20);
             EXPECT_MONEY(s.cost("P002", A), 25);
             EXPECT_MONEY(s.pmoney("G001"), 2200);
             lotsMatch("P002", A);
         }},
        {"sell a unit and a quantity on credit", [&] {
             // 1500 + 4 × 50 = 1700 with 1000 received leaves 700 open. The cash account rises
             // from −1300 to −300.
             Answer a = s.post("Save_PfXs", {line("P001", "S1", 1500, 1), line("P002", "", 50, 4)}, head("K001", A, 1700, 1000));
             EXPECT_OK(a);
             ck1 = a.djid;
             EXPECT_TRUE(ck1.startsWith("CK"));
             EXPECT_TRUE(s.inStock("S1").isEmpty());
             EXPECT_EQ(s.qty("P001", A), 2);
             EXPECT_EQ(s.qty("P002", A), 16);
             // An issue takes goods out at the current average, so the average itself does not
             // move.
             EXPECT_MONEY(s.cost("P002", A), 25);
             lotsMatch("P002", A);
             EXPECT_MONEY(s.cmoney("K001"), 700);
             EXPECT_EQ(s.openDocs("K001"), (QMap<QString, double>{{ck1, 700}}));
             // Cost of the sale is the unit at 1000 plus 4 × 25, so 1100; the sale prices play no
             // part in it.
             EXPECT_MONEY(s.scalar(QStringLiteral("select XS_CB from PJ_CK where id = '%1'").arg(ck1)), 1100);
             // commission by the goods' setting: 10 per phone, 10 % of the case sales
             EXPECT_MONEY(s.scalar(QStringLiteral("select sum(tcje) from StockChange where id = '%1'").arg(ck1)), 10 + 20);
             // The stock row also counts what was sold from it, apart from the quantity on hand.
             EXPECT_EQ(s.scalar("select xssl from Stock where P_ID = 'P002' and W_Name = '仓库A'"), 4);
             // the sold unit is returnable, the sale's row positive
             EXPECT_EQ(s.scalar(QStringLiteral("select T_SL from StockChange where id = '%1' and ch = 'S1' and zt = 4 and sl = 1").arg(ck1)), 1);
             EXPECT_MONEY(s.scalar("select dqje from Settlement where Settlement = '现金'"), -300);
             // the last sale price a price level 4 customer gets
             QString msg;
             tp::Currency zj;
             EXPECT_EQ(s.p().Get_Zjsj(s.acc(), msg, zj, "P002", "K001", 1), 0);
             EXPECT_MONEY(zj.toDouble(), 50);
         }},
        {"take the unit and one piece back against the sale, through a temporary return", [&] {
             // the return saved temporarily keeps the sale it is against; reopened from the register
             // it is posted without TH_ID
             Answer t = s.post("Save_Temp_Dj", {line("P001", "S1", 1500, 1), line("P002", "", 50, 1)},
                               head("K001", A, 0, 0, {{"zt", 5}, {"DD_ID", ck1}, {"rq", QStringLiteral("2024-03-15 09:30")}}));
             EXPECT_OK(t);
             // This is the first document of kind 5 in the register, so the first key is the one
             // just saved.
             const QString ld = s.temps("5").firstKey();
             EXPECT_TRUE(ld.startsWith("LD"));
             EXPECT_EQ(s.text(QStringLiteral("select Date_Time from TempSheet where id = '%1'").arg(ld)), "2024-03-15 09:30");
             // TH_ID is passed empty on purpose. The new return must still end up with ck1 in its
             // own TH_ID, taken from the temporary document that old_id names.
             Answer a = s.post("Save_XsTh", {line("P001", "S1", 1500, 1), line("P002", "", 50, 1)},
                               head("K001", A, 1550, 1550, {{"TH_ID", QString()}, {"old_id", ld}}));
             // In the register 0 means open and 1 means used up. Posting with old_id switches the
             // temporary document to 1 instead of deleting it.
             EXPECT_EQ(s.temps("5").value(ld), 1);
             EXPECT_EQ(s.text(QStringLiteral("select TH_ID from PJ_CK where id = '%1'").arg(a.djid)), ck1);
             EXPECT_OK(a);
             xt1 = a.djid;
             EXPECT_TRUE(xt1.startsWith("XT"));
             EXPECT_EQ(s.inStock("S1"), QStringList{A});
             EXPECT_EQ(s.qty("P001", A), 3);
             EXPECT_MONEY(s.cost("P001", A), 1000);
             EXPECT_EQ(s.qty("P002", A), 17);
             lotsMatch("P002", A);
             EXPECT_EQ(s.scalar(QStringLiteral("select th_zt from PJ_CK where id = '%1'").arg(ck1)), 1);
             // A return is stored with negative amounts: −(1500 + 50) for the price and −(1000 +
             // 25) for the cost, so adding up a customer's documents needs no special case for
             // returns.
             EXPECT_MONEY(s.scalar(QStringLiteral("select YS_je from PJ_CK where id = '%1'").arg(xt1)), -1550);
             EXPECT_MONEY(s.scalar(QStringLiteral("select XS_CB from PJ_CK where id = '%1'").arg(xt1)), -1025);
             // The 1550 is refunded in cash at once, so the customer's debt and the open 700 on
             // the original sale stay as they were, and cash goes from −300 to −1850.
             EXPECT_MONEY(s.cmoney("K001"), 700);
             EXPECT_EQ(s.openDocs("K001"), (QMap<QString, double>{{ck1, 700}}));
             EXPECT_MONEY(s.scalar("select dqje from Settlement where Settlement = '现金'"), -1850);
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from KhFk where Fk_ID = '%1' and zt = 2 and Fk_je = -1550").arg(xt1)), 1);
         }},
        {"sell a second unit, then exchange it for a third", [&] {
             // Nothing is received for this sale, so its 1500 joins the open 700 and the customer
             // owes 2200.
             Answer a = s.post("Save_PfXs", {line("P001", "S2", 1500, 1)}, head("K001", A, 1500, 0));
             EXPECT_OK(a);
             ck2 = a.djid;
             EXPECT_MONEY(s.cmoney("K001"), 2200);
             // S2 comes back at 1500 and S3 goes out at 1600. The difference of 100 is paid on the
             // spot, which is why the balance stays at 2200 and neither open sale changes.
             Answer h = s.exchange(head("K001", A, 100, 100, {{"ckmc_t", A}, {"ckmc_s", A}}), {line("P001", "S2", 1500, 1)},
                                   {line("P001", "S3", 1600, 1)});
             EXPECT_OK(h);
             hh1 = h.djid;
             EXPECT_TRUE(hh1.startsWith("HH"));
             EXPECT_EQ(s.inStock("S2"), QStringList{A});
             EXPECT_TRUE(s.inStock("S3").isEmpty());
             // All three phones were in stock after the return. S2 was sold, then came back while
             // S3 left, so S1 and S2 remain.
             EXPECT_EQ(s.qty("P001", A), 2);
             EXPECT_MONEY(s.cmoney("K001"), 2200);
             EXPECT_EQ(s.openDocs("K001"), (QMap<QString, double>{{ck1, 700}, {ck2, 1500}}));
             // one document with the unit taken back (kind 5) and the unit issued (kind 4)
             EXPECT_EQ(s.scalar(QStringLiteral("select sum(sl) from StockChange where id = '%1'").arg(hh1)), 0);
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from StockChange where id = '%1' and ((zt = 5 and ch = 'S2') or (zt = 4 and ch = 'S3'))").arg(hh1)), 2);
             // The exchange uses up the returnable quantity of the sale that issued S2, so the
             // unit cannot be taken back against that sale a second time.
             EXPECT_EQ(s.scalar(QStringLiteral("select T_SL from StockChange where id = '%1'").arg(ck2)), 0);
         }},
        {"lend a unit and a quantity, take part back", [&] {
             // A loan moves goods but no money, so the amounts are zero and the payment method is
             // empty. Stock falls from 17 to 15 and the lots fall with it.
             Answer a = s.post("Update_Khjh", {line("P001", "S1", 1999, 1), line("P002", "", 39, 2)}, head("K002", A, 0, 0, {{"fkfs", QString()}}));
             EXPECT_OK(a);
             jh1 = a.djid;
             EXPECT_TRUE(jh1.startsWith("JH"));
             EXPECT_TRUE(s.inStock("S1").isEmpty());
             EXPECT_EQ(s.qty("P001", A), 1);
             EXPECT_EQ(s.qty("P002", A), 15);
             lotsMatch("P002", A);
             // The movement rows' own ids are kept because a later return or sale out of the loan
             // names the loan row it settles, through the line's bh.
             loanP002 = qint64(s.scalar(QStringLiteral("select Auto_ID from StockChange where id = '%1' and P_ID = 'P002'").arg(jh1)));
             loanS1 = qint64(s.scalar(QStringLiteral("select Auto_ID from StockChange where id = '%1' and ch = 'S1'").arg(jh1)));
             // Unlike a sale, a loan is stored with the sign of its stock effect, so two pieces
             // lent are −2.
             EXPECT_EQ(s.scalar(QStringLiteral("select sl from StockChange where Auto_ID = %1").arg(loanP002)), -2);
             EXPECT_EQ(s.text(QStringLiteral("select InvoiceNO from StockChange where Auto_ID = %1").arg(loanP002)), "备注");
             // The line carries price 0, yet the posted movement shows 39, the price of the loan
             // row named by bh.
             Answer r = s.post("Update_Khhh", {line("P002", "", 0, 1, {{"bh", loanP002}})}, head("K002", A, 0, 0, {{"fkfs", QString()}}));
             EXPECT_OK(r);
             EXPECT_TRUE(r.djid.startsWith("HR"));
             EXPECT_EQ(s.qty("P002", A), 16);
             // The piece returns at the cost it left with, so the average stays at 25. Of the two
             // pieces lent one is still out, which the loan row's T_SL shows.
             EXPECT_MONEY(s.cost("P002", A), 25);
             lotsMatch("P002", A);
             EXPECT_EQ(s.scalar(QStringLiteral("select T_SL from StockChange where Auto_ID = %1").arg(loanP002)), 1);
             EXPECT_MONEY(s.scalar(QStringLiteral("select dj from StockChange where id = '%1'").arg(r.djid)), 39);
         }},
        {"sell the lent unit to the customer who holds it", [&] {
             // The sale settles the loan row given in bh. The goods already left the warehouse
             // with the loan, so only the debt of 1800 and the cost of 1000 are booked here.
             Answer a = s.post("Save_JzXs", {line("P001", "S1", 1800, 1, {{"bh", loanS1}})}, head("K002", A, 1800, 0));
             EXPECT_OK(a);
             ck3 = a.djid;
             EXPECT_TRUE(ck3.startsWith("CK"));
             EXPECT_EQ(s.qty("P001", A), 1); // left the stock with the loan
             EXPECT_EQ(s.scalar(QStringLiteral("select T_SL from StockChange where Auto_ID = %1").arg(loanS1)), 0);
             EXPECT_EQ(s.text(QStringLiteral("select sm from PJ_CK where id = '%1'").arg(ck3)), "借货转销售");
             // The movement names the warehouse although it takes nothing out of it. A sum over
             // movements by warehouse must leave these rows out, as the closing check does by
             // their ztsm.
             EXPECT_EQ(s.text(QStringLiteral("select W_Name from StockChange where id = '%1'").arg(ck3)), A);
             EXPECT_MONEY(s.scalar(QStringLiteral("select XS_CB from PJ_CK where id = '%1'").arg(ck3)), 1000);
             EXPECT_MONEY(s.cmoney("K002"), 1800);
         }},
        {"a transfer waits for approval, is approved once", [&] {
             // Saved under kind 78, the transfer only enters the register, with the target
             // warehouse in W_Name1. Posting it later gives the target as ckmc1 instead.
             Answer t = s.post("Save_Temp_Dj", {line("P001", "S2", 1000, 1), line("P002", "", 25, 3)},
                               head("", A, 0, 0, {{"zt", 78}, {"W_Name1", B}, {"fkfs", QString()}, {"rq", QStringLiteral("2024-03-15 10:20")}}));
             EXPECT_OK(t);
             const QMap<QString, int> waiting = s.temps("78");
             // Must be fatal: firstKey() and first() below may not be called on an empty map.
             ASSERT_EQ(waiting.size(), 1);
             ds1 = waiting.firstKey();
             EXPECT_TRUE(ds1.startsWith("DS"));
             EXPECT_EQ(waiting.first(), 0);
             EXPECT_EQ(s.text(QStringLiteral("select W_Name1 from TempSheet where id = '%1'").arg(ds1)), B);
             EXPECT_EQ(s.qty("P002", A), 16); // no stock effect yet
             const QVariantMap h = head("", A, 0, 0, {{"ckmc1", B}, {"old_id", ds1}, {"fkfs", QString()}});
             // Moves 3 of 16 pieces, leaving 13 in A and 3 in B. B had none before, so its average
             // is simply the 25 the goods bring along.
             Answer a = s.post("Save_KcDb", {line("P001", "S2", 1000, 1), line("P002", "", 25, 3)}, h);
             EXPECT_OK(a);
             db1 = a.djid;
             EXPECT_TRUE(db1.startsWith("DB"));
             EXPECT_EQ(s.inStock("S2"), QStringList{B});
             EXPECT_EQ(s.qty("P002", A), 13);
             EXPECT_EQ(s.qty("P002", B), 3);
             EXPECT_MONEY(s.cost("P002", B), 25);
             EXPECT_EQ(s.qty("P001", B), 1);
             lotsMatch("P002", A);
             lotsMatch("P002", B);
             EXPECT_EQ(s.temps("78").value(ds1), 1);
             // Each of the two lines writes an outgoing row of kind 7 and an incoming row of kind
             // 8, making four. Both sides name the target warehouse in w_name_kcdb.
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from StockChange where id = '%1' and w_name_kcdb = '仓库B' and "
                                               "((zt = 7 and ztsm = '调拔出库') or (zt = 8 and ztsm = '调拔入库'))").arg(db1)), 4);
             // The same header is sent again with its old_id already used up, so the posting must
             // be refused with the register number in the message. Without this guard a second
             // click would move the goods twice.
             Answer again = s.post("Save_KcDb", {line("P001", "S2", 1000, 1)}, h);
             EXPECT_EQ(again.status, 1);
             EXPECT_EQ(again.msg, QStringLiteral("单据[%1]已经过账，不能重复过账！").arg(ds1));
         }},
        {"count the stock, save the sheet, post the stocktaking", [&] {
             // Lists every column of the sheet with a value of its type. The posting further down
             // needs a different set of columns and so has a shape of its own.
             const QVariantMap sheetShape{{"spid", QString()}, {"kcsl", 0.0}, {"dj", cur(0)}, {"pdsl", 0.0}, {"ch", QString()}, {"zt", false}};
             const tp::DataPacket sheet = packet({{{"spid", "P002"}, {"kcsl", 3.0}, {"dj", cur(25)}, {"pdsl", 5.0}, {"ch", QString()}, {"zt", true}}}, sheetShape);
             const tp::DataPacket sheetHead = packet({{{"rq", QString()}, {"w_name", B}, {"Personnel_Name", "张三"}, {"U_name", "admin"},
                                                       {"Chain_ID", "01"}, {"PDZT", 0}, {"pd_id", "PD20240315120000"}}});
             QString msg;
             ASSERT_EQ(s.p().Update_Kcpd_Temp(s.acc(), msg, ole(sheet), ole(sheetHead)), 0) << msg.toStdString();
             ASSERT_EQ(s.p().Update_Kcpd_Temp(s.acc(), msg, ole(sheet), ole(sheetHead)), 0) << msg.toStdString(); // replaces
             // Two identical saves leave a single row, so saving a sheet again under the same
             // pd_id replaces its lines rather than adding to them.
             EXPECT_EQ(s.scalar("select count(*) from StockPD where PD_ID = 'PD20240315120000' and PDZT = 0 and pd_sl = 5"), 1);
             EXPECT_EQ(s.qty("P002", B), 3); // saving moves nothing
             const QVariantMap shape{{"P_ID", QString()}, {"kcsl", 0.0}, {"dj", cur(0)}, {"pdsl", 0.0}, {"ch", QString()},
                                     {"bz", QString()}, {"Kc_SP", 0}, {"kccb", cur(0)}, {"dw", QString()}, {"ys", QString()}, {"dzl", 1.0}};
             // The count finds no S2 where the books have one, a loss of 1, and 5 pieces of P002
             // where they have 3, a gain of 2. The two lines thus cover both directions in one
             // posting.
             const tp::DataPacket lines = packet({{{"P_ID", "P001"}, {"kcsl", 1.0}, {"dj", cur(1000)}, {"pdsl", 0.0}, {"ch", "S2"},
                                                   {"bz", QString()}, {"Kc_SP", 0}, {"kccb", cur(1000)}, {"dw", "台"}, {"ys", QString()}, {"dzl", 1.0}},
                                                  {{"P_ID", "P002"}, {"kcsl", 3.0}, {"dj", cur(25)}, {"pdsl", 5.0}, {"ch", QString()},
                                                   {"bz", QString()}, {"Kc_SP", 0}, {"kccb", cur(25)}, {"dw", "个"}, {"ys", QString()}, {"dzl", 1.0}}},
                                                 shape);
             QString djid;
             // One posting yields three numbers: the PD number returned here for the counted
             // lines, a BS number for the loss and a BY number for the gain. The movements are
             // found under the last two, not under djid.
             ASSERT_EQ(s.p().Save_KcPd(s.acc(), msg, djid, ole(lines), ole(packet({head("", B, 0, 0, {{"bz", "库存盘点"}, {"fkfs", QString()}})}))), 0) << msg.toStdString();
             EXPECT_TRUE(djid.startsWith("PD"));
             EXPECT_TRUE(s.inStock("S2").isEmpty());
             EXPECT_EQ(s.qty("P001", B), 0);
             EXPECT_EQ(s.qty("P002", B), 5);
             // The two pieces gained come in at 25, equal to the average, so (3 × 25 + 2 × 25) / 5
             // leaves it unchanged.
             EXPECT_MONEY(s.cost("P002", B), 25);
             lotsMatch("P002", B);
             EXPECT_EQ(s.scalar("select count(*) from StockChange where zt = 9 and ztsm = '盘点报损' and InvoiceNO = '库存盘点' and ch = 'S2' and id like 'BS%'"), 1);
             EXPECT_EQ(s.scalar("select count(*) from StockChange where zt = 10 and ztsm = '盘点报溢' and sl = 2 and id like 'BY%'"), 1);
             // Posting writes both counted lines as finished rows under the new number. The sheet
             // saved earlier has another PD_ID, so it is neither used up nor overwritten.
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from StockPD where PD_ID = '%1' and PDZT = 1").arg(djid)), 2);
             EXPECT_EQ(s.scalar("select count(*) from StockPD where PDZT = 0"), 1); // the saved sheet stays
         }},
        {"write off and write up", [&] {
             Answer bs = s.post("Save_KcBs", {line("P002", "", 25, 1)}, head("", A, 0, 0, {{"fkfs", QString()}, {"bz", "摔坏"}}));
             EXPECT_OK(bs);
             EXPECT_TRUE(bs.djid.startsWith("BS"));
             EXPECT_EQ(s.qty("P002", A), 12);
             EXPECT_EQ(s.text(QStringLiteral("select InvoiceNO from StockChange where id = '%1'").arg(bs.djid)), "摔坏");
             // S1 was sold, S2 moved to B and S3 exchanged, so A holds no phone when S9 arrives.
             // P002 goes from 12 to 14 pieces.
             Answer by = s.post("Save_KcBy", {line("P001", "S9", 900, 1), line("P002", "", 22, 2)}, head("", A, 0, 0, {{"fkfs", QString()}}));
             EXPECT_OK(by);
             EXPECT_TRUE(by.djid.startsWith("BY"));
             EXPECT_EQ(s.inStock("S9"), QStringList{A});
             EXPECT_EQ(s.qty("P001", A), 1);
             EXPECT_MONEY(s.cost("P001", A), 900); // no stock before: the gain's price
             EXPECT_EQ(s.qty("P002", A), 14);
             EXPECT_MONEY(s.cost("P002", A), 24.5714); // (12 × 25 + 2 × 22) / 14
             lotsMatch("P002", A);
         }},
        {"reverse-post a sale, post it again, delete it", [&] {
             // Two pieces at 50 on credit: stock goes from 14 to 12 and the debt from 1800 to
             // 1900. The reversal must bring back exactly these two figures.
             Answer a = s.post("Save_PfXs", {line("P002", "", 50, 2)}, head("K002", A, 100, 0));
             EXPECT_OK(a);
             ck4 = a.djid;
             EXPECT_EQ(s.qty("P002", A), 12);
             EXPECT_MONEY(s.cmoney("K002"), 1900);
             // Reversing removes the head and its movements, puts the goods back at the cost they
             // left with and returns the document to the register, where it can be corrected and
             // posted again.
             Answer r = s.reverse("Update_Fjz_Ckd", ck4);
             EXPECT_OK(r);
             EXPECT_EQ(s.qty("P002", A), 14);
             EXPECT_MONEY(s.cost("P002", A), 24.5714);
             lotsMatch("P002", A);
             EXPECT_MONEY(s.cmoney("K002"), 1800);
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from PJ_CK where id = '%1'").arg(ck4)), 0);
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from StockChange where id = '%1'").arg(ck4)), 0);
             // The default of −1 separates a document missing from the register from one that is
             // open, which is 0. Without it a lost document would pass this check.
             EXPECT_EQ(s.temps("4, 5").value(ck4, -1), 0); // open again in the register, under its number
             EXPECT_EQ(s.text(QStringLiteral("select Provide_id from TempSheet where id = '%1'").arg(ck4)), "K002");
             // posted again from the register: a new number, the temporary document retired
             Answer again = s.post("Save_PfXs", {line("P002", "", 50, 2)}, head("K002", A, 100, 0, {{"old_id", ck4}}));
             EXPECT_OK(again);
             ck5 = again.djid;
             EXPECT_NE(ck5, ck4);
             EXPECT_EQ(s.temps("4, 5").value(ck4), 1);
             EXPECT_MONEY(s.cmoney("K002"), 1900);
             // A document reversed into the register obeys the same rule as any temporary one: it
             // can be posted once, and the second attempt must leave the debt at 1900.
             Answer twice = s.post("Save_PfXs", {line("P002", "", 50, 2)}, head("K002", A, 100, 0, {{"old_id", ck4}}));
             EXPECT_EQ(twice.status, 1);
             EXPECT_EQ(twice.msg, QStringLiteral("单据[%1]已经过账，不能重复过账！").arg(ck4));
             // Deleting undoes stock and debt just as reversing does, but enters the document in
             // the register already used up, with the reason in its note and in the log. The last
             // posting of this step is refused for that reason.
             Answer d = s.reverse("Update_Delete_Ckd", ck5, QStringLiteral("录错"));
             EXPECT_OK(d);
             EXPECT_EQ(s.temps("4, 5").value(ck5, -1), 1); // findable, not postable
             EXPECT_EQ(s.text(QStringLiteral("select dj_bz from TempSheet where id = '%1'").arg(ck5)), "已删除：录错");
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from UseLog where Content = '删除单据:[%1];原因:录错'").arg(ck5)), 1);
             EXPECT_MONEY(s.cmoney("K002"), 1800);
             EXPECT_EQ(s.qty("P002", A), 14);
             Answer gone = s.post("Save_PfXs", {line("P002", "", 50, 2)}, head("K002", A, 100, 0, {{"old_id", ck5}}));
             EXPECT_EQ(gone.status, 1) << "a deleted document cannot be posted again";
         }},
        {"pay, delete the payment, prepay and draw on it", [&] {
             // The first argument selects the side, true for customers and false for suppliers.
             // Paying 1000 on ck2 leaves 500 of its 1500 open and brings the balance from 2200 to
             // 1200.
             Answer a = s.pay(true, "K001", {{ck2, 1000}});
             EXPECT_OK(a);
             // The payment is a document of its own in the sales heads, so its number is looked up
             // there. At this point it is the one customer payment in the shop.
             sk1 = s.text("select id from PJ_CK where Dj_zt = 3 and sm = '客户收款'");
             EXPECT_TRUE(sk1.startsWith("SK"));
             EXPECT_MONEY(s.cmoney("K001"), 1200);
             EXPECT_EQ(s.openDocs("K001"), (QMap<QString, double>{{ck1, 700}, {ck2, 500}}));
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from KhFk where FkTo_ID = '%1' and Fk_ID = '%2' and Fk_je = 1000 and zt = 3").arg(ck2, sk1)), 1);
             EXPECT_MONEY(s.scalar(QStringLiteral("select SS from PJ_CK where id = '%1'").arg(sk1)), 1000);
             // Read after the payment and before its deletion, so the deletion must lower it by
             // the 1000 received. Comparing with this value keeps the check independent of the
             // running cash total.
             const double cash = s.scalar("select dqje from Settlement where Settlement = '现金'");
             QString msg;
             ASSERT_EQ(s.p().Delete_Skd(s.acc(), msg, sk1, "admin"), 0) << msg.toStdString();
             EXPECT_MONEY(s.cmoney("K001"), 2200);
             EXPECT_EQ(s.openDocs("K001"), (QMap<QString, double>{{ck1, 700}, {ck2, 1500}}));
             EXPECT_EQ(s.scalar("select count(*) from KhFk where zt = 3"), 0);
             EXPECT_MONEY(s.scalar("select dqje from Settlement where Settlement = '现金'"), cash - 1000);
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from UseLog where Content = '删除收款单:[%1];[金额1000元]'").arg(sk1)), 1);

             // Though ck3 is ticked, the whole 2000 counts as prepayment: 1800 − 2000 = −200, and
             // a negative balance is money held for the customer.
             Answer pre = s.pay(true, "K002", {{ck3, 1800}}, true, 2000); // ticks are ignored in prepayment mode
             EXPECT_OK(pre);
             EXPECT_MONEY(s.cmoney("K002"), -200);
             // The 50 is covered by yfk instead of cash. It uses up part of the credit, −200 + 50
             // = −150, and the sale is born with nothing open.
             Answer sale = s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K002", A, 50, 0, {{"yfk", 50.0}}));
             EXPECT_OK(sale);
             EXPECT_MONEY(s.cmoney("K002"), -150);
             EXPECT_EQ(s.openDocs("K002").value(sale.djid, 0), 0);
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from KhFk where FkTo_ID = '%1' and Settlement = '预付款扣除' and Fk_je = 50").arg(sale.djid)), 1);
             const QString prepay = s.text("select id from PJ_CK where sm = '客户预付款'");
             // Deleting the prepayment now would leave the sale settled with money that no longer
             // exists, so it is refused for as long as something has been drawn.
             EXPECT_EQ(s.p().Delete_Skd(s.acc(), msg, prepay, "admin"), 1);
             EXPECT_EQ(msg, "该预付款已经被扣除，不能删除！");
             // reversing the sale gives the prepayment back
             EXPECT_OK(s.reverse("Update_Fjz_Ckd", sale.djid));
             EXPECT_MONEY(s.cmoney("K002"), -200);
             // With the sale undone nothing is drawn from the prepayment any more, which is what
             // would make it deletable again.
             EXPECT_MONEY(s.scalar(QStringLiteral("select yfk_je from PJ_CK where id = '%1'").arg(prepay)), 0);
         }},
        {"return to the supplier against the receipt, reverse a receipt", [&] {
             // The supplier refunds the 20 at once, so the balance stays at 2200 and the amount
             // paid is stored as −20. The original receipt is marked as having a return against
             // it.
             Answer a = s.post("Save_cgth", {line("P002", "", 20, 1)}, head("G001", A, 20, 20, {{"TH_ID", rk1}}));
             EXPECT_OK(a);
             EXPECT_TRUE(a.djid.startsWith("CT"));
             EXPECT_EQ(s.qty("P002", A), 13);
             EXPECT_EQ(s.scalar(QStringLiteral("select TH_Zt from PJ_RK where id = '%1'").arg(rk1)), 1);
             EXPECT_MONEY(s.pmoney("G001"), 2200);
             EXPECT_MONEY(s.scalar(QStringLiteral("select SF from PJ_RK where id = '%1'").arg(a.djid)), -20);
             lotsMatch("P002", A);
             // B holds 5 pieces at 25, so 5 more at 40 give (125 + 200) / 10 = 32.5, and the
             // unpaid 200 raises the debt to 2400.
             Answer r3 = s.post("Save_cgjh", {line("P002", "", 40, 5)}, head("G001", B, 200, 0));
             EXPECT_OK(r3);
             rk3 = r3.djid;
             EXPECT_MONEY(s.cost("P002", B), 32.5);
             EXPECT_MONEY(s.pmoney("G001"), 2400);
             EXPECT_OK(s.reverse("Update_Fjz_Rkd", rk3));
             EXPECT_EQ(s.qty("P002", B), 5);
             EXPECT_MONEY(s.cost("P002", B), 25);
             lotsMatch("P002", B);
             EXPECT_MONEY(s.pmoney("G001"), 2200);
             // Undoing the receipt also takes back its price of 40. The last purchase price
             // returns to 30, from the second receipt, which is the latest still standing.
             EXPECT_MONEY(s.scalar("select Lately_PurchasePrice from PartBasic where P_ID = 'P002'"), 30);
             EXPECT_EQ(s.temps("2, 3").value(rk3, -1), 0);
             // a receipt deleted with a reason: undone, kept as a closed record
             Answer r5 = s.post("Save_cgjh", {line("P002", "", 40, 1)}, head("G001", B, 40, 0));
             EXPECT_OK(r5);
             EXPECT_OK(s.reverse("Update_Delete_Rkd", r5.djid, QStringLiteral("重复录入")));
             EXPECT_EQ(s.temps("2, 3").value(r5.djid, -1), 1);
             EXPECT_EQ(s.qty("P002", B), 5);
             EXPECT_MONEY(s.pmoney("G001"), 2200);
             EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from UseLog where Content = '删除单据:[%1];原因:重复录入'").arg(r5.djid)), 1);
             // a receipt whose goods have moved on cannot be undone
             Answer moved = s.reverse("Update_Fjz_Rkd", rk1);
             EXPECT_EQ(moved.status, 1);
         }},
        {"pay the supplier and delete the payment", [&] {
             // Settles the one open receipt in full. Deleting the payment has to reopen the
             // document as well as restore the balance, since the two are stored separately.
             Answer a = s.pay(false, "G001", {{rk1, 2200}});
             EXPECT_OK(a);
             EXPECT_MONEY(s.pmoney("G001"), 0);
             EXPECT_TRUE(s.openSupplierDocs("G001").isEmpty());
             const QString fk = s.text("select id from PJ_RK where sm = '我方付款'");
             EXPECT_TRUE(fk.startsWith("FK"));
             QString msg;
             ASSERT_EQ(s.p().Delete_Fkd(s.acc(), msg, fk, "admin"), 0) << msg.toStdString();
             EXPECT_MONEY(s.pmoney("G001"), 2200);
             EXPECT_EQ(s.openSupplierDocs("G001"), (QMap<QString, double>{{rk1, 2200}}));
         }},
        {"price protection credits the supplier account and blocks reversal", [&] {
             Answer r4 = s.post("Save_cgjh", {line("P001", "S5", 1000, 1)}, head("G001", A, 1000, 1000));
             EXPECT_OK(r4);
             rk4 = r4.djid;
             // Price protection refers to the receipt's movement row, so the row that brought S5
             // in is looked up by serial number and kind.
             const qint64 lot = qint64(s.scalar("select Auto_ID from StockChange where ch = 'S5' and zt = 2"));
             const QVariantMap h{{"Ghs_id", "G001"}, {"Ghs_Name", "供货商一"}, {"yfje", cur(100)}, {"sfje", cur(100)},
                                 {"fkzt", 2}, {"fkfs", "现金"}, {"bz", QString()}, {"ygmc", "张三"}, {"U_Name", "admin"}};
             // The price falls from 1000 to 900, so ce is 100, the same amount as in the header.
             // The supplier's balance goes from 2200 to 2100.
             const QVariantMap l{{"spid", "P001"}, {"spmc", "手机"}, {"ys", QString()}, {"dj", cur(1000)}, {"dj1", cur(900)},
                                 {"ce", cur(100)}, {"bz", QString()}, {"ch", "S5"}, {"Auto_ID", lot}, {"zt", 2}};
             QString msg;
             // The request header has no branch field. Moving the operator to branch 02 first
             // makes sure that the 02 found in the posted head was read from the user and is not a
             // default.
             s.ts.exec("update Users set Chain_ID = '02' where U_Name = 'admin'");
             ASSERT_EQ(s.p().Update_GhsJb(s.acc(), msg, ole(packet({h})), ole(packet({l}))), 0) << msg.toStdString();
             EXPECT_MONEY(s.pmoney("G001"), 2100);
             // the head carries the operator's branch, as every other head does
             EXPECT_EQ(s.text("select Chain_ID from PJ_RK where sm = '供货商价保'"), "02");
             EXPECT_EQ(s.scalar("select count(*) from ghsjb where ch = 'S5' and djid like 'JB%' and zfzt = 2"), 1);
             // The receipt is otherwise untouched, with S5 still in stock, so the refusal can be
             // put down to the price protection alone. Undoing it would leave a credit for goods
             // never received.
             Answer blocked = s.reverse("Update_Fjz_Rkd", rk4);
             EXPECT_EQ(blocked.status, 1);
             EXPECT_EQ(blocked.msg, "该单据的商品已做过价保，不能反结账！");
             // a unit the supplier never sold is refused
             QVariantMap other = l;
             other["ch"] = "S9";
             // S9 entered the stock by a write-up. The row id is real and fits the serial number,
             // so the refusal comes from the kind of movement and not from a failed lookup.
             other["Auto_ID"] = qint64(s.scalar("select Auto_ID from StockChange where ch = 'S9'"));
             EXPECT_EQ(s.p().Update_GhsJb(s.acc(), msg, ole(packet({h})), ole(packet({other}))), 1);
             EXPECT_TRUE(msg.contains("S9"));
         }},
    };
    for (const auto& [name, run] : steps) {
        // Adds the step's name to every failure reported while it runs, which tells apart the many
        // equal checks on the same product.
        SCOPED_TRACE(name);
        run();
        // A failed ASSERT inside a step leaves only that lambda. The loop has to stop the test
        // itself, because later steps would run on a state that was never reached; failed EXPECTs
        // let it go on.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // the caches agree with their history after everything
    for (const char* c : {"K001", "K002"})
        EXPECT_MONEY(s.cmoney(c), s.scalar(QStringLiteral("select sum(YS_je - SS_je - YH_je - yfk_je) from PJ_CK where C_id = '%1'").arg(c)));
    // Part_SL is the signed stock effect of the movements (a sale out of a loan moves nothing)
    const tp::DataPacket st = s.q("select s.P_ID, s.W_Name, s.Part_SL, (select coalesce(sum(case when x.zt in (4, 5) then -x.sl else x.sl end), 0) "
                                  "from StockChange x where x.P_ID = s.P_ID and x.W_Name = s.W_Name and x.ztsm <> '借货转销售') as e from Stock s");
    // An empty result would let the loop below pass without comparing anything.
    ASSERT_GT(st.rowCount(), 0);
    // Kinds 4 and 5 have their sign turned, the others already carry their stock effect. For P002
    // in A: 10 + 10 − 4 + 1 − 2 + 1 − 3 − 1 + 2 − 1 = 13, the quantity left after the supplier
    // return.
    for (int i = 0; i < st.rowCount(); ++i)
        EXPECT_NEAR(num(st.cell(i, 2)), num(st.cell(i, 3)), 1e-9) << st.cell(i, 0).toString().toStdString() << " " << st.cell(i, 1).toString().toStdString();
}

// Follows the register alone: which postings open a document, which keep its number, which retire
// it, and what is refused afterwards. As in the long test, 0 is open and 1 retired; 2 marks a
// rejected transfer.
TEST_P(PostingFlow, TemporaryDocumentsAndOrders)
{
    Shop s(GetParam());
    // a sales order, a temporary sale loaded from it, the sale: both retired by one posting
    Answer o = s.post("Save_Xsdd", {line("P002", "", 50, 2)}, head("K001", A, 0, 0, {{"JhRQ", "2024-03-20"}, {"yfje", cur(30)}}));
    // Fatal, since the order's number is used as old_id and DD_ID by the calls that follow.
    ASSERT_EQ(o.status, 0) << o.msg.toStdString();
    EXPECT_TRUE(o.djid.startsWith("XD"));
    EXPECT_EQ(s.scalar(QStringLiteral("select yfje from TempSheet where id = '%1' and zt = 44").arg(o.djid)), 30);
    EXPECT_EQ(s.text(QStringLiteral("select JhRQ from TempSheet where id = '%1'").arg(o.djid)), "2024-03-20");
    // changing the open order keeps its number
    Answer o2 = s.post("Save_Xsdd", {line("P002", "", 50, 3)}, head("K001", A, 0, 0, {{"old_id", o.djid}, {"yfje", cur(30)}}));
    ASSERT_EQ(o2.status, 0) << o2.msg.toStdString();
    EXPECT_EQ(o2.djid, o.djid);
    // The sum is 3 and not 2 + 3 = 5, so saving again replaces the order's lines instead of adding
    // to them.
    EXPECT_EQ(s.scalar(QStringLiteral("select sum(sl) from TempSheet where id = '%1'").arg(o.djid)), 3);
    // The temporary sale remembers its order in DD_ID. The chain is order, temporary sale, sale,
    // and each link knows only the one before it.
    ASSERT_EQ(s.post("Save_Temp_Dj", {line("P002", "", 50, 3)}, head("K001", A, 0, 0, {{"zt", 4}, {"DD_ID", o.djid}})).status, 0);
    const QString ld = s.temps("4").firstKey();
    // saved again from the register: replaced under its number
    ASSERT_EQ(s.post("Save_Temp_Dj", {line("P002", "", 50, 3)}, head("K001", A, 0, 0, {{"zt", 4}, {"DD_ID", o.djid}, {"old_id", ld}})).status, 0);
    EXPECT_EQ(s.temps("4"), (QMap<QString, int>{{ld, 0}}));
    // Brings in ten pieces, as this shop starts without stock of its own from the earlier test.
    ASSERT_EQ(s.post("Save_cgjh", {line("P002", "", 20, 10)}, head("G001", A)).status, 0);
    // Only the temporary sale is named in old_id. The order is retired too because the posting
    // follows the DD_ID stored there; otherwise it would stay open and could be sold a second
    // time.
    Answer sale = s.post("Save_PfXs", {line("P002", "", 50, 3)}, head("K001", A, 150, 30, {{"old_id", ld}}));
    ASSERT_EQ(sale.status, 0) << sale.msg.toStdString();
    EXPECT_EQ(s.temps("4, 44"), (QMap<QString, int>{{ld, 1}, {o.djid, 1}}));
    // Each retired document leaves one entry here, one for the temporary sale and one for the
    // order.
    EXPECT_EQ(s.scalar("select count(*) from TempSheet_Retired"), 2);
    Answer change = s.post("Save_Xsdd", {line("P002", "", 50, 1)}, head("K001", A, 0, 0, {{"old_id", o.djid}}));
    EXPECT_EQ(change.status, 1);
    EXPECT_EQ(change.msg, "该订单已经销售，不能再修改了！");
    // a retired temporary document saved again becomes a new one
    ASSERT_EQ(s.post("Save_Temp_Dj", {line("P002", "", 50, 1)}, head("K001", A, 0, 0, {{"zt", 4}, {"old_id", ld}})).status, 0);
    // The retired document keeps its number and the newly saved one gets another, so the posted
    // sale's origin is not overwritten.
    EXPECT_EQ(s.temps("4").size(), 2);

    // a purchase order received by a receipt
    Answer cd = s.post("Save_cgdd", {line("P002", "", 20, 5, {{"dzl", QVariant()}})}, head("G001", A, 0, 0, {{"JhRQ", "2024-03-22"}}));
    ASSERT_EQ(cd.status, 0) << cd.msg.toStdString();
    EXPECT_TRUE(cd.djid.startsWith("CD"));
    EXPECT_EQ(s.scalar(QStringLiteral("select dzl from TempSheet where id = '%1'").arg(cd.djid)), 1);
    // A purchase order needs no temporary document in between: the receipt names it directly in
    // old_id and retires it. Changing it afterwards is refused with the wording for receipts
    // rather than the one for sales.
    ASSERT_EQ(s.post("Save_cgjh", {line("P002", "", 20, 5)}, head("G001", A, 100, 0, {{"old_id", cd.djid}})).status, 0);
    EXPECT_EQ(s.temps("22").value(cd.djid), 1);
    Answer cd2 = s.post("Save_cgdd", {line("P002", "", 20, 5)}, head("G001", A, 0, 0, {{"old_id", cd.djid}}));
    EXPECT_EQ(cd2.msg, "该订单已经入库，不能再修改了！");

    // the stock alarm's receipt comes without a party: the default supplier is put in
    ASSERT_EQ(s.post("Save_Temp_Dj", {line("P002", "", 20, 5)}, head("", QString(), 0, 0, {{"zt", 2}, {"Ghs_id", QString()}, {"bz", "报警生成单据"}})).status, 0);
    // The document was saved with an empty supplier, so G001 here can only have been filled in
    // during the save.
    EXPECT_EQ(s.text("select Provide_id from TempSheet where zt = 2"), "G001");
    EXPECT_EQ(s.text("select T_P_Tm from TempSheet where zt = 2"), "690002");

    // a rejected transfer saved again waits again under its number; approving it retires it
    ASSERT_EQ(s.post("Save_Temp_Dj", {line("P002", "", 25, 2)}, head("", A, 0, 0, {{"zt", 78}, {"W_Name1", B}})).status, 0);
    const QString ds = s.temps("78").firstKey();
    // The rejection is written straight into the table, as SaveZT 2 with the reason in InvoiceNO,
    // because this test covers only what follows a rejection.
    s.ts.exec(QStringLiteral("update TempSheet set SaveZT = 2, InvoiceNO = '数量不对' where id = '%1'").arg(ds));
    ASSERT_EQ(s.post("Save_Temp_Dj", {line("P002", "", 25, 1)}, head("", A, 0, 0, {{"zt", 78}, {"W_Name1", B}, {"old_id", ds}})).status, 0);
    EXPECT_EQ(s.temps("78"), (QMap<QString, int>{{ds, 0}}));
    s.ts.exec(QStringLiteral("update TempSheet set SaveZT = 2 where id = '%1'").arg(ds));
    // The transfer is set back to rejected just before, so this shows that a posting accepts a
    // rejected document as well as a waiting one. Only status 1 blocks it.
    Answer db = s.post("Save_KcDb", {line("P002", "", 25, 1)}, head("", A, 0, 0, {{"ckmc1", B}, {"old_id", ds}}));
    ASSERT_EQ(db.status, 0) << db.msg.toStdString();
    EXPECT_EQ(s.temps("78"), (QMap<QString, int>{{ds, 1}}));
    // One piece and not two: the quantity posted is that of the corrected transfer.
    EXPECT_EQ(s.qty("P002", B), 1);

    // a held terminal sale
    ASSERT_EQ(s.post("Save_Temp_Dj", {line("P002", "", 39, 1, {{"bz", "销售"}})}, head("M001", A, 0, 0, {{"zt", 41}, {"Ghs_Name", "会员甲"}, {"bz", "前台挂单"}})).status, 0);
    EXPECT_EQ(s.text("select Provide_Name from TempSheet where zt = 41"), "会员甲");
    EXPECT_TRUE(s.temps("41").firstKey().startsWith("GD"));
}

// Undoing a receipt gives back the average cost it found, exactly, when nothing touched that stock
// since; after an issue the moving-average rule decides.
TEST_P(PostingFlow, ReversingAReceiptRestoresTheAverageCostExactly)
{
    // Each half uses its own warehouse, A without and B with an issue after the receipt. Stock and
    // average are kept per warehouse, so the halves do not disturb each other.
    Shop s(GetParam());
    EXPECT_OK(s.post("Save_cgjh", {line("P002", "", 10, 1)}, head("G001", A)));
    const Answer rk = s.post("Save_cgjh", {line("P002", "", 11, 2)}, head("G001", A));
    EXPECT_OK(rk);
    EXPECT_MONEY(s.cost("P002", A), 10.6667); // (10 + 22) / 3, rounded
    EXPECT_OK(s.reverse("Update_Fjz_Rkd", rk.djid));
    EXPECT_EQ(s.qty("P002", A), 1);
    // Compared without tolerance, because the point is that the earlier average is put back as it
    // was and not worked out again from the rounded one.
    EXPECT_EQ(s.cost("P002", A), 10.0); // not (3 × 10.6667 − 22) / 1 = 10.0001

    // an issue after the receipt: the undo takes the received units out at their cost
    EXPECT_OK(s.post("Save_cgjh", {line("P002", "", 10, 3)}, head("G001", B)));
    // (3 × 10 + 20) / 4 = 12.5, four pieces worth 50 in all.
    const Answer rk2 = s.post("Save_cgjh", {line("P002", "", 20, 1)}, head("G001", B));
    EXPECT_OK(rk2);
    EXPECT_MONEY(s.cost("P002", B), 12.5);
    // This sale is what rules out the simple way back. It takes one piece out at 12.5, part of
    // which stems from the receipt about to be undone, so the old average of 10 no longer
    // describes what is left.
    EXPECT_OK(s.post("Save_PfXs", {line("P002", "", 30, 1)}, head("K001", B, 30, 0)));
    EXPECT_OK(s.reverse("Update_Fjz_Rkd", rk2.djid));
    EXPECT_EQ(s.qty("P002", B), 2);
    EXPECT_MONEY(s.cost("P002", B), 8.75); // (3 × 12.5 − 20) / 2
}

// A quantity sales return without the sale it is against takes back the customer's earlier sales as
// far as they go, newest first, and the rest at the goods' current average cost.
TEST_P(PostingFlow, QuantityReturnBeyondTheCustomersSalesComesBackAtAverageCost)
{
    Shop s(GetParam());
    EXPECT_OK(s.post("Save_cgjh", {line("P002", "", 20, 10)}, head("G001", A)));
    EXPECT_OK(s.post("Save_PfXs", {line("P002", "", 50, 3)}, head("K001", A, 150, 0)));
    // Raises the average after the sale, so that the sale's cost of 20 and the current 23 differ
    // and the two parts of the return can be told apart.
    EXPECT_OK(s.post("Save_cgjh", {line("P002", "", 26, 7)}, head("G001", A)));
    EXPECT_MONEY(s.cost("P002", A), 23); // (7 × 20 + 7 × 26) / 14
    // Five pieces come back but the customer bought only three, and no TH_ID is given, so the
    // posting has to find the sale by itself.
    const Answer xt = s.post("Save_XsTh", {line("P002", "", 50, 5)}, head("K001", A, 250, 0));
    EXPECT_OK(xt);
    EXPECT_EQ(s.qty("P002", A), 19);
    // 3 at the sale's cost 20 and 2 at 23
    EXPECT_MONEY(s.scalar(QStringLiteral("select cb from StockChange where id = '%1'").arg(xt.djid)), 21.2);
    // The three pieces matched to the sale use up its returnable quantity. If it stayed above
    // zero, another return could claim the same sale again.
    EXPECT_EQ(s.scalar("select count(*) from StockChange where zt = 4 and T_SL > 0"), 0);
    // The sale left 150 owing and the return credits 250 without a refund, so 100 is now due to
    // the customer.
    EXPECT_MONEY(s.cmoney("K001"), -100);
    // a customer who bought none of it returns it at the average too
    const Answer other = s.post("Save_XsTh", {line("P002", "", 50, 1)}, head("K002", A, 50, 0));
    EXPECT_OK(other);
    // The average is read after the return, which is sound because goods coming in at the average
    // leave it where it was: 428 / 19, about 22.5263, before and after.
    EXPECT_MONEY(s.scalar(QStringLiteral("select cb from StockChange where id = '%1'").arg(other.djid)), s.cost("P002", A));
}

// The average cost of one goods in one warehouse changed by hand: the stock row, the CB_Change
// record the operating statement reads, and the cost the next issue takes.
#include "test_postings_fixture.h"

using namespace pt;

namespace {

class CostChange : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, CostChange, ::testing::ValuesIn(testkit::testEngines()));

const QString A = QStringLiteral("仓库A"), B = QStringLiteral("仓库B");

#define EXPECT_MONEY(x, y) EXPECT_NEAR((x), (y), 0.00005)

Answer change(Shop& s, const QString& pid, const QString& w, double oldCost, double newCost, double sl)
{
    const QVariantMap m{{"p_id", pid}, {"U_Name", QStringLiteral("admin")}, {"W_Name", w},
                        {"y_cb", cur(oldCost)}, {"cb", cur(newCost)}, {"sl", cur(sl)}};
    Answer a;
    a.status = s.p().Update_ChangeCB(s.acc(), a.msg, ole(packet({m})));
    return a;
}

} // namespace

TEST_P(CostChange, NewAverageWithItsRecord)
{
    Shop s(GetParam());
    ASSERT_EQ(s.post("Save_cgjh", {line("P002", "", 20, 10)}, head("G001", A)).status, 0);
    const double movementCost = s.scalar("select sum(cb) from StockChange");

    // the packet's old cost and quantity are the list's; the stored ones are recorded
    Answer a = change(s, "P002", A, 99, 18.5, 99);
    ASSERT_EQ(a.status, 0) << a.msg.toStdString();
    EXPECT_MONEY(s.cost("P002", A), 18.5);
    EXPECT_EQ(s.qty("P002", A), 10);
    const tp::DataPacket r = s.q("select p_id, W_Name, U_Name, y_cb, h_cb, sl, Date_Time from CB_Change");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.cell(0, 0).toString(), "P002");
    EXPECT_EQ(r.cell(0, 1).toString(), A);
    EXPECT_EQ(r.cell(0, 2).toString(), "admin");
    EXPECT_MONEY(num(r.cell(0, 3)), 20);
    EXPECT_MONEY(num(r.cell(0, 4)), 18.5);
    EXPECT_EQ(num(r.cell(0, 5)), 10);
    EXPECT_EQ(r.cell(0, 6).toString().size(), 19);
    // the operating statement's figure: (y_cb − h_cb) × sl
    EXPECT_MONEY(s.scalar("select sum((y_cb - h_cb) * sl) from CB_Change"), 15);
    // movement rows keep their cost; the next sale takes the new average
    EXPECT_MONEY(s.scalar("select sum(cb) from StockChange"), movementCost);
    Answer sale = s.post("Save_PfXs", {line("P002", "", 39, 2)}, head("K001", A, 78, 78));
    ASSERT_EQ(sale.status, 0) << sale.msg.toStdString();
    EXPECT_MONEY(s.scalar(QStringLiteral("select cb from StockChange where id = '%1'").arg(sale.djid)), 18.5);

    // a warehouse without a stock row of the goods is refused and nothing is recorded
    Answer b = change(s, "P002", B, 0, 10, 0);
    EXPECT_NE(b.status, 0);
    EXPECT_EQ(b.msg, "商品[P002]在仓库[仓库B]中没有库存记录，不能调整均价！");
    EXPECT_EQ(s.scalar("select count(*) from CB_Change"), 1);
    EXPECT_EQ(s.scalar("select count(*) from Stock where W_Name = '仓库B'"), 0);
}

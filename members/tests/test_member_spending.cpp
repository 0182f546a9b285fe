// Member consumption statistics from the member frame after the real start-up: the query run on
// opening, the terminal's member lines only, a return lowering the sums, the goods filter narrowing
// the lines but not the summary, and the quick date menu's "所有".
#include "member_test_support.h"

#include "MemberSpending.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

using namespace membertest;

// Adds two goods and six stock lines to the shared start data, chosen so that each rule of the
// statistics keeps or drops at least one line.
class MemberSpending : public MemberFormTest {
protected:
    // The base data goes in first, then the goods and lines of this fixture.
    void seed() override
    {
        MemberFormTest::seed();
        // Lines dated today fall into the period the frame queries on opening.
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Tm) values "
                 "('P001', '手机', 'sj', '台', '690001'), ('P002', '保护壳', 'bhk', '个', '690002')");
        // LS1 is a sale of two goods to M1 and LS2 the return of one of them. LS3 has no member
        // and CK1 is not a POS sale, so both must stay out. LS4 belongs to M2 but dates from 2000,
        // so it needs the wider period. arg() puts today's date in at every %1.
        ts->exec(QStringLiteral(
                     "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, W_Name, DW_ID, DW_Name, Date_Time, InvoiceNO, T_P_Unit) values "
                     "('LS1', 4, 'POS销售', 'P001', 100, 1, 0.9, 60, '总仓', 'M1', '张三', '%1 09:00:00', '139', '台'), "
                     "('LS1', 4, 'POS销售', 'P002', 10, 2, 1, 4, '总仓', 'M1', '张三', '%1 08:59:00', '139', '个'), "
                     "('LS2', 4, 'POS销售', 'P001', 100, -1, 0.9, 60, '总仓', 'M1', '张三', '%1 10:00:00', '139', '台'), "
                     "('LS3', 4, 'POS销售', 'P002', 10, 5, 1, 4, '总仓', '', '', '%1 11:00:00', '', '个'), "
                     "('CK1', 4, '销售出库', 'P002', 10, 7, 1, 4, '总仓', 'M1', '张三', '%1 12:00:00', '', '个'), "
                     "('LS4', 4, 'POS销售', 'P002', 10, 1, 1, 4, '总仓', 'M2', '李四', '2000-01-02 09:00:00', '', '个')")
                     .arg(today));
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, MemberSpending, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(MemberSpending, CountsTheTerminalsMemberSalesWithTheirReturns)
{
    clickFrame("Label8");
    auto* f = docked<TF_MemberXF>("F_MemberXF");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->StatusBar1->text(), "  F2-导出 F3-打印 Esc-退出");
    EXPECT_EQ(f->tabCaption(0), "会员消费明细");
    EXPECT_EQ(f->tabCaption(1), "会员消费汇总");
    EXPECT_EQ(f->Label_rq->text(), "统计日期：");
    EXPECT_TRUE(f->Label_rq->isVisible());
    // queried on opening, newest first
    EXPECT_EQ(shownCells(*f->DBGridEh1, {"id", "DW_ID", "P_Name", "zhj", "sl", "zje"}),
              (QList<QStringList>{{"LS2", "M1", "手机", "90.00", "-1", "-90.00"},
                                  {"LS1", "M1", "手机", "90.00", "1", "90.00"},
                                  {"LS1", "M1", "保护壳", "10.00", "2", "20.00"}}));
    // Three lines, quantity 1 + 2 - 1 = 2 and amount 90 + 20 - 90 = 20.00.
    EXPECT_EQ(shownFooters(*f->DBGridEh1, {"id", "Date_Time", "sl", "zje"}), (QStringList{"记录数：", "3", "2", "20.00"}));
    // Cost is 60 + 2 * 4 - 60 = 8.00, which leaves 20.00 - 8.00 = 12.00 as profit.
    EXPECT_EQ(shownCells(*f->DBGridEh2, {"DW_ID", "DW_Name", "xssl", "xsje", "xscb", "lr"}),
              (QList<QStringList>{{"M1", "张三", "2", "20.00", "8.00", "12.00"}}));

    // the goods box narrows the lines, the summary stays
    f->AdvEdit2->setText(QStringLiteral("bhk"));
    QTest::keyClick(f->AdvEdit2, Qt::Key_Return);
    // "bhk" is the short name of P002, so the goods box finds goods by more than the number.
    EXPECT_EQ(shownCells(*f->DBGridEh1, {"id", "P_ID"}), (QList<QStringList>{{"LS1", "P002"}}));
    EXPECT_EQ(shownCells(*f->DBGridEh2, {"DW_ID", "xssl"}), (QList<QStringList>{{"M1", "2"}}));
    f->AdvEdit2->clear();

    // everything since 2000, one member typed
    for (QAction* a : f->PopupMenu1->actions())
        if (a->text() == u"所有") a->trigger();
    // Today's three lines plus LS4. LS3 and CK1 stay out however wide the period is.
    EXPECT_EQ(shownRows(*f->DBGridEh1), 4);
    type(f->AdvEdit_cx, QStringLiteral("李"));
    QTest::keyClick(f->AdvEdit_cx, Qt::Key_Return);
    EXPECT_EQ(shownCells(*f->DBGridEh1, {"id"}), (QList<QStringList>{{"LS4"}}));
    // Unlike the goods box, the member box narrows the summary too: M2 alone, 10 * 1 = 10.00.
    EXPECT_EQ(shownCells(*f->DBGridEh2, {"DW_ID", "xsje"}), (QList<QStringList>{{"M2", "10.00"}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
}

// A member whose sale and return cancel out keeps a row of zeros in the summary and is not dropped
// from it.
TEST_P(MemberSpending, AMemberWithAnEqualReturnSumsToNothing)
{
    // Must come before the frame opens, because the frame queries at once. What remains is the
    // phone sold and returned: 90 - 90 in amount and 60 - 60 in cost.
    ts->exec("delete from StockChange where P_ID='P002'");
    clickFrame("AdvShapeButton7"); // the tile clicks the link
    auto* f = docked<TF_MemberXF>("F_MemberXF");
    ASSERT_TRUE(f);
    EXPECT_EQ(shownCells(*f->DBGridEh2, {"DW_ID", "xssl", "xsje", "lr"}), (QList<QStringList>{{"M1", "0", "0.00", "0.00"}}));
}

} // namespace

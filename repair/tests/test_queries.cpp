// The settlement query and the technician statistics, opened from the repair frame after the
// program's start-up, against a server in the test process on each engine: a small set of settled
// orders of both routes and two branches, read from the grids' cells and footers.
#include "TF_Wx_Wxjscx.h"
#include "TF_Wx_Ygwxtj.h"
#include "repair_test_support.h"

#include "client_shell/Frames.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/widgets/DBGridEh.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <algorithm>

using namespace repairtest;

namespace {

// Dates are kept as yyyy-MM-dd text, so this format has to match what the seed stores and what the
// grids show in the pickup date column.
QString yesterday() { return QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")); }
// Used only as an intake date. It has to lie before yesterday, so that a query reading the intake
// date instead of the pickup date would miss WX1 and WX2.
QString monthAgo() { return QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM-dd")); }

// Takes the rows by value and sorts that copy, comparing cell by cell from the left. Expected rows
// are therefore written in ascending order of their first cell, and the order in which an engine
// returns them does not matter.
QList<QStringList> sorted(QList<QStringList> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

class Queries : public Shop {
protected:
    // Three details carry the tests. WX1 and WX3 have different completion and pickup amounts (0
    // against 120, 100 against 90), so a sum over the wrong column shows. WX4 stores a null
    // technician and WX8 an empty one. WX5 alone belongs to branch 02.
    void seed() override
    {
        Shop::seed();
        // settled: a repair-point order today; in-shop orders yesterday (taken in a month ago) and
        // today, two without a technician, one of the other branch
        settled("WX1", 0, today(), "''", "0", "0", "120", "0", "01", monthAgo());
        settled("WX2", 2, yesterday(), "'王五'", "104", "250", "250", "8", "01", monthAgo());
        settled("WX3", 2, today(), "'王五'", "40", "100", "90", "3");
        settled("WX4", 2, today(), "null", "10", "50", "50", "0");
        settled("WX5", 2, today(), "'李四'", "20", "60", "60", "2", "02");
        settled("WX8", 2, today(), "''", "5", "15", "15", "0");
        // not settled: its settlement was cancelled (the pickup date left behind); settled too long ago
        settled("WX6", 2, today(), "'王五'", "30", "99", "99", "1");
        // Has to follow settled(), which writes the settled state itself. WX6 keeps today's pickup
        // date, so only a check of the state keeps it out of the results.
        ts->exec("update Wxjl set Wxjl_Khwxzt = 6 where Wxjl_ID = 'WX6'");
        // Forty days back lies before the earliest start date set in these tests, which is
        // yesterday, so WX7 must not appear in any result.
        settled("WX7", 2, QDate::currentDate().addDays(-40).toString("yyyy-MM-dd"), "'王五'", "30", "70", "70", "1");
        // Wxjl_zt separates the two kinds of line: rows with 0 are expected in the items grid and
        // rows with 1 in the parts grid. WX6 has an item line as well, which must stay hidden
        // together with its order.
        ts->exec("insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ch) values "
                 "('WX2', 0, '00001', '换屏', 30, 80, '', 0, ''), ('WX2', 0, '00002', '清洗', 20, 120, '', 0, ''), "
                 "('WX2', 1, 'P1', '屏幕', 0, 35, '', 2, 'PJ-77'), ('WX3', 0, '00003', '贴膜', 5, 30, '', 0, ''), "
                 "('WX3', 1, 'P2', '电池', 0, 45.5, '', 1, 'PJ-88'), ('WX6', 0, '00003', '贴膜', 5, 30, '', 0, '')");
    }
    // Creates the order in the settled state through order(), then fills the completion and pickup
    // columns by an update. yg goes into the SQL as it stands, so the caller brings the quotes and
    // can also pass null. The single arg() call replaces all markers in one pass, and %7 puts the
    // id into both the remark and the where clause.
    void settled(const QString& id, int route, const QString& qjrq, const QString& yg, const char* wgcb, const char* wgje,
                 const char* qjje, const char* tc, const QString& chain = "01", const QString& djrq = today())
    {
        order(id, route, repair::Settled, djrq, chain);
        ts->exec(QStringLiteral("update Wxjl set Wxjl_Qj_Qjrq = '%1', Wxjl_Pg_Yg = %2, Wxjl_Wg_cb = %3, Wxjl_Wg_je = %4, Wxjl_Qj_je = %5, "
                                "Wxjl_Qj_Ygtc = %6, Wxjl_Qj_Fkfs = '现金', Wxjl_Qj_jbr = '李四', Wxjl_Qj_bz = '结%7' where Wxjl_ID = '%7'")
                     .arg(qjrq, yg, QLatin1String(wgcb), QLatin1String(wgje), QLatin1String(qjje), QLatin1String(tc), id));
    }
    // Clicks the button on the repair frame as a user would, then looks the window up by its form
    // name. The result is null when the window did not open or is of another class, and a missing
    // button only records a failure, so callers assert the pointer before using it.
    template <class W>
    W* open(const char* button, const char* name)
    {
        auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QLatin1String(button));
        EXPECT_TRUE(b && b->isEnabled());
        if (b) b->click();
        return qobject_cast<W*>(U_Public::FindFormWidget(QLatin1String(name)));
    }
};

TEST_P(Queries, TheSettlementQueryListsSettledOrdersItemsAndPartsByThePickupDate)
{
    auto* w = open<TF_Wx_Wxjscx>("AdvShapeButton10", "F_Wx_Wxjscx");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "维修结算查询");
    EXPECT_EQ((QStringList{w->tabCaption(0), w->tabCaption(1), w->tabCaption(2)}), (QStringList{"维修结算单查询", "维修项目查询", "更换配件查询"}));
    EXPECT_EQ(w->DateTimePicker1->date(), QDate::currentDate());
    EXPECT_EQ(shelltest::shownRows(*w->DBGridEh1), 0) << "opens empty";
    EXPECT_FALSE(w->DBGridEh1->isColumnVisible("Wxjl_Khwxztsm"));

    // Both dates still stand at today, so WX2, picked up yesterday, has to be missing although it
    // is settled.
    w->BitBtn1->click();
    EXPECT_EQ(sorted(shelltest::shownCells(*w->DBGridEh1, {"Wxjl_ID", "Wxjl_Wg_cb", "Wxjl_Qj_je", "Wxjl_Pg_Yg", "Wxjl_Wxztsm"})),
              (QList<QStringList>{{"WX1", "0.00", "120.00", "", "在保手机返厂(维修站)维修"},
                                  {"WX3", "40.00", "90.00", "王五", "店内维修"},
                                  {"WX4", "10.00", "50.00", "", "店内维修"},
                                  {"WX5", "20.00", "60.00", "李四", "店内维修"},
                                  {"WX8", "5.00", "15.00", "", "店内维修"}}))
        << "settled today, both routes, every branch; not the cancelled one";
    // The totals come from the five rows above: cost 0 + 40 + 10 + 20 + 5 = 75, and pickup amount
    // 120 + 90 + 50 + 60 + 15 = 335.
    EXPECT_EQ(shelltest::shownFooters(*w->DBGridEh1, {"Wxjl_ID", "Wxjl_jrrq", "Wxjl_Wg_cb", "Wxjl_Qj_je", "Wxjl_Khmc"}),
              (QStringList{"记录数：", "5", "75.00", "335.00", "5"}));
    // WX3 is the only order settled today that has an item line; WX2 falls outside the date and
    // WX6 outside the state.
    EXPECT_EQ(sorted(shelltest::shownCells(*w->DBGridEh2, {"Wxjl_ID", "Wxxmjl_Mc", "Wxxmjl_Cb", "Wxxmjl_Je"})),
              (QList<QStringList>{{"WX3", "贴膜", "5.00", "30.00"}}));

    // the pickup date counts, not the intake date: yesterday's settlement taken in a month ago
    w->DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
    w->BitBtn1->click();
    // WX2 joins the five orders of today: 75 + 104 = 179 and 335 + 250 = 585. Today's orders
    // staying in shows that the range includes both of its ends.
    EXPECT_EQ(shelltest::shownFooters(*w->DBGridEh1, {"Wxjl_ID", "Wxjl_jrrq", "Wxjl_Wg_cb", "Wxjl_Qj_je"}),
              (QStringList{"记录数：", "6", "179.00", "585.00"}));
    EXPECT_EQ(sorted(shelltest::shownCells(*w->DBGridEh2, {"Wxjl_ID", "Wxjl_Qj_Qjrq", "Wxxmjl_Mc", "Wxxmjl_Cb", "Wxxmjl_Je", "Wxjl_Khmc"})),
              (QList<QStringList>{{"WX2", yesterday(), "换屏", "30.00", "80.00", "张三"},
                                  {"WX2", yesterday(), "清洗", "20.00", "120.00", "张三"},
                                  {"WX3", today(), "贴膜", "5.00", "30.00", "张三"}}));
    EXPECT_EQ(shelltest::shownFooters(*w->DBGridEh2, {"Wxjl_ID", "Wxjl_jrrq", "Wxxmjl_Cb", "Wxxmjl_Je", "Wxjl_Khmc"}),
              (QStringList{"记录数：", "3", "55.00", "230.00", "3"}));
    // zje is quantity times price for one line: 2 × 35.00 = 70.00 for WX2 and 1 × 45.50 for WX3.
    EXPECT_EQ(sorted(shelltest::shownCells(*w->DBGridEh3, {"Wxjl_ID", "Wxxmjl_Mc", "Wxjl_sl", "Wxxmjl_Je", "zje", "Wxjl_Ch"})),
              (QList<QStringList>{{"WX2", "屏幕", "2", "35.00", "70.00", "PJ-77"}, {"WX3", "电池", "1", "45.50", "45.50", "PJ-88"}}))
        << "the part's own serial, not the device's";
    // The footer adds quantities, 2 + 1 = 3, and line totals, 70.00 + 45.50 = 115.50; it does not
    // count rows, of which there are two.
    EXPECT_EQ(shelltest::shownFooters(*w->DBGridEh3, {"Wxjl_ID", "Wxjl_sl", "zje"}), (QStringList{"记录数：", "3", "115.50"}));

    // the search: the order's serial finds the order but none of its lines; the part's serial its line
    const struct {
        const char* text;
        QStringList orders, items, parts;
    } cases[] = {{"SNWX2", {"WX2"}, {}, {}}, {"PJ-77", {}, {}, {"WX2"}}, {"WX3", {"WX3"}, {"WX3"}, {"WX3"}}, {"o'x", {}, {}, {}}};
    // The start date is still yesterday, which the cases for WX2 rely on. One search refills all
    // three grids, and an empty list means that the grid must show nothing. No expected result has
    // more than one row, so the columns are compared without sorting.
    for (const auto& c : cases) {
        w->AdvEdit_cx->setText(QString::fromUtf8(c.text));
        QTest::keyClick(w->AdvEdit_cx, Qt::Key_Return);
        EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), c.orders) << c.text;
        EXPECT_EQ(shownColumn(*w->DBGridEh2, "Wxjl_ID"), c.items) << c.text;
        EXPECT_EQ(shownColumn(*w->DBGridEh3, "Wxjl_ID"), c.parts) << c.text;
    }

    // print takes the orders grid from any tab
    w->AdvEdit_cx->clear();
    w->BitBtn1->click();
    QStringList printed;
    // The lambda replaces the preview and holds a reference to the local list, so it has to be
    // taken out again before the test ends. A later print would otherwise write to a destroyed
    // object.
    U_Public::setPrintPreview([&](DBGridEh* g, const QString& title) { printed << g->objectName() + "|" + title; });
    w->setCurrentTab(TF_Wx_Wxjscx::PartsTab);
    w->SpeedButton12->click();
    U_Public::setPrintPreview({});
    EXPECT_EQ(printed, (QStringList{"DBGridEh1|维修结算查询"}));
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(Queries, TheSettlementQueryKeepsTheLayoutOfItsOrdersGridOnly)
{
    auto* w = open<TF_Wx_Wxjscx>("AdvShapeButton10", "F_Wx_Wxjscx");
    ASSERT_TRUE(w);
    // The column is hidden by default, as the first test checks for the orders grid. Showing it in
    // both grids makes a saved layout distinguishable from a fresh one.
    w->DBGridEh1->setColumnVisible("Wxjl_Khwxztsm", true);
    w->DBGridEh2->setColumnVisible("Wxjl_Khwxztsm", true);
    w->SpeedButton13->click();
    settle();
    // The old window has to be gone before the button is clicked again. Otherwise the lookup could
    // return the same widget, and its visible column would prove nothing about saving.
    ASSERT_FALSE(U_Public::FindFormWidget(QStringLiteral("F_Wx_Wxjscx")));
    w = open<TF_Wx_Wxjscx>("AdvShapeButton10", "F_Wx_Wxjscx");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->DBGridEh1->isColumnVisible("Wxjl_Khwxztsm"));
    EXPECT_FALSE(w->DBGridEh2->isColumnVisible("Wxjl_Khwxztsm"));
}

TEST_P(Queries, TheTechnicianStatisticsSumSettledInShopRepairsPerTechnician)
{
    auto* w = open<TF_Wx_Ygwxtj>("AdvShapeButton11", "F_Wx_Ygwxtj");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "员工维修统计");
    EXPECT_EQ(w->AdvComboBox_Yg->itemText(0), "所有员工");
    // Index 0 is the entry for all technicians, and findText gives -1 for a missing name, so 1 is
    // the lowest valid position.
    EXPECT_GE(w->AdvComboBox_Yg->findText("王五"), 1);
    EXPECT_EQ(shelltest::shownRows(*w->DBGridEh1), 0) << "opens empty";
    w->DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
    w->BitBtn1->click();
    // WX4 (null) and WX8 (empty) merge into the first row: cost 10 + 5 = 15, amount 50 + 15 = 65.
    // For 王五, WX2 and WX3 give 104 + 40 = 144, 250 + 100 = 350 and commission 8 + 3 = 11. WX1 is
    // absent because it took the repair-point route.
    EXPECT_EQ(sorted(shelltest::shownCells(*w->DBGridEh1, {"Wxjl_Pg_Yg", "cs", "Wxjl_Wg_cb", "Wxjl_Wg_je", "Wxjl_Qj_Ygtc"})),
              (QList<QStringList>{{"", "2", "15.00", "65.00", "0.00"}, {"李四", "1", "20.00", "60.00", "2.00"}, {"王五", "2", "144.00", "350.00", "11.00"}}))
        << "in-shop only; no technician stored empty or null is one row";
    EXPECT_EQ(shelltest::shownFooters(*w->DBGridEh1, {"cs", "Wxjl_Wg_cb", "Wxjl_Wg_je", "Wxjl_Qj_Ygtc"}), (QStringList{"5", "179.00", "475.00", "13.00"}));
    EXPECT_EQ(sorted(shelltest::shownCells(*w->DBGridEh2, {"Wxjl_ID"})), (QList<QStringList>{{"WX2"}, {"WX3"}, {"WX4"}, {"WX5"}, {"WX8"}}));

    // choosing a technician reruns both for that technician only
    w->AdvComboBox_Yg->setCurrentIndex(w->AdvComboBox_Yg->findText("王五"));
    EXPECT_EQ(shelltest::shownCells(*w->DBGridEh1, {"Wxjl_Pg_Yg", "cs", "Wxjl_Wg_cb", "Wxjl_Wg_je", "Wxjl_Qj_Ygtc"}),
              (QList<QStringList>{{"王五", "2", "144.00", "350.00", "11.00"}}));
    EXPECT_EQ(sorted(shelltest::shownCells(*w->DBGridEh2, {"Wxjl_ID", "Wxjl_Qj_Qjrq", "Wxjl_Pg_Yg", "Wxjl_Wg_cb", "Wxjl_Qj_je", "Wxjl_Qj_bz"})),
              (QList<QStringList>{{"WX2", yesterday(), "王五", "104.00", "250.00", "结WX2"}, {"WX3", today(), "王五", "40.00", "90.00", "结WX3"}}));
    // The detail adds the pickup amount, 250 + 90 = 340, while the summary adds the completion
    // amount, 250 + 100 = 350. The two totals differ by the 10 between WX3's amounts and are not
    // meant to agree.
    EXPECT_EQ(shelltest::shownFooters(*w->DBGridEh2, {"Wxjl_ID", "Wxjl_jrrq", "Wxjl_Wg_cb", "Wxjl_Qj_je"}),
              (QStringList{"记录数：", "2", "144.00", "340.00"}));

    // print takes the active tab, titled with its caption
    QStringList printed;
    U_Public::setPrintPreview([&](DBGridEh* g, const QString& title) { printed << g->objectName() + "|" + title; });
    w->SpeedButton12->click();
    w->setCurrentTab(TF_Wx_Ygwxtj::DetailTab);
    w->SpeedButton12->click();
    U_Public::setPrintPreview({});
    EXPECT_EQ(printed, (QStringList{"DBGridEh1|员工维修汇总", "DBGridEh2|员工维修明细"}));
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(Queries, WithoutTheAllBranchesRightBothWindowsShowTheOwnBranch)
{
    // The handover comes before either window is opened, so both are created and queried under the
    // second operator.
    handOverTo(QStringLiteral("wx2"));
    auto* q = open<TF_Wx_Wxjscx>("AdvShapeButton10", "F_Wx_Wxjscx");
    ASSERT_TRUE(q);
    q->BitBtn1->click();
    // The date is today, so WX2 is out as well, leaving WX1, WX3, WX4 and WX8: 120 + 90 + 50 + 15
    // = 275.
    EXPECT_EQ(shelltest::shownFooters(*q->DBGridEh1, {"Wxjl_jrrq", "Wxjl_Qj_je"}), (QStringList{"4", "275.00"})) << "not WX5 of 东门店";
    auto* s = open<TF_Wx_Ygwxtj>("AdvShapeButton11", "F_Wx_Ygwxtj");
    ASSERT_TRUE(s);
    s->BitBtn1->click();
    // 李四 has no row at all, since his only order, WX5, belongs to the other branch. A technician
    // without matching orders is left out and not shown with zero.
    EXPECT_EQ(sorted(shelltest::shownCells(*s->DBGridEh1, {"Wxjl_Pg_Yg", "cs"})), (QList<QStringList>{{"", "2"}, {"王五", "1"}}));
}

// Runs every test of this fixture once for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, Queries, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

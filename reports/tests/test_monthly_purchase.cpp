// The monthly purchase analysis on this year's opening stock, receipts and returns, on both
// engines: the month pairs, the year's totals and the month chart.
#include "TF_p_jhyfx.h"
#include "reports_test_support.h"

#include "client_shell/queries/TF_p_jjfx_tb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtCharts/QChart>

using namespace reporttest;
using namespace shelltest;
using tp::doc::DocKind;

namespace {

// Seeds a small purchase ledger, then drives the monthly purchase form over it. seed() dates the
// rows from today's date and keeps the month, because the expected figures and the visible columns
// depend on when the test runs. The test queries with the button, checks month pairs and totals,
// opens the chart by both routes, and finally narrows the list to one warehouse.
class MonthlyPurchase : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        const QDate today = QDate::currentDate();
        month = today.month();
        const QString now = today.toString("yyyy-MM-dd");
        // opening stock entered in January of this year (kind 1), as the opening-stock entry writes it
        ts->exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl, DW_Name) values "
                                "('QC1', 1, '期初建账', 'P002', 10, 5, 5, 10, '', '', '', '总仓', '%1-01-02 08:00:00', 1, '')")
                     .arg(today.year()));
        // With the return below, this month nets 10 - 2 = 8 pieces of P002 and 200 - 40 = 160.
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 10}}, now + " 09:00:00");
        post(DocKind::PurchaseReturn, "G001", "总仓", {{"P002", "", 20, 2}}, now + " 10:00:00");
        post(DocKind::Purchase, "G003", "分仓", {{"P003", "", 900, 1}}, now + " 11:00:00");
        // Guards the year limit: counted in, these 7 at 30 would lift P002 from 13 and 210.00 to
        // 20 and 420.00.
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 30, 7}}, QStringLiteral("%1-06-01 09:00:00").arg(today.year() - 1));
    }
    TF_p_jhyfx* form() { return open<TF_p_jhyfx>(tp::forms::TF_p_jhyfx, "F_p_jhyfx"); }
    int month = 0;
};

} // namespace

TEST_P(MonthlyPurchase, MonthPairsOfThisYearWithTheYearsTotals)
{
    TF_p_jhyfx* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->AdvEditBtn_splx->text(), "商品类型");
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "no query at opening";
    // Only months up to the current one have visible columns: in March sl1 to sl3 and je1 to je3
    // show, and sl4 onwards stay hidden.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(f->grid(0)->isColumnVisible(QStringLiteral("sl%1").arg(m)), m <= month) << m;
        EXPECT_EQ(f->grid(0)->isColumnVisible(QStringLiteral("je%1").arg(m)), m <= month) << m;
    }
    EXPECT_EQ(f->grid(0)->columnTitle("je1"), "一月份|金额");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    // P002: 5 at 10 in January; 10 at 20 in and 2 at 20 back this month; last year's receipt not counted
    const QString slNow = QStringLiteral("sl%1").arg(month), jeNow = QStringLiteral("je%1").arg(month);
    const QList<QStringList> rows = shownCells(*f->grid(0), {"spid", "zsl", "zje", "sl1", "je1", slNow, jeNow});
    ASSERT_EQ(rows.size(), 2);
    // In January the opening stock and today's documents share one month, so sl1 and slNow are the
    // same column and hold 5 + 8 = 13, worth 50 + 160 = 210.
    if (month == 1) EXPECT_EQ(rows[0], (QStringList{"P002", "13", "210.00", "13", "210.00", "13", "210.00"}));
    else EXPECT_EQ(rows[0], (QStringList{"P002", "13", "210.00", "5", "50.00", "8", "160.00"}));
    EXPECT_EQ(rows[1][0], "P003") << "the summary keeps the order of insertion";
    // Two goods; 13 + 1 pieces; 210 + 900 in amount.
    EXPECT_EQ(shownFooters(*f->grid(0), {"spmc", "zsl", "zje"}), (QStringList{"2", "14", "1110.00"}));

    // a double click charts the amounts of its row; the menu charts the quantities
    struct Seen {
        QString title;
        QStringList labels;
        QList<double> values;
        QList<QColor> colours;
    } seen;
    // The handler is queued before open() runs, since it has to read and close the chart while
    // that window is up. It copies what the chart shows into seen, which the next call overwrites,
    // so the checks on one chart must come before the next is opened. remaining() at 0 proves that
    // a chart did appear.
    auto chart = [&seen](std::function<void()> open) {
        ModalScript script;
        script.then([&seen](QWidget* w) {
            auto* c = qobject_cast<TF_p_jjfx_tb*>(w);
            if (!c) return false;
            seen = {c->Chart3->title(), c->labels(), c->values(), c->colours()};
            QTest::keyClick(c, Qt::Key_Escape);
            return true;
        });
        open();
        EXPECT_EQ(script.remaining(), 0);
    };
    f->grid(0)->setFocus();
    // Row 0 is P002, the goods named in the expected title; the signal is emitted directly,
    // without a simulated mouse event.
    chart([f] { emit f->grid(0)->doubleClicked(f->grid(0)->model()->index(0, 1)); });
    EXPECT_EQ(seen.title, "商品月分析图(商品名称：保护壳)");
    EXPECT_EQ(seen.labels, (QStringList{"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"}));
    QList<double> amounts(12, 0.0);
    // Added rather than assigned, because in January both parts fall on the same point and must
    // make 210.
    amounts[0] += 50;
    amounts[month - 1] += 160;
    EXPECT_EQ(seen.values, amounts) << "twelve points, the months to come at 0";
    EXPECT_EQ(seen.colours[9], U_Public::ys[0]) << "the tenth month takes the first colour again";
    chart([f] { f->PopupMenu_Chart->actions().at(1)->trigger(); });
    QList<double> quantities(12, 0.0);
    quantities[0] += 5;
    quantities[month - 1] += 8;
    EXPECT_EQ(seen.values, quantities);

    // Only P003 was received in this warehouse, so P002 has to drop out without a click on the
    // query button.
    f->AdvComboBox_ck->setCurrentIndex(f->AdvComboBox_ck->findText("分仓")); // the change queries
    EXPECT_EQ(shownCells(*f->grid(0), {"spid"}), (QList<QStringList>{{"P003"}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, MonthlyPurchase, ::testing::ValuesIn(testkit::testEngines()));

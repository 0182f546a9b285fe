// The operating statement: opened from its tile computed for today, the eighteen lines for a
// period and for one day over a small ledger of every source, and the export of its two columns.
#include "finance_fixture.h"

#include "F_Money_Jyqk.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/SpreadsheetReader.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using namespace fintest;

const QStringList kLabels{"收入类",   "销售收入",     "商品类收入",   "报溢收入",     "成本调价收入", "进货退货差价",
                          "其它收入", "会员充值",     "维修收入",     "支出类",       "销售成本",     "商品类支出",
                          "商品报损支出", "成本调价支出", "销售退货差价", "费用支出",     "维修成本",     "利润"};

class Statement : public FinanceTest {
protected:
    // One row or more of every source in March 2026, and a sale in February.
    void seedLedger()
    {
        ts->exec("insert into PJ_CK (id, Dj_zt, Date_Time, YS_je, YH_je, FK_Czk, XS_CB) values "
                 "('S0', 1, '2026-02-28 18:00:00', 999, 0, 0, 500), "
                 "('S1', 1, '2026-03-05 10:00:00', 1000, 50, 100, 600), "  // part paid by stored value
                 "('R1', 2, '2026-03-06 11:00:00', -200, 0, 0, -120), "    // a return, with its own signs
                 "('P1', 3, '2026-03-07 12:00:00', 300, 0, 0, 7)");        // a payment: in neither line
        ts->exec("insert into StockChange (id, zt, P_ID, dj, sl, cb, Date_Time) values "
                 "('BY1', 10, 'P1', 20, 3, 20, '2026-03-08 09:00:00'), "   // gain 60
                 "('TH1', 3, 'P1', 90, -2, 100, '2026-03-09 09:00:00'), "  // purchase return (90 − 100) × 2
                 "('BS1', 9, 'P1', 15, -4, 15, '2026-03-10 09:00:00')");   // loss 60
        ts->exec("insert into CB_Change (p_id, y_cb, h_cb, sl, Date_Time) values "
                 "('P1', 100, 90, 5, '2026-03-11 09:00:00'), ('P1', 80, 95, 2, '2026-03-12 09:00:00')");
        ts->exec("insert into Fy_Sr_jl (mc, je, zt, Settlement, rq) values ('返利', 5, 1, '现金', '2026-03-16'), "
                 "('房租', 80, 0, '现金', '2026-03-15')");
        ts->exec("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, Settlement, M_DataTime) values "
                 "('CZ1', 'M1', 60, 10, '现金', '2026-03-18 09:00:00')");
        ts->exec("insert into Wxjl (Wxjl_ID, Wxjl_Khwxzt, Wxjl_Wxzt, Wxjl_Qj_je, Wxjl_Fh_cb, Wxjl_Wg_cb, Wxjl_Qj_Fkfs, Wxjl_Qj_Qjrq) values "
                 "('WX1', 3, 1, 80, 30, 99, '现金', '2026-03-20'), "  // route 1: the repair point's cost
                 "('WX2', 5, 2, 50, 99, 20, '现金', '2026-03-21'), "  // route 2: the in-shop cost, whatever the state
                 "('WX3', 3, 0, 40, 99, 99, '现金', '2026-03-22')");  // route 0: no cost
    }
    // The tree's texts, walked from the top, each "label;amount" as the user reads the two columns.
    static QStringList shown(const TF_Money_Jyqk& f)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(f.TreeList1); *it; ++it) out << (*it)->text(0) + ";" + (*it)->text(1);
        return out;
    }
    static QStringList expected(const QStringList& amounts)
    {
        QStringList out;
        for (int i = 0; i < kLabels.size(); ++i) out << kLabels[i] + ";￥" + amounts.value(i, "0.00");
        return out;
    }
};

TEST_P(Statement, OpensFromItsTileComputedForTodayInItsTreeOfEighteenLines)
{
    seedLedger();
    startAs();
    QStringList lines, texts;
    QString caption, from, to;
    bool expanded = true, printShown = true;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* f = qobject_cast<TF_Money_Jyqk*>(w);
        if (!f) return false;
        caption = f->windowTitle();
        from = f->DateTimePicker1->date().toString("yyyy-MM-dd");
        to = f->DateTimePicker2->date().toString("yyyy-MM-dd");
        lines = shown(*f);
        for (int i = 0; i < TF_Money_Jyqk::kLines; ++i) texts << f->lineText(i);
        for (QTreeWidgetItemIterator it(f->TreeList1); *it; ++it)
            if ((*it)->childCount() && !(*it)->isExpanded()) expanded = false;
        printShown = f->SpeedButton12->isVisible();
        ModalScript::click(f->SpeedButton13);
        return true;
    });
    tile("AdvShapeButton4")->click();
    ASSERT_EQ(script.remaining(), 0);
    EXPECT_EQ(caption, "经营情况表(利润表)");
    EXPECT_EQ(from, QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(to, from);
    EXPECT_EQ(lines, expected({})); // nothing today: 0.00 on every line
    EXPECT_EQ(texts.value(17), "利润;￥0.00");
    EXPECT_TRUE(expanded);
    EXPECT_FALSE(printShown);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(Statement, TheLinesForAPeriodAndForOneDayAndTheirExport)
{
    seedLedger();
    startAs();
    std::unique_ptr<TF_Money_Jyqk> f(qobject_cast<TF_Money_Jyqk*>(FormRegistry::make(tp::forms::TF_Money_Jyqk)));
    ASSERT_TRUE(f);
    f->show();
    f->DateTimePicker1->setDate(QDate(2026, 3, 1));
    f->DateTimePicker2->setDate(QDate(2026, 3, 31));
    f->BitBtn1->click();
    // 1: 1000 − 50 − 100 − 200; 2: 60 + 50 − 20; 0: 650 + 90 + 5 + 60 + 170
    // 10: 600 − 120; 11: 60 + 30 + 0; 9: 480 + 90 + 80 + 50; 17: 975 − 700
    const QStringList month{"975.00", "650.00", "90.00",  "60.00", "50.00", "-20.00", "5.00", "60.00", "170.00",
                            "700.00", "480.00", "90.00",  "60.00", "30.00", "0.00",   "80.00", "50.00", "275.00"};
    EXPECT_EQ(shown(*f), expected(month));

    f->DateTimePicker1->setDate(QDate(2026, 3, 5));
    f->DateTimePicker2->setDate(QDate(2026, 3, 5));
    f->BitBtn1->click();
    QStringList day(18, "0.00");
    day[0] = day[1] = "850.00";
    day[9] = day[10] = "600.00";
    day[17] = "250.00";
    EXPECT_EQ(shown(*f), expected(day));

    // the export: the two columns as text in a new workbook shown by the spreadsheet program
    QString opened;
    const auto previous = tp::setSpreadsheetOpener([&](const QString& file) { opened = file; });
    f->SpeedButton10->click();
    tp::setSpreadsheetOpener(previous);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{"导出完成！"});
    tp::SpreadsheetReader sheet;
    ASSERT_TRUE(sheet.open(opened));
    EXPECT_EQ(sheet.rowCount(), 19);
    EXPECT_EQ(sheet.cell(1, 1), "科目名称");
    EXPECT_EQ(sheet.cell(1, 2), "累计发生金额");
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(sheet.cell(i + 2, 1), kLabels[i]);
        EXPECT_EQ(sheet.cell(i + 2, 2), "￥" + day[i]);
    }
    QFile::remove(opened);
}

INSTANTIATE_TEST_SUITE_P(Engines, Statement, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

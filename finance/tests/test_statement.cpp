// The operating statement: opened from its tile computed for today, the eighteen lines for the
// whole period and for single days over the posted ledger, and the export of its two columns.
#include "finance_ledger.h"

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

class Statement : public LedgerTest {
protected:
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

// The ledger's lines by hand (E: the purchase day forty days back, T: today).
//  #  line            whole period                                       T       E
//  1  销售收入        (250−10) + (−50) + (100−30 stored value) = 260      260     0
//  3  报溢收入        15 × 3 = 45                                         45      0
//  4  成本调价收入    (26 − 23) × 1 = 3                                   3       0
//  5  进货退货差价    (18 − 20) × 2 = −4                                  −4      0
//  2  商品类收入      45 + 3 − 4 = 44                                     44      0
//  6  其它收入        返利 5                                              5       0
//  7  会员充值        100 (the 10 given on top is not paid in)            100     0
//  8  维修收入        40 (E) + 80 + 50; the cancelled settlement none     130     40
//  0  收入类          260 + 44 + 5 + 100 + 170 = 579                      539     40
// 10  销售成本        100 − 20 + 34 (the payment has none) = 114          114     0
// 12  商品报损支出    16 × 1 = 16                                         16      0
// 13  成本调价支出    (26 − 20) × 1 = 6                                   6       0
// 14  销售退货差价    always 0
// 11  商品类支出      16 + 6 = 22                                         22      0
// 15  费用支出        房租 80 (E)                                         0       80
// 16  维修成本        route 1: 30, route 2: 10, route 0: nothing = 40     40      0
//  9  支出类          114 + 22 + 80 + 40 = 256                            176     80
// 17  利润            579 − 256 = 323                                     363     −40
const QStringList kWhole{"579.00", "260.00", "44.00", "45.00", "3.00", "-4.00", "5.00", "100.00", "170.00",
                         "256.00", "114.00", "22.00", "16.00", "6.00", "0.00", "80.00", "40.00", "323.00"};
const QStringList kToday{"539.00", "260.00", "44.00", "45.00", "3.00", "-4.00", "5.00", "100.00", "130.00",
                         "176.00", "114.00", "22.00", "16.00", "6.00", "0.00", "0.00", "40.00", "363.00"};
const QStringList kEarlier{"40.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "40.00",
                           "80.00", "0.00", "0.00", "0.00", "0.00", "0.00", "80.00", "0.00", "-40.00"};

TEST_P(Statement, OpensFromItsTileComputedForTodayInItsTreeOfEighteenLines)
{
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
    EXPECT_EQ(from, day(T));
    EXPECT_EQ(to, from);
    EXPECT_EQ(lines, expected(kToday));
    EXPECT_EQ(texts.value(17), "利润;￥363.00");
    EXPECT_TRUE(expanded);
    EXPECT_FALSE(printShown);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(Statement, TheLinesForAPeriodAndForOneDayAndTheirExport)
{
    std::unique_ptr<TF_Money_Jyqk> f(qobject_cast<TF_Money_Jyqk*>(FormRegistry::make(tp::forms::TF_Money_Jyqk)));
    ASSERT_TRUE(f);
    f->show();
    const struct {
        const char* what;
        QDate from, to;
        QStringList amounts;
    } periods[] = {
        {"whole period", E, T, kWhole},
        {"today", T, T, kToday},
        {"the purchase day", E, E, kEarlier},
        {"a day without rows", E.addDays(1), E.addDays(1), QStringList(18, "0.00")},
    };
    for (const auto& p : periods) {
        SCOPED_TRACE(p.what);
        f->DateTimePicker1->setDate(p.from);
        f->DateTimePicker2->setDate(p.to);
        f->BitBtn1->click();
        EXPECT_EQ(shown(*f), expected(p.amounts));
    }

    // the export: the two columns as text in a new workbook shown by the spreadsheet program
    f->DateTimePicker1->setDate(T);
    f->DateTimePicker2->setDate(T);
    f->BitBtn1->click();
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
        EXPECT_EQ(sheet.cell(i + 2, 2), "￥" + kToday[i]);
    }
    QFile::remove(opened);
}

INSTANTIATE_TEST_SUITE_P(Engines, Statement, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

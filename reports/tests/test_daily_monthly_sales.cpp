// The daily and monthly sales reports on a small ledger posted through the server, on both
// engines: a row for every day or month of the period (empty ones at 0), the movement and document
// sums, one operator chosen, the refused period, the row's lines of every operator, the line chart,
// and months across a year end with the monthly period menu.
#include "TF_s_xsrb.h"
#include "sales_test_support.h"

#include "client_shell/Frames.h"
#include "client_shell/queries/ChartMarks.h"
#include "client_shell/queries/TF_p_jjfx_tb.h"
#include "client_shell/tests/chart_view_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace reporttest;
using namespace salestest;
using namespace shelltest;

namespace {

// 2026-03-01: 5 cases at 39 sold to 客户一 by admin, 2 taken back (net 3, 117, cost 60);
// 2026-03-02: nothing; 2026-03-03: a phone at 899 at the till by the operator zhang (cost 500);
// 2025-12-31 a phone at 999 to 客户二, 2026-01-01 a case at 39 to 客户一.
class DailySales : public SalesShop {
protected:
    void seed() override
    {
        SalesShop::seed();
        addOperator(QStringLiteral("02"), QStringLiteral("zhang"));
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 20}, {"P003", "", 500, 5}}, "2020-01-01 08:00:00");
        post(DocKind::Sale, "K002", "总仓", {{"P003", "", 999, 1}}, "2025-12-31 18:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 1}}, "2026-01-01 09:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 5}}, "2026-03-01 09:00:00");
        post(DocKind::Return, "K001", "总仓", {{"P002", "", 39, 2}}, "2026-03-01 15:00:00");
        till(QString(), QStringLiteral("李四"), {{"P003", "", 899, 1}}, "2026-03-03 12:00:00", poster("zhang", "01", "02"));
    }
    template <class F>
    F* report(const char* link, const char* tab)
    {
        QPushButton* b = main->F_Sale1->findChild<QPushButton*>(QString::fromLatin1(link));
        EXPECT_TRUE(b);
        if (!b) return nullptr;
        b->click();
        QCoreApplication::processEvents();
        return qobject_cast<F*>(U_Public::FindFormWidget(QString::fromLatin1(tab)));
    }
    static void query(TF_s_xsrb& f, QDate from, QDate to)
    {
        f.DateTimePicker1->setDate(from);
        f.DateTimePicker2->setDate(to);
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    }
    static void clickRow(DBGridEh* g, int row)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
    }
};

// The value axis's tick labels as the chart draws them.
QStringList tickLabels(const TF_p_jjfx_tb& chart)
{
    QStringList out;
    const auto* y = qobject_cast<QValueAxis*>(chart.Chart3->axes(Qt::Vertical).value(0));
    if (!y || y->tickCount() < 2) return out;
    const double step = (y->max() - y->min()) / (y->tickCount() - 1);
    for (int i = 0; i < y->tickCount(); ++i) out << QString::asprintf(y->labelFormat().toLatin1().constData(), y->min() + i * step);
    return out;
}

const QStringList kSums{"rq", "xssl", "xsje", "xscb", "xslr", "ysje", "ssje", "qkje"};

} // namespace

TEST_P(DailySales, EveryDayOfThePeriodWithItsSalesAndDocuments)
{
    auto* f = report<TF_s_xsrb>("Label9", "F_s_xsrb");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "销售日报");
    EXPECT_EQ(f->AdvComboBox1->itemText(0), "所有操作员");
    EXPECT_GE(f->AdvComboBox1->findText("zhang"), 1) << "the login's operator list";
    query(*f, QDate(2026, 3, 1), QDate(2026, 3, 3));
    EXPECT_EQ(shownCells(*f->grid(0), kSums),
              (QList<QStringList>{{"2026-03-01", "3", "117.00", "60.00", "57.00", "117.00", "117.00", "0.00"},
                                  {"2026-03-02", "0", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
                                  {"2026-03-03", "1", "899.00", "500.00", "399.00", "899.00", "899.00", "0.00"}}));
    EXPECT_EQ(shownCells(*f->grid(0), {"xj"}).last(), QStringList{"899.00"});
    EXPECT_EQ(shownFooters(*f->grid(0), {"rq", "xssl", "xsje", "xslr"}), (QStringList{"记录数：3", "4", "1016.00", "456.00"}));
    // the first day's lines: the sale and its return
    EXPECT_EQ(f->detailNumber(0)->text(), "2026-03-01");
    EXPECT_EQ(shownCells(*f->detailGrid(0), {"DW_Name", "sl", "zje"}), (QList<QStringList>{{"客户一", "5", "195.00"}, {"客户一", "-2", "-78.00"}}));
    // the line chart: a point a day, by amount or by profit
    f->RadioButton2->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->lineChart()->labels(), (QStringList{"2026-03-01", "2026-03-02", "2026-03-03"}));
    EXPECT_EQ(f->lineChart()->values(), (QList<double>{117, 0, 899}));
    ASSERT_TRUE(f->lineChart()->Marks);
    EXPECT_EQ(f->lineChart()->Marks->texts(), (QStringList{"117.00", "0.00", "899.00"})) << "money marks with two decimals";
    expectReadable(*f->lineChart()->Chart3, *f->lineChart()->Marks, f->lineChart()->labels());
    // the value axis ticks at round numbers, every label whole
    EXPECT_EQ(tickLabels(*f->lineChart()), (QStringList{"-200", "0", "200", "400", "600", "800", "1000", "1200"}));
    EXPECT_EQ(f->chartByAmount(0)->text(), "按销售总额显示");
    f->chartByQuantity(0)->setChecked(true);
    EXPECT_EQ(f->lineChart()->values(), (QList<double>{57, 0, 399}));
    EXPECT_EQ(tickLabels(*f->lineChart()), (QStringList{"-100", "0", "100", "200", "300", "400", "500"}));
    f->chartByAmount(0)->setChecked(true);
    f->RadioButton1->setChecked(true);

    // 所有: the days from the first one holding a sale, not from 2000
    QAction* all = nullptr;
    for (QAction* a : f->PopupMenu1->actions())
        if (a->text() == "所有") all = a;
    ASSERT_TRUE(all);
    all->trigger();
    const QList<QStringList> days = shownCells(*f->grid(0), {"rq"});
    ASSERT_FALSE(days.isEmpty());
    EXPECT_EQ(days.first(), QStringList{"2025-12-31"});
    EXPECT_EQ(days.size(), QDate(2025, 12, 31).daysTo(QDate::currentDate()) + 1);

    // ten days: ten rows
    query(*f, QDate(2026, 2, 24), QDate(2026, 3, 5));
    EXPECT_EQ(shownRows(*f->grid(0)), 10);
    EXPECT_EQ(shownFooters(*f->grid(0), {"rq"}), QStringList{"记录数：10"});
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(DailySales, OneOperatorAndARefusedPeriod)
{
    auto* f = report<TF_s_xsrb>("Label9", "F_s_xsrb");
    ASSERT_TRUE(f);
    f->DateTimePicker1->setDate(QDate(2026, 3, 1));
    f->DateTimePicker2->setDate(QDate(2026, 3, 3));
    f->AdvComboBox1->setCurrentIndex(f->AdvComboBox1->findText("zhang")); // the change queries
    EXPECT_EQ(shownCells(*f->grid(0), {"rq", "xsje", "ysje"}),
              (QList<QStringList>{{"2026-03-01", "0.00", "0.00"}, {"2026-03-02", "0.00", "0.00"}, {"2026-03-03", "899.00", "899.00"}}));
    // the detail lists every operator's lines of the day
    clickRow(f->grid(0), 0);
    EXPECT_EQ(shownRows(*f->detailGrid(0)), 2);

    query(*f, QDate(2026, 3, 5), QDate(2026, 3, 1));
    ASSERT_EQ(boxes.texts(), QStringList{"开始日期不能大于截止日期！"});
    EXPECT_EQ(boxes.last().request.caption, "系统信息");
    EXPECT_EQ(shownRows(*f->grid(0)), 3) << "the grid as it was";
}

TEST_P(DailySales, MonthsAcrossAYearEndAndTheMonthlyMenu)
{
    auto* f = report<TF_s_xsyb>("Label10", "F_s_xsyb");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "销售月报");
    // whole months from the first date's to the second's
    query(*f, QDate(2025, 11, 20), QDate(2026, 3, 2));
    EXPECT_EQ(shownCells(*f->grid(0), {"rq", "xssl", "xsje", "xscb", "ysje"}),
              (QList<QStringList>{{"2025-11", "0", "0.00", "0.00", "0.00"},
                                  {"2025-12", "1", "999.00", "500.00", "999.00"},
                                  {"2026-01", "1", "39.00", "20.00", "39.00"},
                                  {"2026-02", "0", "0.00", "0.00", "0.00"},
                                  {"2026-03", "4", "1016.00", "560.00", "1016.00"}}));
    clickRow(f->grid(0), 4);
    EXPECT_EQ(f->detailNumber(0)->text(), "2026-03");
    EXPECT_EQ(shownRows(*f->detailGrid(0)), 3);
    EXPECT_EQ(f->lineChart()->labels().size(), 5);
    // five months: every one marked and named
    f->RadioButton2->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->lineChart()->Marks->texts(), (QStringList{"0.00", "999.00", "39.00", "0.00", "1016.00"}));
    EXPECT_EQ(categoryLabels(*f->lineChart()->Chart3).size(), 5);
    expectReadable(*f->lineChart()->Chart3, *f->lineChart()->Marks, f->lineChart()->labels());
    f->RadioButton1->setChecked(true);

    QStringList items;
    for (QAction* a : f->PopupMenu1->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"本月", "上月", "本年", "所有"}));
    const QDate today = QDate::currentDate();
    f->PopupMenu1->actions().at(2)->trigger(); // 本年: a row per month up to this one
    EXPECT_EQ(f->DateTimePicker1->date(), QDate(today.year(), 1, 1));
    EXPECT_EQ(shownRows(*f->grid(0)), today.month());
    f->PopupMenu1->actions().at(3)->trigger(); // 所有: from the first month holding a sale
    EXPECT_EQ(shownCells(*f->grid(0), {"rq"}).value(0), QStringList{"2025-12"});
    f->PopupMenu1->actions().at(1)->trigger(); // 上月: both dates a month back
    EXPECT_EQ(f->DateTimePicker1->date(), today.addMonths(-1));
    EXPECT_EQ(shownCells(*f->grid(0), {"rq"}), (QList<QStringList>{{today.addMonths(-1).toString("yyyy-MM")}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, DailySales, ::testing::ValuesIn(testkit::testEngines()));

namespace {

// A year of days each with its sale, the amounts rising and falling: 2026-01-01 … 2026-12-18.
class DailySalesYear : public DailySales {
protected:
    static constexpr int kDays = 352;
    void seed() override
    {
        SalesShop::seed();
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 2000}}, "2025-12-01 08:00:00");
        for (int d = 0; d < kDays; ++d)
            post(DocKind::Sale, "K001", "总仓", {{"P002", "", double(39 + (d * 53) % 400), double(1 + d % 4)}},
                 QDate(2026, 1, 1).addDays(d).toString("yyyy-MM-dd") + " 10:00:00");
    }
};

} // namespace

// The daily chart of a year at 1366×768: callouts only where they cover no other, nor the title nor
// an axis label; every date on the axis whole, the last one too; a day without its callout shows
// its value on hover.
TEST_P(DailySalesYear, AYearOfDaysShowsOnlyReadableCallouts)
{
    main->resize(1366, 768);
    auto* f = report<TF_s_xsrb>("Label9", "F_s_xsrb");
    ASSERT_TRUE(f);
    query(*f, QDate(2026, 1, 1), QDate(2026, 12, 18));
    ASSERT_EQ(shownRows(*f->grid(0)), kDays);
    f->RadioButton2->setChecked(true);
    QCoreApplication::processEvents();
    TF_p_jjfx_tb* c = f->lineChart();
    ASSERT_TRUE(c && c->Marks);
    ASSERT_EQ(c->values().size(), kDays);
    expectReadable(*c->Chart3, *c->Marks, c->labels());
    const QList<ChartText> dates = categoryLabels(*c->Chart3);
    ASSERT_FALSE(dates.isEmpty());
    EXPECT_EQ(dates.last().text, "2026-12-18") << "the last day whole";
    const QList<int> marked = c->Marks->marked();
    EXPECT_GT(marked.size(), 10) << "callouts where they fit";
    EXPECT_LT(marked.size(), kDays);
    // a day without its callout: its date and amount on hover
    int hidden = 1;
    while (marked.contains(hidden)) ++hidden;
    auto* view = c->findChild<QChartView*>();
    ASSERT_TRUE(view);
    const QStringList day = shownCells(*f->grid(0), {"rq", "xsje"}).value(hidden);
    EXPECT_EQ(hoverTip(*view, c->Chart3->mapToPosition(c->BarSeries2->at(hidden), c->BarSeries2)), day.value(0) + "\n" + day.value(1));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, DailySalesYear, ::testing::ValuesIn(testkit::testEngines()));

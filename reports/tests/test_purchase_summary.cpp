// The purchase summary on a small ledger posted through the server, on both engines: the three
// summaries with their folds, details and charts, the criteria, the supplier panel, print and layout.
#include "TF_P_cghz.h"
#include "client_shell/queries/ChartMarks.h"
#include "client_shell/tests/chart_view_support.h"
#include "reports_test_support.h"

#include "client_shell/printing/GridExport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QStackedBarSeries>

using namespace reporttest;
using tp::doc::DocKind;
using namespace shelltest;

namespace {

class PurchaseSummary : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // 华为代理: ten receipts of one case at 100 and one case back, all in the period
        for (int i = 0; i < 10; ++i) post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 100, 1}}, today + " 09:00:0" + QString::number(i));
        post(DocKind::PurchaseReturn, "G001", "总仓", {{"P002", "", 100, 1}}, today + " 11:00:00");
        // 退货商: bought before the period, one returned in it: returns only
        post(DocKind::Purchase, "G002", "分仓", {{"P003", "", 500, 2}}, "2020-01-05 10:00:00");
        post(DocKind::PurchaseReturn, "G002", "分仓", {{"P003", "", 500, 1}}, today + " 12:00:00");
        // a receipt into a warehouse that is not the operator's counts nowhere
        post(DocKind::Purchase, "G003", "外仓", {{"P002", "", 80, 5}}, today + " 13:00:00");
    }
    TF_P_cghz* form() { return open<TF_P_cghz>(tp::forms::TF_P_cghz, "F_P_cghz"); }
    static void query(TF_P_cghz& f, int tab)
    {
        f.PageControl1->setCurrentIndex(tab);
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    }
};

// Bars as the chart shows them: label, value and colour of each bar.
struct Bar {
    QString label;
    double value;
    QColor colour;
    bool operator==(const Bar&) const = default;
};
QList<Bar> bars(QChart* chart)
{
    QList<Bar> out;
    if (chart->series().isEmpty()) return out;
    auto* s = qobject_cast<QStackedBarSeries*>(chart->series().first());
    auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    QHash<int, QString> names; // the bar under each label
    if (axis)
        for (const QString& l : axis->categoriesLabels()) names.insert(int(std::lround(axis->endValue(l))), l);
    const int count = s->barSets().isEmpty() ? 0 : int(s->barSets().first()->count());
    for (int i = 0; i < count; ++i)
        for (QBarSet* set : s->barSets())
            if (set->at(i) != 0) out.append({names.value(i), set->at(i), set->color()});
    return out;
}

} // namespace

TEST_P(PurchaseSummary, OpensEmptyWithTheMonthAndItsCriteria)
{
    TF_P_cghz* f = form();
    ASSERT_TRUE(f);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(f->DateTimePicker1->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(f->DateTimePicker2->date(), today);
    EXPECT_EQ(f->windowTitle(), "采购汇总报表");
    QStringList tabs;
    for (int t = 0; t < f->PageControl1->count(); ++t) tabs << f->PageControl1->tabText(t);
    EXPECT_EQ(tabs, (QStringList{"按商品汇总", "按商品类型汇总", "按供货商汇总"}));
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "no query at opening";
    EXPECT_EQ(shownFooters(*f->grid(0), {"spid", "spmc"}), (QStringList{"记录数：", "0"}));
    EXPECT_EQ(f->AdvComboBox_djzt->currentText(), "所有单据");
    EXPECT_EQ(f->AdvComboBox_ck->itemText(0), "所有仓库");
    EXPECT_EQ(f->AdvComboBox_jbr->itemText(0), "所有员工");
    EXPECT_EQ(f->AdvEditBtn_splx->text(), "所有类型");
    EXPECT_TRUE(f->RadioButton1->isChecked());
    // the detail strips carry no export of their own
    for (int t = 0; t < 3; ++t)
        for (QPushButton* b : f->page(t)->findChildren<QPushButton*>()) EXPECT_NE(b->text(), "导出") << b->objectName().toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(PurchaseSummary, ByGoodsFoldsInAndReturnRowsLargestNetFirst)
{
    TF_P_cghz* f = form();
    ASSERT_TRUE(f);
    query(*f, TF_P_cghz::TabGoods);
    EXPECT_EQ(shownCells(*f->grid(0), {"spid", "spmc", "splx", "jhsl", "thsl", "zsl", "dj", "zje"}),
              (QList<QStringList>{{"P002", "保护壳", "配件", "10", "1", "9", "100.00", "900.00"},
                                  {"P003", "国产手机", "国产机", "0", "1", "-1", "500.00", "-500.00"}}));
    EXPECT_EQ(shownFooters(*f->grid(0), {"spmc", "jhsl", "thsl", "zsl", "zje"}), (QStringList{"2", "10", "2", "8", "400.00"}));
    // the current row is the last, and the detail shows its movements (returns negative)
    EXPECT_EQ(f->dataSet(0)->RecNo(), 2);
    EXPECT_EQ(f->detailNumber(0)->text(), "P003");
    EXPECT_EQ(shownCells(*f->detailGrid(0), {"DW_Name", "sl", "zje"}), (QList<QStringList>{{"退货商", "-1", "-500.00"}}));
    // the chart, drawn when "图表显示" shows it: a bar a row in the same order, colours in turn
    EXPECT_TRUE(bars(f->chart(0)).isEmpty()) << "not drawn behind the table";
    f->RadioButton2->setChecked(true);
    EXPECT_EQ(bars(f->chart(0)), (QList<Bar>{{"保护壳", 900, U_Public::ys[0]}, {"国产手机", -500, U_Public::ys[1]}}));
    f->chartByQuantity(0)->setChecked(true);
    EXPECT_EQ(bars(f->chart(0)), (QList<Bar>{{"保护壳", 9, U_Public::ys[0]}, {"国产手机", -1, U_Public::ys[1]}}));
    EXPECT_EQ(f->dataSet(0)->RecNo(), 2) << "the chart fill keeps the current row";
    // a query while the chart shows draws it at once; one behind the table when the chart is shown
    const QDate from = f->DateTimePicker1->date(), to = f->DateTimePicker2->date();
    f->DateTimePicker1->setDate(QDate(2000, 1, 1));
    f->DateTimePicker2->setDate(QDate(2000, 1, 2));
    query(*f, TF_P_cghz::TabGoods);
    EXPECT_TRUE(bars(f->chart(0)).isEmpty()) << "an empty period, no bars";
    f->RadioButton1->setChecked(true);
    f->DateTimePicker1->setDate(from);
    f->DateTimePicker2->setDate(to);
    query(*f, TF_P_cghz::TabGoods);
    f->RadioButton2->setChecked(true);
    EXPECT_EQ(bars(f->chart(0)), (QList<Bar>{{"保护壳", 9, U_Public::ys[0]}, {"国产手机", -1, U_Public::ys[1]}}));
    f->RadioButton1->setChecked(true);
    // a click on the first row shows its detail
    QTest::mouseClick(f->grid(0)->viewport(), Qt::LeftButton, {}, f->grid(0)->visualRect(f->grid(0)->model()->index(0, 2)).center());
    EXPECT_EQ(f->detailNumber(0)->text(), "P002");
    EXPECT_EQ(shownRows(*f->detailGrid(0)), 11);
    EXPECT_EQ(shownFooters(*f->detailGrid(0), {"sl", "zje"}), (QStringList{"9", "900.00"}));
    // the notebooks switch together
    f->RadioButton2->setChecked(true);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(f->notebook(t)->currentIndex(), 1);
    f->RadioButton1->setChecked(true);
    EXPECT_EQ(f->notebook(2)->currentIndex(), 0);
}

TEST_P(PurchaseSummary, CategoryAndSupplierTabsAndTheKindBox)
{
    TF_P_cghz* f = form();
    ASSERT_TRUE(f);
    query(*f, TF_P_cghz::TabCategory);
    const QStringList sums{"jhsl", "jhje", "thsl", "thje", "zsl", "zje"};
    EXPECT_EQ(shownCells(*f->grid(1), QStringList{"splx"} + sums),
              (QList<QStringList>{{"配件", "10", "1000.00", "1", "100.00", "9", "900.00"},
                                  {"国产机", "0", "0.00", "1", "500.00", "-1", "-500.00"}}));
    EXPECT_EQ(f->detailNumber(1)->text(), "国产机") << "the last row's detail";
    EXPECT_EQ(shownRows(*f->grid(2)), 0) << "only the tab shown is queried";
    query(*f, TF_P_cghz::TabSupplier);
    EXPECT_EQ(shownCells(*f->grid(2), QStringList{"ghsmc"} + sums),
              (QList<QStringList>{{"华为代理", "10", "1000.00", "1", "100.00", "9", "900.00"},
                                  {"退货商", "0", "0.00", "1", "500.00", "-1", "-500.00"}}));
    EXPECT_EQ(f->detailNumber(2)->text(), "退货商");
    EXPECT_EQ(shownRows(*f->detailGrid(2)), 1);

    f->AdvComboBox_djzt->setCurrentIndex(1); // 进货单据: the change queries the tab shown
    EXPECT_EQ(shownCells(*f->grid(2), {"ghsmc", "thsl", "zsl"}), (QList<QStringList>{{"华为代理", "0", "10"}}));
    f->AdvComboBox_djzt->setCurrentIndex(2); // 退货单据: all nets negative
    EXPECT_EQ(shownCells(*f->grid(2), {"ghsmc", "jhsl", "zje"}),
              (QList<QStringList>{{"华为代理", "0", "-100.00"}, {"退货商", "0", "-500.00"}}));
    f->AdvComboBox_djzt->setCurrentIndex(0);
    f->AdvComboBox_ck->setCurrentIndex(f->AdvComboBox_ck->findText("分仓"));
    EXPECT_EQ(shownCells(*f->grid(2), {"ghsmc"}), (QList<QStringList>{{"退货商"}}));
    f->AdvComboBox_ck->setCurrentIndex(0);
    // a category takes its descendants
    f->PageControl1->setCurrentIndex(TF_P_cghz::TabGoods);
    f->SpeedButton3->click();
    for (QTreeWidgetItemIterator it(f->RzTreeView1); *it; ++it)
        if ((*it)->text(0) == "手机") f->RzTreeView1->setCurrentItem(*it);
    f->SpeedButton4->click();
    EXPECT_EQ(f->AdvEditBtn_splx->text(), "手机");
    EXPECT_EQ(shownCells(*f->grid(0), {"spid"}), (QList<QStringList>{{"P003"}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(PurchaseSummary, SupplierBoxEnterRules)
{
    TF_P_cghz* f = form();
    ASSERT_TRUE(f);
    f->PageControl1->setCurrentIndex(TF_P_cghz::TabSupplier);
    auto enter = [f](const QString& text) {
        f->PartyEdit->setText(text);
        QTest::keyClick(f->PartyEdit, Qt::Key_Return);
    };
    enter("");
    EXPECT_EQ(shownRows(*f->grid(2)), 2) << "an empty box queries every supplier";
    enter("HWDL"); // one match by short code: taken and queried
    EXPECT_FALSE(f->Panel8->isVisible());
    EXPECT_EQ(f->PartyEdit->text(), "华为代理");
    EXPECT_EQ(shownCells(*f->grid(2), {"ghsmc"}), (QList<QStringList>{{"华为代理"}}));
    enter("华为"); // several: the panel with them
    EXPECT_TRUE(f->Panel8->isVisible());
    EXPECT_EQ(shownCells(*f->DBGridEh6, {"Provide_id"}), (QList<QStringList>{{"G001"}, {"G003"}}));
    enter("无此供货商"); // none with the panel open: back to the box
    EXPECT_TRUE(f->Panel8->isVisible());
    EXPECT_EQ(shownRows(*f->DBGridEh6), 0);
    enter("13900000002"); // one by phone within the panel
    EXPECT_FALSE(f->Panel8->isVisible());
    EXPECT_EQ(f->PartyEdit->text(), "退货商");
    EXPECT_EQ(shownCells(*f->grid(2), {"ghsmc"}), (QList<QStringList>{{"退货商"}}));
}

TEST_P(PurchaseSummary, PrintsTheShownTabWithItsCaptionAndKeepsTheLayout)
{
    QStringList printed;
    const auto keep = U_Public::setPrintPreview([&](DBGridEh* g, const QString& title) { printed << g->objectName() + ":" + title; });
    TF_P_cghz* f = form();
    ASSERT_TRUE(f);
    for (int t = 0; t < 3; ++t) {
        query(*f, t);
        f->SpeedButton12->click();
    }
    U_Public::setPrintPreview(keep);
    EXPECT_EQ(printed, (QStringList{"DBGridEh2:按商品汇总", "DBGridEh7:按商品类型汇总", "DBGridEh3:按供货商汇总"}));
    // export writes the shown tab's summary
    QTemporaryDir dir;
    const QString file = dir.filePath("供货商汇总");
    const auto chooser = U_Public::setSaveFileChooser([&](QWidget*) { return file; });
    f->SpeedButton10->click();
    U_Public::setSaveFileChooser(chooser);
    EXPECT_TRUE(QFileInfo::exists(file + ".xlsx"));
    EXPECT_EQ(boxes.texts(), (QStringList{"导出完成！"}));
    // Esc closes; the next opening restores the hidden column
    f->grid(0)->setColumnVisible("gg", false);
    QTest::keyClick(f, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(U_Public::FindFormWidget("F_P_cghz"));
    f = form();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->grid(0)->isColumnVisible("gg"));
    EXPECT_TRUE(f->grid(0)->isColumnVisible("dw"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseSummary, ::testing::ValuesIn(testkit::testEngines()));

namespace {

// Receipts whose average price has more decimals than an amount keeps, and categories that only
// returned goods in the period, one of them goods without a category.
class PurchaseSummaryTotals : public PurchaseSummary {
protected:
    void seed() override
    {
        Shop::seed();
        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Specifications, P_Tm, P_RetailPrice, Kc_SP, P_StopUse) "
                 "values ('P004', '无类型机', 'WLX', '台', 'W1', '', '690004', 99, 0, 0)");
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // 100 at 10.00 and 200 at 10.01: 3002.00, where the average 10.0067 times 300 makes 3002.01
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 10, 100}}, today + " 09:00:00");
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 10.01, 200}}, today + " 09:30:00");
        post(DocKind::Purchase, "G002", "分仓", {{"P003", "", 500, 5}}, "2020-01-05 10:00:00");
        post(DocKind::PurchaseReturn, "G002", "分仓", {{"P003", "", 500, 3}}, today + " 12:00:00");
        post(DocKind::Purchase, "G002", "分仓", {{"P004", "", 50, 2}}, "2020-01-05 10:00:00");
        post(DocKind::PurchaseReturn, "G002", "分仓", {{"P004", "", 50, 1}}, today + " 12:30:00");
    }
};

} // namespace

TEST_P(PurchaseSummaryTotals, ATotalIsTheSumOfItsLines)
{
    TF_P_cghz* f = form();
    ASSERT_TRUE(f);
    query(*f, TF_P_cghz::TabGoods);
    EXPECT_EQ(shownCells(*f->grid(0), {"spid", "jhsl", "zje"}),
              (QList<QStringList>{{"P002", "300", "3002.00"}, {"P004", "0", "-50.00"}, {"P003", "0", "-1500.00"}}));
    EXPECT_EQ(shownFooters(*f->grid(0), {"zje"}), (QStringList{"1452.00"}));
    EXPECT_EQ(f->detailNumber(0)->text(), "P003") << "the last row's detail";
    QTest::mouseClick(f->grid(0)->viewport(), Qt::LeftButton, {}, f->grid(0)->visualRect(f->grid(0)->model()->index(0, 2)).center());
    EXPECT_EQ(f->detailNumber(0)->text(), "P002");
    EXPECT_EQ(shownFooters(*f->detailGrid(0), {"zje"}), (QStringList{"3002.00"})) << "the detail agrees with its total";
}

// The category chart: a bar for every row, negative ones too, each under its own name (the row
// without a category as 未分类), each with its amount marked with two decimals beyond its end.
TEST_P(PurchaseSummaryTotals, CategoryChartShowsNegativeAndUncategorisedBars)
{
    TF_P_cghz* f = form();
    ASSERT_TRUE(f);
    query(*f, TF_P_cghz::TabCategory);
    EXPECT_EQ(shownCells(*f->grid(1), {"splx", "zje"}), (QList<QStringList>{{"配件", "3002.00"}, {"", "-50.00"}, {"国产机", "-1500.00"}}));
    f->RadioButton2->setChecked(true);
    f->resize(1000, 700);
    f->show();
    QCoreApplication::processEvents();
    QChart* chart = f->chart(1);
    EXPECT_EQ(bars(chart), (QList<Bar>{{"配件", 3002, U_Public::ys[0]}, {"未分类", -50, U_Public::ys[1]}, {"国产机", -1500, U_Public::ys[2]}}));
    auto* marks = chart->findChild<ChartMarks*>();
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->texts(), (QStringList{"3002.00", "-50.00", "-1500.00"}));
    expectReadable(*chart, *marks, {"配件", "未分类", "国产机"});
    EXPECT_EQ(categoryLabels(*chart).size(), 3) << "every bar named";
    auto* series = qobject_cast<QStackedBarSeries*>(chart->series().value(0));
    ASSERT_TRUE(series);
    EXPECT_FALSE(series->isLabelsVisible()) << "the marks are the chart's own";
    const QList<QRectF> boxes = marks->boxes();
    ASSERT_EQ(boxes.size(), 3);
    const double values[] = {3002, -50, -1500};
    for (int i = 0; i < 3; ++i) {
        const QPointF end = chart->mapToPosition(QPointF(i, values[i]), series);
        EXPECT_TRUE(chart->rect().contains(boxes[i])) << i;
        if (values[i] > 0) EXPECT_LE(boxes[i].bottom(), end.y()) << "above a positive bar";
        else EXPECT_GE(boxes[i].top(), end.y()) << "below a negative bar";
    }
    // by quantity: the sizes as they are
    f->chartByQuantity(1)->setChecked(true);
    marks = chart->findChild<ChartMarks*>();
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->texts(), (QStringList{"300", "-1", "-3"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseSummaryTotals, ::testing::ValuesIn(testkit::testEngines()));

namespace {

// A chain's year of receipts: 504 goods of names short and long, each bought at its own amount.
class PurchaseSummaryMany : public PurchaseSummary {
protected:
    static constexpr int kGoods = 504;
    static QString goodsName(int i)
    {
        static const char* const kinds[] = {"保护壳%1", "华为 Mate%1 Pro 12+256G 雅丹黑", "钢化膜%1", "国产手机 青春版%1 8+128G", "充电器%1"};
        return QString::fromUtf8(kinds[i % 5]).arg(i);
    }
    void seed() override
    {
        Shop::seed();
        QStringList rows;
        for (int i = 0; i < kGoods; ++i)
            rows << QStringLiteral("('Q%1', '%2', 'Q', '个', 'Q', '00000003', '7%1', 10, 0, 0)").arg(i, 4, 10, QChar('0')).arg(goodsName(i));
        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Specifications, P_Tm, P_RetailPrice, Kc_SP, P_StopUse) values " + rows.join(','));
        std::vector<QByteArray> ids;
        for (int i = 0; i < kGoods; ++i) ids.push_back(QStringLiteral("Q%1").arg(i, 4, 10, QChar('0')).toUtf8());
        std::vector<Line> lines;
        for (int i = 0; i < kGoods; ++i) lines.push_back({ids[size_t(i)].constData(), "", 10 + (i * 37) % 900 + 0.25, double(1 + i % 7)});
        post(DocKind::Purchase, "G001", "总仓", lines, QDate::currentDate().toString("yyyy-MM-dd") + " 09:00:00");
    }
};

} // namespace

// The goods chart over 504 goods at 1366×768: bars wide enough to point at, scrolling sideways; value
// marks only where they cover no other mark, the title or an axis label; every name on the axis
// whole; the value of a bar without a mark shows on hover.
TEST_P(PurchaseSummaryMany, ManyBarsScrollAndShowOnlyReadableMarks)
{
    main->resize(1366, 768);
    TF_P_cghz* f = form();
    ASSERT_TRUE(f);
    query(*f, TF_P_cghz::TabGoods);
    ASSERT_EQ(shownRows(*f->grid(0)), kGoods);
    QStringList names;
    for (const QStringList& row : shownCells(*f->grid(0), {"spmc"})) names << row.value(0);
    f->RadioButton2->setChecked(true);
    QCoreApplication::processEvents();
    QChart* chart = f->chart(0);
    auto* view = f->findChild<QChartView*>("View_Chart1");
    auto* marks = chart->findChild<ChartMarks*>();
    ASSERT_TRUE(view && marks);
    auto* series = qobject_cast<QStackedBarSeries*>(chart->series().value(0));
    ASSERT_TRUE(series);
    ASSERT_EQ(series->barSets().value(0)->count(), kGoods) << "a bar a row";
    const double slot = chart->mapToPosition(QPointF(1, 0), series).x() - chart->mapToPosition(QPointF(0, 0), series).x();
    EXPECT_GE(slot, 20) << "bars wide enough to see and point at";
    EXPECT_GT(view->width(), f->width()) << "the chart scrolls sideways";
    expectReadable(*chart, *marks, names);
    EXPECT_GT(marks->marked().size(), 50) << "marks where they fit";
    EXPECT_GT(categoryLabels(*chart).size(), 50) << "names where they fit";
    // a bar whose name the axis leaves out: its name and amount on hover
    QSet<QString> labelled;
    for (const ChartText& t : categoryLabels(*chart)) labelled.insert(t.text);
    int hidden = -1;
    for (int i = 1; i < kGoods && hidden < 0; ++i)
        if (!labelled.contains(names[i])) hidden = i;
    ASSERT_GE(hidden, 0);
    const QStringList amounts = shownCells(*f->grid(0), {"zje"}).value(hidden);
    const double amount = amounts.value(0).toDouble();
    EXPECT_EQ(hoverTip(*view, chart->mapToPosition(QPointF(hidden, amount / 2), series)), names[hidden] + "\n" + amounts.value(0));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseSummaryMany, ::testing::ValuesIn(testkit::testEngines()));

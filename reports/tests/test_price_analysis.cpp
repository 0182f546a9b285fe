// The purchase price analysis on receipts posted through the server, on both engines: the receipt
// lines of the period and the price trend of the current goods in the line chart window.
#include "TF_p_jjfx.h"
#include "reports_test_support.h"

#include "client_shell/printing/GridExport.h"
#include "client_shell/queries/TF_p_jjfx_tb.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>

using namespace reporttest;
using namespace shelltest;
using tp::doc::DocKind;

namespace {

// Posts receipts around the current month and checks the price analysis form against them. seed()
// sets d1 to the first of this month and d2 to today; the tests leave the form's dates alone, so
// its initial period has to cover both. trend() presses the trend button and returns a copy of
// what the chart window showed, which lets the first test compare the drawn points with the listed
// lines. The second test replaces the print preview to see what would be printed.
class PriceAnalysis : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        const QString month = QDate::currentDate().toString("yyyy-MM-");
        d1 = month + "01";
        d2 = QDate::currentDate().toString("yyyy-MM-dd");
        // three receipts of P003 posted out of date order, one of P002, a return of P003 (not listed)
        post(DocKind::Purchase, "G001", "总仓", {{"P003", "", 980, 1}}, d2 + " 08:00:00");
        post(DocKind::Purchase, "G001", "总仓", {{"P003", "", 1000, 2}}, d1 + " 08:00:00");
        // One receipt with two lines: both carry the same time, and only the P003 line belongs in
        // the P003 trend.
        post(DocKind::Purchase, "G003", "分仓", {{"P003", "", 1010, 1}, {"P002", "", 20, 3}}, d2 + " 09:00:00");
        // Would show as a fifth line if returns were listed.
        post(DocKind::PurchaseReturn, "G001", "总仓", {{"P003", "", 1000, 1}}, d2 + " 10:00:00");
        post(DocKind::Purchase, "G001", "总仓", {{"P003", "", 900, 1}}, "2020-02-01 08:00:00"); // before the period
    }
    TF_p_jjfx* form() { return open<TF_p_jjfx>(tp::forms::TF_p_jjfx, "F_p_jjfx"); }
    // The trend window as the button opens it: its title and points; Esc closes it.
    struct Trend {
        QString title;
        QStringList labels;
        QList<double> values;
        QList<QColor> colours;
        // Stays false when no chart window came up, which tells an empty list from a drawn trend.
        bool shown = false;
        int categories = 0; // on the date axis
    };
    // Unlike a check that insists on a window, this returns a default Trend when the click opens
    // none, so it also serves the empty list.
    Trend trend(TF_p_jjfx& f)
    {
        Trend t;
        ModalScript script;
        script.then([&t](QWidget* w) {
            auto* c = qobject_cast<TF_p_jjfx_tb*>(w);
            if (!c) return false;
            // The assignment replaces the whole struct and puts categories back to 0, so the axis
            // count has to be read after it.
            t = {c->Chart3->title(), c->labels(), c->values(), c->colours(), true};
            if (auto* x = qobject_cast<QCategoryAxis*>(c->Chart3->axes(Qt::Horizontal).value(0))) t.categories = x->count();
            EXPECT_EQ(c->windowTitle(), "价格走势图");
            QTest::keyClick(c, Qt::Key_Escape);
            return true;
        });
        QTest::mouseClick(f.SpeedButton_Trend, Qt::LeftButton);
        return t;
    }
    QString d1, d2;
};

} // namespace

TEST_P(PriceAnalysis, ListsTheReceiptLinesAndDrawsTheTrendInDateOrder)
{
    TF_p_jjfx* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "no query at opening";
    EXPECT_FALSE(trend(*f).shown) << "nothing to draw on an empty list";
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownCells(*f->grid(0), {"DW_Name", "P_ID", "dj", "sl", "zje"}),
              (QList<QStringList>{{"华为代理", "P003", "1000.00", "2", "2000.00"},
                                  {"华为代理", "P003", "980.00", "1", "980.00"},
                                  {"华为配件", "P003", "1010.00", "1", "1010.00"},
                                  {"华为配件", "P002", "20.00", "3", "60.00"}}))
        << "receipts only, in date order";
    // Four lines; 2 + 1 + 1 + 3 = 7 pieces; 2000 + 980 + 1010 + 60 = 4050.
    EXPECT_EQ(shownFooters(*f->grid(0), {"id", "Date_Time", "sl", "zje"}), (QStringList{"记录数：", "4", "7", "4050.00"}));

    // The current line is the first one, a P003 line, so three of the four listed lines become
    // points and the P002 line is left out.
    const Trend t = trend(*f);
    ASSERT_TRUE(t.shown);
    EXPECT_EQ(t.title, "进价走势图(商品名称：国产手机)");
    EXPECT_EQ(t.labels, (QStringList{d1, d2, d2})) << "two receipts on one day are two points";
    // QCategoryAxis accepts a label only once, so the repeated date needs distinct axis labels for
    // the count to reach 3.
    EXPECT_EQ(t.categories, 3) << "and two marks on the date axis";
    EXPECT_EQ(t.values, (QList<double>{1000, 980, 1010}));
    EXPECT_EQ(t.colours, (QList<QColor>{U_Public::ys[0], U_Public::ys[1], U_Public::ys[2]}));
    // The trend follows the current line, so a cursor moved by drawing would change which goods
    // the next click charts.
    EXPECT_EQ(f->CDS_DJ->RecNo(), 1) << "the current line stays";

    f->AdvEdit_cx->setText("BHK"); // the short name; Enter queries
    QTest::keyClick(f->AdvEdit_cx, Qt::Key_Return);
    EXPECT_EQ(shownCells(*f->grid(0), {"P_ID"}), (QList<QStringList>{{"P002"}}));
    // The filtered list holds one P002 line, which is now the current one, so the trend shrinks to
    // a single point.
    EXPECT_EQ(trend(*f).values, (QList<double>{20}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(PriceAnalysis, PrintsUnderTheFormsCaption)
{
    QStringList printed;
    // Records the grid's name and title in place of a preview. The lambda refers to the local
    // list, so the former handler, kept here, is put back once the print click is done.
    const auto keep = U_Public::setPrintPreview([&](DBGridEh* g, const QString& title) { printed << g->objectName() + ":" + title; });
    TF_p_jjfx* f = form();
    ASSERT_TRUE(f);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    f->SpeedButton12->click();
    U_Public::setPrintPreview(keep);
    // A single entry also shows that the click printed once.
    EXPECT_EQ(printed, (QStringList{"DBGridEh3:商品进价分析"}));
}

// Both tests above run once for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, PriceAnalysis, ::testing::ValuesIn(testkit::testEngines()));

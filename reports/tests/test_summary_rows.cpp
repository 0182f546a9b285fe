// The sales summary, the daily and monthly sales and the purchase summary answer from the
// server's summary rows what they answer from the movements, to the cent, on both engines: a
// ledger over two warehouses, three months and the days at their edges, with discounts, prices to
// four decimals, returns, a walk-in till sale without handler and documents moved to other days by
// generic statements; each case runs one tab with one set of criteria both ways.
#include "TF_P_cghz.h"
#include "TF_s_xshz.h"
#include "TF_s_xsrb.h"
#include "TF_spxsfx.h"
#include "SalesSql.h"
#include "sales_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>

using namespace reporttest;
using namespace salestest;
using namespace shelltest;

namespace {

// Checks that report windows give the same answer whether they read the server's summary rows or
// the stock movements. seed() posts a ledger chosen for month edges, odd prices and documents
// changed afterwards. For each combination of period, criteria and tab, bothWays() sets up the
// window, runs the query once per source through a global switch and returns both answers as text
// lines, which the tests compare. A second fixture loads one long list of sales to check that the
// detail grid pages without losing or repeating lines.
class SummaryRows : public SalesShop {
protected:
    void seed() override
    {
        SalesShop::seed();
        // The operator is added before the documents posted in that name further down.
        addOperator(QStringLiteral("02"), QStringLiteral("zhang"));
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 12.3456, 40}, {"P003", "", 500.0001, 8}}, "2025-12-20 08:00:00");
        post(DocKind::Purchase, "G003", "分仓", {{"P002", "", 11.1111, 30}, {"P003", "", 480.5, 6}}, "2026-01-15 08:00:00");
        // The last second of January; together with the sale at midnight on 1 January it tests
        // that a time at the very edge is counted in the right month.
        post(DocKind::PurchaseReturn, "G001", "总仓", {{"P002", "", 12.3456, 3}}, "2026-01-31 23:59:59");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39.99, 3}, {"P003", "", 999.9999, 1}}, "2025-12-31 23:59:59");
        post(DocKind::Sale, "K002", "分仓", {{"P002", "", 0.3333, 7}}, "2026-01-01 00:00:00");
        const QString discounted = post(DocKind::Sale, "K001", "分仓", {{"P002", "", 39.99, 5}, {"P003", "", 1099, 2}}, "2026-01-31 18:00:00");
        // Changes the discount after posting, so summary rows written at posting time must follow.
        // At 0.8765, five pieces at 39.99 come to 175.256175, which also puts the rounding to the
        // test.
        ts->exec(QStringLiteral("update StockChange set dzl=0.8765 where id='%1'").arg(discounted));
        post(DocKind::Return, "K001", "分仓", {{"P002", "", 39.99, 2}}, "2026-02-01 09:00:00");
        // This document and the last till sale are the ones posted as zhang, which gives the
        // operator filter of the daily and monthly sales something to find.
        post(DocKind::Sale, "K002", "总仓", {{"P003", "", 1234.5678, 3}}, "2026-02-14 10:00:00", poster("zhang", "01", "02"));
        const QString moved = post(DocKind::Sale, "K001", "总仓", {{"P002", "", 45, 4}}, "2026-02-28 12:00:00");
        // Crosses a month edge, from 28 February to 1 March: the amounts have to leave one month's
        // summary and enter the other's.
        dateAt(moved, "2026-03-01 08:00:00");
        post(DocKind::Return, "K002", "总仓", {{"P003", "", 1234.5678, 1}}, "2026-03-02 10:00:00");
        till(QString(), QString(), {{"P003", "", 899.01, 1}}, "2026-02-20 12:00:00");
        till(QStringLiteral("M001"), QStringLiteral("李四"), {{"P002", "", 29.5, 2}}, "2026-01-10 12:00:00", poster("zhang", "01", "02"));
    }

    // What the grid shows: its rows (in any order: the two reads may order them differently), then
    // its footers.
    static QStringList shown(const DBGridEh& g)
    {
        QStringList rows;
        for (const QStringList& r : shownCells(g, g.columnFields())) rows << r.join(u'|');
        rows.sort();
        // The footers go in after the sort, so they are always the last entry and the list is one
        // longer than the grid's rows.
        return rows << shownFooters(g, g.columnFields()).join(u'|');
    }
    // The tab's answer with the given criteria, from the summary rows and from the movements.
    template <class F>
    std::pair<QStringList, QStringList> bothWays(F& f, int tab, const std::function<void(F&)>& criteria)
    {
        // The tab is chosen before the criteria are set and the button clicked, since the answer
        // is read from that tab's grid.
        f.PageControl1->setCurrentIndex(tab);
        criteria(f);
        QStringList answers[2];
        for (const bool sums : {true, false}) {
            // Only this switch changes between the two clicks; window, tab and criteria stay the
            // same, so a difference comes from the source read.
            reports::readSummaries = sums;
            QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
            answers[sums ? 0 : 1] = shown(*f.grid(tab));
        }
        // The loop ends with the switch off. It is global, so it is put back or later queries
        // would go on reading the movements.
        reports::readSummaries = true;
        return {answers[0], answers[1]};
    }
};

struct Period {
    const char* what;
    QDate from, to;
};
// The periods differ in how they cut the months. From 2025-12-31 to 2026-03-01 there are two whole
// months and one loose day at each end, and the ledger has a sale on both of those days.
const Period kPeriods[] = {{"whole months", {2026, 1, 1}, {2026, 2, 28}},
                           {"months and days at both ends", {2025, 12, 31}, {2026, 3, 1}},
                           {"days inside one month", {2026, 1, 31}, {2026, 2, 1}},
                           {"one day", {2026, 1, 31}, {2026, 1, 31}},
                           {"all history", {2000, 1, 1}, {2026, 12, 31}}};

// A named change to a window's filters, applied on top of cleared ones; the name appears in the
// failure message.
template <class F>
struct Criteria {
    const char* what;
    std::function<void(F&)> set;
};

void choose(QComboBox* box, const char* text)
{
    // The text has to be an entry of the box: findText gives -1 for an unknown one, which would
    // leave the box with nothing selected.
    box->setCurrentIndex(box->findText(QString::fromUtf8(text)));
}

} // namespace

TEST_P(SummaryRows, SalesSummaryEqualsTheMovementsOnEveryTab)
{
    auto* f = open<TF_s_xshz>(tp::forms::TF_s_xshz, "F_s_xshz");
    ASSERT_TRUE(f);
    using C = Criteria<TF_s_xshz>;
    // Each entry sets just what differs from the cleared window. SelectID takes the category with
    // its quotes.
    const std::vector<C> criteria{
        {"nothing more", [](TF_s_xshz&) {}},
        {"one warehouse", [](TF_s_xshz& x) { choose(x.AdvComboBox_ck, "分仓"); }},
        {"returns only", [](TF_s_xshz& x) { x.AdvComboBox1->setCurrentIndex(2); }},
        {"sales only and a category", [](TF_s_xshz& x) { x.AdvComboBox1->setCurrentIndex(1); x.SelectID = QStringLiteral("'00000003'"); }},
        {"goods text", [](TF_s_xshz& x) { x.AdvEdit_cx->setText(QStringLiteral("GCSJ")); }},
        {"one customer", [](TF_s_xshz& x) { x.PartyEdit->setText(QStringLiteral("客户一")); }},
        {"one handler", [](TF_s_xshz& x) { choose(x.AdvComboBox_jbr, "李四"); }},
    };
    // Two empty answers are equal too, so the rows are counted to prove that the comparisons had
    // something to compare.
    int rows = 0;
    for (const Period& p : kPeriods)
        for (const C& c : criteria)
            for (int tab = 0; tab < f->tabCount(); ++tab) {
                // One window serves all the cases, so every filter is cleared first. The case's
                // own setting comes last, or the clearing would wipe it out.
                const auto [sums, moves] = bothWays<TF_s_xshz>(*f, tab, [&](TF_s_xshz& x) {
                    x.AdvComboBox_ck->setCurrentIndex(0);
                    x.AdvComboBox_jbr->setCurrentIndex(0);
                    x.AdvComboBox1->setCurrentIndex(0);
                    x.SelectID.clear();
                    x.AdvEdit_cx->clear();
                    x.PartyEdit->clear();
                    x.DateTimePicker1->setDate(p.from);
                    x.DateTimePicker2->setDate(p.to);
                    c.set(x);
                });
                EXPECT_EQ(sums, moves) << p.what << ", " << c.what << ", " << f->tabCaption(tab).toStdString();
                // Less one for the footer line that shown() appends.
                rows += int(moves.size()) - 1;
            }
    EXPECT_GT(rows, 100) << "the cases show rows";
}

TEST_P(SummaryRows, PurchaseSummaryEqualsTheMovementsOnEveryTab)
{
    auto* f = open<TF_P_cghz>(tp::forms::TF_P_cghz, "F_P_cghz");
    ASSERT_TRUE(f);
    using C = Criteria<TF_P_cghz>;
    const std::vector<C> criteria{
        {"nothing more", [](TF_P_cghz&) {}},
        {"one warehouse", [](TF_P_cghz& x) { choose(x.AdvComboBox_ck, "总仓"); }},
        {"returns only", [](TF_P_cghz& x) { x.AdvComboBox_djzt->setCurrentIndex(2); }},
        {"a category", [](TF_P_cghz& x) { x.SelectID = QStringLiteral("'00000004'"); }},
        {"one supplier", [](TF_P_cghz& x) { x.PartyEdit->setText(QStringLiteral("华为代理")); }},
    };
    for (const Period& p : kPeriods)
        for (const C& c : criteria)
            for (int tab = 0; tab < f->tabCount(); ++tab) {
                // Same order as for the sales: clear what the previous case left, set the period,
                // then apply the case.
                const auto [sums, moves] = bothWays<TF_P_cghz>(*f, tab, [&](TF_P_cghz& x) {
                    x.AdvComboBox_ck->setCurrentIndex(0);
                    x.AdvComboBox_djzt->setCurrentIndex(0);
                    x.SelectID.clear();
                    x.PartyEdit->clear();
                    x.DateTimePicker1->setDate(p.from);
                    x.DateTimePicker2->setDate(p.to);
                    c.set(x);
                });
                EXPECT_EQ(sums, moves) << p.what << ", " << c.what << ", " << f->tabCaption(tab).toStdString();
            }
}

TEST_P(SummaryRows, DailyAndMonthlySalesEqualTheMovementsAndHeads)
{
    // Both reports are opened as the same window class; the form name decides which of them is
    // shown.
    for (const auto& [name, tab] : {std::pair{tp::forms::TF_s_xsrb, "F_s_xsrb"}, std::pair{tp::forms::TF_s_xsyb, "F_s_xsyb"}}) {
        auto* f = open<TF_s_xsrb>(name, tab);
        ASSERT_TRUE(f) << tab;
        for (const Period& p : kPeriods) {
            // Only the period from 2000 starts before 2025, so the daily report runs four periods
            // and the monthly one all five.
            if (p.from.year() < 2025 && QLatin1String(tab) == QLatin1String("F_s_xsrb")) continue; // every day since 2000: shown elsewhere
            for (const char* op : {"所有操作员", "zhang"}) {
                // No clearing is needed here, as each case sets the operator and both dates anew.
                const auto [sums, moves] = bothWays<TF_s_xsrb>(*f, 0, [&](TF_s_xsrb& x) {
                    choose(x.AdvComboBox1, op);
                    x.DateTimePicker1->setDate(p.from);
                    x.DateTimePicker2->setDate(p.to);
                });
                EXPECT_EQ(sums, moves) << tab << ", " << p.what << ", " << op;
            }
        }
    }
}

TEST_P(SummaryRows, GoodsSalesAnalysisEqualsTheMovements)
{
    auto* f = open<TF_spxsfx>(tp::forms::TF_spxsfx, "F_spxsfx");
    ASSERT_TRUE(f);
    for (const bool neverSold : {false, true})
        for (const char* days : {"0", "30", "36500"}) {
            // Six cases in all, two radio buttons by three day counts, each run both ways on the
            // window's first tab.
            const auto [sums, moves] = bothWays<TF_spxsfx>(*f, 0, [&](TF_spxsfx& x) {
                (neverSold ? x.RadioButton2 : x.RadioButton1)->setChecked(true);
                x.AdvEdit2->setText(QString::fromLatin1(days));
            });
            EXPECT_EQ(sums, moves) << neverSold << " " << days;
        }
}

namespace {

// 2,500 sale lines of one goods in one month, more than a detail page.
class LongDetail : public SalesShop {
protected:
    void seed() override
    {
        SalesShop::seed();
        // The lines differ only in their id, XSB1 to XSB2500. With the same time on all of them,
        // sorting by date alone cannot fix their order from page to page.
        ts->execDirect(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2500) "
            "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, W_Name, DW_ID, DW_Name, Date_Time, Personnel_Name, U_Name, "
            "T_P_Unit, ch) select 'XSB' || i, 4, '商品销售', 'P002', 39.99, 1, 1, 20, '总仓', 'K001', '客户一', '2026-01-15 10:00:00', "
            "'李四', 'admin', '个', '' from n"));
    }
};

} // namespace

TEST_P(LongDetail, TheDetailComesAPageAtATimeWithTheWholeAnswersFooters)
{
    auto* f = open<TF_s_xshz>(tp::forms::TF_s_xshz, "F_s_xshz");
    ASSERT_TRUE(f);
    f->DateTimePicker1->setDate({2026, 1, 1});
    f->DateTimePicker2->setDate({2026, 1, 31});
    for (int tab = 0; tab < f->tabCount(); ++tab) {
        f->PageControl1->setCurrentIndex(tab);
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        DBGridEh* d = f->detailGrid(tab);
        // The line count, the quantity and the amount, 2500 x 39.99 = 99975.00. They must cover
        // the whole answer from the first page on; the 1000 loaded lines alone would give
        // 39990.00.
        const QStringList whole{"2500", "2500", "99975.00"};
        EXPECT_EQ(shownRows(*d), 1000) << tab;
        EXPECT_EQ(shownFooters(*d, {"Date_Time", "sl", "zje"}), whole);
        // scrolled to its end, the grid gets the next page, and then the last
        for (const int rows : {2000, 2500}) {
            d->verticalScrollBar()->setValue(d->verticalScrollBar()->maximum());
            // Lets the events set off by scrolling run before the rows are counted.
            QCoreApplication::processEvents();
            // The second page is full and brings 2000; the last holds the remaining 500.
            EXPECT_EQ(shownRows(*d), rows) << tab;
            EXPECT_EQ(shownFooters(*d, {"Date_Time", "sl", "zje"}), whole);
        }
        const QStringList ids = column(*f->detailDataSet(tab), "id");
        // Overlapping pages could still add up to 2500 rows, so the distinct ids are counted: a
        // repeated line would mean another one is absent.
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 2500) << "no line twice";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LongDetail, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, SummaryRows, ::testing::ValuesIn(testkit::testEngines()));

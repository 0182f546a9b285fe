// The lists of a period's rows that a chain's year makes too long for one answer come a page at a
// time, on both engines: the first 1,000 rows newest first, the footers of the whole answer, the
// rest on scrolling to the end, before an export and before a title sort, with no row missed or
// shown twice where rows of one moment straddle a page's end.
#include "TF_POS_xscx.h"
#include "TF_s_khsjgz.h"
#include "TF_s_khxfnl.h"
#include "TF_s_ygxsfx.h"
#include "SalesSql.h"
#include "sales_test_support.h"

#include "client_shell/printing/GridExport.h"
#include "client_shell/SpreadsheetReader.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <functional>

using namespace reporttest;
using namespace salestest;
using namespace shelltest;

namespace {

constexpr int kLines = 2500; // back-office sale lines of 李四 to 客户一
constexpr int kTill = 1500;  // till lines of admin
constexpr int kHeads = 1200; // sale heads of 客户一, beside the till's one

// The rows of one moment: seven days, every row of a day at the same second, so each page ends
// inside a run of equal times. Row 1 is the oldest and the dearest.
QString dayOf(const char* i) { return QStringLiteral("'2026-01-' || (10 + %1 %% 7) || ' 10:00:00'").arg(QLatin1String(i)).replace("%%", "%"); }

class PagedLists : public SalesShop {
protected:
    void seed() override
    {
        SalesShop::seed();
        const QString n = QStringLiteral("with recursive n(i) as (select 2 union all select i + 1 from n where i < %1) ");
        const QString cols = QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, W_Name, DW_ID, DW_Name, Date_Time, "
                                            "Personnel_Name, U_Name, T_P_Unit, ch, bz) ");
        ts->execDirect(n.arg(kLines) + cols +
                       QStringLiteral("select 'XSB' || i, 4, '商品销售', 'P002', 39.99, 1, 1, 20, '总仓', 'K001', '客户一', %1, '李四', 'admin', "
                                      "'个', '', '' from n")
                           .arg(dayOf("i")));
        ts->execDirect(cols + QStringLiteral("values ('XSB1', 4, '商品销售', 'P002', 9999, 1, 1, 20, '总仓', 'K001', '客户一', "
                                             "'2026-01-09 10:00:00', '李四', 'admin', '个', '', '')"));
        ts->execDirect(n.arg(kTill) + cols +
                       QStringLiteral("select 'LSB' || i, 4, '商品销售', 'P002', 10, 2, 1, 5, '总仓', '', '', %1, '', 'admin', '个', '', '' from n")
                           .arg(dayOf("i")));
        // the till's receipt head of its cashier
        ts->execDirect(QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, yfk_je, SS, FK_Xj, "
                                      "U_Name) values ('LSB1', 1, '2026-01-09 10:00:00', '', '', '总仓', 30980, 30980, 0, 0, 30980, 30980, 'admin')"));
        ts->execDirect(cols + QStringLiteral("values ('LSB1', 4, '商品销售', 'P002', 500, 2, 1, 5, '总仓', '', '', '2026-01-09 10:00:00', '', "
                                             "'admin', '个', '', '')"));
        const QString heads = QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, Personnel_Name, YS_je, SS_je, YH_je, "
                                             "yfk_je, SS, U_Name, sm) ");
        ts->execDirect(n.arg(kHeads) + heads +
                       QStringLiteral("select 'XSH' || i, 1, %1, 'K001', '客户一', '总仓', '李四', 100, 100, 0, 0, 100, 'admin', '' from n")
                           .arg(dayOf("i")));
        ts->execDirect(heads + QStringLiteral("values ('XSH1', 1, '2026-01-09 10:00:00', 'K001', '客户一', '总仓', '李四', 80000, 80000, 0, 0, "
                                              "80000, 'admin', '')"));
    }

    // One paged list: how to open and query it, the grid, the rows it lists, the footers of the
    // whole answer (the count, then the sums) and the summed column the dearest row leads.
    struct List {
        const char* what;
        std::function<TQueryForm*(PagedLists&)> query;
        std::function<DBGridEh*(TQueryForm&)> grid;
        int rows;
        QStringList footerFields, footers;
        QString sortField, dearest; // a summed column and the dearest row's text in it
        bool exportable = true;     // the grid has an export of its own
    };

    static void period(TQueryForm& f)
    {
        f.DateTimePicker1->setDate({2026, 1, 1});
        f.DateTimePicker2->setDate({2026, 1, 31});
    }
    template <class F>
    TQueryForm* opened(const QString& name, const QString& tab, int page)
    {
        auto* f = open<F>(name, tab);
        EXPECT_TRUE(f) << tab.toStdString();
        if (!f) return nullptr;
        period(*f);
        f->setCurrentTab(page);
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        return f;
    }

    QList<List> lists()
    {
        const auto own = [](TQueryForm& f) { return f.grid(f.currentTab()); };
        return {
            {"员工销售明细",
             [](PagedLists& s) { return s.opened<TF_s_ygxsfx>(tp::forms::TF_s_ygxsfx, "F_s_ygxsfx", TF_s_ygxsfx::TabLines); }, own, kLines,
             {"Date_Time", "sl", "zje"}, {"2500", "2500", "109934.01"}, "zje", "9999.00"},
            {"客户消费明细",
             [](PagedLists& s) { return s.opened<TF_s_khxfnl>(tp::forms::TF_s_khxfnl, "F_s_khxfnl", TF_s_khxfnl::TabLines); }, own, kLines,
             {"Date_Time", "sl", "zje"}, {"2500", "2500", "109934.01"}, "zje", "9999.00"},
            {"销售流水查询",
             [](PagedLists& s) { return s.opened<TF_POS_xscx>(tp::forms::TF_POS_xscx, "F_POS_xscx", TF_POS_xscx::TabLines); }, own, kTill,
             {"Date_Time", "sl", "zje"}, {"1500", "3000", "30980.00"}, "zje", "1000.00"},
            {"收银员收款统计的收银明细",
             [](PagedLists& s) { return s.opened<TF_POS_xscx>(tp::forms::TF_POS_xscx, "F_POS_xscx", TF_POS_xscx::TabCashiers); },
             [](TQueryForm& f) { return f.detailGrid(f.currentTab()); }, kTill, {"Date_Time", "sl", "zje"}, {"1500", "3000", "30980.00"}, "zje", "1000.00", false},
            {"客户事件跟踪",
             [](PagedLists& s) { return s.opened<TF_s_khsjgz>(tp::forms::TF_s_khsjgz, "F_s_khsjgz", 0); }, own, kHeads + 1,
             {"Date_Time", "YS_je", "SS_je"}, {"1201", "230880.00", "230880.00"}, "YS_je", "80000.00"},
        };
    }

    static void scrollToEnd(DBGridEh& g)
    {
        g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_P(PagedLists, TheFirstPageShowsWithTheWholeAnswersFootersAndScrollingBringsTheRestOnce)
{
    // the footers read from the summary rows where a list can, and from the lines themselves
    struct Restore {
        ~Restore() { reports::readSummaries = true; }
    } restore;
    for (const bool sums : {true, false}) {
        reports::readSummaries = sums;
        for (const List& l : lists()) {
            SCOPED_TRACE(l.what);
            SCOPED_TRACE(sums ? "summaries" : "movements");
            TQueryForm* f = l.query(*this);
            ASSERT_TRUE(f);
            DBGridEh& g = *l.grid(*f);
            EXPECT_EQ(shownRows(g), 1000);
            EXPECT_EQ(shownFooters(g, l.footerFields), l.footers);
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
            for (int shown = 1000; shown < l.rows;) {
                scrollToEnd(g);
                ASSERT_EQ(shownRows(g), std::min(shown + 1000, l.rows));
                shown = shownRows(g);
                EXPECT_EQ(shownFooters(g, l.footerFields), l.footers) << shown;
            }
            scrollToEnd(g);
            EXPECT_EQ(shownRows(g), l.rows) << "nothing after the last page";
            // newest first over every page, each row once
            QStringList times, seen;
            for (const QStringList& r : shownCells(g, {"Date_Time", "id"})) {
                times << r[0];
                seen << r[1];
            }
            EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));
            EXPECT_EQ(times.last().left(10), "2026-01-09");
            if (QLatin1String(l.what) == QLatin1String("客户事件跟踪")) EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), l.rows);
            else {
                const QStringList ids = column(*g.dataSet(), "Auto_ID");
                EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), l.rows);
            }
        }
    }
}

TEST_P(PagedLists, AnExportHoldsEveryRowAndATitleSortOrdersTheWholeAnswer)
{
    QTemporaryDir dir;
    int files = 0;
    for (const List& l : lists()) {
        SCOPED_TRACE(l.what);
        TQueryForm* f = l.query(*this);
        ASSERT_TRUE(f);
        DBGridEh& g = *l.grid(*f);
        ASSERT_EQ(shownRows(g), 1000);
        if (!l.exportable) continue;
        const QString file = dir.filePath(QString::number(++files));
        const auto chooser = U_Public::setSaveFileChooser([&](QWidget*) { return file; });
        boxes.clear();
        if (&g == f->grid(f->currentTab())) f->SpeedButton10->click();
        else f->page(f->currentTab())->findChild<QPushButton*>("Export_" + g.objectName())->click();
        U_Public::setSaveFileChooser(chooser);
        EXPECT_EQ(boxes.texts(), QStringList{"导出完成！"});
        tp::SpreadsheetReader sheet;
        ASSERT_TRUE(sheet.open(file + ".xlsx"));
        EXPECT_EQ(sheet.rowCount(), l.rows + 1) << "the titles and every row";
        EXPECT_EQ(shownRows(g), l.rows);
    }
    // a title click sorts every row, the oldest page's dearest row first
    for (const List& l : lists()) {
        SCOPED_TRACE(l.what);
        TQueryForm* f = l.query(*this);
        ASSERT_TRUE(f);
        DBGridEh& g = *l.grid(*f);
        ASSERT_EQ(shownRows(g), 1000);
        const QString summed = l.sortField;
        QHeaderView* h = g.horizontalHeader();
        const int c = g.logicalColumn(summed);
        g.scrollTo(g.model()->index(0, c));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(shownRows(g), l.rows);
        EXPECT_EQ(shownCells(g, {summed}).value(0), QStringList{l.dearest});
        EXPECT_EQ(shownFooters(g, l.footerFields), l.footers);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PagedLists, ::testing::ValuesIn(testkit::testEngines()));

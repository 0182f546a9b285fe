// The category tabs of the sales and purchase summaries over a year loaded in bulk, never analysed
// by the engine: 20,000 sales of five lines and 2,000 receipts of ten in twenty shops over 4,010
// goods, ten of them phones (a tenth of the lines, at 3,000) and the rest accessories at 1. The
// window answers in seconds with the grids' rows and the detail's footers right, and every
// statement of the query goes out under the wait cursor. Loaded with the server stopped, the set
// gets its statistics when a server first opens it.
#include "TF_P_cghz.h"
#include "TF_s_xshz.h"
#include "reports_test_support.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>

using namespace reporttest;
using namespace shelltest;

namespace {

constexpr int kSaleLines = 100000, kReceiptLines = 20000, kAccessories = 4000, kShops = 20;
constexpr qint64 kLimitMs = 8000; // generous for a loaded machine: the loop over the goods takes minutes

// Line i's goods: every tenth a phone BM0..BM9 (手机), the others accessories BA0.. (配件); its day
// of 2026, spread over the twelve months.
QString goods() { return QStringLiteral("case when i % 10 = 0 then 'BM' || (i / 10 % 10) else 'BA' || (i % %1) end").arg(kAccessories); }
QString price(const char* phone, const char* accessory)
{
    return QStringLiteral("case when i % 10 = 0 then %1 else %2 end").arg(QLatin1String(phone), QLatin1String(accessory));
}
QString when()
{
    return QStringLiteral("'2026-' || case when i % 12 < 9 then '0' else '' end || (i % 12 + 1) || '-' || "
                          "case when i % 28 < 9 then '0' else '' end || (i % 28 + 1) || ' 10:00:00'");
}

class BulkYear : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        const QString n = QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) ");
        // twenty shops of admin's
        ts->exec(n.arg(kShops - 1) + QStringLiteral("insert into WareBasic (W_Name) select '门店' || i from n"));
        ts->exec(n.arg(kShops - 1) + QStringLiteral("insert into U_Ware (U_Name, w_name) select 'admin', '门店' || i from n"));
        ts->exec(n.arg(kAccessories - 1) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_RetailPrice, Kc_SP) "
                                                          "select 'BA' || i, '配件' || i, '个', '00000003', 1, 0 from n"));
        ts->exec(n.arg(9) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_RetailPrice, Kc_SP) "
                                           "select 'BM' || i, '手机' || i, '台', '00000002', 3000, 0 from n"));
        const QString columns = QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, W_Name, "
                                               "DW_ID, DW_Name, Date_Time, Personnel_Name, U_Name, T_P_Unit) ");
        ts->exec(n.arg(kSaleLines - 1) + columns +
                 QStringLiteral("select 'XS' || (i / 5), 4, '商品销售', %1, %2, 1, 1, %3, 0, 1, 0, '', '门店' || (i / 5 % %5), 'K001', '客户一', %4, '李四', "
                                "'admin', '个' from n")
                     .arg(goods(), price("3000", "1"), price("2000", "0.5"), when()).arg(kShops));
        ts->exec(n.arg(kReceiptLines - 1) + columns +
                 QStringLiteral("select 'RK' || (i / 10), 2, '采购入库', %1, %2, 1, 1, %2, 1, 1, 0, '', '门店' || (i / 10 % %4), 'G001', '华为代理', %3, '李四', "
                                "'admin', '个' from n")
                     .arg(goods(), price("2000", "0.5"), when()).arg(kShops));
        if (stopped()) ts->restart();
    }
    virtual bool stopped() const { return false; }

    // Runs the tab's query as the user does, noting at each statement sent whether the wait cursor
    // showed; the time in ms.
    template <class F>
    qint64 query(F& f, int tab, QStringList& idle)
    {
        f.PageControl1->setCurrentIndex(tab);
        f.DateTimePicker1->setDate({2026, 1, 1});
        f.DateTimePicker2->setDate({2026, 12, 31});
        U_Public::searchProbe = [&](const QString& sql) {
            const QCursor* c = QGuiApplication::overrideCursor();
            if (!c || c->shape() != Qt::WaitCursor) idle << sql;
        };
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        QCoreApplication::processEvents();
        const qint64 ms = t.elapsed();
        U_Public::searchProbe = nullptr;
        return ms;
    }
};

class StoppedBulkYear : public BulkYear {
protected:
    bool stopped() const override { return true; }
};

} // namespace

TEST_P(BulkYear, CategoryTabsAnswerInSecondsUnderTheBusyCursor)
{
    QStringList idle;
    auto* sales = open<TF_s_xshz>(tp::forms::TF_s_xshz, "F_s_xshz");
    ASSERT_TRUE(sales);
    EXPECT_LT(query(*sales, TF_s_xshz::TabCategory, idle), kLimitMs);
    EXPECT_EQ(shownCells(*sales->grid(TF_s_xshz::TabCategory), {"splx", "xssl", "xsje", "zje", "cb", "lr"}),
              (QList<QStringList>{{"手机", "10000", "30000000.00", "30000000.00", "20000000.00", "10000000.00"},
                                  {"配件", "90000", "90000.00", "90000.00", "45000.00", "45000.00"}}));
    EXPECT_EQ(sales->detailNumber(TF_s_xshz::TabCategory)->text(), "手机");
    EXPECT_EQ(shownFooters(*sales->detailGrid(TF_s_xshz::TabCategory), {"sl", "zje"}), (QStringList{"10000", "30000000.00"}));
    EXPECT_LT(query(*sales, TF_s_xshz::TabGoods, idle), kLimitMs);
    EXPECT_EQ(shownRows(*sales->grid(TF_s_xshz::TabGoods)), 3610) << "the phones and the accessories not numbered by ten";

    auto* purchases = open<TF_P_cghz>(tp::forms::TF_P_cghz, "F_P_cghz");
    ASSERT_TRUE(purchases);
    EXPECT_LT(query(*purchases, TF_P_cghz::TabCategory, idle), kLimitMs);
    EXPECT_EQ(shownCells(*purchases->grid(TF_P_cghz::TabCategory), {"splx", "jhsl", "jhje", "zje"}),
              (QList<QStringList>{{"手机", "2000", "4000000.00", "4000000.00"}, {"配件", "18000", "9000.00", "9000.00"}}));
    EXPECT_TRUE(idle.isEmpty()) << "sent without the wait cursor: " << idle.join('\n').toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is given back";
}

TEST_P(StoppedBulkYear, ASetLoadedWithTheServerStoppedIsAnalysedAtItsFirstOpen)
{
    if (GetParam() == "postgresql")
        EXPECT_GT(ts->queryDirect(QStringLiteral("select count(*) as n from pg_stats where tablename='stockchange'")).cell(0, 0).toInt(), 0);
    QStringList idle;
    auto* sales = open<TF_s_xshz>(tp::forms::TF_s_xshz, "F_s_xshz");
    ASSERT_TRUE(sales);
    EXPECT_LT(query(*sales, TF_s_xshz::TabCategory, idle), kLimitMs);
    // the accessories' detail: 90,000 lines of 4,000 goods, the first page of them
    DBGridEh* g = sales->grid(TF_s_xshz::TabCategory);
    ASSERT_EQ(shownRows(*g), 2);
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 0)).center());
    QCoreApplication::processEvents();
    EXPECT_LT(t.elapsed(), kLimitMs);
    EXPECT_EQ(sales->detailNumber(TF_s_xshz::TabCategory)->text(), "配件");
    EXPECT_EQ(shownRows(*sales->detailGrid(TF_s_xshz::TabCategory)), 1000);
    EXPECT_EQ(shownFooters(*sales->detailGrid(TF_s_xshz::TabCategory), {"sl", "zje"}), (QStringList{"90000", "90000.00"}));
    EXPECT_TRUE(idle.isEmpty()) << idle.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, BulkYear, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, StoppedBulkYear, ::testing::ValuesIn(testkit::testEngines()));

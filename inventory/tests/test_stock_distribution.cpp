// The stock distribution window (summary, pie chart, pivot) and the movement summary window, on
// both engines.
#include "TF_KC_MX.h"
#include "TF_kc_jxcbdqk.h"
#include "TF_kc_kcfbqk.h"
#include "inventory_test_support.h"

#include "client_shell/tests/grid_view_support.h"
#include "client_shell/widgets/DBGridEh.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>

using namespace invtest;

namespace {

// In stock: 总仓 P001 ×4 at 1500 and P002 ×50 at 10; 分仓 P001 ×1 at 1500 (retail 1999 and 39).
// The operators zhang1..zhang4 hold the inventory strings of rightsCases(), 新人 no warehouse.
class DistributionTest : public ShopTest {
protected:
    // The number in a clerk's name is the index of the rights case plus 1, so zhang1 holds case 0.
    // The rights test relies on this pairing, so new cases belong in the list only.
    void seed() override
    {
        ShopTest::seed();
        const QStringList both{QStringLiteral("总仓"), QStringLiteral("分仓")};
        for (int i = 0; i < int(rightsCases().size()); ++i)
            addClerk(QStringLiteral("1%1").arg(i), QStringLiteral("zhang%1").arg(i + 1), {{QStringLiteral("U_Kc"), rightsCases()[i].first}}, both);
        addClerk(QStringLiteral("20"), QStringLiteral("新人"), {}, {});
    }
    // Inventory rights strings and whether they show the cost columns.
    static const QList<QPair<QString, bool>>& rightsCases()
    {
        // The fourteen leading characters fill items 1 to 14, so the character after them is item
        // 15, the one that decides on the cost columns. The last string has just ten characters
        // and therefore no item 15.
        static const QList<QPair<QString, bool>> all{
            {QString(20, u'1'), true},
            {QString(14, u'1') + u'0' + QString(5, u'1'), false},
            {QString(14, u'1') + u'2' + QString(5, u'1'), false}, // granted as a right, but not "1"
            {QString(10, u'1'), false},                           // no character at the item
        };
        return all;
    }
    // The pivot's field of a warehouse's column group: numbered by the warehouse's place in the box.
    static QString slot(TF_kc_kcfbqk& w, const char* field, const char* warehouse)
    {
        // A warehouse at place 2 of the box gives F_2_sl for the field sl. Asking the box keeps
        // the tests free of any assumption about the order of the warehouses.
        return QStringLiteral("F_%1_%2").arg(w.AdvComboBox_ck->findText(QString::fromUtf8(warehouse))).arg(QLatin1String(field));
    }
    // Moves the dataset to the row and reads one field. EXPECT is used because a gtest ASSERT
    // can't stand in a function that returns a value; after a failed Locate the figure comes from
    // whatever row is current.
    double cell(tp::ClientDataSet& ds, const char* key, const QString& keyValue, const QString& field)
    {
        EXPECT_TRUE(ds.Locate(QString::fromLatin1(key), keyValue)) << keyValue.toStdString();
        return ds.FieldByName(field).AsFloat();
    }
};

} // namespace

TEST_P(DistributionTest, SummaryPerWarehouseAndItsPieChart)
{
    tp::MessageRecorder rec;
    TF_kc_kcfbqk w;
    w.show();
    w.Query();
    ASSERT_EQ(w.CDS_hz->RecordCount(), 2);
    // 4 units of P001 and 50 of P002.
    EXPECT_EQ(cell(*w.CDS_hz, "w_name", "总仓", "zsl"), 54);
    // The sums are 6000 + 500 = 6500 at cost and 7996 + 1950 = 9946 at retail, the same figures
    // the pie shows further down.
    EXPECT_EQ(cell(*w.CDS_hz, "w_name", "总仓", "zcb"), 4 * 1500 + 50 * 10);
    EXPECT_EQ(cell(*w.CDS_hz, "w_name", "总仓", "zje"), 4 * 1999 + 50 * 39);
    EXPECT_EQ(cell(*w.CDS_hz, "w_name", "分仓", "zje"), 1999);

    EXPECT_TRUE(w.grid(0)->isVisible());
    // Grid and chart share the place, so choosing one must hide the other.
    w.RadioButton_chart->setChecked(true);
    EXPECT_FALSE(w.grid(0)->isVisible());
    EXPECT_TRUE(w.ChartView1->isVisible());
    // Keyed by label, so the order of the slices doesn't matter.
    auto slices = [&w] {
        QMap<QString, double> out;
        for (QPieSlice* s : w.pie()->slices()) out.insert(s->label(), s->value());
        return out;
    };
    EXPECT_EQ(slices(), (QMap<QString, double>{{"总仓", 54}, {"分仓", 1}})) << "by quantity at opening";
    w.RadioButton_cb->setChecked(true);
    EXPECT_EQ(slices(), (QMap<QString, double>{{"总仓", 6500}, {"分仓", 1500}}));
    w.RadioButton_je->setChecked(true);
    EXPECT_EQ(slices(), (QMap<QString, double>{{"总仓", 9946}, {"分仓", 1999}}));

    w.AdvComboBox_ck->setCurrentText(QStringLiteral("分仓")); // the change runs the query and redraws
    // The chosen measure outlives the new query: 1999 is the retail value, where quantity would
    // give 1 and cost 1500.
    EXPECT_EQ(slices(), (QMap<QString, double>{{"分仓", 1999}}));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
}

// Admin works in eleven warehouses, one case each.
class ElevenWarehouses : public DistributionTest {
protected:
    void seed() override
    {
        DistributionTest::seed();
        // Without this admin would keep the shop's own warehouses and the chart would have more
        // than eleven slices.
        ts->exec("delete from U_Ware where U_Name = 'admin'");
        for (int i = 1; i <= 11; ++i) {
            // Padded to two digits: 仓01 to 仓11.
            const QString n = QStringLiteral("仓%1").arg(i, 2, 10, QLatin1Char('0'));
            ts->exec("insert into WareBasic (W_Name) values ('" + n + "')");
            ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '" + n + "')");
            // Each warehouse needs stock of its own to become a slice.
            ts->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('P002', '" + n + "', 1, 10)");
        }
    }
};

TEST_P(ElevenWarehouses, SlicesTakeTheColourTableInTurn)
{
    TF_kc_kcfbqk w;
    w.Query();
    const QList<QPieSlice*> s = w.pie()->slices();
    // Eleven slices are two more than the nine colours used before the table repeats, so the wrap
    // really happens.
    ASSERT_EQ(s.size(), 11);
    // the rows come as the engine groups them; each slice's colour follows its place in the chart
    for (int i = 0; i < 11; ++i) EXPECT_EQ(s[i]->color(), U_Public::ys[size_t(i % 9)]) << i;
    // The wrap once more without the table: slice 9 repeats slice 0, slice 10 repeats slice 1.
    EXPECT_EQ(s[9]->color(), s[0]->color());
    EXPECT_EQ(s[10]->color(), s[1]->color());
}

TEST_P(DistributionTest, PivotOneRowPerGoodsAndAColumnGroupPerWarehouse)
{
    TF_kc_kcfbqk w;
    w.show();
    w.setCurrentTab(1);
    // Six fixed fields plus five for each of the two warehouses make 16, already there before the
    // first query.
    ASSERT_EQ(w.CDS_mx->FieldCount(), 6 + 2 * 5) << "five fields per warehouse position, made at opening";
    w.Query();
    tp::ClientDataSet& mx = *w.CDS_mx;
    ASSERT_EQ(mx.RecordCount(), 2);
    ASSERT_TRUE(mx.Locate("P_ID", "P001"));
    // The values per warehouse are quantity times price: 4 × 1500 = 6000 at cost and 4 × 1999 =
    // 7996 at retail. The totals add both warehouses: 5 units, 7500 and 9995.
    const struct {
        const char* warehouse; // nullptr: the totals
        const char* field;
        double value;
    } p001[] = {{"总仓", "sl", 4},      {"总仓", "cb", 1500},   {"总仓", "cbzj", 6000}, {"总仓", "xsj", 1999},
                {"总仓", "xszj", 7996}, {"分仓", "sl", 1},      {"分仓", "cbzj", 1500}, {"分仓", "xszj", 1999},
                {nullptr, "sl", 5},     {nullptr, "cbzj", 7500}, {nullptr, "xszj", 9995}};
    for (const auto& c : p001) {
        // The totals are plain fields such as sl, without the prefix of a warehouse.
        const QString field = c.warehouse ? slot(w, c.field, c.warehouse) : QString::fromLatin1(c.field);
        EXPECT_EQ(mx.FieldByName(field).AsFloat(), c.value) << field.toStdString();
    }
    EXPECT_EQ(mx.FieldByName("P_Unit").AsString(), "台");
    ASSERT_TRUE(mx.Locate("P_ID", "P002"));
    EXPECT_EQ(mx.FieldByName(slot(w, "sl", "总仓")).AsFloat(), 50);
    EXPECT_EQ(mx.FieldByName(slot(w, "sl", "分仓")).AsFloat(), 0) << "no stock there: the default";
    EXPECT_EQ(mx.FieldByName("sl").AsFloat(), 50);

    const QStringList cols = w.grid(1)->columnFields();
    // Three goods columns, five for each of two warehouses and three totals, 16 together.
    EXPECT_EQ(cols.size(), 3 + 2 * 5 + 3) << "admin sees the cost columns";
    // The part before the bar names the column group, the part after it the column.
    EXPECT_EQ(w.grid(1)->columnTitle(slot(w, "cbzj", "分仓")), "分仓|成本总额");
    EXPECT_EQ(cols.mid(0, 3), (QStringList{"P_ID", "P_Name", "P_Unit"}));
    EXPECT_EQ(w.grid(1)->frozenColumnFields(), (QStringList{"P_ID", "P_Name", "P_Unit"})) << "laid out again, still frozen";

    w.AdvComboBox_ck->setCurrentText(QStringLiteral("分仓")); // 分仓 only
    // One group is left, so 3 + 5 + 3 = 11 columns. Its fields keep the number of the warehouse's
    // place in the box, so slot() still finds them.
    EXPECT_EQ(w.grid(1)->columnFields().size(), 3 + 5 + 3);
    // P002 has no stock in 分仓 and drops out of the pivot.
    EXPECT_EQ(mx.RecordCount(), 1);
    EXPECT_EQ(mx.FieldByName(slot(w, "sl", "分仓")).AsFloat(), 1);

    w.AdvComboBox_ck->setCurrentIndex(0);
    w.AdvEdit_cx->setText("BHK"); // the short name
    QTest::keyClick(w.AdvEdit_cx, Qt::Key_Return);
    ASSERT_EQ(mx.RecordCount(), 1);
    EXPECT_EQ(mx.FieldByName("P_ID").AsString(), "P002");
    // The search text is selected after the query, so the next entry replaces it.
    EXPECT_EQ(w.AdvEdit_cx->selectedText(), "BHK");
}

// Two warehouses whose names differ only in their middle, and three hundred goods whose codes share
// their start and end: each stock row must land in its own goods' line and its own warehouse's group.
class LookAlikeWarehouses : public DistributionTest {
protected:
    void seed() override
    {
        DistributionTest::seed();
        // The names share their beginning and end and have equal length, so a key made from part
        // of the name or its length would mix up the two groups.
        for (const char* w : {"总部第一号仓库", "总部第二号仓库"}) {
            ts->exec(QStringLiteral("insert into WareBasic (W_Name) values ('%1')").arg(QString::fromUtf8(w)));
            ts->exec(QStringLiteral("insert into U_Ware (U_Name, w_name) values ('admin', '%1')").arg(QString::fromUtf8(w)));
        }
        // Yields the numbers 1 to 300 in a form both engines accept, as a prefix to each insert
        // below.
        const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) ");
        ts->exec(numbers + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, Kc_SP) "
                                          "select 'SP-' || i || '-A', '机' || i, '台', 100, 0 from n"));
        // every goods i units in the first, every third one unit in the second
        ts->exec(numbers + QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) select 'SP-' || i || '-A', '总部第一号仓库', i, 10 from n"));
        // 100 of the 300 goods are divisible by 3. The cost of 20, against 10 in the first
        // warehouse, shows which stock row a cell was filled from.
        ts->exec(numbers + QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) select 'SP-' || i || '-A', '总部第二号仓库', 1, 20 "
                                          "from n where i % 3 = 0"));
    }
};

TEST_P(LookAlikeWarehouses, EachRowInItsGoodsLineAndWarehouseGroupWithTheirFooters)
{
    using shelltest::shownCells;
    using shelltest::shownFooters;
    TF_kc_kcfbqk w;
    w.resize(1000, 600);
    w.show();
    w.setCurrentTab(1);
    w.Query();
    const DBGridEh& g = *w.grid(1);
    // The total sl stands beside the two quantities, so each expected line also checks the sum,
    // such as 9 + 1 = 10 for SP-9-A.
    const QStringList fields{QStringLiteral("P_ID"), slot(w, "sl", "总部第一号仓库"), slot(w, "sl", "总部第二号仓库"), QStringLiteral("sl"),
                             slot(w, "cb", "总部第二号仓库")};
    const QList<QStringList> shown = shownCells(g, fields);
    ASSERT_EQ(shown.size(), 300 + 2) << "with P001 and P002 of the shop";
    // 7 is not divisible by 3, so SP-7-A has no row in the second warehouse and shows 0 and 0.00
    // there; the others have one unit at 20.
    const QList<QStringList> expected{{"SP-7-A", "7", "0", "7", "0.00"}, {"SP-9-A", "9", "1", "10", "20.00"},
                                      {"SP-300-A", "300", "1", "301", "20.00"}, {"SP-30-A", "30", "1", "31", "20.00"}};
    for (const QStringList& e : expected) {
        // Found by the goods code in the first column, so the order of the lines is left open.
        const auto row = std::find_if(shown.cbegin(), shown.cend(), [&e](const QStringList& r) { return r.first() == e.first(); });
        ASSERT_NE(row, shown.cend()) << e.first().toStdString();
        EXPECT_EQ(*row, e);
    }
    // the footers, those out of sight too, then after a narrower query
    const QStringList footers{QStringLiteral("P_Name"), fields[1], fields[2], slot(w, "cbzj", "总部第二号仓库")};
    // 302 goods are counted under the name. The first warehouse holds 1 + 2 + ... + 300 = 45150
    // units, the second 100 units at 20, which is 2000.00.
    EXPECT_EQ(shownFooters(g, footers), (QStringList{"302", "45150", "100", "2000.00"}));
    // The text fits only this code; SP-99-A, for one, doesn't contain it.
    w.AdvEdit_cx->setText(QStringLiteral("SP-9-A"));
    QTest::keyClick(w.AdvEdit_cx, Qt::Key_Return);
    EXPECT_EQ(shownCells(g, fields), (QList<QStringList>{{"SP-9-A", "9", "1", "10", "20.00"}}));
    // The footers must follow the narrower list and not keep the sums of the full one.
    EXPECT_EQ(shownFooters(g, footers), (QStringList{"1", "9", "1", "20.00"}));
}

TEST_P(DistributionTest, CostColumnsOnlyWithItemFifteenSetToOne)
{
    for (int i = 0; i < int(rightsCases().size()); ++i) {
        const auto& [rights, costs] = rightsCases()[i];
        SCOPED_TRACE(rights.toStdString());
        // The operator changes before the window is made, so the window is built under the new
        // rights.
        handOverTo(QStringLiteral("zhang%1").arg(i + 1));
        TF_kc_kcfbqk w;
        w.setCurrentTab(1);
        w.Query();
        // Without the right each group loses cb and cbzj and the totals lose cbzj: 3 + 2 × 3 + 2 =
        // 11 columns in place of 16.
        EXPECT_EQ(w.grid(1)->columnFields().size(), costs ? 3 + 2 * 5 + 3 : 3 + 2 * 3 + 2);
        EXPECT_EQ(w.grid(1)->columnFields().contains("cbzj"), costs);
    }
    // an operator without warehouses: the pivot does nothing
    handOverTo(QStringLiteral("新人"));
    TF_kc_kcfbqk w;
    w.setCurrentTab(1);
    w.Query();
    // Only the six fixed fields exist, as there is no warehouse to make a group for.
    EXPECT_EQ(w.CDS_mx->FieldCount(), 6);
    EXPECT_TRUE(w.CDS_mx->IsEmpty());
}

TEST_P(DistributionTest, MovementSummaryAndItsDetailWindow)
{
    TF_kc_jxcbdqk w;
    w.show();
    EXPECT_TRUE(w.CDS_StockBD->IsEmpty()) << "no query at opening";
    // The period is opened from 1 January 2026, so that it doesn't depend on the day of the run.
    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    w.Query();
    ASSERT_EQ(w.CDS_StockBD->RecordCount(), 2);
    // 4 units in 总仓 and 1 in 分仓.
    EXPECT_EQ(cell(*w.CDS_StockBD, "spid", "P001", "qmsl"), 5);
    EXPECT_EQ(w.grid(0)->columnTitle("qcsl"), "期初库存|数量");

    // A p001 of -1 means that P001 is not looked up, because the row isn't expected in that list.
    // The category carries its own SQL quotes. The first case expects two rows, since P002 stays
    // listed without stock in 分仓.
    const struct {
        const char* warehouse; // empty: every warehouse
        const char* text;
        QString category;
        int rows;
        double p001;
    } cases[] = {{"分仓", "", {}, 2, 1}, {"", "BHK", {}, 1, -1}, {"", "", "'NONE'", 0, -1}}; // every goods of the selection, in stock there or not
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The warehouse is set in every case, so no choice carries over from the one before.
        if (*c.warehouse) w.AdvComboBox_ck->setCurrentText(QString::fromUtf8(c.warehouse));
        else w.AdvComboBox_ck->setCurrentIndex(0);
        w.AdvEdit_cx->setText(QString::fromUtf8(c.text));
        w.SelectID = c.category;
        w.Query();
        EXPECT_EQ(w.CDS_StockBD->RecordCount(), c.rows);
        if (c.p001 >= 0) EXPECT_EQ(cell(*w.CDS_StockBD, "spid", "P001", "qmsl"), c.p001);
    }

    w.SelectID.clear();
    w.AdvEdit_cx->clear();
    w.AdvComboBox_ck->setCurrentText(QStringLiteral("总仓"));
    // The last case left the list empty and Query() isn't called here, so P001 can be found only
    // because a changed box has queried again.
    ASSERT_TRUE(w.CDS_StockBD->Locate("spid", "P001"));
    TF_KC_MX detail;
    // Hands the current row to the detail window without showing it: goods, warehouse and name,
    // and as stock the 4 units of the chosen warehouse, not the 5 of both.
    ASSERT_TRUE(w.prepareDetail(detail));
    EXPECT_EQ(detail.P_ID, "P001");
    EXPECT_EQ(detail.AdvComboBox_ck->currentText(), "总仓");
    EXPECT_EQ(detail.Label_spmc->text(), "手机");
    EXPECT_EQ(detail.Label_kcsl->text(), "4");
    w.AdvComboBox_ck->setCurrentIndex(0);
    w.AdvEdit_cx->setText("NOTHING");
    w.Query();
    // With no current row there is nothing to hand over, so the caller must check the result
    // before it shows the window.
    EXPECT_FALSE(w.prepareDetail(detail)) << "nothing on an empty list";
}

// Each fixture needs its own instantiation: a derived fixture forms a separate suite, which
// neither takes over the tests of DistributionTest nor gets its engines from it.
INSTANTIATE_TEST_SUITE_P(Engines, DistributionTest, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, ElevenWarehouses, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, LookAlikeWarehouses, ::testing::ValuesIn(testkit::testEngines()));

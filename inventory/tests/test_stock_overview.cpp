// The stock overview and its companions against a real server, on both engines: the figures of
// each tab, the pivot's columns by the cost right, the serial units with the unit edit, the
// serial movements, the cost change, the distribution window, the serial list, disabling a goods
// and the per-operator layouts.
#include "inventory_fixture.h"

#include "StockPivot.h"
#include "TF_Batch.h"
#include "TF_ChangeCB.h"
#include "TF_KC_FB.h"
#include "TF_KC_MX.h"
#include "TF_KC_Stock.h"
#include "TF_xgxx.h"
#include "Module.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/DockForm.h"
#include "client_shell/F_Main.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/tests/print_test_support.h"
#include "protocol/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using invtest::column;
using shelltest::ModalScript;

// Reads one field of the row whose key matches and puts the dataset back on the row it stood on,
// so checks don't disturb the current record that later form calls act on. A missing row gives
// -99999, which no expected figure equals; an expectation of 0 therefore also proves that the row
// is there.
double numAt(tp::ClientDataSet& ds, const char* key, const char* keyValue, const char* field)
{
    const int keep = ds.RecNo();
    double v = -99999;
    if (ds.Locate(QString::fromLatin1(key), QString::fromUtf8(keyValue))) v = ds.FieldByName(QString::fromLatin1(field)).AsFloat();
    // The position is restored only when there was one; a record number of 0 or less has no row to
    // go back to.
    if (keep > 0) ds.setRecNo(keep);
    return v;
}

// Gives the date in the text form used for the Date_Time literals, so a test can append a time of
// day to it.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Answers the no-permission notice; the step fails for any other dialog.
ModalScript::Step notice()
{
    return [](QWidget* w) {
        auto* p = qobject_cast<TF_Popedom*>(w);
        // The click closes the notice; the modal call under test can only return after that.
        if (p) ModalScript::click(p->Button1);
        return p != nullptr;
    };
}

class Overview : public invtest::Shop {
protected:
    Overview() { programFolder = printtest::binFolder(); } // the print templates
    void seed() override
    {
        // The base data must come first: the updates below change P002's row in 总仓, which nothing
        // in this method creates.
        Shop::seed();
        // P002 also in 分仓 at another cost, sold in both; boxes of 12
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) values "
                 "('QC2', 1, '期初建账', 'P002', 20, 30, 30, 20, '', '分仓', '2026-01-01 00:00:00', 1)");
        // The two warehouses now carry different costs, so an average can be told from a single
        // cost: 50 at 10 and 30 at 20 make 1100 over 80 pieces, or 13.75.
        ts->exec("update Stock set Part_CB = 20 where P_ID = 'P002' and W_Name = '分仓'");
        ts->exec("update Stock set xssl = 7 where P_ID = 'P002' and W_Name = '总仓'");
        ts->exec("update Stock set xssl = 3 where P_ID = 'P002' and W_Name = '分仓'");
        // With 12 pieces to a box, the 80 pieces of both warehouses read as 6 boxes and 8 pieces,
        // since 6 × 12 = 72.
        ts->exec("update PartBasic set Unit_Connec = 12, P_A_Unit = '箱' where P_ID = 'P002'");
        // P005 sold out in 总仓; P006 disabled with stock; P003 also in 外仓, which is not the operator's
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_RetailPrice, Kc_SP, P_StopUse) values "
                 "('P005', '旧款壳', '个', '00000003', 20, 0, 0), ('P006', '停用壳', '个', '00000003', 30, 0, 1)");
        // QC3 and BS3 book +2 and -2 of P005, so its movements exist while its stock is 0. QC5
        // gives P003 seven pieces in a warehouse that admin doesn't work in here, which shows
        // whether a figure is limited to the operator's warehouses.
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) values "
                 "('QC3', 1, '期初建账', 'P005', 8, 2, 0, 8, '', '总仓', '2026-01-01 00:00:00', 1), "
                 "('BS3', 9, '商品报损', 'P005', 8, -2, 0, 8, '', '总仓', '2026-01-05 00:00:00', 1), "
                 "('QC4', 1, '期初建账', 'P006', 5, 4, 4, 5, '', '总仓', '2026-01-01 00:00:00', 1), "
                 "('QC5', 1, '期初建账', 'P003', 2, 7, 7, 2, '', '外仓', '2026-01-01 00:00:00', 1)");
        // These three updates name no warehouse, so they set the cost on each stock row of the
        // goods; P003 costs 2 in 外仓 as well as in 总仓.
        ts->exec("update Stock set Part_CB = 8 where P_ID = 'P005'");
        ts->exec("update Stock set Part_CB = 5 where P_ID = 'P006'");
        ts->exec("update Stock set Part_CB = 2 where P_ID = 'P003'");
        // the operators a case hands over to: one per inventory rights string (op1, op2, ...), and
        // those refused 3.34, 6.4 or 6.5; 张]三 and 李四 with every right
        for (int i = 0; i < int(inventoryRights().size()); ++i)
            addClerk(QStringLiteral("1%1").arg(i), QStringLiteral("op%1").arg(i + 1), {{QStringLiteral("U_Kc"), inventoryRights()[i]}}, warehouses());
        // This string is 40 long because item 34 lies beyond the default 30; refusing it in a
        // shorter string would write outside the text.
        addClerk(QStringLiteral("21"), QStringLiteral("op-3.34"), {{QStringLiteral("U_Sale"), rights({34}, 40)}}, warehouses());
        addClerk(QStringLiteral("22"), QStringLiteral("op-6.4"), {{QStringLiteral("U_Other"), rights({4})}}, warehouses());
        addClerk(QStringLiteral("23"), QStringLiteral("op-6.5"), {{QStringLiteral("U_Other"), rights({5})}}, warehouses());
        // The bracket in this name is deliberate test data: it would end an ini section header
        // early if it were written there unescaped.
        addClerk(QStringLiteral("24"), QStringLiteral("张]三"), {}, warehouses());
        addClerk(QStringLiteral("25"), QStringLiteral("李四"), {}, warehouses());
    }
    // Virtual because seed() hands this list to each clerk it adds; a derived fixture widens their
    // warehouses by overriding it without repeating the seeding.
    virtual QStringList warehouses() const { return {QStringLiteral("总仓"), QStringLiteral("分仓")}; }
    // The inventory rights strings the cases hand over with.
    static const QStringList& inventoryRights()
    {
        // The position in this list decides the operator: entry 0 belongs to op1, entry 4 (item 15
        // refused) to op5. Seeding and nonAdmin() both read it, so a new string can be added at
        // any place. The last two cover an item 15 that is neither '0' nor '1', and a string that
        // ends before item 15.
        static const QStringList all{rights({}), rights({12}), rights({13}), rights({14}), rights({15}), rights({17}), rights({19}),
                                     rights({20}), rights({25}), QString(30, u'1').replace(14, 1, u'x'), QStringLiteral("1111")};
        return all;
    }
    std::unique_ptr<TF_KC_Stock> open(int tab = TF_KC_Stock::TabStock)
    {
        auto f = std::make_unique<TF_KC_Stock>();
        // The form is shown before the tab is chosen, so the tab change and the later key presses
        // and focus checks act on a visible window.
        f->show();
        f->setCurrentTab(tab);
        return f;
    }
    // Each tab has its own query button, indexed by tab number; clicking the current one takes the
    // same path as the user, including the check of the right.
    static void query(TF_KC_Stock& f) { QTest::mouseClick(f.QueryButton[size_t(f.currentTab())], Qt::LeftButton); }
    // Works through the tree popup as a user would: the current tab's button opens it, the entry
    // with that caption is selected and SpeedButton4 confirms. The confirmation also runs the
    // tab's query, as the callers read the result without another click. A caption that isn't in
    // the tree leaves the selection as it was.
    static void chooseCategory(TF_KC_Stock& f, const QString& caption)
    {
        f.CategoryButton[size_t(f.currentTab())]->click();
        for (QTreeWidgetItemIterator it(f.RzTreeView1); *it; ++it)
            if ((*it)->text(0) == caption) f.RzTreeView1->setCurrentItem(*it);
        f.SpeedButton4->click();
    }
    // The shift handed over to the seeded operator of that inventory rights string.
    void nonAdmin(const QString& rightsString)
    {
        // The lookup is by the exact string, so a case can only use strings listed in
        // inventoryRights(). An unknown one gives -1 and fails here instead of handing over to an
        // operator that wasn't seeded. The assertion leaves only this helper; the calling test
        // goes on.
        const int i = int(inventoryRights().indexOf(rightsString));
        ASSERT_GE(i, 0) << "no operator seeded with " << rightsString.toStdString();
        handOverTo(QStringLiteral("op%1").arg(i + 1));
    }
    // The box position of a warehouse, as the pivot numbers its column groups (F_1_..).
    static QString slot(TF_KC_Stock& f, const char* field, const char* warehouse)
    {
        // Entry 0 of the box stands for all warehouses, so the first real warehouse is 1 and its
        // quantity field is F_1_sl. The order of the box is left open by asking it for the
        // position; a warehouse that it doesn't hold gives -1 and a field name that matches no
        // column.
        return QStringLiteral("F_%1_%2").arg(f.AdvComboBox1->findText(QString::fromUtf8(warehouse))).arg(QLatin1String(field));
    }
    static QString rights(std::initializer_list<int> refused, int size = 30)
    {
        // Items count from 1 while the text counts from 0, so rights({15}) puts the '0' at index
        // 14. Each refused item must lie between 1 and size.
        QString r(size, u'1');
        for (int i : refused) r[i - 1] = u'0';
        return r;
    }
};

// The overview of an operator working in all three warehouses.
class ThreeWarehouseOverview : public Overview {
protected:
    void seed() override
    {
        Overview::seed();
        // admin is not one of the clerks added by the base seed, so the third warehouse has to be
        // granted by a row of its own; the clerks get it through warehouses().
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '外仓')");
    }
    QStringList warehouses() const override { return {QStringLiteral("总仓"), QStringLiteral("分仓"), QStringLiteral("外仓")}; }
};

TEST(StockOverviewRules, UnitTextInAuxiliaryUnits)
{
    // A factor of 0 or 1 means there is no larger unit, and the quantity is written plainly,
    // decimals included. Otherwise the quotient is cut towards zero and the rest keeps the sign:
    // -25 by 12 gives -2 and -1, not -3 and 11.
    const struct {
        double qty;
        int factor;
        const char* text;
    } cases[] = {
        {25, 12, "2箱1个"}, {24, 12, "2箱0个"}, {5, 12, "0箱5个"}, {25, 0, "25个"}, {25, 1, "25个"}, {2.5, 0, "2.5个"}, {-25, 12, "-2箱-1个"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TF_KC_Stock::unitText(c.qty, c.factor, QStringLiteral("个"), QStringLiteral("箱")), QString::fromUtf8(c.text))
            << c.qty << " by " << c.factor;
}

// The merge on its own, over an answer whose goods come back interleaved (the statement orders them,
// a second visit of a goods must still find its line), with money typed cost and price, a null unit
// and a warehouse outside the box.
TEST(StockOverviewRules, PivotMergeFindsEachGoodsLineWhateverTheOrder)
{
    // The field names differ in case from those of the pivot (p_id against P_ID) and the figures
    // mix money and float types, so the merge has to cope with both.
    tp::DataPacket answer;
    answer.fields = {{"p_id", tp::FieldType::String, 20},        {"p_name", tp::FieldType::String, 50},
                     {"P_Unit", tp::FieldType::String, 10},      {"part_cb", tp::FieldType::Currency},
                     {"part_sl", tp::FieldType::Float},          {"P_RetailPrice", tp::FieldType::Currency},
                     {"w_name", tp::FieldType::String, 20}};
    // B and A alternate, so a merge that only compared each row with the previous one would open a
    // second line for B. The 100 pieces of A in 外仓 have no column and must stay out of the totals
    // too.
    const struct {
        const char *id, *ware;
        double cost, qty;
    } rows[] = {{"B", "北仓", 10, 2}, {"A", "南仓", 5, 1}, {"B", "南仓", 12, 3}, {"A", "外仓", 7, 100}, {"A", "北仓", 6, 4}};
    for (const auto& r : rows)
        answer.appendRow({QString::fromUtf8(r.id), QStringLiteral("品") + QString::fromUtf8(r.id), r.id[0] == 'A' ? QVariant() : QVariant(QStringLiteral("台")),
                          QVariant::fromValue(tp::Currency::fromDouble(r.cost)), r.qty, QVariant::fromValue(tp::Currency::fromDouble(1.5)),
                          QString::fromUtf8(r.ware)});
    // This list has no entry for all warehouses: 北仓 fills the fields F_1_ and 南仓 the fields F_2_.
    const QStringList box{QStringLiteral("北仓"), QStringLiteral("南仓")};
    tp::ClientDataSet pivot;
    // The number of warehouse groups given here must match the length of the list passed to
    // fill().
    StockPivot::createDataSet(pivot, 2);
    StockPivot::fill(pivot, answer, box);
    ASSERT_EQ(column(pivot, "P_ID"), (QStringList{"B", "A"})); // in the order first met
    // Totals are summed over the listed warehouses from quantity times cost. For B that is 2 × 10
    // + 3 × 12 = 56, and 5 × 1.5 = 7.5 at retail; for A it is 1 × 5 + 4 × 6 = 29, without the 700
    // of 外仓.
    const struct {
        const char *id, *field;
        double value;
    } expect[] = {
        {"B", "F_1_sl", 2},   {"B", "F_1_cbzj", 20}, {"B", "F_2_sl", 3}, {"B", "F_2_cb", 12}, {"B", "sl", 5},
        {"B", "cbzj", 56},    {"B", "xszj", 7.5},    {"A", "F_1_sl", 4}, {"A", "F_2_sl", 1},  {"A", "F_2_xszj", 1.5},
        {"A", "sl", 5},       {"A", "cbzj", 29},     {"A", "F_1_xsj", 1.5},
    };
    for (const auto& e : expect) EXPECT_DOUBLE_EQ(numAt(pivot, "P_ID", e.id, e.field), e.value) << e.id << " " << e.field;
    ASSERT_TRUE(pivot.Locate("P_ID", "A"));
    // A null unit in the answer reads as empty text and does not stop the line from being made.
    EXPECT_EQ(pivot.FieldByName("P_Unit").AsString(), "");
    EXPECT_EQ(pivot.FieldByName("P_Name").AsString(), QStringLiteral("品A"));

    // an answer without rows (or a failed one) leaves the pivot empty
    StockPivot::fill(pivot, tp::DataPacket(), box);
    EXPECT_TRUE(pivot.IsEmpty());
    // Emptying removes the rows but keeps the structure: 3 goods fields, 3 totals and 5 fields for
    // each of the two warehouses, 16 in all.
    EXPECT_EQ(pivot.FieldCount(), 3 + 3 + 2 * 5);
}

TEST_P(Overview, StockTabByWarehouseZeroStockTextAndCategory)
{
    auto f = open();
    EXPECT_FALSE(f->CDS_Stock->Active()) << "nothing is queried when the form opens";
    // The box that hides goods without stock is ticked by default, which is why P005 is missing
    // from the first result.
    EXPECT_TRUE(f->CheckBox1->isChecked());
    query(*f);
    // disabled P006 never shows; sold-out P005 is hidden
    EXPECT_EQ(column(*f->CDS_Stock, "P_ID"), (QStringList{"P001", "P002", "P003", "P004"}));
    tp::ClientDataSet& ds = *f->CDS_Stock;
    EXPECT_DOUBLE_EQ(numAt(ds, "P_ID", "P002", "zsl"), 80);
    // On this tab zje is the cost value: 50 × 10 + 30 × 20 = 1100. On the warehouse tab the field
    // of the same name holds the retail value.
    EXPECT_DOUBLE_EQ(numAt(ds, "P_ID", "P002", "zje"), 1100);
    EXPECT_DOUBLE_EQ(numAt(ds, "P_ID", "P002", "cb"), 13.75) << "quantity-weighted over the chosen warehouses";
    EXPECT_DOUBLE_EQ(numAt(ds, "P_ID", "P002", "xsze"), 80 * 39);
    EXPECT_DOUBLE_EQ(numAt(ds, "P_ID", "P002", "xssl"), 10);
    // Only the 5 pieces in 总仓 count; the 7 seeded in 外仓 would make it 12.
    EXPECT_DOUBLE_EQ(numAt(ds, "P_ID", "P003", "zsl"), 5) << "外仓 is not the operator's";
    ASSERT_TRUE(ds.Locate("P_ID", "P002"));
    EXPECT_EQ(ds.FieldByName("Unit_SL").AsString(), QStringLiteral("6箱8个"));
    EXPECT_EQ(ds.FieldByName("lx").AsString(), QStringLiteral("配件"));
    ASSERT_TRUE(ds.Locate("P_ID", "P001"));
    // The phone has no larger unit, so the quantity is written in its own unit: 3 in 总仓 and 1 in
    // 分仓.
    EXPECT_EQ(ds.FieldByName("Unit_SL").AsString(), QStringLiteral("4台"));

    QTest::mouseClick(f->CheckBox1, Qt::LeftButton); // unticking runs the query
    EXPECT_EQ(column(ds, "P_ID"), (QStringList{"P001", "P002", "P003", "P004", "P005"}));
    // P005 adds up to 0 pieces, so the weighted average would divide by zero; the answer is 0,
    // although its stock row carries a cost of 8.
    EXPECT_DOUBLE_EQ(numAt(ds, "P_ID", "P005", "cb"), 0) << "no quantity, no average";

    // The box for zero stock is still unticked here, yet P005 drops out, because it has no stock
    // row in 分仓 at all.
    f->AdvComboBox4->setCurrentText(QStringLiteral("分仓")); // the change runs the query
    EXPECT_EQ(column(ds, "P_ID"), (QStringList{"P001", "P002"}));
    EXPECT_DOUBLE_EQ(numAt(ds, "P_ID", "P002", "cb"), 20);

    // Both filters go back to their defaults before the text searches, so each result below
    // depends on the text alone.
    f->AdvComboBox4->setCurrentIndex(0);
    QTest::mouseClick(f->CheckBox1, Qt::LeftButton);
    const struct {
        const char* text;
        QStringList ids;
    } texts[] = {{"保护", {"P002"}}, {"690003", {"P003"}}, {"SJX", {"P004"}}, {"%", {}}};
    // The search finds goods by several kinds of text, not just by name. The lone percent sign
    // finds nothing, so it is taken as a plain character; as a wildcard it would list everything.
    for (const auto& t : texts) {
        f->AdvEdit1->setText(QString::fromUtf8(t.text));
        QTest::keyClick(f->AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(column(ds, "P_ID"), t.ids) << t.text;
    }
    // The text must go before the category is chosen, or the last search would still narrow the
    // result to nothing.
    f->AdvEdit1->clear();
    chooseCategory(*f, QStringLiteral("手机"));
    EXPECT_EQ(f->CategoryEdit[0]->text(), QStringLiteral("手机"));
    EXPECT_EQ(column(ds, "P_ID"), QStringList{"P001"});
    // Confirming the category returns the focus to the search box, so the user can type on at
    // once.
    EXPECT_EQ(f->focusWidget(), f->AdvEdit1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

TEST_P(Overview, EachTabKeepsItsOwnCategory)
{
    // The filter is set on the categories tab first and the stock tab queried afterwards; a
    // selection shared between tabs would cut the phones from the stock list.
    auto f = open(TF_KC_Stock::TabCategories);
    chooseCategory(*f, QStringLiteral("配件"));
    EXPECT_EQ(column(*f->CDS_Lbhz, "lbmc"), QStringList{"配件"});
    f->setCurrentTab(TF_KC_Stock::TabStock);
    query(*f);
    EXPECT_EQ(f->CategoryEdit[0]->text(), QStringLiteral("所有类型"));
    EXPECT_EQ(column(*f->CDS_Stock, "P_ID"), (QStringList{"P001", "P002", "P003", "P004"}));
    f->setCurrentTab(TF_KC_Stock::TabCategories);
    chooseCategory(*f, QStringLiteral("所有类型"));
    // The entry for all categories is kept as an empty code, which the query treats as no filter,
    // rather than as its caption.
    EXPECT_EQ(f->categoryOf(TF_KC_Stock::TabCategories), QString());
    EXPECT_EQ(column(*f->CDS_Lbhz, "lbmc"), (QStringList{"手机", "配件"}));
}

TEST_P(Overview, WarehouseAndCategorySums)
{
    // Zero stock and disabled goods are part of these sums, unlike on the stock tab: P006 adds 4
    // pieces and 20 of cost to 总仓, while P005 adds 0.
    auto f = open(TF_KC_Stock::TabWarehouses);
    query(*f);
    tp::ClientDataSet& w = *f->CDS_Ckhz;
    EXPECT_EQ(column(w, "w_name"), (QStringList{"分仓", "总仓"}));
    // 总仓: 3 phones at 1500, 50 cases at 10, 5 films at 2, 3 cables at 4, the sold-out and the disabled goods
    EXPECT_DOUBLE_EQ(numAt(w, "w_name", "总仓", "zsl"), 3 + 50 + 5 + 3 + 0 + 4);
    EXPECT_DOUBLE_EQ(numAt(w, "w_name", "总仓", "zcb"), 4500 + 500 + 10 + 12 + 20);
    // Here zje is quantity times retail price, not cost; the cost value of this tab is in zcb.
    EXPECT_DOUBLE_EQ(numAt(w, "w_name", "总仓", "zje"), 3 * 1999 + 50 * 39 + 5 * 15 + 3 * 25 + 4 * 30);
    // Changing the box runs the query by itself, so no click follows.
    f->AdvComboBox3->setCurrentText(QStringLiteral("分仓"));
    EXPECT_EQ(column(w, "w_name"), QStringList{"分仓"});
    // One phone at 1500 and 30 cases at 20 make 2100.
    EXPECT_DOUBLE_EQ(numAt(w, "w_name", "分仓", "zcb"), 1500 + 600);

    // categories over every warehouse of the business, 外仓 included
    f->setCurrentTab(TF_KC_Stock::TabCategories);
    query(*f);
    tp::ClientDataSet& c = *f->CDS_Lbhz;
    EXPECT_EQ(column(c, "lbbh"), (QStringList{"00000002", "00000003"}));
    // The sum of 99 pieces includes the 7 cables in 外仓, where admin doesn't work, and the 4 of the
    // disabled P006.
    EXPECT_DOUBLE_EQ(numAt(c, "lbbh", "00000003", "zsl"), 50 + 30 + 5 + 7 + 3 + 0 + 4);
    EXPECT_DOUBLE_EQ(numAt(c, "lbbh", "00000002", "zcb"), 4 * 1500);
}

TEST_P(Overview, CostColumnsFollowTheCostRight)
{
    // The hand-over comes before the form is opened, as this test looks at the columns without
    // running a query.
    nonAdmin(rights({15}));
    auto f = open();
    for (int t : {TF_KC_Stock::TabStock, TF_KC_Stock::TabWarehouses, TF_KC_Stock::TabCategories, TF_KC_Stock::TabUnits, TF_KC_Stock::TabSerials}) {
        const QStringList cols = f->grid(t)->columnFields();
        // Compared without regard to case, because the grids spell the same field differently,
        // such as Dj and dj; an exact comparison could pass while the column is there.
        for (const char* cost : {"cb", "zcb", "zje", "dj"}) EXPECT_FALSE(cols.contains(QString::fromLatin1(cost), Qt::CaseInsensitive)) << t << cost;
    }
    // The old form is destroyed before the operator changes, so the next columns come from a form
    // opened under the new rights.
    f.reset();
    nonAdmin(rights({}));
    f = open();
    // The counter-check: with every item granted the same columns must appear, or the loop above
    // would also pass for misspelt field names.
    EXPECT_TRUE(f->grid(TF_KC_Stock::TabStock)->columnFields().contains("cb"));
    EXPECT_TRUE(f->grid(TF_KC_Stock::TabUnits)->columnFields().contains("dj"));
}

TEST_P(ThreeWarehouseOverview, PivotColumnsValuesAndRight)
{
    // The counts add 3 goods columns, a group for each warehouse and the totals. With the cost
    // right a group has 5 columns and the totals 3, so three warehouses give 21. Without it each
    // group loses two and the totals one, which gives 14. Only the exact character '1' at item 15
    // grants it.
    const struct {
        const char* what;
        QString rights; // empty: admin
        const char* warehouse; // empty: every warehouse
        int columns;
    } cases[] = {
        {"admin, every warehouse", "", "", 3 + 3 * 5 + 3},
        {"item 15 is '1'", rights({}), "", 3 + 3 * 5 + 3},
        {"item 15 granted but not '1'", QString(30, u'1').replace(14, 1, u'x'), "", 3 + 3 * 3 + 2},
        {"item 15 refused", rights({15}), "", 3 + 3 * 3 + 2},
        {"string too short for item 15", QStringLiteral("1111"), "", 3 + 3 * 3 + 2},
        {"one warehouse", "", "分仓", 3 + 5 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty rights string in the table stands for admin; the other cases look up the seeded
        // clerk by their string.
        if (c.rights.isEmpty()) handOverTo(QStringLiteral("admin"), QString());
        else nonAdmin(c.rights);
        auto f = open(TF_KC_Stock::TabPivot);
        if (*c.warehouse) f->AdvComboBox1->setCurrentText(QString::fromUtf8(c.warehouse));
        else f->AdvComboBox1->setCurrentIndex(0);
        query(*f);
        EXPECT_EQ(f->grid(TF_KC_Stock::TabPivot)->columnFields().size(), c.columns);
    }

    handOverTo(QStringLiteral("admin"), QString());
    auto f = open(TF_KC_Stock::TabPivot);
    // The pivot lists goods that the stock tab leaves out, so its line count must not be compared
    // with that tab.
    query(*f);
    tp::ClientDataSet& p = *f->CDS_Kcfb;
    // disabled and sold-out goods are in the pivot
    EXPECT_EQ(column(p, "P_ID"), (QStringList{"P001", "P002", "P003", "P004", "P005", "P006"}));
    ASSERT_TRUE(p.Locate("P_ID", "P002"));
    EXPECT_DOUBLE_EQ(p.FieldByName(slot(*f, "sl", "总仓")).AsFloat(), 50);
    EXPECT_DOUBLE_EQ(p.FieldByName(slot(*f, "sl", "分仓")).AsFloat(), 30);
    EXPECT_DOUBLE_EQ(p.FieldByName(slot(*f, "cb", "分仓")).AsFloat(), 20);
    EXPECT_DOUBLE_EQ(p.FieldByName(slot(*f, "cbzj", "分仓")).AsFloat(), 600);
    EXPECT_DOUBLE_EQ(p.FieldByName(slot(*f, "xszj", "分仓")).AsFloat(), 30 * 39);
    EXPECT_DOUBLE_EQ(p.FieldByName(slot(*f, "sl", "外仓")).AsFloat(), 0) << "a warehouse without the goods defaults to 0";
    EXPECT_DOUBLE_EQ(p.FieldByName("sl").AsFloat(), 80);
    EXPECT_DOUBLE_EQ(p.FieldByName("cbzj").AsFloat(), 1100);
    EXPECT_DOUBLE_EQ(p.FieldByName("xszj").AsFloat(), 80 * 39);
    // The byte array made from the slot name is a temporary that lives until the end of this
    // statement; its pointer must not be stored for later use.
    EXPECT_DOUBLE_EQ(numAt(p, "P_ID", "P003", slot(*f, "sl", "外仓").toLatin1().constData()), 7);
    EXPECT_EQ(f->grid(TF_KC_Stock::TabPivot)->columnTitle(slot(*f, "cb", "分仓")), QStringLiteral("分仓|成本价"));
    EXPECT_EQ(f->grid(TF_KC_Stock::TabPivot)->frozenColumnFields(), (QStringList{"P_ID", "P_Name", "P_Unit"}));

    // The form stays open while the operator changes, which shows that the right is checked at
    // each query and not only on opening.
    nonAdmin(rights({13}));
    ModalScript script;
    // The script has to be set up before the call that raises the dialog, because that call
    // doesn't return until the dialog is closed. A step that didn't run shows as remaining() above
    // 0.
    script.then(notice());
    query(*f);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(p.RecordCount(), 6) << "the refused query changes nothing";
}

TEST_P(Overview, MovementStatementTab)
{
    auto f = open(TF_KC_Stock::TabMovement);
    // The start date goes back before the first bookings and is set ahead of the warehouse,
    // because the change of the box is what runs the statement here.
    f->DateTimePicker1->setDate(QDate(2025, 1, 1));
    f->AdvComboBox2->setCurrentText(QStringLiteral("分仓"));
    tp::ClientDataSet& m = *f->CDS_StockBD;
    EXPECT_DOUBLE_EQ(numAt(m, "spid", "P002", "qmsl"), 30);
    EXPECT_DOUBLE_EQ(numAt(m, "spid", "P001", "qmsl"), 1);
    // P003 has no stock in 分仓 but still has a line with 0; a missing line would give -99999.
    EXPECT_DOUBLE_EQ(numAt(m, "spid", "P003", "qmsl"), 0);
    nonAdmin(rights({14}));
    ModalScript script;
    script.then(notice());
    query(*f);
    EXPECT_EQ(script.remaining(), 0);
}

TEST_P(Overview, SerialUnitsAgeFiltersAndRight)
{
    // SN7 is booked in today so that its age is known whatever day the test runs on.
    ts->exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
                            "('DB1', 8, '调拔入库', 'P001', 1450, 1, 1, 1500, 'SN7', '蓝', '', '外仓', '%1 09:00:00', 1)")
                 .arg(today()));
    auto f = open(TF_KC_Stock::TabUnits);
    query(*f);
    tp::ClientDataSet& u = *f->CDS_Chkc;
    // the box holds every warehouse: 外仓 too
    EXPECT_EQ(column(u, "ch"), (QStringList{"SN1", "SN2", "SN3", "SN9", "SN7"}));
    EXPECT_DOUBLE_EQ(numAt(u, "ch", "SN7", "zl"), 1) << "a unit that came in today is 1 day old";
    // Both the day of entry and today count, hence the added 1.
    EXPECT_DOUBLE_EQ(numAt(u, "ch", "SN1", "zl"), QDate(2026, 1, 1).daysTo(QDate::currentDate()) + 1);
    f->AdvEdit4->setText(QStringLiteral("白"));
    QTest::keyClick(f->AdvEdit4, Qt::Key_Return);
    EXPECT_EQ(column(u, "ch"), (QStringList{"SN2", "SN3"})) << "by colour";
    // The colour is cleared before the warehouse changes; SN7 is blue, and a left-over filter on
    // white would hide it.
    f->AdvEdit4->clear();
    f->AdvComboBox5->setCurrentText(QStringLiteral("外仓"));
    EXPECT_EQ(column(u, "ch"), QStringList{"SN7"});
    // The category works together with the warehouse still chosen. No accessory there carries a
    // serial, so the list is empty.
    chooseCategory(*f, QStringLiteral("配件"));
    EXPECT_EQ(column(u, "ch"), QStringList{});

    nonAdmin(rights({12}));
    ModalScript script;
    script.then(notice());
    query(*f);
    EXPECT_EQ(script.remaining(), 0);
}

TEST_P(Overview, UnitEditChangesTheCostOfTransferredUnits)
{
    // The transfer document holds two goods: SN7, whose cost may be changed, and a P002 row of the
    // same document and kind. The second shows that an edit for all units stays within the goods.
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
             "('DB1', 8, '调拔入库', 'P001', 1450, 1, 1, 1500, 'SN7', '蓝', '', '分仓', '2026-02-01 09:00:00', 1), "
             "('DB1', 8, '调拔入库', 'P002', 10, 5, 5, 10, '', '', '', '分仓', '2026-02-01 09:00:00', 1)");
    // A serial can have several movements; T_SL>0 picks the row that still holds the unit in
    // stock, which is the one the edit changes.
    auto cell = [this](const char* ch, const char* field) {
        return num(QStringLiteral("select %1 from StockChange where ch='%2' and T_SL>0").arg(QLatin1String(field), QLatin1String(ch)));
    };
    // Selects the unit first, since editUnit() works on the current row, then sets up the dialog's
    // answers and opens it. The colour is set to 金 in each call; price and scope vary by case.
    auto edit = [](TF_KC_Stock& f, const char* serial, double price, bool all) {
        ASSERT_TRUE(f.CDS_Chkc->Locate("ch", QString::fromLatin1(serial)));
        ModalScript script;
        script.then([price, all](QWidget* w) {
            auto* d = qobject_cast<TF_xgxx*>(w);
            if (!d) return false;
            d->AdvComboBox_ys->setCurrentText(QStringLiteral("金"));
            d->AdvEdit_dj->setValue(price);
            d->CheckBox_all->setChecked(all);
            ModalScript::click(d->Button_save);
            return true;
        });
        f.editUnit();
        EXPECT_EQ(script.remaining(), 0);
    };
    auto f = open(TF_KC_Stock::TabUnits);
    query(*f);

    // SN1 did not come in by transfer, so its selling price changes to 1400 while its cost stays
    // at 1500.
    edit(*f, "SN1", 1400, false); // a unit that came in otherwise: the price only
    EXPECT_DOUBLE_EQ(cell("SN1", "dj"), 1400);
    EXPECT_DOUBLE_EQ(cell("SN1", "cb"), 1500);
    EXPECT_EQ(f->CDS_Chkc->FieldByName("ch").AsString(), QStringLiteral("SN1")) << "the same unit is current again";

    // A row of kind 8, a transfer in, takes the entered price as its cost as well.
    edit(*f, "SN7", 1600, false); // transferred in: price and cost
    EXPECT_DOUBLE_EQ(cell("SN7", "dj"), 1600);
    EXPECT_DOUBLE_EQ(cell("SN7", "cb"), 1600);
    EXPECT_EQ(one("select ys from StockChange where ch='SN7'").toString(), QStringLiteral("金"));

    // With the box ticked the price reaches all five units. The cost follows only on rows of kind
    // 8, so SN7 goes to 1700 and SN2 stays at 1500.
    edit(*f, "SN7", 1700, true); // from a transferred unit, every unit of the goods; costs of its transferred-in rows
    for (const char* ch : {"SN1", "SN2", "SN3", "SN9", "SN7"}) EXPECT_DOUBLE_EQ(cell(ch, "dj"), 1700) << ch;
    EXPECT_DOUBLE_EQ(cell("SN7", "cb"), 1700);
    EXPECT_DOUBLE_EQ(cell("SN2", "cb"), 1500) << "a unit of another kind keeps its cost";
    EXPECT_DOUBLE_EQ(num("select cb from StockChange where id='DB1' and P_ID='P002'"), 10) << "other goods untouched";
    EXPECT_EQ(f->CDS_Chkc->FieldByName("ch").AsString(), QStringLiteral("SN7"));

    // Whether costs change depends on the unit the edit starts from. SN2 is not a transferred
    // unit, so SN7 gets the new price of 1800 but keeps its cost of 1700.
    edit(*f, "SN2", 1800, true); // from a unit of another kind: no cost changes
    EXPECT_DOUBLE_EQ(cell("SN7", "cb"), 1700);
    EXPECT_DOUBLE_EQ(cell("SN7", "dj"), 1800);

    nonAdmin(rights({17}));
    ModalScript script;
    script.then(notice());
    f->editUnit();
    EXPECT_EQ(script.remaining(), 0);
}

TEST_P(Overview, SerialMovementsAndTheirDocuments)
{
    // Both recorders must exist before the double click: one collects messages, the other the
    // print jobs, so the document can be examined without a printer.
    tp::MessageRecorder rec;
    printtest::JobRecorder jobs;
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl, U_Name, InvoiceNO) values "
             "('BS9', 9, '商品报损', 'P001', 1500, -1, 0, 1500, 'SN9', '分仓', '2026-03-01 10:00:00', 1, 'admin', '')");
    auto f = open(TF_KC_Stock::TabSerials);
    query(*f);
    // The expected number is counted on the server, so it stays right when the seed data grows.
    EXPECT_EQ(f->CDS_Chbd->RecordCount(), int(num("select count(*) from StockChange"))) << "an empty box lists every movement";
    // The blanks around the serial must be dropped before the search, or nothing would match.
    f->AdvEdit5->setText(QStringLiteral(" SN9 "));
    QTest::keyClick(f->AdvEdit5, Qt::Key_Return);
    EXPECT_EQ(column(*f->CDS_Chbd, "id"), (QStringList{"QC1", "BS9"}));
    // a double click shows the clicked movement's document, never the unit edit of tab 5
    f->CDS_Chbd->Last();
    DBGridEh* g = f->grid(TF_KC_Stock::TabSerials);
    // Row 1 is the second movement, BS9. The column is looked up by field name, so the test
    // doesn't depend on the column order.
    const QModelIndex at = g->model()->index(1, g->logicalColumn("id"));
    g->setCurrentIndex(at);
    emit g->doubleClicked(at);
    // An assertion rather than an expectation, since the next line reads from the recorded job.
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_EQ(jobs.var("单号"), "BS9");
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();

    handOverTo(QStringLiteral("op-3.34"));
    ModalScript script;
    script.then(notice());
    query(*f);
    EXPECT_EQ(script.remaining(), 0);
}

TEST_P(Overview, CostChangeRecordedAndReadBack)
{
    auto f = open();
    // The warehouse box still shows all warehouses. A cost belongs to one goods in one warehouse,
    // so the change is refused and the focus goes to the box where the choice is missing.
    query(*f);
    f->CDS_Stock->Locate("P_ID", "P002");
    f->changeCost();
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("请先选择仓库名称！"));
    EXPECT_EQ(f->focusWidget(), f->AdvComboBox4);

    f->AdvComboBox4->setCurrentText(QStringLiteral("总仓"));
    // Choosing the warehouse has run the query again, so the earlier position is gone and the
    // goods must be found anew.
    ASSERT_TRUE(f->CDS_Stock->Locate("P_ID", "P002"));
    // Remembered to check that the refresh after the change returns to the same line.
    const int row = f->CDS_Stock->RecNo();
    {
        ModalScript script;
        script.then([](QWidget* w) {
            auto* d = qobject_cast<TF_ChangeCB*>(w);
            if (!d) return false;
            EXPECT_EQ(d->Label_ck->text(), QStringLiteral("总仓"));
            // The dialog starts from the cost in the chosen warehouse, 10, and not from the
            // average of 13.75 over both.
            EXPECT_EQ(d->Label_cb->text(), QStringLiteral("10.00元"));
            EXPECT_DOUBLE_EQ(d->AdvEdit1->value(), 10);
            d->AdvEdit1->setText(QStringLiteral("12.5"));
            QTest::keyClick(d->AdvEdit1, Qt::Key_Return); // Enter confirms
            return true;
        });
        QTest::keyClick(f.get(), Qt::Key_F7);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_DOUBLE_EQ(num("select Part_CB from Stock where P_ID='P002' and W_Name='总仓'"), 12.5);
    // The same goods in the other warehouse keeps its cost of 20.
    EXPECT_DOUBLE_EQ(num("select Part_CB from Stock where P_ID='P002' and W_Name='分仓'"), 20);
    // One record keeps the old cost, the new cost, the quantity in stock at that moment and the
    // operator, so the change can be traced.
    EXPECT_DOUBLE_EQ(num("select y_cb from CB_Change where p_id='P002'"), 10);
    EXPECT_DOUBLE_EQ(num("select h_cb from CB_Change where p_id='P002'"), 12.5);
    EXPECT_DOUBLE_EQ(num("select sl from CB_Change where p_id='P002'"), 50);
    EXPECT_EQ(one("select U_Name from CB_Change where p_id='P002'").toString(), QStringLiteral("admin"));
    EXPECT_EQ(f->CDS_Stock->RecNo(), row);
    EXPECT_DOUBLE_EQ(f->CDS_Stock->FieldByName("cb").AsFloat(), 12.5) << "read back by the query";

    // the stock row went meanwhile: the server's message, nothing changes on the form
    ts->execDirect("delete from Stock where P_ID='P004' and W_Name='总仓'");
    // The form still lists P004, because no query has run since the row was deleted on the server;
    // that is how the change meets a row that no longer exists.
    ASSERT_TRUE(f->CDS_Stock->Locate("P_ID", "P004"));
    {
        ModalScript script;
        script.then([](QWidget* w) {
            auto* d = qobject_cast<TF_ChangeCB*>(w);
            if (d) ModalScript::click(d->BitBtn1);
            return d != nullptr;
        });
        f->changeCost();
    }
    EXPECT_TRUE(boxes.last().request.text.startsWith(QStringLiteral("服务器返回提示："))) << boxes.last().request.text.toStdString();
    EXPECT_EQ(f->CDS_Stock->FieldByName("P_ID").AsString(), QStringLiteral("P004"));
    // The failed attempt leaves no record of its own: the count is still the one from P002.
    EXPECT_EQ(num("select count(*) from CB_Change"), 1);

    // the button works on tab 0 only; the right is asked first
    f->setCurrentTab(TF_KC_Stock::TabWarehouses);
    EXPECT_FALSE(f->SpeedButton_cb->isEnabled());
    f->setCurrentTab(TF_KC_Stock::TabStock);
    EXPECT_TRUE(f->SpeedButton_cb->isEnabled());
    handOverTo(QStringLiteral("op-6.5"));
    ModalScript script;
    script.then(notice());
    // The notice comes up although the dialog could have opened for the current row, so the right
    // is asked before anything else.
    f->changeCost();
    EXPECT_EQ(script.remaining(), 0);
}

TEST_P(Overview, NegativeCostIsRefusedInTheDialog)
{
    // The dialog is used without being shown: fill() and confirm() are called directly, and a
    // result of 0 means that it wasn't accepted.
    TF_ChangeCB d;
    d.fill("P002", "保护壳", "总仓", 10);
    d.AdvEdit1->setText("-1");
    d.confirm();
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("请输入正确的成本均价！"));
}

TEST_P(Overview, DistributionWindowFiguresAndCostRight)
{
    const QDate t = QDate::currentDate();
    // Early in a month or year these dates coincide with today. The expected figures are therefore
    // computed with the same comparisons instead of being written down.
    const QDate monthStart(t.year(), t.month(), 1), yearStart(t.year(), 1, 1);
    // sales and returns of P002 (cost 10): today, earlier this month, earlier this year, last year
    struct Sale {
        QDate day;
        int zt;
        double sl, dj;
    };
    // Kind 4 is a sale and kind 5 a return, whose quantity is negative and so lowers all three
    // figures. The sale of last year must not appear in any period.
    const QList<Sale> sales{{t, 4, 2, 39}, {t, 5, -1, 39}, {monthStart, 4, 3, 35}, {yearStart, 4, 4, 30}, {t.addYears(-1), 4, 9, 30}};
    QStringList values;
    for (const Sale& s : sales)
        values << QStringLiteral("('S', %1, 'x', 'P002', %2, %3, 0, 10, %3, '', '分仓', '%4 10:00:00', 1)")
                      .arg(s.zt)
                      .arg(s.dj)
                      .arg(s.sl)
                      .arg(s.day.toString("yyyy-MM-dd"));
    // The quantity fills both sl and Unit_SL, because arg() replaces each occurrence of the same
    // marker.
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, Unit_SL, ch, W_Name, Date_Time, dzl) values " + values.join(", "));
    double d[3][3] = {}; // day, month, year × quantity, amount, profit
    for (const Sale& s : sales) {
        const bool in[3] = {s.day == t, s.day >= monthStart && s.day <= t, s.day >= yearStart && s.day <= t};
        // On a day after the 1st, in a month after January, today gives 1 piece, 39 of sales and
        // 29 of profit; the month 4, 144 and 104; the year 8, 264 and 184. Profit is price less
        // the cost of 10, times the quantity.
        for (int p = 0; p < 3; ++p)
            if (in[p]) d[p][0] += s.sl, d[p][1] += s.dj * s.sl, d[p][2] += (s.dj - 10) * s.sl;
    }
    // Read from the server after the sales were inserted, so the expectation doesn't rest on how
    // those movements affect the stock.
    const double stockQty = num("select sum(Part_SL) from Stock where P_ID='P002'");
    // The figures are a list of captions and texts, not fields. A missing caption gives a question
    // mark, which shows in the failure message as a missing line instead of a wrong figure.
    auto value = [](TF_KC_FB& w, const char* caption) {
        return w.CDS_Tj->Locate("xm", QString::fromUtf8(caption)) ? w.CDS_Tj->FieldByName("sz").AsString() : QStringLiteral("?");
    };
    auto money = [](double v) { return QStringLiteral("￥") + QString::number(v, 'f', 2); };
    {
        TF_KC_FB w;
        w.OpenDate("P002", "保护壳");
        EXPECT_EQ(column(*w.CDS_Kc, "w_name"), (QStringList{"分仓", "总仓"}));
        EXPECT_DOUBLE_EQ(numAt(*w.CDS_Kc, "w_name", "分仓", "kcje"), num("select Part_SL*Part_CB from Stock where P_ID='P002' and W_Name='分仓'"));
        // Quantity, amount and profit for three periods make 9 lines; the stock quantity and the
        // stock value make 11.
        EXPECT_EQ(w.CDS_Tj->RecordCount(), 11);
        EXPECT_EQ(value(w, "本日销售数量："), QString::number(d[0][0]));
        EXPECT_EQ(value(w, "本日销售总额："), money(d[0][1]));
        EXPECT_EQ(value(w, "本日销售利润："), money(d[0][2]));
        EXPECT_EQ(value(w, "本月销售数量："), QString::number(d[1][0]));
        EXPECT_EQ(value(w, "本月销售利润："), money(d[1][2]));
        EXPECT_EQ(value(w, "本年销售总额："), money(d[2][1]));
        EXPECT_EQ(value(w, "库存总数量："), QString::number(stockQty));
        EXPECT_EQ(value(w, "库存总金额："), money(num("select sum(Part_SL*Part_CB) from Stock where P_ID='P002'")));
    }
    nonAdmin(rights({25}));
    TF_KC_FB w;
    w.OpenDate("P002", "保护壳");
    // Without item 25 the cost fields remain but hold 0, and what is derived from them becomes 0
    // too. Quantities and sales amounts are still real.
    EXPECT_DOUBLE_EQ(numAt(*w.CDS_Kc, "w_name", "分仓", "Part_CB"), 0);
    EXPECT_DOUBLE_EQ(numAt(*w.CDS_Kc, "w_name", "总仓", "kcje"), 0);
    EXPECT_GT(numAt(*w.CDS_Kc, "w_name", "总仓", "Part_SL"), 0);
    for (const char* c : {"本日销售利润：", "本月销售利润：", "本年销售利润：", "库存总金额："}) EXPECT_EQ(value(w, c), QStringLiteral("￥0.00")) << c;
    EXPECT_EQ(value(w, "本年销售总额："), money(d[2][1])) << "sales totals still show";
    EXPECT_EQ(value(w, "库存总数量："), QString::number(stockQty));
}

TEST_P(Overview, SerialListOldestFirstInTheOpenersWarehouses)
{
    // SN0 is older than the other phones and must come first although it is inserted last. SN6 is
    // just as old but lies in 外仓, so it must not be listed for this operator.
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) values "
             "('QC0', 1, '期初建账', 'P001', 1400, 1, 1, 1400, 'SN0', '总仓', '2025-06-01 00:00:00', 1), "
             "('QC6', 1, '期初建账', 'P001', 1400, 1, 1, 1400, 'SN6', '外仓', '2025-06-01 00:00:00', 1)");
    auto f = open();
    query(*f);
    ASSERT_TRUE(f->CDS_Stock->Locate("P_ID", "P001"));
    {
        ModalScript script;
        script.then([](QWidget* w) {
            auto* b = qobject_cast<TF_Batch*>(w);
            if (!b) return false;
            EXPECT_EQ(b->Label_ck->text(), QStringLiteral("所有仓库"));
            EXPECT_EQ(column(*b->CDS_Batch, "ch"), (QStringList{"SN0", "SN1", "SN2", "SN3", "SN9"}));
            EXPECT_TRUE(b->DBGridEh1->columnFields().contains("Dj"));
            ModalScript::click(b->BitBtn_tc);
            return true;
        });
        QTest::keyClick(f.get(), Qt::Key_F5);
        EXPECT_EQ(script.remaining(), 0);
    }
    nonAdmin(rights({15}));
    TF_Batch b;
    // Opened directly for one warehouse: SN9, which lies in 分仓, drops out. The last argument is
    // the list of warehouses the opener may see.
    b.OpenDate("P001", "手机", "总仓", {"总仓"});
    EXPECT_EQ(column(*b.CDS_Batch, "ch"), (QStringList{"SN0", "SN1", "SN2", "SN3"}));
    EXPECT_FALSE(b.DBGridEh1->columnFields().contains("Dj"));
    EXPECT_FALSE(b.DBGridEh1->columnFields().contains("je"));

    nonAdmin(rights({20}));
    ModalScript script;
    script.then(notice());
    // The form was opened by admin and has a current goods, so only the right of the new operator
    // can stop the list.
    f->showSerials();
    EXPECT_EQ(script.remaining(), 0);
}

TEST_P(Overview, DetailAndDistributionOpenForTheCurrentGoods)
{
    auto f = open(TF_KC_Stock::TabPivot);
    f->AdvComboBox1->setCurrentText(QStringLiteral("分仓"));
    // No query button is pressed: choosing the warehouse has already filled the pivot.
    ASSERT_TRUE(f->CDS_Kcfb->Locate("P_ID", "P002"));
    {
        ModalScript script;
        script.then([](QWidget* w) {
            auto* d = qobject_cast<TF_KC_MX*>(w);
            if (!d) return false;
            EXPECT_EQ(d->P_ID, QStringLiteral("P002"));
            EXPECT_EQ(d->AdvComboBox_ck->currentText(), QStringLiteral("分仓")) << "the tab's warehouse position";
            EXPECT_EQ(d->Label_spmc->text(), QStringLiteral("保护壳"));
            // The detail shows the stock of the warehouse it was opened for, 30, and not the 80 of
            // both.
            EXPECT_EQ(d->Label_kcsl->text(), QStringLiteral("30"));
            ModalScript::click(d->SpeedButton13);
            return true;
        });
        QTest::keyClick(f.get(), Qt::Key_F4);
        EXPECT_EQ(script.remaining(), 0);
    }
    {
        ModalScript script;
        script.then([](QWidget* w) {
            auto* d = qobject_cast<TF_KC_FB*>(w);
            if (!d) return false;
            EXPECT_EQ(d->Label_spmc->text(), QStringLiteral("保护壳"));
            EXPECT_EQ(d->CDS_Tj->RecordCount(), 11);
            d->reject();
            return true;
        });
        QTest::keyClick(f.get(), Qt::Key_F6);
        EXPECT_EQ(script.remaining(), 0);
    }
    // tabs without goods rows open nothing; a refused detail right shows the notice first
    f->setCurrentTab(TF_KC_Stock::TabWarehouses);
    // No script is waiting here, as no dialog is expected; the sums by warehouse have no goods to
    // open the window for.
    f->showDistribution();
    nonAdmin(rights({19}));
    ModalScript script;
    script.then(notice());
    // Still on the warehouse tab: the notice appears even without a current goods, so the right is
    // asked before the goods is looked for.
    f->showDetail();
    EXPECT_EQ(script.remaining(), 0);
}

TEST_P(Overview, DisableGoodsAfterTheQuestion)
{
    auto f = open();
    query(*f);
    ASSERT_TRUE(f->CDS_Stock->Locate("P_ID", "P003"));
    // The answer is set before the call, because the question is asked and answered inside it.
    boxes.answerNo();
    f->disableGoods();
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("是否要禁用该商品信息?\n禁用后的商品可以在商品设置中修改。"));
    EXPECT_EQ(num("select P_StopUse from PartBasic where P_ID='P003'"), 0);
    boxes.answerYes();
    // The refusal has left P003 as the current row, so the second call needs no new search.
    f->disableGoods();
    EXPECT_EQ(num("select P_StopUse from PartBasic where P_ID='P003'"), 1);
    // The list is read again after the change, and disabled goods drop out of it.
    EXPECT_FALSE(column(*f->CDS_Stock, "P_ID").contains("P003"));
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(Overview, ExportAndPrintNeedTheOutputRight)
{
    auto f = open();
    query(*f);
    handOverTo(QStringLiteral("op-6.4"));
    ModalScript script;
    // Two steps, one for each key: export and print each ask for the right on their own.
    script.then(notice()).then(notice());
    QTest::keyClick(f.get(), Qt::Key_F2);
    QTest::keyClick(f.get(), Qt::Key_F3);
    EXPECT_EQ(script.remaining(), 0);
}

TEST_P(Overview, LayoutsPerOperatorWithTheNameEscaped)
{
    QTemporaryDir dir;
    // The setting is shared by the whole process, so the old value is kept and put back at the
    // end. It must point to the temporary folder before a form opens, or layouts of other tests
    // would be read and overwritten.
    const QByteArray settings = qgetenv("TP_SETTINGS_DIR");
    qputenv("TP_SETTINGS_DIR", dir.path().toLocal8Bit());
    handOverTo(QStringLiteral("张]三"));
    {
        auto f = open();
        f->grid(TF_KC_Stock::TabStock)->setColumnVisible("P_Tm", false);
        f->grid(TF_KC_Stock::TabMovement)->setColumnVisible("qcje", false);
        // Closing the form is what writes the layouts; the file is read only after this block.
        f->close();
    }
    const tp::IniFile ini(dir.filePath("Grid.ini"));
    // The operator's name is part of the section name, so its bracket is stored as %5D.
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("F_KC_Stock张%5D三")));
    // The statement grid is stored in the section without a name, shared by the operators, while
    // the stock grid must not appear there.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("F_KC_Stock"), QStringLiteral("DBGridEh3.Columns")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("F_KC_Stock"), QStringLiteral("DBGridEh1.Columns")));
    {
        auto f = open();
        EXPECT_FALSE(f->grid(TF_KC_Stock::TabStock)->isColumnVisible("P_Tm"));
        EXPECT_FALSE(f->grid(TF_KC_Stock::TabMovement)->isColumnVisible("qcje"));
    }
    handOverTo(QStringLiteral("李四"));
    {
        auto f = open();
        EXPECT_TRUE(f->grid(TF_KC_Stock::TabStock)->isColumnVisible("P_Tm")) << "another operator has his own layout";
        EXPECT_FALSE(f->grid(TF_KC_Stock::TabMovement)->isColumnVisible("qcje")) << "the statement's layout is shared";
    }
    qputenv("TP_SETTINGS_DIR", settings);
}

namespace {

// The overview as the main window opens it: registered with the module's forms, docked by name.
struct RegisteredOverview {
    TF_KC_Stock* form = nullptr;
    // Opens the form by its registered name and finds the widget again by its form name. If that
    // fails, form stays null, so callers have to check it before use.
    RegisteredOverview()
    {
        EXPECT_TRUE(FormRegistry::open(tp::forms::TF_KC_Stock));
        QCoreApplication::processEvents();
        form = qobject_cast<TF_KC_Stock*>(U_Public::FindFormWidget(QStringLiteral("F_KC_Stock")));
    }
    // Deleting the form also removes it from where it is docked, so a later test starts with a new
    // one.
    ~RegisteredOverview() { delete form; }
};

// The overview with the module's forms registered at start-up.
class DockedOverview : public Overview {
protected:
    void registerForms() override { registerInventoryForms(); }
};

// The titles as the grid shows them, in display order.
QStringList shownTitles(const DBGridEh& g)
{
    // Goes by the position on screen and translates it to the model's column, because columns can
    // be moved without changing the model. Hidden ones are left out.
    QStringList out;
    const QHeaderView* h = g.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (!h->isSectionHidden(l)) out << g.model()->headerData(l, Qt::Horizontal).toString();
    }
    return out;
}

QString shownText(const DBGridEh& g, int row, const char* field)
{
    // Takes the text that the grid displays, so rounding and decimals are tested, not the stored
    // number.
    return g.model()->data(g.model()->index(row, g.logicalColumn(QString::fromLatin1(field)))).toString();
}

} // namespace

// Nine movements (the row count at which the detail's footer flipped its scroll bar for ever): the
// detail opens from the stock tab's "查看明细", as large as its columns ask within the screen,
// showing amounts with two decimals and a long serial whole.
TEST_P(DockedOverview, DetailOfNineMovementsOpensFromTheStockTab)
{
    // the detail lists today's movements when it opens
    const QString now = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The seconds run from 0 to 8, which fixes the order and makes the row with the long serial
    // the first. The price has four decimals, so 33.3333 must be shown as 33.33, while the sum of
    // nine, 299.9997, must give 300.00 and not 299.97.
    for (int i = 0; i < 9; ++i)
        ts->exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) values "
                                "('XS%1', 4, '销售单', 'P002', 33.3333, 1, 0, 10, '%2', '总仓', '%3 10:00:0%1', 1)")
                     .arg(i)
                     .arg(i == 0 ? QStringLiteral("861234560012345") : QString())
                     .arg(now));
    RegisteredOverview o;
    ASSERT_NE(o.form, nullptr);
    o.form->setCurrentTab(TF_KC_Stock::TabStock);
    query(*o.form);
    ASSERT_TRUE(o.form->CDS_Stock->Locate("P_ID", "P002"));
    bool seen = false;
    ModalScript script;
    script.then([&seen](QWidget* w) {
        auto* d = qobject_cast<TF_KC_MX*>(w);
        if (!d) return false;
        seen = true;
        // A fixed number of rounds lets pending layout work finish. Waiting for the queue to
        // become empty could go on for ever if the layout kept triggering itself.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        DBGridEh& g = *d->grid(0);
        EXPECT_EQ(g.model()->rowCount(), 9);
        EXPECT_EQ(shownText(g, 0, "sj"), QStringLiteral("33.33"));
        EXPECT_EQ(shownText(g, 0, "zje"), QStringLiteral("33.33"));
        EXPECT_EQ(shownText(g, 0, "csl"), QStringLiteral("1"));
        EXPECT_EQ(g.footerText(QStringLiteral("zje")), QStringLiteral("300.00"));
        EXPECT_EQ(g.footerText(QStringLiteral("csl")), QStringLiteral("9"));
        const QString serial = shownText(g, 0, "ch");
        EXPECT_EQ(serial, QStringLiteral("861234560012345"));
        // The serial must fit with 6 pixels to spare, or the cell would cut it off.
        EXPECT_LT(g.fontMetrics().horizontalAdvance(serial) + 6, g.columnWidth(g.logicalColumn(QStringLiteral("ch"))));
        // as wide as its shown columns, or the whole screen; every movement in sight
        int columns = 0;
        // Only visible columns are added up, and the window is measured against the smaller of
        // this sum and the screen, so the test also holds on a small display.
        for (const QString& f : g.visibleColumnFields()) columns += g.fieldColumnWidth(f);
        const QSize screen = d->screen()->availableGeometry().size();
        EXPECT_GE(d->width(), std::min(columns, screen.width()));
        EXPECT_GE(d->height(), std::min(600, screen.height()));
        EXPECT_EQ(g.verticalScrollBar()->maximum(), 0) << "all nine rows shown";
        ModalScript::click(d->SpeedButton13);
        return true;
    });
    QTest::keyClick(o.form, Qt::Key_F4);
    EXPECT_TRUE(seen);
    EXPECT_EQ(script.remaining(), 0);
}

// The pivot as built when the window opens, then by a query: the goods, one group per warehouse of
// the box, the totals last; costs and prices with two decimals, quantities as counted.
TEST_P(DockedOverview, PivotShowsEachWarehouseThenTheTotals)
{
    RegisteredOverview o;
    ASSERT_NE(o.form, nullptr);
    o.form->setCurrentTab(TF_KC_Stock::TabPivot);
    query(*o.form);
    QCoreApplication::processEvents();
    DBGridEh& g = *o.form->grid(TF_KC_Stock::TabPivot);
    QStringList want{"商品信息|商品编码", "商品信息|商品名称", "商品信息|单位"};
    QStringList box; // the operator's warehouses as the box lists them, after 所有仓库
    // Starts at 1 to leave out the entry for all warehouses. The names are compared as sets, since
    // their order is whatever the box has; the expected titles then follow that same order.
    for (int i = 1; i < o.form->AdvComboBox1->count(); ++i) box << o.form->AdvComboBox1->itemText(i);
    EXPECT_EQ(QSet<QString>(box.begin(), box.end()), (QSet<QString>{"总仓", "分仓"}));
    for (const QString& w : box)
        for (const char* t : {"数量", "成本价", "成本总额", "销售价", "销售总值"})
            want << w + QLatin1Char('|') + QString::fromUtf8(t);
    want << QStringLiteral("合计|总数量") << QStringLiteral("合计|成本总额") << QStringLiteral("合计|销售总值");
    EXPECT_EQ(shownTitles(g), want);
    ASSERT_TRUE(o.form->CDS_Kcfb->Locate("P_ID", "P002"));
    // Record numbers count from 1 and grid rows from 0.
    const int row = o.form->CDS_Kcfb->RecNo() - 1;
    EXPECT_EQ(shownText(g, row, slot(*o.form, "sl", "总仓").toLatin1().constData()), QStringLiteral("50"));
    EXPECT_EQ(shownText(g, row, slot(*o.form, "cb", "总仓").toLatin1().constData()), QStringLiteral("10.00"));
    EXPECT_EQ(shownText(g, row, slot(*o.form, "cbzj", "分仓").toLatin1().constData()), QStringLiteral("600.00"));
    // 80 pieces at 39 over both warehouses.
    EXPECT_EQ(shownText(g, row, "xszj"), QStringLiteral("3120.00"));
    EXPECT_FALSE(g.footerText(QStringLiteral("sl")).contains(QLatin1Char('.'))) << "a count of units";
    EXPECT_TRUE(g.footerText(QStringLiteral("cbzj")).endsWith(QStringLiteral(".00")));

    // one warehouse chosen, then every one again: still in box order with the totals last
    o.form->AdvComboBox1->setCurrentText(QStringLiteral("分仓"));
    query(*o.form);
    // Position 3 is the first column after the three goods columns; with one warehouse chosen, its
    // group must begin there.
    EXPECT_EQ(shownTitles(g).mid(3, 1), QStringList{QStringLiteral("分仓|数量")});
    EXPECT_EQ(shownTitles(g).last(), QStringLiteral("合计|销售总值"));
    o.form->AdvComboBox1->setCurrentIndex(0);
    query(*o.form);
    // Columns taken away for the single warehouse must come back in their old places, not behind
    // the totals.
    EXPECT_EQ(shownTitles(g), want);
}

// Each fixture needs its own line; without it the parameterised tests of that fixture would not
// run on any engine.
INSTANTIATE_TEST_SUITE_P(Engines, Overview, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, ThreeWarehouseOverview, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, DockedOverview, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

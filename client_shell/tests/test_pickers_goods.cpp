// The three goods pickers against a server in the test process, on a small ledger posted through
// the server's own methods: what they list, which units they offer, how the dialog is set up and
// which lines come back.
#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_SelectPrice.h"
#include "client_shell/F_SelectSP.h"
#include "client_shell/F_SelectSP1.h"
#include "client_shell/F_SelectSPck.h"
#include "client_shell/F_Temp_SL1.h"
#include "client_shell/F_Temp_SL2.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "server_access/MsgService.h"
#include "client_shell/widgets/PickerSupport.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/IniFile.h"
#include "../../app_server/tests/test_postings_fixture.h" // the posting tests' shop and packet builders
#include "test_server_session.h"
#include "test_shell_support.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace U_Public;
using shelltest::ModalScript;

namespace {

// These have to match the warehouse names written out in the SQL of SetUp(), or the units S8 and
// S9 inserted there would belong to another warehouse.
const QString A = QStringLiteral("仓库A"), B = QStringLiteral("仓库B");

// Reads one field of each record as text, in the order of the data set. It moves the cursor and
// leaves it behind the last record, so a caller that needs a current record has to call First(),
// Last() or Locate() afterwards.
QStringList column(tp::ClientDataSet& ds, const char* field)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(field).AsString();
    return out;
}

// A copy of what a unit dialog showed, taken while it was open, so that the checks can run after
// Choose() has returned and do not depend on the dialog still being there.
struct Seen {
    QStringList units;         // serial numbers offered, in list order
    QList<double> unitPrices;
    QString price, discount, quantity, note;
    // The flags start at the opposite of what the loan test expects for the locks, the menu and
    // the price column, so a dialog that was never looked at cannot pass there.
    bool priceLocked = false, discountLocked = false, menuEnabled = true, unitsShown = true, priceColumn = true;
    QStringList menu;
};

// Copies the dialog's state without changing its values, but both walks move the cursor of the
// unit data set to the end. A script that wants to tick a unit after this has to Locate() it
// first.
Seen look(TF_Temp_SL2* d)
{
    Seen s;
    tp::ClientDataSet& u = *d->ClientDataSet1;
    s.units = column(u, "ch");
    for (u.First(); !u.Eof(); u.Next()) s.unitPrices << u.FieldByName("dj").AsFloat();
    s.price = d->AdvEdit2->text();
    s.discount = d->AdvEdit1->text();
    s.quantity = d->AdvEdit3->text();
    s.note = d->Label7->text();
    s.priceLocked = d->AdvEdit2->isReadOnly();
    s.discountLocked = d->AdvEdit1->isReadOnly();
    // isHidden() is true only for a button hidden itself. isVisible() would also turn false when a
    // parent is not showing, and the menu would then seem to be switched off.
    s.menuEnabled = d->SpeedButton10->isEnabled() && !d->SpeedButton10->isHidden();
    s.unitsShown = d->unitsShown();
    s.priceColumn = d->DBGridEh1->isColumnVisible("dj");
    for (QAction* a : d->PopupMenu1->actions()) s.menu << a->text();
    return s;
}

// Selects the goods in the picker's current list.
void current(TGoodsPicker& p, const QString& pid) { ASSERT_TRUE(p.currentDataSet()->Locate("P_ID", pid)) << pid.toStdString(); }

// Each test gets a newly built shop with the same ledger, once per database engine. The expected
// serial numbers, prices and their order in the tests all follow from the postings in SetUp(), so
// a change there has to be traced through every test.
class GoodsPickers : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        // The session and the form registry outlive a single test, so both are reset before
        // anything else. A dialog registered earlier would otherwise enable the button that the
        // incoming tests expect to be disabled.
        shelltest::resetSession();
        shelltest::clearRegistry();
        shop = std::make_unique<pt::Shop>(GetParam());
        shelltest::connectAsAdmin(shop->ts);
        U_Name = "admin";
        auto& ts = shop->ts;
        // The prices all differ, so a test can tell from the number alone which one was used. The
        // second trade price has five decimals on purpose: it is displayed as 1700.12 but chosen
        // as 1700.1235, which separates the rounding for display from the rounding of the stored
        // price.
        ts.exec("update PartBasic set P_TradePrice1=1800, P_TradePrice2=1700.12345, P_TradePrice3=1600, P_PurchasePrice1=900, "
                "P_PurchasePrice2=950, P_PurchasePrice3=980, Lately_PurchasePrice=1000, p_gn='[拍照]', P_Specifications='00000002', "
                "P_NameShort='sj' where P_ID='P001'");
        ts.exec("update PartBasic set P_Specifications='00000003', Lately_PurchasePrice=20 where P_ID='P002'");
        // P004 is in no expected list because of its P_StopUse flag. P005 has a percent sign in
        // its name for the search test, and is listed in sale mode although nothing here brings it
        // into stock.
        ts.exec("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP, P_StopUse, P_RetailPrice) values "
                "('P004', '停用手机', '台', 0, 1, 100), ('P005', '50%折扣卡', '张', 1, 0, 5)");
        // The child numbers are the values that P_Specifications received above, which ties P001
        // to the first category and P002 to the second.
        ts.exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                "('00000001', '00000002', '手机', 0, 0), ('00000001', '00000003', '配件', 0, 0)");

        // units: S1..S4 into A, S5, S6 into B; sales of S1, S2, S3; S1 comes back; S5 moves to A;
        // S7 is a gain; S4 goes out on loan and comes back.
        auto ok = [](const pt::Answer& a) { ASSERT_EQ(a.status, 0) << a.msg.toStdString(); };
        // The postings build on each other, so their order matters: a unit is bought before it is
        // sold, and sold before it comes back. The document total is four units at 1000 plus ten
        // pieces at 20, which makes 4200.
        ok(shop->post("Save_cgjh", {pt::line("P001", "S1", 1000, 1), pt::line("P001", "S2", 1000, 1), pt::line("P001", "S3", 1000, 1),
                                    pt::line("P001", "S4", 1000, 1), pt::line("P002", "", 20, 10)},
                      pt::head("G001", A, 4200, 4200)));
        ok(shop->post("Save_cgjh", {pt::line("P001", "S5", 1000, 1), pt::line("P001", "S6", 1000, 1)}, pt::head("G001", B, 2000, 2000)));
        // Three sales at three prices. S3 is sold last, so 1550 is the latest sale price that the
        // price tests expect, and S3 comes before S2 in the list of units to return.
        ok(shop->post("Save_PfXs", {pt::line("P001", "S1", 1500, 1)}, pt::head("K001", A, 1500, 1500)));
        ok(shop->post("Save_PfXs", {pt::line("P001", "S2", 1600, 1)}, pt::head("K002", A, 1600, 1600)));
        ok(shop->post("Save_PfXs", {pt::line("P001", "S3", 1550, 1)}, pt::head("K001", A, 1550, 1550)));
        // Puts S1 back into warehouse A. It therefore counts as stock in sale mode, and return
        // mode no longer offers it although it was sold once.
        ok(shop->post("Save_XsTh", {pt::line("P001", "S1", 1500, 1)}, pt::head("K001", A, 1500, 1500, {{"TH_ID", QString()}})));
        // The warehouse in the head is the one the unit leaves, ckmc1 the one it goes to. S6 stays
        // behind in B as the unit that a picker for A must not offer.
        ok(shop->post("Save_KcDb", {pt::line("P001", "S5", 1000, 1)}, pt::head("", B, 0, 0, {{"ckmc1", A}, {"fkfs", QString()}})));
        ok(shop->post("Save_KcBy", {pt::line("P001", "S7", 900, 1)}, pt::head("", A, 0, 0, {{"fkfs", QString()}})));
        const pt::Answer loan = shop->post("Update_Khjh", {pt::line("P001", "S4", 1999, 1)}, pt::head("K002", A, 0, 0, {{"fkfs", QString()}}));
        ok(loan);
        // The return of a loan names the stock record of the loan in bh. The loan document has a
        // single line, so its document number is enough to find that record.
        const qint64 bh = qint64(shop->scalar(QStringLiteral("select Auto_ID from StockChange where id='%1'").arg(loan.djid)));
        ok(shop->post("Update_Khhh", {pt::line("P001", "S4", 0, 1, {{"bh", bh}})}, pt::head("K002", A, 0, 0, {{"fkfs", QString()}})));
        // the two in-stock kinds no posting of this ledger writes: an opening unit and a split-off unit
        ts.exec("insert into StockChange (id, zt, P_ID, ch, ys, pz, dj, sl, T_SL, W_Name, Date_Time) values "
                "('QC1', 1, 'P001', 'S8', '白', '', 800, 1, 1, '仓库A', '2024-01-01 00:00:00'), "
                "('CF1', 12, 'P001', 'S9', '', '', 800, 1, 1, '仓库A', '2024-01-02 00:00:00')");
    }
    // A test may have registered a dialog whose factory refers to its local variables. Those are
    // gone when the test body ends, so the registration must not outlive it.
    void TearDown() override { shelltest::clearRegistry(); }

    std::unique_ptr<pt::Shop> shop;
};
// Runs every test of the fixture once for each engine that testEngines() names; the engine's name
// reaches SetUp() through GetParam().
INSTANTIATE_TEST_SUITE_P(Engines, GoodsPickers, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// A warehouse in kcmc is what makes this the sale mode. The return test below leaves it unset, and
// the same picker then offers sold units instead of stock.
TEST_P(GoodsPickers, SaleModeListsTheWarehouseStockAndTheNonStockGoodsAndOffersItsUnits)
{
    tp::MessageRecorder rec;
    TF_SelectSPck p;
    p.kcmc = A;
    p.dw_id = "K001";
    p.Query();
    // Sorted before comparing, because the order of the goods list is not part of what is tested
    // here.
    QStringList listed = column(*p.CDS_Spxx, "P_ID");
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"P001", "P002", "P003", "P005"})); // P004 is disabled
    ASSERT_TRUE(p.CDS_Spxx->Locate("P_ID", "P003"));
    EXPECT_DOUBLE_EQ(p.CDS_Spxx->FieldByName("Part_SL").AsFloat(), 0);

    // search: the text is matched literally, also its wildcards and quotes
    for (const auto& [text, want] : QList<std::pair<QString, QStringList>>{
             {"50%", {"P005"}}, {"sj", {"P001"}}, {"690002", {"P002"}}, {"O'x", {}}, {"_", {}}}) {
        // "50%" has to find P005 alone and "_" nothing at all. Taken as an SQL wildcard, the
        // underscore would match any name with a character in it, and the quote in "O'x" would
        // break a statement that was put together without escaping.
        p.Edit1->setText(text);
        p.Query();
        EXPECT_EQ(column(*p.CDS_Spxx, "P_ID"), want) << text.toStdString();
    }
    // category: a node filters on itself and its descendants; the root clears the filter
    p.Edit1->clear();
    QTreeWidgetItem* root = p.RzTreeView1->topLevelItem(0);
    ASSERT_TRUE(root);
    QTreeWidgetItem* phones = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == "手机") phones = root->child(i);
    ASSERT_TRUE(phones);
    // The signal is emitted as a click would do it, and no Query() follows, so the click itself
    // has to refresh the list. P001 remains because its P_Specifications holds this node's number.
    emit p.RzTreeView1->itemClicked(phones, 0);
    EXPECT_EQ(column(*p.CDS_Spxx, "P_ID"), QStringList{"P001"});
    emit p.RzTreeView1->itemClicked(root, 0);
    EXPECT_TRUE(p.SelectID.isEmpty());
    EXPECT_EQ(p.CDS_Spxx->RecordCount(), 4);

    // the units: every in-stock kind of this warehouse, none of the other, none that left
    ModalScript script;
    Seen seen;
    // The script is queued before Choose(), because Choose() returns only when the dialog has been
    // closed. Returning false tells the script that this widget is not the dialog it waits for.
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL2*>(w);
        if (!d) return false;
        seen = look(d);
        ModalScript::click(d->Button2);
        return true;
    });
    current(p, "P001");
    p.Choose();
    EXPECT_EQ(script.remaining(), 0);
    QStringList units = seen.units;
    units.sort();
    // S1 came back from its customer, S4 from the loan, S5 by transfer, S7 as a gain, and S8 and
    // S9 were inserted directly. S2 and S3 are sold, and S6 lies in warehouse B.
    EXPECT_EQ(units, (QStringList{"S1", "S4", "S5", "S7", "S8", "S9"}));
    EXPECT_EQ(seen.note, "在下面表格中选择要销售的序列号");
    EXPECT_EQ(seen.price, "1999.00");
    // In stock the units have different costs, 800 to 1000, but for a sale they are all offered at
    // the retail price.
    for (double d : seen.unitPrices) EXPECT_DOUBLE_EQ(d, 1999);
    // The dialog was left with Button2, so nothing may have reached the chosen lines.
    EXPECT_EQ(p.CDS_Select->RecordCount(), 0);
    EXPECT_TRUE(rec.errors().isEmpty());
}

TEST_P(GoodsPickers, ReturnModeOffersTheUnitsSoldNewestFirstEachAtItsOwnPrice)
{
    tp::MessageRecorder rec;
    TF_SelectSPck p;
    p.dw_id = "K002"; // units sold to other customers are offered too
    p.Query();
    EXPECT_EQ(p.CDS_Spxx->RecordCount(), 4);
    // Return mode has no warehouse whose stock could be shown, so the quantity column is missing
    // from the list altogether rather than being zero.
    EXPECT_EQ(p.CDS_Spxx->FieldIndex("Part_SL"), -1);
    ModalScript script;
    Seen seen;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL2*>(w);
        if (!d) return false;
        seen = look(d);
        d->selectAll(true);
        ModalScript::click(d->Button1);
        return true;
    });
    current(p, "P001");
    p.Choose();
    // The latest sale comes first. S1 is absent because its return was posted, and S2 and S3 are
    // offered although they went to different customers.
    EXPECT_EQ(seen.units, (QStringList{"S3", "S2"}));
    EXPECT_EQ(seen.unitPrices, (QList<double>{1550, 1600}));
    EXPECT_EQ(seen.note, "在下面表格中选择要退回的序列号");
    // each line at its unit's price
    EXPECT_EQ(column(*p.CDS_Select, "ch"), (QStringList{"S3", "S2"}));
    EXPECT_EQ(column(*p.CDS_Select, "dj"), (QStringList{"1550", "1600"}));
}

TEST_P(GoodsPickers, PriceLevelsDiscountAndPriceMenu)
{
    tp::MessageRecorder rec;
    // Level 0 is the retail price, 1 to 3 are the trade prices and 4 is the latest sale price,
    // here the 1550 of S3. A level outside these, such as 7, gives a price of zero and not an
    // error.
    const struct {
        int level;
        const char* price;
    } cases[] = {{0, "1999.00"}, {1, "1800.00"}, {2, "1700.12"}, {3, "1600.00"}, {4, "1550.00"}, {7, "0.00"}};
    for (const auto& c : cases) {
        // A new picker for each level, so that neither the list nor the lines of the level before
        // can influence the price.
        TF_SelectSPck p;
        p.kcmc = A;
        p.dw_id = "K001";
        p.khmrsj = c.level;
        p.xszk = 0.9;
        p.Query();
        ModalScript script;
        Seen seen;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TF_Temp_SL2*>(w);
            if (!d) return false;
            seen = look(d);
            ModalScript::click(d->Button2);
            return true;
        });
        current(p, "P001");
        p.Choose();
        EXPECT_EQ(seen.price, c.price) << c.level;
        EXPECT_EQ(seen.discount, "0.900");
        EXPECT_FALSE(seen.priceLocked);
        if (c.level == 0) {
            EXPECT_EQ(seen.menu, (QStringList{"批发价格1：1800.00", "批发价格2：1700.12", "批发价格3：1600.00", "零售价格：1999.00",
                                              "最近售价：1550.00"}));
        }
    }
    // without the price right the opener marks the columns read-only and the boxes lock
    TF_SelectSPck p;
    // Only the read-only marks of the line columns are set here and no user right is changed. The
    // picker has to carry the marks over to the dialog: dj locks the price box, dzl the discount
    // box.
    p.kcmc = A;
    p.setLineColumnReadOnly("dj", true);
    p.setLineColumnReadOnly("dzl", true);
    p.Query();
    ModalScript script;
    Seen seen;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL2*>(w);
        if (!d) return false;
        seen = look(d);
        ModalScript::click(d->Button2);
        return true;
    });
    current(p, "P001");
    p.Choose();
    EXPECT_TRUE(seen.priceLocked);
    EXPECT_TRUE(seen.discountLocked);
}

TEST_P(GoodsPickers, GoodsLoanLocksThePriceAndHidesItsColumn)
{
    tp::MessageRecorder rec;
    TF_SelectSPck p;
    p.kcmc = A;
    p.dw_id = "K001";
    p.khmrsj = 1;
    // Tag 4 makes the document a goods loan and has to win over the price level: level 1 alone
    // would put 1800.00 into the price box, but the loan shows 0.00.
    p.Tag = 4;
    p.Query();
    ModalScript script;
    Seen seen;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL2*>(w);
        if (!d) return false;
        seen = look(d);
        // look() has left the cursor behind the last unit, so the unit is located again. The tick
        // is an ordinary field of the record, and Post() has to come before the click so that the
        // dialog reads it.
        d->ClientDataSet1->Locate("ch", "S7");
        d->ClientDataSet1->Edit();
        d->ClientDataSet1->FieldByName("xz").setAsBoolean(true);
        d->ClientDataSet1->Post();
        ModalScript::click(d->Button1);
        return true;
    });
    current(p, "P001");
    p.Choose();
    EXPECT_EQ(seen.price, "0.00");
    EXPECT_EQ(seen.discount, "1.000");
    EXPECT_TRUE(seen.priceLocked);
    EXPECT_TRUE(seen.discountLocked);
    EXPECT_FALSE(seen.menuEnabled);
    EXPECT_FALSE(seen.priceColumn);
    EXPECT_EQ(seen.note, "在下面表格中选择要借出的序列号");
    EXPECT_EQ(column(*p.CDS_Select, "ch"), QStringList{"S7"});
    EXPECT_EQ(column(*p.CDS_Select, "dj"), QStringList{"0"});
}

TEST_P(GoodsPickers, TickedUnitsQuantityLinesAndUnitsHiddenByQuickSelect)
{
    tp::MessageRecorder rec;
    TF_SelectSPck p;
    p.kcmc = A;
    p.xszk = 0.9;
    p.Query();
    ModalScript script;
    auto tick = [](TF_Temp_SL2* d, const QString& ch) {
        ASSERT_TRUE(d->ClientDataSet1->Locate("ch", ch));
        d->ClientDataSet1->Edit();
        d->ClientDataSet1->FieldByName("xz").setAsBoolean(true);
        d->ClientDataSet1->Post();
    };
    // two ticked units, one of them then hidden by the quick select: two lines
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL2*>(w);
        if (!d) return false;
        tick(d, "S5");
        tick(d, "S8");
        // Only S5 matches, so S8 drops out of view while its tick stays. Both units become lines,
        // because the dialog goes by the ticks and not by what the grid shows.
        d->Edit1->setText("S5");
        d->quickSelect();
        d->AdvEdit5->setText("整机");
        ModalScript::click(d->Button1);
        return true;
    });
    // units offered and none ticked: no line at all
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL2*>(w);
        if (!d) return false;
        // With units on offer a typed quantity does not replace the ticks: the 3 is ignored and
        // the line count below stays at two units plus one quantity line.
        d->AdvEdit3->setText("3");
        ModalScript::click(d->Button1);
        return true;
    });
    // no units (quantity goods, non-stock goods): one quantity line, quantity 1 at first
    QString qty;
    // Starts as true, so the false expected below can only come from the dialog.
    bool shown = true;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL2*>(w);
        if (!d) return false;
        qty = d->AdvEdit3->text();
        shown = d->unitsShown();
        d->AdvEdit3->setText("2");
        ModalScript::click(d->Button1);
        return true;
    });
    // The three scripts are used up in the order they were queued, so the choices have to follow
    // the same order: P001 with ticks, P001 without, then P002. Each choice needs its goods made
    // current first.
    current(p, "P001");
    p.Choose();
    current(p, "P001");
    p.Choose();
    current(p, "P002");
    p.Choose();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(qty, "1.00");
    EXPECT_FALSE(shown);

    ASSERT_EQ(p.CDS_Select->RecordCount(), 3);
    EXPECT_EQ(column(*p.CDS_Select, "ch"), (QStringList{"S5", "S8", ""}));
    EXPECT_EQ(column(*p.CDS_Select, "sl"), (QStringList{"1", "1", "2"}));
    EXPECT_EQ(column(*p.CDS_Select, "ys"), (QStringList{"黑", "白", ""}));
    EXPECT_EQ(column(*p.CDS_Select, "bz"), (QStringList{"整机", "整机", ""}));
    EXPECT_EQ(column(*p.CDS_Select, "T_P_Unit"), (QStringList{"台", "台", "个"}));
    p.CDS_Select->First();
    // The amount is price times quantity times discount: 1999 × 1 × 0.9 = 1799.1 for the unit, and
    // 39 × 2 × 0.9 = 70.2 for the quantity line below.
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("zje").AsFloat(), 1999 * 0.9);
    EXPECT_EQ(p.CDS_Select->FieldByName("p_gn").AsString(), "[拍照]");
    p.CDS_Select->Last();
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("zje").AsFloat(), 39 * 2 * 0.9);
    EXPECT_EQ(p.chosenLines(), 3);
    // The footer adds up quantities, 1 + 1 + 2 = 4, while chosenLines() counts the three lines.
    EXPECT_EQ(p.DBGridEh3->footerText("sl"), "4");
}

TEST_P(GoodsPickers, ChosenLinesEditsPriceChoiceAndDeletion)
{
    tp::MessageRecorder rec;
    TF_SelectSPck p;
    p.kcmc = A;
    p.dw_id = "K001";
    p.Query();
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL2*>(w);
        if (!d) return false;
        d->ClientDataSet1->Locate("ch", "S1");
        d->ClientDataSet1->Edit();
        d->ClientDataSet1->FieldByName("xz").setAsBoolean(true);
        d->ClientDataSet1->Post();
        ModalScript::click(d->Button1);
        return true;
    });
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL2*>(w);
        if (!d) return false;
        d->AdvEdit2->setText("0.0005");
        d->AdvEdit3->setText("1");
        ModalScript::click(d->Button1);
        return true;
    });
    current(p, "P001");
    p.Choose();
    current(p, "P002");
    p.Choose();
    ASSERT_EQ(p.CDS_Select->RecordCount(), 2);

    // the serial line stays one unit; amounts of grid edits in four decimals, ties to even
    p.CDS_Select->First();
    // The line has a serial number and stands for exactly one unit, so the new quantity is dropped
    // without a message. The discount can still be edited: 1999 × 1 × 0.5 = 999.5.
    p.EditLine("sl", "5");
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("sl").AsFloat(), 1);
    p.EditLine("dzl", "0.5");
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("zje").AsFloat(), 999.5);
    p.CDS_Select->Last();
    // The amount is worked out again after an edit of price or discount. The result 0.0005 × 1 ×
    // 0.5 = 0.00025 lies exactly between two values of four decimals and goes to the even one,
    // 0.0002.
    p.EditLine("dj", "0.0005");
    p.EditLine("dzl", "0.5");
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("zje").AsFloat(), 0.0002);
    p.EditLine("sl", "abc"); // not a number: the line stays
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("sl").AsFloat(), 1);
    p.EditLine("bz", "赠品");
    EXPECT_EQ(p.CDS_Select->FieldByName("bz").AsString(), "赠品");

    // the price choice: six rows, the chosen price at four decimals, the amount not rounded
    QStringList rows;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_SelectPrice*>(w);
        if (!d) return false;
        for (int r = 0; r < d->AdvStringGrid1->rowCount(); ++r)
            rows << d->AdvStringGrid1->item(r, 0)->text() + "=" + d->AdvStringGrid1->item(r, 1)->text();
        // Row 0 holds the headings, so row 2 is the second trade price.
        d->AdvStringGrid1->selectRow(2);
        ModalScript::click(d->Button1);
        return true;
    });
    p.CDS_Select->First();
    p.ChoosePrice();
    EXPECT_EQ(rows, (QStringList{"价格类型=价格", "批发价格1=1800.00", "批发价格2=1700.12", "批发价格3=1600.00", "零售价格=1999.00",
                                 "最近售价=1550.00"}));
    // The stored price has four decimals although the list showed two. The discount of 0.5 from
    // the edit above stays in force, and the amount 850.06175 keeps all its decimals, where a grid
    // edit would have rounded it to four.
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("dj").AsFloat(), 1700.1235);
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("zje").AsFloat(), 1700.1235 * 0.5);

    // deletion asks; No keeps the line
    rec.answerNo();
    // The answer is set before the call because the question is asked inside DeleteLine(). Both
    // calls ask, so the same text is recorded twice.
    p.DeleteLine();
    EXPECT_EQ(p.CDS_Select->RecordCount(), 2);
    rec.answerYes();
    p.DeleteLine();
    EXPECT_EQ(p.CDS_Select->RecordCount(), 1);
    EXPECT_EQ(rec.texts(), (QStringList{"是否要删除该商品信息?", "是否要删除该商品信息?"}));
    EXPECT_EQ(rec.last().request.caption, "系统提示");
    EXPECT_TRUE(rec.errors().isEmpty());
}

TEST_P(GoodsPickers, SaveQuitAndTheSearchBoxKeys)
{
    tp::MessageRecorder rec;
    TF_SelectSPck p;
    p.kcmc = A;
    // Saving without lines shows a message and leaves the dialog unaccepted. The message count of
    // 1 further down is this one, which shows that Quit() added no question.
    p.Save();
    EXPECT_EQ(rec.texts(), QStringList{"还没有选择商品，请先选择商品再保存！"});
    EXPECT_NE(p.result(), QDialog::Accepted);
    p.Quit(); // nothing chosen: no question
    EXPECT_EQ(p.result(), QDialog::Rejected);
    EXPECT_EQ(rec.count(), 1);

    // Enter with exactly one match opens the dialog for that goods at once
    TF_SelectSPck q;
    q.kcmc = A;
    ModalScript script;
    QString code;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL2*>(w);
        if (!d) return false;
        code = d->Label2->text();
        ModalScript::click(d->Button1);
        return true;
    });
    // No Query() was called on this picker, so Enter has to run the search itself before it can
    // see that one goods matches.
    q.Edit1->setText("保护");
    QTest::keyClick(q.Edit1, Qt::Key_Return);
    EXPECT_EQ(code, "P002");
    ASSERT_EQ(q.CDS_Select->RecordCount(), 1);
    // no match: nothing opens
    q.Edit1->setText("没有");
    QTest::keyClick(q.Edit1, Qt::Key_Return);
    EXPECT_EQ(q.CDS_Spxx->RecordCount(), 0);
    // Holds the dialogs of both key presses: the single entry is from the first search, so the one
    // without a match opened nothing.
    EXPECT_EQ(script.seen, QStringList{"TF_Temp_SL2"});
    // quitting with chosen lines asks first
    rec.clear();
    // The answer No comes first, so the same picker still has its line and asks again when Quit()
    // is called the second time.
    rec.answerNo();
    q.Quit();
    EXPECT_EQ(rec.texts(), QStringList{"已经选择了商品，是否要退出?"});
    rec.answerYes();
    q.Quit();
    EXPECT_EQ(q.result(), QDialog::Rejected);
}

// ---- incoming -----------------------------------------------------------------------------------

TEST_P(GoodsPickers, IncomingPickerCapturesNewSerialsAndKeepsSerialLinesAtOne)
{
    tp::MessageRecorder rec;
    TF_SelectSP p;
    p.DW_ID = "G001";
    // the list is filled on creation, with the total stock over all warehouses
    ASSERT_TRUE(p.CDS_Spxx->Locate("P_ID", "P001"));
    EXPECT_DOUBLE_EQ(p.CDS_Spxx->FieldByName("kcsl").AsFloat(), shop->scalar("select sum(Part_SL) from Stock where P_ID='P001'"));
    EXPECT_GE(p.CDS_Spxx->FieldByName("kcsl").AsFloat(), 5); // S1, S4, S5, S7 in A and S6 in B at least
    EXPECT_FALSE(p.SpeedButton5->isEnabled()); // no goods dialog registered
    // The supplier's list is filled only by a query on its own tab. Until then the data set may
    // not even be open, so the record count is asked for only when it is active.
    EXPECT_EQ(p.CDS_Spxx_Ghs->Active() ? p.CDS_Spxx_Ghs->RecordCount() : 0, 0);

    ModalScript script;
    // Starts as false and its counterpart for P002 as true, each the opposite of the expected
    // value, so a script that did not run would be noticed.
    bool serialDefault = false;
    QString price, qty;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL1*>(w);
        if (!d) return false;
        serialDefault = d->hasSerials();
        price = d->AdvEdit2->text();
        // addUnit() puts a new unit on top, so N2 stands before N1 in the dialog and also in the
        // chosen lines.
        for (const char* s : {"N1", "N2"}) {
            d->AdvEdit7->setText(s);
            d->addUnit();
        }
        d->AdvEdit5->setText("新到");
        ModalScript::click(d->Button1);
        return true;
    });
    bool serialDefault2 = true;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL1*>(w);
        if (!d) return false;
        serialDefault2 = d->hasSerials();
        qty = d->AdvEdit3->text();
        d->AdvEdit3->setText("4");
        ModalScript::click(d->Button1);
        return true;
    });
    current(p, "P001");
    p.Choose();
    current(p, "P002");
    p.Choose();
    EXPECT_TRUE(serialDefault);
    EXPECT_FALSE(serialDefault2);
    EXPECT_EQ(price, "1000.00");
    EXPECT_EQ(qty, "1.000");
    EXPECT_EQ(column(*p.CDS_Select, "ch"), (QStringList{"N2", "N1", ""}));
    EXPECT_EQ(column(*p.CDS_Select, "sl"), (QStringList{"1", "1", "4"}));
    EXPECT_EQ(column(*p.CDS_Select, "zje"), (QStringList{"1000", "1000", "80"}));
    EXPECT_EQ(column(*p.CDS_Select, "dzl"), (QStringList{"1", "1", "1"}));
    // the units go in as one batch: the chosen lines' grid and its sums show all of them
    EXPECT_EQ(p.DBGridEh3->model()->rowCount(), 3);
    // Two units at 1000 and four pieces at 20 make 2080. A grid that missed part of the batch
    // would show a smaller sum.
    EXPECT_EQ(p.DBGridEh3->footerText("zje"), "2080.00");

    p.CDS_Select->First();
    p.EditLine("sl", "3");
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("sl").AsFloat(), 1);
    p.EditLine("dj", "1200.5");
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("zje").AsFloat(), 1200.5);
    p.CDS_Select->Last();
    // Without a serial number the quantity is free and may be a fraction: 2.5 × 20 = 50.
    p.EditLine("sl", "2.5");
    EXPECT_DOUBLE_EQ(p.CDS_Select->FieldByName("zje").AsFloat(), 50);

    // the supplier's goods, on the second tab
    p.PageControl1->setCurrentIndex(1);
    p.Query();
    QStringList delivered = column(*p.CDS_Spxx_Ghs, "P_ID");
    delivered.sort();
    EXPECT_EQ(delivered, (QStringList{"P001", "P002"}));
    EXPECT_TRUE(rec.errors().isEmpty());
}

TEST_P(GoodsPickers, PurchaseOrderAndGainReportSetUpTheDialog)
{
    tp::MessageRecorder rec;
    ModalScript script;
    bool boxShown = true, ticked = true;
    QString label;
    // The first script answers the purchase order and the second the gain report, in the order of
    // the two Choose() calls below.
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL1*>(w);
        if (!d) return false;
        boxShown = d->CheckBox1->isVisible();
        ticked = d->hasSerials();
        ModalScript::click(d->Button1);
        return true;
    });
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Temp_SL1*>(w);
        if (!d) return false;
        // Both labels and the column title are joined, so a single comparison shows that the
        // dialog renamed the price in all three places.
        label = d->Label_dj->text() + d->Label_dj2->text() + d->DBGridEh1->columnTitle("dj");
        ModalScript::click(d->Button2);
        return true;
    });
    TF_SelectSP order;
    // Tag 2 is the purchase order. P001 normally asks for serial numbers, but here it gives one
    // plain line with an empty ch. The goods can be made current without a query because this
    // picker fills its list on creation.
    order.Tag = 2;
    current(order, "P001");
    order.Choose();
    EXPECT_FALSE(boxShown);
    EXPECT_FALSE(ticked);
    EXPECT_EQ(column(*order.CDS_Select, "ch"), QStringList{""});
    TF_SelectSP gain;
    gain.Tag = 1;
    current(gain, "P001");
    gain.Choose();
    EXPECT_EQ(label, "报溢价：报溢价：报溢价");
}

TEST_P(GoodsPickers, IncomingPickerAddsGoodsThroughTheRegisteredDialog)
{
    tp::MessageRecorder rec;
    TF_SelectSP p;
    EXPECT_FALSE(p.SpeedButton5->isEnabled());
    // The value -1 stands for a dialog that was not opened; the check after the refused attempt
    // relies on it.
    int tag = -1;
    int treeNodes = 0;
    FormRegistry::Register(tp::forms::TF_PartBasic, "商品信息", FormRegistry::modal([&]() -> QWidget* {
                               auto* d = new QDialog;
                               new QTreeWidget(d);
                               // the stand-in's save: the goods a real dialog would have added
                               QObject::connect(d, &QDialog::accepted, d, [this] {
                                   shop->ts.exec("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP, P_StopUse) values "
                                                 "('P009', '新手机', '台', 0, 0)");
                               });
                               // Fires only when the event loop runs, which is after the opener
                               // has set Tag and filled the tree. Read directly in the factory,
                               // both would still be empty.
                               QTimer::singleShot(0, d, [d, &tag, &treeNodes] {
                                   tag = d->property("Tag").toInt();
                                   treeNodes = d->findChild<QTreeWidget*>()->topLevelItemCount();
                                   d->accept();
                               });
                               return d;
                           }));
    // The picker was created before the registration, so the button has to follow the registry and
    // not a state remembered at creation.
    EXPECT_TRUE(p.SpeedButton5->isEnabled());
    // without rights item 1.2 the notice comes instead
    U_Name = "clerk";
    // The second character stands for the item in question: "10" refuses it and "11" further down
    // grants it. The user is changed too, because the fixture works as admin.
    Qx[1] = "10";
    ModalScript script;
    script.then([&](QWidget* w) {
        if (QString(w->metaObject()->className()) != "TF_Popedom") return false;
        ModalScript::click(w, "Button1");
        return true;
    });
    p.AddGoods();
    EXPECT_EQ(script.seen, QStringList{"TF_Popedom"});
    EXPECT_EQ(tag, -1);
    Qx[1] = "11";
    p.AddGoods();
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(treeNodes, 1);
    EXPECT_TRUE(p.CDS_Spxx->Locate("P_ID", "P009")); // the list was queried again
}

// ---- outgoing -----------------------------------------------------------------------------------

TEST_P(GoodsPickers, OutgoingPickerByDocumentKind)
{
    tp::MessageRecorder rec;
    // Opens a picker for one document kind, chooses the goods and lets act work in the unit
    // dialog. act has to close the dialog itself by a click. The picker is returned so that its
    // chosen lines can be read afterwards.
    auto open = [&](int tag, bool costOption, const std::function<void(TF_Temp_SL2*)>& act, const QString& pid = "P001") {
        Setup_Kcdb_Cbj = costOption;
        auto p = std::make_unique<TF_SelectSP1>();
        p->kcmc = A;
        p->Tag = tag;
        p->show(); // queries when shown
        p->hide();
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TF_Temp_SL2*>(w);
            if (!d) return false;
            // An exception must not travel through Qt's event loop. It is recorded as a failure
            // instead, and the dialog is cancelled so that Choose() returns and the test can go
            // on.
            try {
                act(d);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                ModalScript::click(d->Button2);
            }
            return true;
        });
        current(*p, pid);
        p->Choose();
        EXPECT_EQ(script.remaining(), 0);
        return p;
    };
    // stock goods of the warehouse only: no non-stock goods
    {
        TF_SelectSP1 p;
        p.kcmc = A;
        p.show();
        QStringList listed = column(*p.CDS_Spxx, "P_ID");
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"P001", "P002"}));
        EXPECT_FALSE(p.PageControl1->isTabVisible(1));
    }
    // Shared by the calls below and overwritten by each look(), so its values have to be checked
    // before the next dialog is opened.
    Seen seen;
    // purchase return: last purchase price, quantity locked, discount fixed at 1
    auto ret = open(0, false, [&](TF_Temp_SL2* d) {
        seen = look(d);
        d->AdvEdit1->setText("0.5"); // refused: the box is locked
        d->ClientDataSet1->Locate("ch", "S1");
        d->ClientDataSet1->Edit();
        d->ClientDataSet1->FieldByName("xz").setAsBoolean(true);
        d->ClientDataSet1->FieldByName("dj").setAsFloat(5); // a unit's own price is not taken
        d->ClientDataSet1->Post();
        ModalScript::click(d->Button1);
    });
    EXPECT_EQ(seen.price, "1000.00");
    EXPECT_EQ(seen.discount, "1.000");
    EXPECT_TRUE(seen.discountLocked);
    EXPECT_EQ(seen.note, "在下面表格中选择要退货的串号");
    EXPECT_EQ(seen.menu, (QStringList{"计划进价1：900.00", "计划进价2：950.00", "计划进价3：980.00"}));
    // The line takes the price from the dialog's box, 1000, and ignores the 5 written to the unit.
    // The customer return above does the opposite and uses each unit's own price.
    EXPECT_EQ(column(*ret->CDS_Select, "dj"), QStringList{"1000"});
    EXPECT_EQ(column(*ret->CDS_Select, "dzl"), QStringList{"1"});
    EXPECT_EQ(column(*ret->CDS_Select, "P_RetailPrice"), QStringList{"1999"});

    // loss report: retail price, no price menu
    open(1, false, [&](TF_Temp_SL2* d) {
        seen = look(d);
        ModalScript::click(d->Button2);
    });
    EXPECT_EQ(seen.price, "1999.00");
    EXPECT_FALSE(seen.menuEnabled);
    EXPECT_EQ(seen.note, "在下面表格中选择要报损的串号");

    // stock transfer: the average cost under the option, else the retail price; locked
    auto db = open(3, true, [&](TF_Temp_SL2* d) {
        seen = look(d);
        d->selectAll(true);
        ModalScript::click(d->Button1);
    });
    // The average cost depends on all the postings, so it is taken from the shop's books and not
    // written as a number. Both sides are compared as text with two decimals, as the price box
    // shows it.
    const QString cost = QString::number(shop->cost("P001", A), 'f', 2);
    EXPECT_EQ(seen.price, cost);
    EXPECT_TRUE(seen.priceLocked);
    EXPECT_FALSE(seen.priceColumn);
    EXPECT_EQ(seen.note, "在下面表格中选择要调拨的串号");
    // The six units are the same stock of warehouse A that sale mode offers.
    EXPECT_EQ(db->CDS_Select->RecordCount(), 6);
    db->CDS_Select->First();
    EXPECT_EQ(QString::number(db->CDS_Select->FieldByName("dj").AsFloat(), 'f', 2), cost);
    // The same document kind with the option switched off, so the price can only differ because of
    // the option.
    open(3, false, [&](TF_Temp_SL2* d) {
        seen = look(d);
        ModalScript::click(d->Button2);
    });
    EXPECT_EQ(seen.price, "1999.00");

    // a goods without units in stock: one quantity line whose quantity can be typed
    QString qtyBefore;
    bool qtyLocked = true;
    auto q = open(1, false, [&](TF_Temp_SL2* d) {
        qtyBefore = d->AdvEdit3->text();
        qtyLocked = d->AdvEdit3->isReadOnly();
        d->AdvEdit3->setText("3");
        ModalScript::click(d->Button1);
    }, "P002");
    EXPECT_EQ(qtyBefore, "1.00");
    EXPECT_FALSE(qtyLocked);
    EXPECT_EQ(column(*q->CDS_Select, "sl"), QStringList{"3"});
    // The quantity line leaves the retail price empty, while the unit line of the purchase return
    // above carried 1999.
    EXPECT_EQ(column(*q->CDS_Select, "P_RetailPrice"), QStringList{""});
    // The option is global and would otherwise stay as the last open() call set it for the tests
    // that follow.
    Setup_Kcdb_Cbj = false;
}

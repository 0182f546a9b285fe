// The sales order driven through its controls against a real server, on both engines: entry and
// save, modify, delete, ship to a sale, the sale's chooser.
#include "TF_S_DD.h"
#include "TF_S_XS.h"
#include "sales_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/tests/print_test_support.h"
#include "protocol/StatementsShell.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

using namespace salestest;
using tp::Currency;

namespace {

// One row for postOrder. The texts are UTF-8 literals, converted when the row is written. There is
// no member for the line total, because postOrder works it out from dj, sl and dzl.
struct OrderLine {
    const char* pid;
    const char* name;
    const char* ch;
    double dj, sl, dzl;
};

// Gives each test a fresh form on a freshly prepared shop. Tests type through header and the scan
// helpers, or call postOrder, which goes round the form, so that an order can exist on the server
// while the entry tab is empty or holds other lines. listOrders then brings such an order into the
// query tab, where view, modify, ship and delete pick it up.
class OrderForm : public ShopTest {
protected:
    // Set in the constructor, which googletest runs before SetUp, so the folder is in place by the
    // time the form is created.
    OrderForm() { programFolder = printtest::binFolder(); } // the print templates
    void SetUp() override
    {
        ShopTest::SetUp();
        // The form is built on the shop that the base part has just prepared. TearDown undoes the
        // two in the opposite order, the form first.
        form = std::make_unique<TF_S_DD>();
        // Printing after a save is switched off here. A test that expects a print job from its
        // save ticks the box again before F5.
        form->CheckBox2->setChecked(false);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        ShopTest::TearDown();
    }
    // Fills in what the F5 checks demand besides a line. The settlement method matters only once a
    // deposit is typed, as the test of the checks shows.
    void header(const QString& settlement = QStringLiteral("现金"))
    {
        form->SelectKH(QStringLiteral("K001"));
        form->selectWarehouse(QStringLiteral("总仓"));
        form->selectHandler(QStringLiteral("李四"));
        form->selectSettlement(settlement);
    }
    // An order saved straight through the server, as another workstation leaves it.
    QString postOrder(const QList<OrderLine>& rows, Currency deposit, const QString& key = QString(), const QString& oldId = QString())
    {
        tp::ClientDataSet lines, head;
        // The columns must exist before the first Append, since the loop addresses them by name.
        tp::doc::declare(lines, tp::doc::lineFields());
        for (const OrderLine& r : rows) {
            lines.Append();
            lines.FieldByName("P_ID").setAsString(QString::fromUtf8(r.pid));
            lines.FieldByName("P_Name").setAsString(QString::fromUtf8(r.name));
            lines.FieldByName("ch").setAsString(QString::fromUtf8(r.ch));
            lines.FieldByName("dj").setAsFloat(r.dj);
            lines.FieldByName("sl").setAsFloat(r.sl);
            lines.FieldByName("dzl").setAsFloat(r.dzl);
            // Price times quantity times rate, stored unrounded: 39 × 2 × 0.9 = 70.2. The later
            // tests compare the list, the preview and the reloaded line with this same product.
            lines.FieldByName("zje").setAsFloat(r.dj * r.sl * r.dzl);
            lines.Post();
        }
        tp::doc::OrderHeader o;
        o.partyId = "K001";
        o.partyName = "华强通讯";
        // Fixed dates let a test tell a value copied from the order from today's date. The 5th
        // also lies in the January range that listOrders sets, so orders posted here are found by
        // it.
        o.date = QDate(2026, 1, 5);
        o.deliveryDate = QDate(2026, 1, 20);
        o.warehouse = "总仓";
        o.handler = "李四";
        o.settlement = "现金";
        o.remark = "订货";
        o.deposit = deposit;
        o.oldId = oldId;
        // With the default empty key the order has no tie to the form. Given the form's own
        // posting key, it counts as the form's first attempt at saving, which the test of the lost
        // answer relies on.
        o.clientKey = key;
        tp::doc::buildOrderHeader(o, head, lines);
        QString id;
        // 0 means success, and the new number comes back through id. The check is an EXPECT
        // because a googletest ASSERT needs a function returning void; after a failure the helper
        // goes on and returns whatever id holds.
        EXPECT_EQ(U_Public::_Server->Save_Xsdd(U_Public::Client_Database, U_Public::Result_Str, id, lines.Data(), head.Data()), 0)
            << U_Public::Result_Str.toStdString();
        return id;
    }
    // The query tab over January 2026.
    void listOrders(bool sold = false)
    {
        TF_S_DD_Cx* q = form->Query_cx;
        // Tab 1 is the query and tab 0 the entry. Lines typed before this call stay behind on the
        // entry tab, and some tests check that they do.
        form->PageControl_dd->setCurrentIndex(1);
        q->DateTimePicker1->setDate(QDate(2026, 1, 1));
        q->DateTimePicker2->setDate(QDate(2026, 1, 31));
        // Ticked, the list shows sold orders in addition to the open ones; unticked, the open ones
        // alone.
        q->CheckBox1->setChecked(sold);
        q->Query();
    }
    // TempSheet keeps a row per line with the order's number on it, so plain row counts mislead:
    // an order of two units fills two rows but counts once here. The value 44 selects orders; the
    // tests of sales and returns find their temporary documents in the same table under 4 and 5.
    int orders() { return int(num("select count(distinct id) from TempSheet where zt = 44")); }
    std::unique_ptr<TF_S_DD> form;
};

} // namespace

TEST_P(OrderForm, SavesAnOrderAtOnceWithItsDepositAndDeliveryDate)
{
    tp::MessageRecorder rec;
    printtest::JobRecorder jobs;
    EXPECT_EQ(form->KhID, "K000");
    EXPECT_FALSE(form->amountsRow()->AdvEdit_yh->isVisibleTo(form.get())) << "an order has no discount box";
    EXPECT_FALSE(form->DBGridEh1->isColumnVisible("dzl"));
    header();
    scan(*form, "SN1001");
    EXPECT_EQ(column(*form, "dj"), QStringList{"1999"}) << "an ordered unit is priced at retail, not the customer's level";
    EXPECT_EQ(form->AdvEdit_ch->text(), "SN1001") << "the serial box keeps its text";
    // Typed between the two scans: the second unit raises the amount due from 1999 to 3998, and
    // the 500 has to survive that recalculation.
    type(form->amountsRow()->AdvEdit_ss, "500");
    scan(*form, "AB1");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "3998.00");
    EXPECT_EQ(form->amounts().paid(), Currency::fromInt(500)) << "the deposit does not follow the order amount";
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "500");
    form->DateTimePicker_jhrq->setDate(QDate(2026, 2, 10));
    form->CheckBox2->setChecked(true);
    // Key and stock count are read before F5, because a save gives the form a new key and the
    // stock check needs an earlier count to compare with.
    const QString key = form->postingKey();
    const double stockRows = num("select count(*) from StockChange");

    shelltest::ModalScript none; // no save prompt: a dialog that shows anyway is closed and counted
    none.then([](QWidget* w) {
        w->close();
        return true;
    });
    QTest::keyClick(form.get(), Qt::Key_F5);
    // One step left means that no dialog opened; 0 would mean that the closing step had been used
    // up.
    EXPECT_EQ(none.remaining(), 1);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();

    const tp::DataPacket o = q("select id, Provide_id, W_Name, Personnel_Name, Settlement, yfje, JhRQ, SaveZT from TempSheet where zt = 44");
    // Two scanned units make two rows of one order. The header values are then read from the first
    // row.
    ASSERT_EQ(o.rowCount(), 2);
    const QString id = o.value(0, "id").toString();
    EXPECT_TRUE(id.startsWith("XD")) << id.toStdString();
    EXPECT_EQ(o.value(0, "Provide_id").toString(), "K001");
    EXPECT_EQ(o.value(0, "Settlement").toString(), "现金");
    // max() finds the deposit whichever of the two rows carries it.
    EXPECT_EQ(num("select max(yfje) from TempSheet where zt = 44"), 500);
    EXPECT_EQ(o.value(0, "JhRQ").toString(), "2026-02-10");
    // The key sent with the save is filed beside the number it produced, which lets a repeated
    // save be matched to this order.
    EXPECT_EQ(one("select djid from Sys_PostKey where Client_Key = '" + key + "'").toString(), id);
    EXPECT_EQ(num("select count(*) from StockChange"), stockRows) << "an order moves no stock";
    ASSERT_EQ(jobs.jobs.size(), 1) << "printed at once after saving";
    EXPECT_TRUE(jobs.var("预付订金").startsWith("500")) << jobs.var("预付订金").toStdString();
    // the next sheet
    EXPECT_TRUE(form->lines().IsEmpty());
    EXPECT_EQ(form->KhID, "K000");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "0.00");
    EXPECT_TRUE(form->AdvEdit_ch->text().isEmpty());
    // Under the old key the next order would be taken for a repeat of this one.
    EXPECT_NE(form->postingKey(), key);
}

TEST_P(OrderForm, TheChecksInTheirOrderAndASettlementOnlyForADeposit)
{
    tp::MessageRecorder rec;
    // A new form starts with customer K000, so an unknown code is selected to leave it without
    // one. As there are no lines either, the message about the goods shows that lines are checked
    // before the customer.
    form->SelectKH("NOBODY");
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"请选择商品信息！"});
    form->selectWarehouse("总仓");
    scan(*form, "SN1001");
    // Each step repairs what the previous F5 complained about and, up to the deposit, takes away
    // the next thing to be checked. The second step, for example, selects K001 and blanks the
    // warehouse, so the message must move on from customer to warehouse. The fifth removes the
    // deposit instead of choosing a method, and the save goes through.
    const struct {
        std::function<void()> fix;
        const char* next; // nullptr: saved
    } steps[] = {
        {[] {}, "请选择客户！"},
        {[this] { form->SelectKH("K001"); form->selectWarehouse(""); }, "请选择仓库！"},
        {[this] { form->selectWarehouse("总仓"); form->selectHandler(""); }, "请选择经办人！"},
        {[this] { form->selectHandler("李四"); form->selectSettlement(""); type(form->amountsRow()->AdvEdit_ss, "100"); }, "请选择付款方式！"},
        {[this] { type(form->amountsRow()->AdvEdit_ss, "0"); }, nullptr}, // no deposit, no settlement method: saved
    };
    for (const auto& s : steps) {
        s.fix();
        // Forget the earlier messages, so that the comparison sees what this F5 alone produced.
        rec.clear();
        QTest::keyClick(form.get(), Qt::Key_F5);
        EXPECT_EQ(rec.texts(), s.next ? QStringList{QString::fromUtf8(s.next)} : QStringList()) << (s.next ? s.next : "saved");
    }
    // The four refusals wrote nothing; the single order comes from the last step.
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(one("select Settlement from TempSheet where zt = 44").toString(), "");
}

TEST_P(OrderForm, WithoutRight315NothingIsSaved)
{
    tp::MessageRecorder rec;
    handOverTo(QStringLiteral("张三")); // without item 3.15
    header();
    scan(*form, "SN1001");
    refusedByRights(form->Button_save);
    EXPECT_EQ(orders(), 0);
    // A refusal must not cost the operator the line already entered.
    EXPECT_EQ(form->lines().RecordCount(), 1);
}

TEST_P(OrderForm, ALostAnswerSavedAgainLeavesOneOrder)
{
    tp::MessageRecorder rec;
    header();
    scan(*form, "SN1001");
    // the first attempt reached the server, which kept the order; its answer never came back
    const QString first = postOrder({{"P001", "手机", "SN1001", 1999, 1, 1}}, Currency(), form->postingKey());
    // The form still has its line and its old key, so this F5 sends the same order under the same
    // key a second time.
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    // Matched by its key, the second save gets the existing order instead of adding one. The next
    // check makes sure that the order present is the first one.
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(num("select count(*) from TempSheet where id = '" + first + "'"), 1);
    EXPECT_TRUE(form->lines().IsEmpty()) << "the form behaves as if the first answer had come";
}

TEST_P(OrderForm, TheQueryListsOrdersWithTheirRatedAmounts)
{
    tp::MessageRecorder rec;
    // The lines come to 39 × 2 × 0.9 = 70.2 and 1800, together 1870.2 for 3 pieces. The rate of
    // 0.9 is what gives the check its point: a list that ignored it would show 1878.
    const QString a = postOrder({{"P002", "保护壳", "", 39, 2, 0.9}, {"P001", "手机", "SN1001", 1800, 1, 1}}, Currency::fromInt(50));
    const QString sold = postOrder({{"P002", "保护壳", "", 30, 1, 1}}, Currency());
    // Marking the row directly spares the test a whole shipment; the form treats an order with
    // SaveZT = 1 as sold.
    ts->exec("update TempSheet set SaveZT = 1 where id = '" + sold + "'");
    listOrders();
    TF_S_DD_Cx* cx = form->Query_cx;
    ASSERT_EQ(cx->CDS_Ddcx->RecordCount(), 1) << "a sold order is listed only on request";
    EXPECT_EQ(cx->orderText("id"), a);
    EXPECT_NEAR(cx->CDS_Ddcx->FieldByName("zje").AsFloat(), 1870.2, 1e-6);
    EXPECT_DOUBLE_EQ(cx->CDS_Ddcx->FieldByName("zsl").AsFloat(), 3);
    EXPECT_EQ(cx->detailNumber(0)->text(), a);
    double lines = 0;
    for (cx->CDS_Ddcx_mx->First(); !cx->CDS_Ddcx_mx->Eof(); cx->CDS_Ddcx_mx->Next()) lines += cx->CDS_Ddcx_mx->FieldByName("zje").AsFloat();
    EXPECT_NEAR(lines, 1870.2, 1e-6) << "the lines add up to the order's total";
    // The search text runs against two orders of K001, one open and one sold, so a match gives 1
    // row without sold orders and 2 with them. The last two cases include sold orders, so their 0
    // cannot be put down to that filter.
    const struct {
        const char* text;
        bool sold;
        int rows;
    } cases[] = {
        {"13800000001", false, 1}, // phone
        {"华强", false, 1},        // name
        {"K001", true, 2},         // customer id, sold orders too
        {"%", true, 0},            // typed wildcard matches itself
        {"K000", true, 0},
    };
    for (const auto& c : cases) {
        cx->AdvEdit_cx->setText(QString::fromUtf8(c.text));
        listOrders(c.sold);
        EXPECT_EQ(cx->CDS_Ddcx->RecordCount(), c.rows) << c.text;
    }
    // The text has to go first, or the empty list could be due to the last search rather than to
    // the February dates. Query is called directly because listOrders would set January again.
    cx->AdvEdit_cx->clear();
    cx->DateTimePicker1->setDate(QDate(2026, 2, 1));
    cx->DateTimePicker2->setDate(QDate(2026, 2, 28));
    cx->Query();
    EXPECT_TRUE(cx->CDS_Ddcx->IsEmpty());
    EXPECT_TRUE(cx->CDS_Ddcx_mx->IsEmpty()) << "an empty list clears the lines";
}

TEST_P(OrderForm, ModifyKeepsTheDeliveryDateAndTheRatedAmounts)
{
    tp::MessageRecorder rec;
    const QString id = postOrder({{"P002", "保护壳", "", 39, 2, 0.9}}, Currency::fromInt(50));
    // ViewOrder and ModifyOrder work on the current order of the list, so the list has to be
    // filled first.
    listOrders();
    {
        // viewed, the order's lines carry their rate too
        printtest::JobRecorder jobs;
        form->ViewOrder();
        ASSERT_EQ(jobs.jobs.size(), 1);
        EXPECT_TRUE(jobs.last().preview);
        const auto& t = jobs.last().data.sources["lines"];
        ASSERT_EQ(t.rows.size(), 1);
        EXPECT_NEAR(t.rows[0][t.column("zje")].toDouble(), 70.2, 1e-6);
    }
    ASSERT_TRUE(form->ModifyOrder());
    EXPECT_EQ(form->PageControl_dd->currentIndex(), 0);
    // Old_id turns the next save into a replacement. If it were lost, F5 would add a second order,
    // as the test of the emptied order shows.
    EXPECT_EQ(form->Old_id, id);
    EXPECT_EQ(form->DateTimePicker_djrq->date(), QDate(2026, 1, 5));
    EXPECT_EQ(form->DateTimePicker_jhrq->date(), QDate(2026, 1, 20));
    EXPECT_NEAR(form->lines().FieldByName("zje").AsFloat(), 70.2, 1e-9);
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "70.20");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "50.00");
    EXPECT_EQ(form->AdvEdit_bz->text(), "订货");
    // The remark is the one thing changed. Number, document date, delivery date and rate read back
    // after F5 must therefore still be those that postOrder stored.
    form->AdvEdit_bz->setText("改过");
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(orders(), 1) << "saving replaced the order";
    const tp::DataPacket o = q("select id, JhRQ, dzl, dj_bz, Date_Time from TempSheet where zt = 44");
    ASSERT_EQ(o.rowCount(), 1);
    EXPECT_EQ(o.value(0, "id").toString(), id);
    EXPECT_EQ(o.value(0, "JhRQ").toString(), "2026-01-20");
    EXPECT_DOUBLE_EQ(o.value(0, "dzl").toDouble(), 0.9);
    EXPECT_EQ(o.value(0, "dj_bz").toString(), "改过");
    EXPECT_TRUE(o.value(0, "Date_Time").toString().startsWith("2026-01-05"));
}

TEST_P(OrderForm, AModifiedOrderEmptiedBecomesANewOrder)
{
    tp::MessageRecorder rec;
    const QString id = postOrder({{"P002", "保护壳", "", 39, 2, 1}}, Currency());
    listOrders();
    ASSERT_TRUE(form->ModifyOrder());
    rec.answerYes();
    form->DeleteLine();
    // Deleting the last line cuts the tie to the loaded order. Otherwise the next save would
    // overwrite that order with unrelated goods.
    EXPECT_TRUE(form->Old_id.isEmpty());
    scan(*form, "SN1001");
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(orders(), 2);
    EXPECT_EQ(num("select count(*) from TempSheet where id = '" + id + "'"), 1) << "the modified order stays";
}

TEST_P(OrderForm, ASoldOrderCannotBeModifiedOrShippedButCanBeDeleted)
{
    tp::MessageRecorder rec;
    const QString id = postOrder({{"P002", "保护壳", "", 39, 2, 1}}, Currency());
    ts->exec("update TempSheet set SaveZT = 1 where id = '" + id + "'");
    // The entry tab gets an unsaved line first; a refused modify or shipment that loaded the sold
    // order all the same would show up there.
    header();
    scan(*form, "SN1001");
    listOrders(true);
    ASSERT_EQ(form->XSDD_ID(), id);
    EXPECT_FALSE(form->ModifyOrder());
    form->ShipOrder();
    EXPECT_EQ(rec.texts(), (QStringList{"该订单已经销售，不能再修改了！", "该订单已经销售，不能再销售了！"}));
    EXPECT_EQ(column(*form, "ch"), QStringList{"SN1001"}) << "the entry tab is left as it was";
    rec.clear();
    rec.answerNo();
    form->DeleteOrder();
    EXPECT_EQ(orders(), 1);
    rec.answerYes();
    form->DeleteOrder();
    EXPECT_EQ(rec.texts(), QStringList(2, "是否要删除该订单信息?"));
    EXPECT_EQ(orders(), 0);
    EXPECT_TRUE(form->Query_cx->CDS_Ddcx->IsEmpty()) << "the list was queried again";
}

TEST_P(OrderForm, ShippingFromTheFormPostsASaleAndKeepsTheEntryLines)
{
    tp::MessageRecorder rec;
    const QString id = postOrder({{"P002", "保护壳", "", 39, 2, 1}}, Currency::fromInt(50));
    header();
    scan(*form, "SN10012");
    listOrders();
    // Copied out while the sale window is open, because the test cannot reach it once the click on
    // the ship button has returned.
    QString seenOrder, seenPaid;
    shelltest::ModalScript script;
    script.then([&](QWidget* w) {
        auto* sale = qobject_cast<TF_S_XS*>(w);
        if (!sale) return false;
        sale->CheckBox2->setChecked(false);
        seenOrder = sale->XSDD_ID;
        seenPaid = sale->amountsRow()->AdvEdit_ss->text();
        shelltest::ModalScript::click(sale->Button_save);
        return true;
    });
    // Added after the sale's step because the prompt opens out of the sale's save button: the
    // steps follow the order in which the windows appear.
    answerPrompt(script, false);
    QTest::mouseClick(form->Query_cx->SpeedButton_Ship, Qt::LeftButton);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(seenOrder, id);
    EXPECT_EQ(seenPaid, "50.00") << "the deposit is what the customer paid";
    ASSERT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1"), 1);
    EXPECT_EQ(num("select SS_je from PJ_CK where Dj_zt = 1"), 50);
    // 39 × 2 = 78 is due, and the 50 of the deposit counts as already paid.
    EXPECT_EQ(num("select YS_je from PJ_CK where Dj_zt = 1"), 78);
    EXPECT_EQ(num("select count(*) from TempSheet where id = '" + id + "' and SaveZT = 0"), 0) << "the order is sold";
    EXPECT_TRUE(form->Query_cx->CDS_Ddcx->IsEmpty()) << "queried again: the sold order is no longer open";
    EXPECT_EQ(column(*form, "ch"), QStringList{"SN10012"}) << "the entry tab keeps its unsaved lines";
}

TEST_P(OrderForm, TheSalesChooserAnswersAnOpenOrder)
{
    tp::MessageRecorder rec;
    const QString id = postOrder({{"P002", "保护壳", "", 39, 2, 1}}, Currency::fromInt(20));
    const QString sold = postOrder({{"P002", "保护壳", "", 30, 1, 1}}, Currency());
    ts->exec("update TempSheet set SaveZT = 1 where id = '" + sold + "'");
    TF_S_XS sale;
    sale.CheckBox2->setChecked(false);
    sale.show();
    shelltest::ModalScript script;
    script.then([&](QWidget* w) {
        auto* c = qobject_cast<TF_S_DD*>(w);
        if (!c) return false;
        EXPECT_FALSE(c->PageControl_dd->isTabVisible(0)) << "the chooser hides the entry tab";
        EXPECT_FALSE(c->Query_cx->SpeedButton_Delete->isVisible());
        TF_S_DD_Cx* cx = c->Query_cx;
        cx->DateTimePicker1->setDate(QDate(2026, 1, 1));
        // Sold orders are listed too, otherwise the choice that must be refused could not be made.
        cx->CheckBox1->setChecked(true);
        cx->Query();
        // the sold order first: refused, the chooser stays open
        cx->CDS_Ddcx->Locate("id", sold);
        cx->SpeedButton_Ship->click();
        EXPECT_TRUE(c->isVisible());
        cx->CDS_Ddcx->Locate("id", id);
        shelltest::ModalScript::click(cx->SpeedButton_Ship);
        return true;
    });
    // OpenOrder returns once the chooser has closed, so the script has to be ready beforehand. The
    // open order is the one that reaches the sale, although the sold one was tried first.
    sale.OpenOrder();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(rec.texts(), QStringList{"该订单已经销售，不能再销售了！"});
    EXPECT_EQ(sale.XSDD_ID, id);
    EXPECT_EQ(sale.amountsRow()->AdvEdit_ss->text(), "20.00");
    EXPECT_EQ(column(sale, "P_ID"), QStringList{"P002"});
}

// Runs each TEST_P of OrderForm once for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, OrderForm, ::testing::ValuesIn(testkit::testEngines()));

namespace {

class OrderFormRights : public OrderForm {
protected:
    void seed() override
    {
        OrderForm::seed();
        // Both operators hold the query item, so they differ in change against add alone, and a
        // refusal can be pinned on that difference.
        addOperatorHolding("d1", "order_change", {tp::Rights::SalesOrderQuery, tp::Rights::SalesOrderChange});
        addOperatorHolding("d2", "order_add", {tp::Rights::SalesOrderQuery, tp::Rights::SalesOrderAdd});
    }
};

} // namespace

// An order is deleted under the item that changes orders; the query's and the entry's items alone
// are refused by the server too, whatever sends the statement.
TEST_P(OrderFormRights, DeletingTakesTheItemThatChangesOrders)
{
    // Posted before the first handover, so the order exists whatever the two new operators may do.
    const QString id = postOrder({{"P002", "保护壳", "", 39, 2, 1}}, Currency());
    handOverTo("order_add");
    boxes.clear();
    // Sent without the form, so no button state or check in the form can be what stops it; the
    // refusal has to come from the server.
    EXPECT_FALSE(U_Public::Exec_SQL(tp::Statements::shell::salesOrderDelete, {id}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("您没有权限操作该功能！")) << boxes.texts()[0].toStdString();
    EXPECT_EQ(orders(), 1);

    handOverTo("order_change");
    listOrders();
    ASSERT_EQ(form->XSDD_ID(), id);
    boxes.clear();
    boxes.answerYes();
    form->DeleteOrder();
    EXPECT_EQ(boxes.texts(), QStringList{"是否要删除该订单信息?"});
    EXPECT_EQ(orders(), 0);
}

// A derived fixture is a suite of its own. It does not rerun the tests of OrderForm, and its
// TEST_P needs this separate instantiation to run at all.
INSTANTIATE_TEST_SUITE_P(Engines, OrderFormRights, ::testing::ValuesIn(testkit::testEngines()));


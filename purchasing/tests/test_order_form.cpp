// The purchase order driven through its controls against a real server, on both engines: what the
// supplier side adds to the shared order form (its packets, price choice, the receipt's chooser,
// receiving into a receipt and its rights).
#include "TF_P_Purchase.h"
#include "TF_p_DD.h"
#include "purchasing_test_support.h"

#include "client_shell/F_Popedom.h"
#include "client_shell/F_SelectPrice.h"
#include "client_shell/tests/print_test_support.h"
#include "server_access/pCCU.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace purchasetest;
using tp::Currency;

namespace {

// Drives the purchase order form by its controls and reads the result back from the database.
// SetUp gives each test a new form on top of the ShopTest fixture; header fills supplier,
// warehouse, handler and settlement, addLines the goods, F5 saves, and stored orders appear as
// TempSheet rows with zt = 22. Tests on a stored order call saveOrder, then listOrders, because
// ViewOrder, ModifyOrder and ShipOrder work on the order chosen in the list. Calls that open a
// modal window block, so their ModalScript steps are queued before the call.
class PurchaseOrder : public ShopTest {
protected:
    PurchaseOrder() { programFolder = printtest::binFolder(); } // the print templates
    void SetUp() override
    {
        // The base fixture comes first, so the form is built only once the shop is there; TearDown
        // goes the opposite way.
        ShopTest::SetUp();
        form = std::make_unique<TF_p_DD>();
        form->CheckBox2->setChecked(false);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        ShopTest::TearDown();
    }
    // An empty settlement leaves the method unchosen, which the deposit test uses to provoke the
    // refusal.
    void header(const QString& settlement = QStringLiteral("现金"))
    {
        form->SelectGhs(QStringLiteral("G001"));
        form->selectWarehouse(QStringLiteral("总仓"));
        form->selectHandler(QStringLiteral("李四"));
        form->selectSettlement(settlement);
    }
    // An order of 20 cases at 9 from G001 saved through the form, with its deposit.
    QString saveOrder(double deposit, const QDate& delivery = QDate(2026, 3, 1))
    {
        header();
        addLines(*form, {{"P002", "保护壳", "", 9, 20}});
        type(form->amountsRow()->AdvEdit_ss, QString::number(deposit));
        form->DateTimePicker_jhrq->setDate(delivery);
        QTest::keyClick(form.get(), Qt::Key_F5);
        // The order just saved is taken to be the greatest number with zt = 22, so a second call
        // returns its own order only because later numbers sort after earlier ones. If the first
        // save was refused, max(id) is null and the result is an empty string, which the modify
        // test asserts against.
        return one("select max(id) from TempSheet where zt = 22").toString();
    }
    void listOrders(bool received = false)
    {
        TOrderQuery* q = form->Query_cx;
        form->PageControl_dd->setCurrentIndex(1);
        // The tick has to be set before Query() runs: it decides whether orders with SaveZT = 1
        // are listed at all.
        q->CheckBox1->setChecked(received);
        q->Query();
    }
    // Runs an action that must end in the no-permission window. The step answers false for other
    // windows, so it stays pending unless a TF_Popedom really appears, and remaining() then fails
    // the test.
    static void refusedByRights(const std::function<void()>& action)
    {
        shelltest::ModalScript notice;
        notice.then([](QWidget* w) {
            auto* p = qobject_cast<TF_Popedom*>(w);
            if (p) shelltest::ModalScript::click(p->Button1);
            return p != nullptr;
        });
        action();
        EXPECT_EQ(notice.remaining(), 0) << "the no-permission notice";
    }
    std::unique_ptr<TF_p_DD> form;
};

} // namespace

TEST_P(PurchaseOrder, ItsOwnCaptionsInReadingOrder)
{
    // Lets pending layout events run, so that the positions compared below are the final ones.
    QCoreApplication::processEvents();
    // the shown captions of the entry tab, row by row, left to right
    QList<QLabel*> labels;
    for (QLabel* l : form->Panel_entry->findChildren<QLabel*>())
        if (l->isVisibleTo(form.get()) && !l->text().isEmpty()) labels << l;
    // Takes the left edge and the vertical middle in form coordinates, so labels with different
    // parents or heights can be compared.
    auto pos = [this](QLabel* l) { return l->mapTo(form.get(), QPoint(0, l->height() / 2)); };
    // Middles up to 4 pixels apart count as one row and are ordered by x: 50 and 53 share a row,
    // 50 and 55 do not. This gives a consistent order only while real rows lie clearly further
    // apart than the tolerance.
    std::sort(labels.begin(), labels.end(), [&](QLabel* a, QLabel* b) {
        const QPoint pa = pos(a), pb = pos(b);
        return std::abs(pa.y() - pb.y()) > 4 ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList shown;
    for (QLabel* l : labels) shown << l->text();
    const int delivery = shown.indexOf("交货日期："), date = shown.indexOf("日期："), warehouse = shown.indexOf("仓库：");
    // A missing caption has index -1. Without this check a missing delivery caption and a date
    // caption at 0 would satisfy the next comparison.
    EXPECT_GE(delivery, 0) << shown.join('|').toStdString();
    EXPECT_EQ(date, delivery + 1) << "the order date follows the delivery date: " << shown.join('|').toStdString();
    EXPECT_GT(warehouse, date);
    EXPECT_FALSE(shown.contains("单据日期："));
    EXPECT_TRUE(shown.contains("备    注："));
    EXPECT_FALSE(shown.contains("备注："));
}

TEST_P(PurchaseOrder, SavesTheShortLinePacketAndAsksASettlementOnlyForADeposit)
{
    tp::MessageRecorder rec;
    EXPECT_EQ(form->GhsID, "G000") << "the default supplier";
    EXPECT_EQ(form->Label_khmc->text(), "供货商名称：");
    EXPECT_FALSE(form->AdvEdit_ch->isVisibleTo(form.get())) << "no serial box on an order";
    EXPECT_FALSE(form->DBGridEh1->isColumnVisible("dzl"));
    // No settlement is chosen, so the deposit typed below is the one thing that stops the first
    // save.
    header(QString());
    addLines(*form, {{"P002", "保护壳", "", 9, 20}, {"P001", "手机", "", 1450, 2}});
    // 9 × 20 + 1450 × 2 = 180 + 2900.
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "3080.00");
    type(form->amountsRow()->AdvEdit_ss, "100");
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"请选择付款方式！"}) << "a deposit needs a settlement method";
    EXPECT_EQ(num("select count(*) from TempSheet where zt = 22"), 0);

    tp::ClientDataSet packet;
    // Looks at the packet before it is sent: serial, colour column and rate travel as nulls, not
    // as empty strings or zero. The stored rate is checked after the save.
    form->orderLines(packet);
    ASSERT_EQ(packet.FieldCount(), 11);
    EXPECT_EQ(packet.Fields(10).FieldName(), "dzl");
    packet.First();
    EXPECT_TRUE(packet.FieldByName("ch").IsNull());
    EXPECT_TRUE(packet.FieldByName("ys").IsNull());
    EXPECT_TRUE(packet.FieldByName("dzl").IsNull());
    EXPECT_EQ(packet.FieldByName("zje").AsFloat(), 180);

    type(form->amountsRow()->AdvEdit_ss, "0");
    form->DateTimePicker_jhrq->setDate(QDate(2026, 3, 1));
    // Read before the save, because a successful save gives the form a new key. The old one finds
    // the stored order number in Sys_PostKey.
    const QString key = form->postingKey();
    rec.clear();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    const tp::DataPacket o = q("select id, Provide_id, Settlement, yfje, JhRQ, dzl, ch, SaveZT from TempSheet where zt = 22 order by P_ID");
    ASSERT_EQ(o.rowCount(), 2);
    const QString id = o.value(0, "id").toString();
    EXPECT_TRUE(id.startsWith("CD")) << id.toStdString();
    EXPECT_EQ(o.value(0, "Provide_id").toString(), "G001");
    EXPECT_EQ(o.value(0, "Settlement").toString(), "") << "no deposit, no settlement method";
    EXPECT_EQ(o.value(0, "JhRQ").toString(), "2026-03-01");
    EXPECT_DOUBLE_EQ(o.value(0, "dzl").toDouble(), 1) << "a null rate is stored as 1";
    EXPECT_EQ(one("select djid from Sys_PostKey where Client_Key = '" + key + "'").toString(), id);
    EXPECT_EQ(num("select count(*) from StockChange where zt = 2"), 0) << "an order moves no stock";
    // the next sheet
    EXPECT_TRUE(form->lines().IsEmpty());
    EXPECT_EQ(form->GhsID, "G000");
    EXPECT_EQ(form->DateTimePicker_jhrq->date(), QDate::currentDate());
    EXPECT_NE(form->postingKey(), key);
}

TEST_P(PurchaseOrder, ThePriceButtonOffersThePurchasePrices)
{
    header();
    addLines(*form, {{"P001", "手机", "", 1500, 3}});
    shelltest::ModalScript script;
    QStringList rows;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_SelectPrice*>(w);
        if (!d) return false;
        // Row 0 is left out of the offered prices, so the second price, 1450, is row 2 for
        // selectRow below.
        for (int r = 1; r < d->AdvStringGrid1->rowCount(); ++r)
            rows << d->AdvStringGrid1->item(r, 0)->text() + "=" + d->AdvStringGrid1->item(r, 1)->text();
        d->AdvStringGrid1->selectRow(2);
        shelltest::ModalScript::click(d->Button1);
        return true;
    });
    form->ChoosePrice();
    EXPECT_EQ(rows, (QStringList{"计划进价1=1500.00", "计划进价2=1450.00", "计划进价3=1400.00", "最近进价=1480.00"}));
    EXPECT_EQ(column(*form, "dj"), QStringList{"1450"});
    // The line amount follows the chosen price: 1450 × 3 = 4350 in place of 1500 × 3 = 4500.
    EXPECT_EQ(column(*form, "zje"), QStringList{"4350"});
}

TEST_P(PurchaseOrder, ModifyKeepsTheOrdersDeliveryDateAndReceivedOrdersAreRefused)
{
    tp::MessageRecorder rec;
    const QString id = saveOrder(50, QDate(2026, 3, 1));
    ASSERT_FALSE(id.isEmpty());
    // Puts a different date in the control, so that finding 1 March after ModifyOrder proves it
    // was loaded from the order and not left over.
    form->DateTimePicker_jhrq->setDate(QDate(2026, 5, 5));
    listOrders();
    ASSERT_EQ(form->chosenOrder(), id);
    {   // viewed from the list: the supplier's row as the print record
        printtest::JobRecorder jobs;
        form->ViewOrder();
        ASSERT_EQ(jobs.jobs.size(), 1);
        EXPECT_TRUE(jobs.last().preview);
        EXPECT_TRUE(jobs.last().templatePath.endsWith("cgdd.tpr")) << jobs.last().templatePath.toStdString();
        EXPECT_EQ(jobs.var("供货商"), "华为代理");
        EXPECT_EQ(jobs.var("联系人"), "赵经理");
        EXPECT_EQ(jobs.var("单号"), id);
        EXPECT_TRUE(jobs.var("预付订金").startsWith("50")) << jobs.var("预付订金").toStdString();
    }
    ASSERT_TRUE(form->ModifyOrder());
    EXPECT_EQ(form->PageControl_dd->currentIndex(), 0);
    EXPECT_EQ(form->DateTimePicker_jhrq->date(), QDate(2026, 3, 1)) << "the order's own delivery date";
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "50.00");
    EXPECT_EQ(form->GhsID, "G001");
    // Saving the loaded order again must leave a single number with zt = 22; a second one would
    // mean the order was added and not replaced.
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select count(distinct id) from TempSheet where zt = 22"), 1) << "saving replaced the order";
    EXPECT_EQ(one("select max(JhRQ) from TempSheet where zt = 22").toString(), "2026-03-01");

    // Marks the order as received directly in the table. The form learns of it only through the
    // next listOrders.
    ts->exec("update TempSheet set SaveZT = 1 where id = '" + id + "'");
    listOrders();
    EXPECT_TRUE(form->Query_cx->CDS_Ddcx->IsEmpty()) << "received orders are hidden unless asked for";
    listOrders(true);
    ASSERT_EQ(form->chosenOrder(), id);
    EXPECT_EQ(form->Query_cx->CDS_Ddcx->FieldByName("SaveZT").AsInteger(), 1);
    rec.clear();
    EXPECT_FALSE(form->ModifyOrder());
    form->ShipOrder();
    EXPECT_EQ(rec.texts(), (QStringList{"该订单已经入库，不能再修改了！", "该订单已经入库，不能再入库了！"}));
}

TEST_P(PurchaseOrder, TheReceiptsChooserAnswersAnOpenOrderAndRefusesChanges)
{
    tp::MessageRecorder rec;
    const QString id = saveOrder(50);
    // Saved second, so its number is the greater one and the two variables hold different orders.
    const QString received = saveOrder(0);
    ts->exec("update TempSheet set SaveZT = 1 where id = '" + received + "'");
    TF_P_Purchase receipt;
    receipt.CheckBox2->setChecked(false);
    receipt.show();
    shelltest::ModalScript script;
    // This step runs while OpenOrder is blocked in the chooser. The refused actions come first and
    // must leave the window open, since the same step goes on to choose the open order; after that
    // OpenOrder fills the receipt.
    script.then([&](QWidget* w) {
        auto* c = qobject_cast<TF_p_DD*>(w);
        if (!c) return false;
        EXPECT_FALSE(c->PageControl_dd->isTabVisible(0)) << "the chooser hides the entry tab";
        TOrderQuery* cx = c->Query_cx;
        cx->CheckBox1->setChecked(true);
        cx->Query();
        EXPECT_FALSE(c->ModifyOrder());
        cx->CDS_Ddcx->Locate("id", received);
        cx->SpeedButton_Ship->click();
        EXPECT_TRUE(c->isVisible()) << "a received order is refused, the chooser stays";
        cx->CDS_Ddcx->Locate("id", id);
        shelltest::ModalScript::click(cx->SpeedButton_Ship);
        return true;
    });
    receipt.OpenOrder();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(rec.texts(), (QStringList{"该模式下不能修改订单！", "该订单已经入库，不能再入库了！"}));
    EXPECT_EQ(receipt.CGDD_ID, id);
    EXPECT_EQ(receipt.amountsRow()->AdvEdit_ss->text(), "50.00") << "the deposit is what the shop paid";
    EXPECT_EQ(column(receipt, "sl"), QStringList{"20"});
}

TEST_P(PurchaseOrder, ReceivingNeedsBothRightsAndPostsAReceiptFromTheOrder)
{
    tp::MessageRecorder rec;
    const QString id = saveOrder(50);
    // Starts another order that is not saved. Receiving the stored one must not disturb these
    // lines, as the last check shows.
    header();
    addLines(*form, {{"P001", "手机", "", 1450, 1}});
    listOrders();
    handOverTo(QStringLiteral("王五")); // 2.1: may receive orders (2.14) but not add receipts
    refusedByRights([this] { form->ShipOrder(); });
    handOverTo(QStringLiteral("admin"), QString());

    QString seenOrder, seenPaid;
    shelltest::ModalScript script;
    script.then([&](QWidget* w) {
        auto* r = qobject_cast<TF_P_Purchase*>(w);
        if (!r) return false;
        r->CheckBox2->setChecked(false);
        // The values are copied out while the receipt is open, since the window belongs to the
        // ShipOrder call and may be gone when it returns.
        seenOrder = r->CGDD_ID;
        seenPaid = r->amountsRow()->AdvEdit_ss->text();
        shelltest::ModalScript::click(r->Button_save);
        return true;
    });
    // Queued after the receipt's own step because the prompt follows from the save that step
    // clicks.
    answerPrompt(script, false);
    QTest::mouseClick(form->Query_cx->SpeedButton_Ship, Qt::LeftButton);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(seenOrder, id);
    EXPECT_EQ(seenPaid, "50.00");
    // The deposit of the order becomes the amount paid on the receipt.
    EXPECT_EQ(num("select SF_je from PJ_RK where Dj_zt = 1"), 50);
    // Counts what is still open, so it holds whether the order's rows are marked as received or
    // removed.
    EXPECT_EQ(num("select count(*) from TempSheet where id = '" + id + "' and SaveZT = 0"), 0) << "the order is received";
    EXPECT_TRUE(form->Query_cx->CDS_Ddcx->IsEmpty()) << "queried again";
    EXPECT_EQ(column(*form, "P_ID"), QStringList{"P001"}) << "the entry tab keeps its unsaved lines";
}

// Supplies the engines as parameters: each test above runs once for every value testEngines()
// returns.
INSTANTIATE_TEST_SUITE_P(Engines, PurchaseOrder, ::testing::ValuesIn(testkit::testEngines()));

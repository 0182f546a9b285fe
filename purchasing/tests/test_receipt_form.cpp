// The purchase receipt driven through its controls against a real server, on both engines.
#include "TF_P_Purchase.h"
#include "purchasing_test_support.h"

#include "Module.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/FormNames.h"
#include "client_shell/tests/grid_view_support.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "protocol/Exception.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTimer>
#include "client_shell/documents/DocumentPrint.h"

using namespace purchasetest;
using tp::Currency;

namespace {

// Runs each test on a freshly built receipt form over the shop data from ShopTest, once per
// engine. Tests work the form's own controls, save, and then compare the boxes on the form, the
// messages caught by tp::MessageRecorder and the rows the server wrote. Expected balances build on
// the starting ones: 500 is owed to G001, G002 holds a prepayment of 300 and G000 stands at 0. A
// positive balance is a debt to the supplier, a negative one a prepayment.
class ReceiptForm : public ShopTest {
protected:
    void SetUp() override
    {
        // The base goes first so that its setup is in place when the form is constructed.
        ShopTest::SetUp();
        form = std::make_unique<TF_P_Purchase>();
        form->CheckBox2->setChecked(false);
        form->show();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the form is destroyed while what the base set up still exists.
        form.reset();
        ShopTest::TearDown();
    }
    // Fills the four header fields that the save checks demand. Choosing the supplier also brings
    // in the balance and the deduction tick that the amount boxes work from, so this is called
    // before lines are added.
    void header(const QString& supplier = QStringLiteral("G001"), const QString& settlement = QStringLiteral("现金"))
    {
        form->SelectGhs(supplier);
        form->selectWarehouse(QStringLiteral("总仓"));
        form->selectHandler(QStringLiteral("李四"));
        form->selectSettlement(settlement);
    }
    std::unique_ptr<TF_P_Purchase> form;
};

// Answers "服务器返回" as lost once, after the server committed the posting.
class LossyReceipt : public TF_P_Purchase {
public:
    // Answers still to be lost. With 1 the first call throws and leaves 0; the second call finds 0
    // and returns the status normally.
    int lost = 1;

protected:
    int postDocument(TServerMethods1Client& s, QString& djid, const tp::OleVariant& l, const tp::OleVariant& h) override
    {
        // The real posting runs first, so the receipt is already in the database when the
        // exception takes the place of the status.
        const int status = TF_P_Purchase::postDocument(s, djid, l, h);
        if (lost-- > 0) throw tp::Exception(QStringLiteral("连接服务器失败！"));
        return status;
    }
};

} // namespace

// Follows one receipt from entry to the booked rows: 2485 due, 2000 paid, 485 left owing, and then
// the empty sheet that follows.
TEST_P(ReceiptForm, PostsNewUnitsAndMovesTheSupplierBalance)
{
    tp::MessageRecorder rec;
    EXPECT_EQ(form->GhsID, "G000") << "a new sheet starts with the default supplier";
    header();
    EXPECT_EQ(form->Label_khmc->text(), "供货商名称：");
    EXPECT_EQ(form->Label_qk->text(), "我方欠款：");
    EXPECT_EQ(form->AdvEdit_qk->text(), "500.00");
    // The shop owes G001 money, so there is no prepayment to deduct and the box is disabled.
    EXPECT_FALSE(form->amountsRow()->CheckBox_yfk->isEnabled());
    // N2 is entered with quantity 3 but has a serial, so it counts as one unit. The total is 1200
    // + 1200 + 8.5 × 10 = 2485.
    addLines(*form, {{"P001", "手机", "N1", 1200, 1}, {"P001", "手机", "N2", 1200, 3}, {"P002", "保护壳", "", 8.5, 10}});
    EXPECT_EQ(column(*form, "sl"), (QStringList{"1", "1", "10"})) << "a serial line is one unit at once";
    EXPECT_EQ(column(*form, "zje"), (QStringList{"1200", "1200", "85"}));
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "2485.00");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "2485.00");
    // The footers show the number of lines, the units 1 + 1 + 10 = 12 and the sum of the line
    // amounts.
    EXPECT_EQ(shelltest::shownFooters(*form->DBGridEh1, {"P_Name", "sl", "zje"}), (QStringList{"3", "12", "2485.00"}));
    EXPECT_TRUE(form->AdvComboBox_ck->isEnabled()) << "the receipt's warehouse stays free";
    EXPECT_TRUE(editable(*form, "dj"));
    EXPECT_FALSE(editable(*form, "zje"));
    type(form->amountsRow()->AdvEdit_ss, "2000");
    form->AdvEdit_fph->setText("FP-9");
    // Read before saving, because a successful posting gives the form a new key and the old one is
    // needed to look up Sys_PostKey.
    const QString key = form->postingKey();
    PromptSeen seen;
    ASSERT_TRUE(save(*form, false, &seen));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_TRUE(shelltest::showsNoLines(*form->DBGridEh1));
    EXPECT_EQ(seen.captions, (QStringList{"本单应付金额：", "本单实付金额：", "本单优惠金额：", "本单欠款金额："}));
    // Due 2485 less 2000 paid and no discount leaves arrears of 485.
    EXPECT_EQ(seen.amounts, (QStringList{"2485.00", "2000.00", "0.00", "485.00", "0.00"}));

    // Dj_zt = 1 selects posted receipts in PJ_RK; returns are stored in the same table with 2.
    const tp::DataPacket head = q("select id, Provide_id, W_Name, YF_je, SF_je, InvoiceNO from PJ_RK where Dj_zt = 1");
    ASSERT_EQ(head.rowCount(), 1);
    const QString id = head.cell(0, 0).toString();
    EXPECT_TRUE(id.startsWith("RK")) << id.toStdString();
    EXPECT_EQ(head.value(0, "Provide_id").toString(), "G001");
    EXPECT_EQ(head.value(0, "InvoiceNO").toString(), "FP-9");
    // The 500 owed before plus the unpaid 485.
    EXPECT_EQ(num("select Provide_Money from ProvideBasic where Provide_id = 'G001'"), 985);
    // T_SL = 1 on the receipt's movement row marks a serial unit still in stock; a return later
    // sets it to 0.
    EXPECT_EQ(num("select count(*) from StockChange where zt = 2 and T_SL = 1 and ch in ('N1', 'N2')"), 2);
    EXPECT_EQ(num("select sum(sl) from StockChange where zt = 2 and P_ID = 'P002'"), 10);
    // The server files the document number under the form's key, which ties a repeated save to the
    // receipt already posted.
    EXPECT_EQ(one("select djid from Sys_PostKey where Client_Key = '" + key + "'").toString(), id);
    // the next sheet
    EXPECT_TRUE(form->lines().IsEmpty());
    EXPECT_EQ(form->GhsID, "G000");
    EXPECT_TRUE(form->AdvEdit_fph->text().isEmpty());
    // A kept key would make the next sheet look like a repeat of this one.
    EXPECT_NE(form->postingKey(), key);
}

TEST_P(ReceiptForm, TheGridMenuImportsAfterOpeningAnOrder)
{
    QStringList shown;
    QAction* import = nullptr;
    // Hidden entries and separators are skipped, so the list compared below is what the user sees,
    // in menu order.
    for (QAction* a : form->PopupMenu1->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        shown << a->text();
        if (a->text() == "导入Excel") import = a;
    }
    EXPECT_EQ(shown, (QStringList{"设置显示列", "添加商品", "修改商品", "删除商品", "打印单据", "单据设置", "导出Excel", "打开临时保存单",
                                  "打开采购订单", "导入Excel", "保    存"}));
    // Stops here if the entry is absent, since triggering a null action would crash the test run.
    ASSERT_NE(import, nullptr);
    tp::MessageRecorder rec;
    header();
    addLines(*form, {{"P002", "保护壳", "", 8.5, 10}});
    // The answer is queued beforehand because the question comes up inside trigger(). Declining
    // leaves the entered line as it was.
    rec.answerNo();
    import->trigger();
    EXPECT_EQ(rec.texts(), QStringList{"有商品正在入库是否要导入Excel文件?"}) << "the import's own question";
    EXPECT_EQ(form->lines().RecordCount(), 1);
}

// SN1001 is already in the database and N7 is not. The refusal covers the whole document: neither
// a header nor a movement for N7 may be left behind.
TEST_P(ReceiptForm, AUnitAlreadyOnFileKeepsTheDocumentAndListsIt)
{
    tp::MessageRecorder rec;
    header();
    addLines(*form, {{"P001", "手机", "SN1001", 1200, 1}, {"P001", "手机", "N7", 1200, 1}});
    // save() returns true although the server refuses the document, so the outcome is read from
    // the messages and the tables.
    ASSERT_TRUE(save(*form, false));
    EXPECT_EQ(rec.texts(), QStringList{"以下串号数据库中已经存在：SN1001"});
    EXPECT_EQ(form->lines().RecordCount(), 2) << "kept, to be corrected";
    EXPECT_EQ(num("select count(*) from PJ_RK where Dj_zt = 1"), 0);
    EXPECT_EQ(num("select count(*) from StockChange where ch = 'N7'"), 0);
    // a refusal of another kind reads with the purchase side's prefix
    rec.clear();
    // Moves to the SN1001 line, which is deleted so that its serial cannot cause the next refusal.
    // DeleteLine asks first, hence the queued yes.
    form->lines().First();
    rec.answerYes();
    form->DeleteLine();
    // The form was built before this row is deleted, so it can still select the warehouse and the
    // refusal has to come from the server.
    ts->exec("delete from WareBasic where W_Name = '分仓'");
    form->selectWarehouse("分仓");
    rec.clear();
    // Called directly to see its own result, which is false when the server refuses.
    EXPECT_FALSE(form->SaveXS());
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_TRUE(rec.texts().first().startsWith("服务器返回提示！")) << rec.texts().first().toStdString();
}

// The save checks report one problem at a time in a fixed order: goods, supplier, warehouse,
// handler, settlement. Each step repairs the problem named last and expects the next message.
TEST_P(ReceiptForm, TheSaveChecksAndTheDuplicateSerial)
{
    tp::MessageRecorder rec;
    // An unknown supplier leaves no id behind, not even the default one, and resets the contact
    // and balance boxes.
    form->SelectGhs("NOBODY");
    EXPECT_TRUE(form->GhsID.isEmpty());
    EXPECT_TRUE(form->AdvEdit_lxdz->text().isEmpty());
    EXPECT_EQ(form->Label_qk->text(), "我方欠款：");
    EXPECT_EQ(form->AdvEdit_qk->text(), "0.00");
    // Blanks the remaining header fields so that no value already selected lets a check pass
    // before its step.
    form->selectWarehouse("");
    form->selectHandler("");
    form->selectSettlement("");
    // fix runs before the key press and next is the message that press must give. The first fix is
    // empty because the sheet has no goods yet. The second adds N1 twice, which stays unreported
    // while header fields are missing.
    const struct {
        std::function<void()> fix;
        const char* next;
    } steps[] = {
        {[] {}, "请选择商品信息！"},
        {[this] { addLines(*form, {{"P001", "手机", "N1", 1000, 1}, {"P001", "手机", "N1", 1000, 1}}); }, "请选择供货商！"},
        {[this] { form->SelectGhs("G001"); }, "请选择出货仓库！"},
        {[this] { form->selectWarehouse("总仓"); }, "请选择经办人！"},
        {[this] { form->selectHandler("李四"); }, "请选择付款方式！"},
    };
    for (const auto& s : steps) {
        s.fix();
        // Drops the previous step's message, so the comparison also proves that a press gives a
        // single message.
        rec.clear();
        QTest::keyClick(form.get(), Qt::Key_F5);
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(s.next)});
    }
    // The last missing field is set outside the table, because the save now gets past the header
    // checks and reaches the repeated N1.
    form->selectSettlement("现金");
    rec.clear();
    ASSERT_TRUE(save(*form, false));
    EXPECT_EQ(rec.texts(), QStringList{"本地提示：\r下列串号重复输入：N1"});
    EXPECT_EQ(num("select count(*) from PJ_RK where Dj_zt = 1"), 0);
}

// The amount rules with a prepaid supplier, as the boxes show them.
TEST_P(ReceiptForm, AmountsWithAPrepaidSupplier)
{
    // Each case has 1000 due and 300 prepaid, and paid + deducted + discount + arrears comes to
    // 1000. Cash by default gives 0 + 300 + 0 + 700; the case with a discount of 200 ends at 0 + 0
    // + 200 + 800.
    const struct {
        const char* what;
        const char* settlement;
        std::function<void(TF_P_Purchase&)> act;
        const char *paid, *deducted, *arrears;
    } cases[] = {
        {"cash: the prepayment first, nothing paid", "现金", [](TF_P_Purchase&) {}, "0.00", "300.00", "700.00"},
        {"credit: the rest paid", "挂账", [](TF_P_Purchase&) {}, "700.00", "300.00", "0.00"},
        {"ticked again by hand", "现金",
         [](TF_P_Purchase& f) {
             // The first click clears the tick and the second sets it again. Unlike the automatic
             // tick, which leaves cash paid at 0, a tick by hand pays the remaining 700.
             QTest::mouseClick(f.amountsRow()->CheckBox_yfk, Qt::LeftButton);
             QTest::mouseClick(f.amountsRow()->CheckBox_yfk, Qt::LeftButton);
         },
         "700.00", "300.00", "0.00"},
        {"unticked: all paid", "现金", [](TF_P_Purchase& f) { QTest::mouseClick(f.amountsRow()->CheckBox_yfk, Qt::LeftButton); }, "1000.00", "0.00",
         "0.00"},
        {"a discount above the amount paid", "现金",
         [](TF_P_Purchase& f) {
             QTest::mouseClick(f.amountsRow()->CheckBox_yfk, Qt::LeftButton); // off: paid 1000
             type(f.amountsRow()->AdvEdit_ss, "1");
             // Only 1 is paid at this point, so the discount exceeds it from the first digit and
             // the amount paid drops to 0.
             type(f.amountsRow()->AdvEdit_yh, "200"); // each keystroke above the amount paid
         },
         "0.00", "0.00", "800.00"},
    };
    for (const auto& c : cases) {
        // Drops the case before. The supplier goes back to the default, so the header has to be
        // filled in again afterwards.
        form->NextSheet();
        header("G002", QString::fromUtf8(c.settlement));
        EXPECT_EQ(form->Label_qk->text(), "我方预付：") << c.what;
        EXPECT_EQ(form->AdvEdit_qk->text(), "300.00") << c.what;
        EXPECT_TRUE(form->amountsRow()->CheckBox_yfk->isChecked()) << c.what << ": a prepaid supplier ticks the deduction";
        // 100 pieces at 10 make the 1000 due on which the expected amounts rest.
        addLines(*form, {{"P002", "保护壳", "", 10, 100}});
        c.act(*form);
        EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), c.paid) << c.what;
        EXPECT_EQ(form->amountsRow()->AdvEdit_yfk->text(), c.deducted) << c.what;
        EXPECT_EQ(form->amountsRow()->AdvEdit_qkje->text(), c.arrears) << c.what;
    }
    // the deduction goes to the server and uses the prepayment up
    tp::MessageRecorder rec;
    form->NextSheet();
    header("G002");
    addLines(*form, {{"P002", "保护壳", "", 10, 100}});
    ASSERT_TRUE(save(*form, false));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select yfk_je from PJ_RK where Dj_zt = 1"), 300);
    // From −300, using up the prepayment adds 300 and the unpaid part adds 700.
    EXPECT_EQ(num("select Provide_Money from ProvideBasic where Provide_id = 'G002'"), 700);
}

// The printed balance is the stored balance plus this receipt's arrears and deduction. The cases
// are printed without being posted, so the stored balances stay at their starting values
// throughout.
TEST_P(ReceiptForm, ThePrintedBalanceAfterTheReceipt)
{
    const struct {
        const char* supplier;
        double unpaid; // arrears left by a receipt of 1000
        const char* want;
    } cases[] = {
        {"G001", 200, "我方欠款：700.00"}, // owed 500 + 200
        {"G000", 0, "我方预付：0.00"},     // a balance of exactly 0
        {"G002", 100, "我方欠款：100.00"}, // prepaid 300 deducted: −300 + 100 + 300
    };
    for (const auto& c : cases) {
        form->NextSheet();
        header(QString::fromUtf8(c.supplier));
        // Starts from a cleared deduction, so that the tick set below for G002 is one made by
        // hand.
        if (form->amountsRow()->CheckBox_yfk->isChecked()) QTest::mouseClick(form->amountsRow()->CheckBox_yfk, Qt::LeftButton);
        addLines(*form, {{"P002", "保护壳", "", 10, 100}});
        if (QString::fromUtf8(c.supplier) == "G002") QTest::mouseClick(form->amountsRow()->CheckBox_yfk, Qt::LeftButton);
        // Pays what is left after the arrears and the deduction. For G002 that is 1000 − 100 − 300
        // = 600, for G001 1000 − 200 = 800.
        type(form->amountsRow()->AdvEdit_ss, QString::number(1000 - c.unpaid - form->amounts().deducted().toDouble()));
        U_Record::TPrintrk r;
        form->Load_PrintData(r);
        EXPECT_EQ(r.ghsqk, c.want) << c.supplier;
        EXPECT_EQ(r.qkje.toDouble(), c.unpaid) << c.supplier;
    }
    // A negative balance changes the caption to prepaid and is printed without its sign.
    EXPECT_EQ(tp::doc::balanceLine(DocumentConfig::Party::Supplier, Currency::fromInt(-30)), "我方预付：30.00");
}

// Saves a purchase order through the server, loads it into the receipt form and posts the receipt,
// following the deposit and the link to the order.
TEST_P(ReceiptForm, AReceiptFromAPurchaseOrder)
{
    tp::MessageRecorder rec;
    tp::ClientDataSet lines, head;
    tp::doc::declare(lines, tp::doc::lineFields());
    lines.Append();
    for (auto [f, v] : {std::pair{"P_ID", "P002"}, {"P_Name", "保护壳"}, {"dj", "9"}, {"sl", "20"}, {"dzl", "1"}, {"zje", "180"}})
        lines.FieldByName(f).setValue(QString::fromLatin1(v));
    lines.Post();
    tp::doc::OrderHeader o;
    o.partyId = "G001";
    o.partyName = "华为代理";
    o.date = QDate(2026, 1, 5);
    o.deliveryDate = QDate(2026, 1, 20);
    o.warehouse = "总仓";
    o.handler = "李四";
    o.settlement = "现金";
    o.remark = "订货";
    o.deposit = Currency::fromInt(50);
    tp::doc::buildOrderHeader(o, head, lines);
    QString order;
    // Returns 0 on success and fills order with the new number, which loadOrder needs below. On
    // failure the server's text is in Result_Str.
    ASSERT_EQ(U_Public::_Server->Save_cgdd(U_Public::Client_Database, U_Public::Result_Str, order, lines.Data(), head.Data()), 0)
        << U_Public::Result_Str.toStdString();

    // Takes over the supplier, remark, lines and deposit, and remembers the order number in
    // CGDD_ID for the posting.
    ASSERT_TRUE(form->loadOrder(order));
    EXPECT_EQ(form->CGDD_ID, order);
    EXPECT_EQ(form->GhsID, "G001");
    EXPECT_EQ(form->AdvEdit_bz->text(), "订货");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "180.00");
    // Cash would otherwise pay the full 180. The deposit of 50 takes its place and leaves 130
    // owing.
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "50.00") << "the deposit is the amount paid";
    EXPECT_EQ(form->amountsRow()->AdvEdit_qkje->text(), "130.00");
    ASSERT_TRUE(save(*form, false));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select SF_je from PJ_RK where Dj_zt = 1"), 50);
    // SaveZT = 0 marks rows still open, so a received order has none left.
    EXPECT_EQ(num("select count(*) from TempSheet where id = '" + order + "' and SaveZT = 0"), 0) << "the order is received";
    // The link ends with the posting, so the next sheet does not refer to this order again.
    EXPECT_TRUE(form->CGDD_ID.isEmpty());
}

// Reopens two stored sheets through the form registry, one saved by the user and one shaped like a
// stock alarm's, and posts both.
TEST_P(ReceiptForm, TemporaryAndStockAlarmReceiptsReopenedByName)
{
    tp::MessageRecorder rec;
    // Must run before FormRegistry::make is asked for the form by name.
    registerPurchasingForms();
    header();
    form->AdvEdit_bz->setText("先存着");
    addLines(*form, {{"P001", "手机", "N1", 1200, 1}});
    ASSERT_TRUE(save(*form, true));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_TRUE(shelltest::showsNoLines(*form->DBGridEh1));
    // Read now, while the user's sheet is the one receipt in TempSheet; the alarm's sheet is later
    // told apart by its remark.
    const QString temp = one("select id from TempSheet where zt = 2").toString();
    ASSERT_FALSE(temp.isEmpty());
    // a receipt the stock alarm left: no party, warehouse, handler or settlement; amounts 0
    tp::ClientDataSet al, ah;
    tp::doc::declare(al, tp::doc::lineFields());
    al.Append();
    // The line amount is stored as 0, so the 50.00 expected later has to be worked out from 10 ×
    // 5.
    for (auto [f, v] : {std::pair{"P_ID", "P002"}, {"P_Name", "保护壳"}, {"T_P_Unit", "个"}, {"dj", "10"}, {"sl", "5"}, {"zje", "0"},
                        {"dzl", "1"}, {"Kc_SP", "0"}})
        al.FieldByName(f).setValue(QString::fromUtf8(v));
    al.Post();
    tp::doc::DocHeader empty;
    empty.date = QDate::currentDate();
    empty.remark = "报警生成单据";
    tp::doc::InsertData(1, tp::doc::DocKind::Purchase, empty, ah, al);
    ASSERT_EQ(U_Public::_Server->Save_Temp_Dj(U_Public::Client_Database, U_Public::Result_Str, al.Data(), ah.Data()), 0);
    const QString alarm = one("select id from TempSheet where zt = 2 and dj_bz = '报警生成单据'").toString();

    const struct {
        QString id, party, warehouse;
        const char* due;
        const char* supplier;
    } docs[] = {{temp, "G001", "总仓", "1200.00", "G001"}, {alarm, "", "", "50.00", "G000"}};
    // The first sheet comes back with its stored header and 1200 due. The alarm's has an empty
    // party and warehouse, and the form puts in G000 itself.
    for (const auto& d : docs) {
        std::unique_ptr<QWidget> made(FormRegistry::make(tp::forms::TF_P_Purchase));
        auto* again = qobject_cast<TF_P_Purchase*>(made.get());
        ASSERT_NE(again, nullptr);
        again->CheckBox2->setChecked(false);
        ASSERT_TRUE(again->takeUp({d.id, d.party, "2026-02-03 10:00", d.warehouse, "李四", "现金", "x"}));
        EXPECT_EQ(again->Temp_ID, d.id);
        EXPECT_EQ(again->GhsID, d.supplier) << "an alarm receipt starts with the default supplier";
        EXPECT_EQ(again->amountsRow()->AdvEdit_ys->text(), d.due) << "amounts from dj × sl";
        // The alarm's sheet has no warehouse and would fail the save check; for the other sheet
        // this selects the same one again.
        again->selectWarehouse("总仓");
        shelltest::ModalScript script;
        answerPrompt(script, false);
        // exec() blocks until the dialog closes, so the prompt's answer and the key press are
        // arranged first. The zero timer fires once the dialog's event loop runs.
        QTimer::singleShot(0, again, [again] { QTest::keyClick(again, Qt::Key_F5); });
        EXPECT_EQ(again->exec(), QDialog::Accepted) << rec.texts().join('|').toStdString();
        EXPECT_EQ(num("select count(*) from TempSheet where id = '" + d.id + "' and SaveZT = 0"), 0) << "retired";
    }
    EXPECT_EQ(num("select count(*) from PJ_RK where Dj_zt = 1"), 2);
    // Only the alarm's sheet held P002, so its 5 pieces are the whole sum.
    EXPECT_EQ(num("select sum(sl) from StockChange where zt = 2 and P_ID = 'P002'"), 5);
}

// The server commits the receipt but the form sees a failure. Saving again sends the same key, and
// the server must not book a second receipt.
TEST_P(ReceiptForm, AnAnswerLostAfterCommitSavedAgainIsOneReceipt)
{
    tp::MessageRecorder rec;
    // A form of its own, because header() fills the fixture's form and that one does not lose
    // answers.
    LossyReceipt lossy;
    lossy.CheckBox2->setChecked(false);
    lossy.SelectGhs("G001");
    lossy.selectWarehouse("总仓");
    lossy.selectHandler("李四");
    lossy.selectSettlement("挂账");
    addLines(lossy, {{"P001", "手机", "N1", 1200, 1}, {"P001", "手机", "N2", 1200, 1}});
    const QString key = lossy.postingKey();
    ASSERT_TRUE(save(lossy, false));
    EXPECT_EQ(rec.texts(), QStringList{"本地提示：\r连接服务器失败！"});
    EXPECT_EQ(lossy.lines().RecordCount(), 2) << "the form keeps the sheet";
    // The key has to survive the failure; with a new one the second save would count as another
    // receipt.
    EXPECT_EQ(lossy.postingKey(), key);
    rec.clear();
    ASSERT_TRUE(save(lossy, false));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select count(*) from PJ_RK where Dj_zt = 1"), 1);
    EXPECT_EQ(num("select count(*) from StockChange where zt = 2"), 2);
    // 500 + 2 × 1200 on credit, booked once. Booked twice it would be 5300.
    EXPECT_EQ(num("select Provide_Money from ProvideBasic where Provide_id = 'G001'"), 2900);
    EXPECT_TRUE(lossy.lines().IsEmpty());
}

TEST_P(ReceiptForm, RightsOfTheReceipt)
{
    tp::MessageRecorder rec;
    // The user changes before the form is built, because its date box is already checked right
    // after construction. The fixture's form still belongs to the earlier user.
    handOverTo(QStringLiteral("张三")); // without 2.2 price, 2.8 posting, 2.26 date
    TF_P_Purchase limited;
    limited.CheckBox2->setChecked(false);
    EXPECT_FALSE(limited.DateTimePicker_djrq->isEnabled());
    limited.SelectGhs("G001");
    limited.selectWarehouse("总仓");
    limited.selectHandler("李四");
    limited.selectSettlement("现金");
    addLines(limited, {{"P001", "手机", "N1", 1200, 1}});
    EXPECT_FALSE(editable(limited, "dj"));
    EXPECT_TRUE(editable(limited, "ch")) << "the receipt's serial cell is typed in";
    PromptSeen seen;
    // A posting is requested, but without the right the prompt disables it and the sheet ends up
    // in TempSheet.
    ASSERT_TRUE(save(limited, false, &seen));
    EXPECT_FALSE(seen.postingEnabled);
    EXPECT_EQ(num("select count(*) from PJ_RK where Dj_zt = 1"), 0);
    EXPECT_EQ(num("select count(*) from TempSheet where zt = 2"), 1) << "only the temporary save was offered";
}

// Repeats the whole suite for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, ReceiptForm, ::testing::ValuesIn(testkit::testEngines()));

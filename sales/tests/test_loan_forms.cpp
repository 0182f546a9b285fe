// The goods loan window and the two dialogs that end a loan, against a real server, on both engines.
#include "TF_jzxs.h"
#include "TF_khhh.h"
#include "TF_khjh.h"
#include "sales_test_support.h"

#include "client_shell/widgets/DBGridEh.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace salestest;
using tp::Currency;

namespace {

// Follows borrowed goods from the loan to their return or sale, and checks each step in the
// database. lend() posts a loan, pick() makes one of its lines current in the loan list, and
// fillLoanEnd() fills a return or sale dialog from that line, so pick() has to come first. The
// loan rows (zt 15) keep in T_SL what is still out; returns and sales lower it, and out() adds it
// up.
class LoanForms : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Puts a third P001 unit into stock. With the fixture's SN1001 and SN10012, a scan of
        // SN100 then finds three units.
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
                 "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'SN1003', '黑', '', '总仓', '2026-01-01 00:00:00', 1)");
        form = std::make_unique<TF_khjh>();
        form->CheckBox2->setChecked(false);
        form->show();
    }
    void TearDown() override
    {
        // The form is destroyed before the base fixture goes.
        form.reset();
        ShopTest::TearDown();
    }
    void scanLoan(const QString& text)
    {
        // setText replaces what the box still holds from the scan before, so searches do not run
        // together.
        form->AdvEdit_ch->setText(text);
        QTest::keyClick(form->AdvEdit_ch, Qt::Key_Return);
    }
    // Lists the serials in line order and leaves the cursor of the given data set at its end; move
    // it again before editing a line.
    QStringList serials(tp::ClientDataSet& l)
    {
        QStringList out;
        for (l.First(); !l.Eof(); l.Next()) out << l.FieldByName("ch").AsString();
        return out;
    }
    // Cases of P002 by quantity, as the picker hands them over.
    void addCases(double sl)
    {
        tp::ClientDataSet row;
        tp::doc::declare(row, tp::doc::lineFields());
        row.Append();
        row.FieldByName("P_ID").setAsString("P002");
        row.FieldByName("P_Name").setAsString("保护壳");
        row.FieldByName("T_P_Unit").setAsString("个");
        row.FieldByName("dj").setAsFloat(39);
        row.FieldByName("sl").setAsFloat(sl);
        row.Post();
        form->InsertSpxx(row);
    }
    // A loan to K001 from 总仓 of what `fill` adds; its number.
    QString lend(const std::function<void()>& fill)
    {
        // A fresh sheet, so nothing left from earlier input gets into the loan.
        form->NextSheet();
        form->SelectKH("K001");
        form->AdvComboBox_ck->setCurrentIndex(form->AdvComboBox_ck->findText("总仓"));
        form->AdvComboBox_jbr->setCurrentIndex(form->AdvComboBox_jbr->findText("李四"));
        // Runs after the header is chosen, so a scan inside `fill` already has its warehouse.
        fill();
        tp::MessageRecorder rec;
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // The number returned means nothing if the save failed.
        EXPECT_TRUE(form->Save()) << rec.texts().join('|').toStdString();
        // The highest number is this loan as long as a test lends only once, as the tests here do.
        return one("select max(id) from StockChange where zt = 15").toString();
    }
    // The loan list's row of goods `pid` (and serial `ch`) made current.
    bool pick(const char* pid, const char* ch = "")
    {
        // The list is loaded again each time, so quantities changed by a return or sale are
        // current. On a match the cursor stays on that row for fillLoanEnd().
        form->QueryLoans();
        tp::ClientDataSet& l = *form->CDS_jhcx;
        for (l.First(); !l.Eof(); l.Next())
            if (l.FieldByName("P_ID").AsString() == pid && l.FieldByName("ch").AsString() == ch) return true;
        return false;
    }
    double out(const QString& loan, const char* pid)
    {
        // Counts what is left, not what was lent: 5 lent and 2 returned give 3.
        return num("select sum(T_SL) from StockChange where zt = 15 and id = '" + loan + "' and P_ID = '" + pid + "'");
    }
    std::unique_ptr<TF_khjh> form;
};

} // namespace

TEST_P(LoanForms, TheSerialBoxAddsEveryMatchOnceAndTakesWildcardsLiterally)
{
    tp::MessageRecorder rec;
    form->AdvComboBox_ck->setCurrentIndex(form->AdvComboBox_ck->findText("总仓"));
    scanLoan("SN100");
    EXPECT_EQ(serials(*form->ClientDataSet1), (QStringList{"SN1001", "SN10012", "SN1003"}));
    EXPECT_EQ(form->AdvEdit_ch->selectedText(), "SN100");
    scanLoan("SN100");
    EXPECT_EQ(form->ClientDataSet1->RecordCount(), 3) << "units already listed are skipped";
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    const struct {
        const char* typed;
        // As SQL wildcards "%" and "_" would match far more. Taken literally, "%" finds just the
        // serial that contains one, and "_" finds nothing.
        QStringList added; // empty: not found
    } cases[] = {{"%", {"A%1"}}, {"_", {}}, {"SN2001", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Empties the list, so the lines compared below come from this scan alone.
        form->NextSheet();
        rec.clear();
        scanLoan(QString::fromUtf8(c.typed));
        EXPECT_EQ(serials(*form->ClientDataSet1), c.added);
        EXPECT_EQ(rec.texts(), c.added.isEmpty() ? QStringList{"串号不存在，请重新输入！"} : QStringList{});
    }
}

TEST_P(LoanForms, ALoanPostedAndReturnedInTwoSteps)
{
    tp::MessageRecorder rec;
    QString key;
    const QString loan = lend([&] {
        scanLoan("SN1003");
        addCases(5);
        form->AdvEdit_bz->setText("展会用");
        // Builds the header without posting it, so it can be read here before Save() clears the
        // sheet.
        form->InsertData();
        tp::ClientDataSet& h = *form->CDS_Jh_DJ;
        EXPECT_EQ(h.FieldByName("InvoiceNO").AsString(), "展会用");
        EXPECT_EQ(h.FieldByName("bz").AsString(), "展会用");
        // A loan moves goods but no money: the amounts are zero and the payment method is empty.
        for (const char* f : {"yfje", "sfje", "yhje", "yfk"}) EXPECT_EQ(h.FieldByName(f).AsFloat(), 0) << f;
        EXPECT_TRUE(h.FieldByName("fkfs").AsString().isEmpty());
        // Taken inside the fill step, because the sheet that follows the posting gets a new key.
        key = form->postingKey();
    });
    ASSERT_TRUE(loan.startsWith("JH"));
    EXPECT_EQ(one("select djid from Sys_PostKey where Client_Key = '" + key + "'").toString(), loan);
    // 50 in stock less the 5 lent.
    EXPECT_EQ(num("select Part_SL from Stock where P_ID = 'P002' and W_Name = '总仓'"), 45);
    EXPECT_TRUE(form->ClientDataSet1->IsEmpty()) << "next sheet";

    // part of the cases come back (mode 0: the selected line), proposed as what is out
    ASSERT_TRUE(pick("P002"));
    {
        TF_khhh dlg;
        ASSERT_TRUE(form->fillLoanEnd(dlg, 0));
        EXPECT_EQ(dlg.khid, "K001");
        EXPECT_FALSE(dlg.AdvComboBox1->isEnabled());
        EXPECT_EQ(dlg.AdvComboBox1->currentText(), "总仓");
        EXPECT_EQ(dlg.AdvComboBox2->currentText(), "李四");
        ASSERT_EQ(dlg.ClientDataSet1->RecordCount(), 1);
        EXPECT_EQ(dlg.ClientDataSet1->FieldByName("sl").AsFloat(), 5);
        // Changes the proposed 5 to 2, so that the loan stays partly open.
        dlg.EditCell("sl", "2");
        ASSERT_TRUE(dlg.Save()) << rec.texts().join('|').toStdString();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.header->FieldByName("ygmc").AsString(), "李四") << "the handler, not the warehouse";
    }
    EXPECT_EQ(out(loan, "P002"), 3);

    // asking back more than is out is refused by the server, and the dialog keeps its key
    ASSERT_TRUE(pick("P002"));
    {
        TF_khhh dlg;
        ASSERT_TRUE(form->fillLoanEnd(dlg, 0));
        // 4 are asked back while 3 are out. The dialog lets this through; the refusal comes from
        // the server, as the message prefix shows.
        dlg.EditCell("sl", "4");
        rec.clear();
        const QString key = dlg.postingKey();
        EXPECT_FALSE(dlg.Save());
        EXPECT_EQ(rec.texts(), QStringList{"服务器返回提示：商品[保护壳]的还货数量大于借出数量！"});
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        // An unchanged key means that a corrected second try still counts as the same posting.
        EXPECT_EQ(dlg.postingKey(), key);
        EXPECT_EQ(dlg.header->FieldByName("Client_Key").AsString(), key);
    }
    EXPECT_EQ(out(loan, "P002"), 3);

    // the rest of the document (mode 1) proposes only what is still out
    ASSERT_TRUE(pick("P002"));
    {
        TF_khhh dlg;
        ASSERT_TRUE(form->fillLoanEnd(dlg, 1));
        QStringList got;
        for (dlg.ClientDataSet1->First(); !dlg.ClientDataSet1->Eof(); dlg.ClientDataSet1->Next())
            got << dlg.ClientDataSet1->FieldByName("P_id").AsString() + ":" + dlg.ClientDataSet1->FieldByName("sl").AsString();
        // The cases are proposed with the 3 still out, not the 5 first lent, together with the
        // serial unit on the same document.
        EXPECT_EQ(got, (QStringList{"P001:1", "P002:3"}));
        rec.clear();
        ASSERT_TRUE(dlg.Save()) << rec.texts().join('|').toStdString();
    }
    EXPECT_EQ(out(loan, "P002"), 0);
    EXPECT_EQ(out(loan, "P001"), 0);
    // 45 + 2 + 3 = 50, the stock before the loan.
    EXPECT_EQ(num("select Part_SL from Stock where P_ID = 'P002' and W_Name = '总仓'"), 50);
    EXPECT_EQ(num("select count(*) from StockChange where ch = 'SN1003' and T_SL > 0 and zt in (1, 16)"), 1)
        << "the unit is in stock again, once";
    form->QueryLoans();
    EXPECT_TRUE(form->CDS_jhcx->IsEmpty());
    form->QueryReturns();
    // Three return lines: 2 cases from the first dialog, then the unit and 3 cases from the
    // second.
    EXPECT_EQ(form->CDS_hhcx->RecordCount(), 3);
}

TEST_P(LoanForms, ALoanSoldIsASaleWithoutASecondStockEffect)
{
    tp::MessageRecorder rec;
    const QString loan = lend([&] { scanLoan("SN100"); }); // SN1001, SN10012, SN1003
    // Read after the loan has been posted, so an equal figure after the sale shows that the sale
    // took nothing more out.
    const double stock = num("select Part_SL from Stock where P_ID = 'P001' and W_Name = '总仓'");
    ASSERT_TRUE(pick("P001", "SN1001"));
    TF_jzxs dlg;
    ASSERT_TRUE(form->fillLoanEnd(dlg, 0));
    EXPECT_EQ(dlg.ClientDataSet2->RecordCount(), 3) << "every loaned unit of the customer";
    // a pasted list stops at a number that is not among them; the numbers before it are ticked
    dlg.Memo1->setPlainText("SN10012\nNOPE\nSN1003");
    // SN10012 is ticked, NOPE stops the run, and SN1003 is never reached; that is why SN1003 stays
    // on loan to the end.
    dlg.ConfirmSerials();
    EXPECT_EQ(rec.texts(), QStringList{"串号[NOPE]不存在，请重新输入！"});
    EXPECT_EQ(dlg.PageControl_ch->currentIndex(), 1);
    EXPECT_EQ(dlg.Memo1->textCursor().selectedText(), "NOPE");
    // A failed confirmation adds no line, not even for the number it had ticked.
    EXPECT_EQ(serials(*dlg.ClientDataSet1), QStringList{"SN1001"});
    // The pasted text has to go first, or the next confirmation would stop at NOPE again.
    dlg.Memo1->clear();
    dlg.ConfirmSerials(); // the ticked SN10012 joins; SN1001 is listed already
    EXPECT_EQ(serials(*dlg.ClientDataSet1), (QStringList{"SN1001", "SN10012"}));
    EXPECT_EQ(dlg.AdvEdit_ys->text(), "3998.00") << "at the retail price";
    EXPECT_EQ(dlg.AdvEdit_ss->text(), "3998.00");
    // serials() left the cursor at the end; the edit below is meant for SN1001.
    dlg.ClientDataSet1->First();
    dlg.EditCell("dj", "1800");
    // 1800 + 1999 = 3799. With 3000 paid, 799 stays owed and is added to the balance of 4000.
    EXPECT_EQ(dlg.AdvEdit_ys->text(), "3799.00");
    type(dlg.AdvEdit_ss, "3000");
    EXPECT_EQ(dlg.AdvEdit_qkje->text(), "799.00");
    dlg.AdvComboBox3->setCurrentIndex(dlg.AdvComboBox3->findText("现金"));
    rec.clear();
    ASSERT_TRUE(dlg.Save()) << rec.texts().join('|').toStdString();

    const tp::DataPacket head = q("select id, YS_je, SS_je from PJ_CK where Dj_zt = 1 and C_id = 'K001'");
    ASSERT_EQ(head.rowCount(), 1);
    EXPECT_EQ(head.value(0, "YS_je").value<Currency>().toDouble(), 3799);
    EXPECT_EQ(head.value(0, "SS_je").value<Currency>().toDouble(), 3000);
    EXPECT_EQ(num("select count(*) from StockChange where zt = 4 and id = '" + head.cell(0, 0).toString() + "'"), 2);
    EXPECT_EQ(num("select Part_SL from Stock where P_ID = 'P001' and W_Name = '总仓'"), stock) << "the loan took the goods out";
    // Three units lent less the two sold.
    EXPECT_EQ(out(loan, "P001"), 1) << "SN1003 is still out";
    EXPECT_EQ(num("select C_Money from CustomerBasic where C_ID = 'K001'"), 4000 + 799);
}

TEST_P(LoanForms, AnotherCustomersLoanLineIsRefused)
{
    tp::MessageRecorder rec;
    const QString loan = lend([&] { addCases(2); });
    ASSERT_TRUE(pick("P002"));
    TF_khhh dlg;
    ASSERT_TRUE(form->fillLoanEnd(dlg, 0));
    // Changes the customer after the lines were filled in, so the document names K002 while its
    // line still belongs to a loan of K001.
    dlg.khid = "K002";
    dlg.AdvEdit1->setText("预付客户");
    EXPECT_FALSE(dlg.Save());
    // Stops the test unless there is exactly one message, since the next line reads the first
    // entry.
    ASSERT_EQ(rec.texts().size(), 1);
    // Only the start is compared; the text goes on with details of the loan record.
    EXPECT_TRUE(rec.texts()[0].startsWith("服务器返回提示：借货记录[")) << rec.texts()[0].toStdString();
    EXPECT_EQ(out(loan, "P002"), 2);
    EXPECT_EQ(num("select count(*) from StockChange where zt = 16"), 0);
}

TEST_P(LoanForms, TheChecksInTheirOrder)
{
    tp::MessageRecorder rec;
    form->SelectKH("NOBODY");
    form->AdvComboBox_ck->setCurrentIndex(-1);
    form->AdvComboBox_jbr->setCurrentIndex(-1);
    const struct {
        // Each step supplies what the message before asked for, so the messages come out in the
        // order of the checks. The handler is never filled in, so no loan gets posted.
        std::function<void()> fix;
        const char* next;
    } steps[] = {
        {[] {}, "请选择商品信息！"},
        {[this] { addCases(1); }, "请选择客户！"},
        {[this] { form->SelectKH("K001"); }, "请选择借货仓库！"},
        {[this] { form->AdvComboBox_ck->setCurrentIndex(form->AdvComboBox_ck->findText("总仓")); }, "请选择经办人！"},
    };
    for (const auto& s : steps) {
        s.fix();
        rec.clear();
        QTest::keyClick(form.get(), Qt::Key_F5);
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(s.next)});
    }
    EXPECT_EQ(num("select count(*) from StockChange where zt = 15"), 0);
}

TEST_P(LoanForms, EachPostingSentAgainAfterALostAnswerIsOneDocument)
{
    tp::MessageRecorder rec;
    form->SelectKH("K001");
    form->AdvComboBox_ck->setCurrentIndex(form->AdvComboBox_ck->findText("总仓"));
    form->AdvComboBox_jbr->setCurrentIndex(form->AdvComboBox_jbr->findText("李四"));
    addCases(5);
    const QString key = form->postingKey();
    {
        // The posting takes effect on the server but its answer does not arrive. The block ends
        // the loss before the second F5.
        shelltest::LoseAnswers lose;
        QTest::keyClick(form.get(), Qt::Key_F5);
    }
    EXPECT_EQ(rec.texts(), QStringList{"本地提示：\r连接服务器失败！"});
    EXPECT_EQ(form->ClientDataSet1->RecordCount(), 1) << "the sheet stays for the retry";
    // The kept key is what ties the second try to the first; with a new key it would be posted as
    // another loan.
    EXPECT_EQ(form->postingKey(), key);
    rec.clear();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select count(distinct id) from StockChange where zt = 15"), 1);
    const QString loan = one("select max(id) from StockChange where zt = 15").toString();
    // 45 and not 40: the second F5 did not take the 5 cases out again.
    EXPECT_EQ(num("select Part_SL from Stock where P_ID = 'P002' and W_Name = '总仓'"), 45) << "taken out once";
    EXPECT_TRUE(form->ClientDataSet1->IsEmpty());
    EXPECT_NE(form->postingKey(), key);

    // the loan's return and its sale, each answer lost once
    for (const bool sale : {false, true}) {
        SCOPED_TRACE(sale ? "sale" : "return");
        ASSERT_TRUE(pick("P002"));
        // Both dialogs are handled through their common base, so one sequence tests the return and
        // the sale.
        std::unique_ptr<TLoanEnd> dlg;
        if (sale) dlg = std::make_unique<TF_jzxs>();
        else dlg = std::make_unique<TF_khhh>();
        ASSERT_TRUE(form->fillLoanEnd(*dlg, 0));
        // One case of those still out: 5 before the return, 4 before the sale.
        dlg->EditCell("sl", "1");
        // Only the sale gets a payment method; the return is saved without one.
        if (sale) dlg->AdvComboBox3->setCurrentIndex(dlg->AdvComboBox3->findText("现金"));
        const QString endKey = dlg->postingKey();
        rec.clear();
        {
            shelltest::LoseAnswers lose;
            EXPECT_FALSE(dlg->Save());
        }
        EXPECT_EQ(rec.texts(), QStringList{"本地提示：\r连接服务器失败！"});
        // The dialog is not accepted after a lost answer, so the same dialog with the same key can
        // save again.
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(dlg->postingKey(), endKey);
        rec.clear();
        EXPECT_TRUE(dlg->Save()) << rec.texts().join('|').toStdString();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    }
    // 5 - 1 - 1 = 3; a posting counted twice would leave fewer.
    EXPECT_EQ(out(loan, "P002"), 3) << "one case back, one sold";
    EXPECT_EQ(num("select count(distinct id) from StockChange where zt = 16"), 1);
    EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1 and C_id = 'K001'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoanForms, ::testing::ValuesIn(testkit::testEngines()));

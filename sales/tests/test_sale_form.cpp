// The wholesale sale driven through its controls against a real server, on both engines.
#include "TF_S_HH.h"
#include "TF_S_XS.h"
#include "TF_S_XSTH.h"
#include "TF_bdzk.h"
#include "sales_test_support.h"

#include "client_shell/DockForm.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/print_test_support.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include "client_shell/documents/DocumentPrint.h"

using namespace salestest;
using tp::Currency;

namespace {

// Keeps one sale form open on a prepared shop for each test. Tests enter goods through scan and
// send the document with save, which drives F5 and the prompt that follows; tests about modal or
// tabbed use drop this form and open their own.
class SaleForm : public ShopTest {
protected:
    // Done in the constructor, which runs before SetUp, so the folder is known before any form is
    // created.
    SaleForm() { programFolder = printtest::binFolder(); } // the print templates
    void SetUp() override
    {
        ShopTest::SetUp();
        form = std::make_unique<TF_S_XS>();
        // No printing after a save unless a test ticks the box again, as the one about the lost
        // answer does.
        form->CheckBox2->setChecked(false);
        form->show();
    }
    void TearDown() override
    {
        // The form goes before the shop it works on is taken down.
        form.reset();
        ShopTest::TearDown();
    }
    // Customer, warehouse, handler and settlement method chosen.
    void header(const QString& customer = QStringLiteral("K001"), const QString& settlement = QStringLiteral("现金"))
    {
        form->SelectKH(customer);
        form->selectWarehouse(QStringLiteral("总仓"));
        form->selectHandler(QStringLiteral("李四"));
        form->selectSettlement(settlement);
    }
    // F5 with the prompt answered.
    bool save(bool temporary, PromptSeen* seen = nullptr)
    {
        shelltest::ModalScript script;
        // The script must be waiting before the key is sent, because the prompt is modal and the
        // key press does not return until it has been answered.
        answerPrompt(script, temporary, seen);
        QTest::keyClick(form.get(), Qt::Key_F5);
        // True means that the prompt was reached and answered. It says nothing about the document:
        // a posting refused after the prompt, for duplicate serials or over the credit limit,
        // still returns true, so tests look at the messages and tables as well.
        return script.remaining() == 0;
    }
    std::unique_ptr<TF_S_XS> form;
};

} // namespace

TEST_P(SaleForm, PostsASaleTypedFromScratch)
{
    tp::MessageRecorder rec;
    EXPECT_EQ(form->KhID, "K000") << "a new sheet starts with the default customer";
    header();
    EXPECT_EQ(form->Label_qk->text(), "客户欠款：");
    EXPECT_EQ(form->AdvEdit_qk->text(), "4000.00");
    scan(*form, "SN1001");
    EXPECT_EQ(column(*form, "ch"), QStringList{"SN1001"});
    // K001 pays 1800 where the default customer pays the retail price of 1999, which is what the
    // last scan of this test shows.
    EXPECT_EQ(column(*form, "dj"), QStringList{"1800"}) << "priced at the customer's trade price 1, rate 1";
    EXPECT_FALSE(form->AdvComboBox_ck->isEnabled()) << "the warehouse is locked while the sale holds lines";
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "1800.00");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "1800.00");
    using shelltest::shownCells;
    using shelltest::shownFooters;
    // The checks read the grid as painted, not just the dataset behind it, so a stale row or
    // footer would be noticed. The two lists name the columns to read for cells and for footers.
    const QStringList cols{"P_ID", "ch", "sl", "zje"}, sums{"P_ID", "P_Name", "sl", "zje"};
    EXPECT_EQ(shownCells(*form->DBGridEh1, cols), (QList<QStringList>{{"P001", "SN1001", "1", "1800.00"}}));
    EXPECT_EQ(shownFooters(*form->DBGridEh1, sums), (QStringList{"记录数：", "1", "1", "1800.00"}));
    // Typing a smaller payment leaves the rest as arrears: 1800 − 1000 = 800.
    type(form->amountsRow()->AdvEdit_ss, "1000");
    EXPECT_EQ(form->amountsRow()->AdvEdit_qkje->text(), "800.00");
    // Read before saving, since a successful save replaces it. The old value is needed twice
    // below, to find the posted number and to compare with the new key.
    const QString key = form->postingKey();
    PromptSeen seen;
    ASSERT_TRUE(save(false, &seen)) << rec.texts().join('|').toStdString();
    EXPECT_TRUE(seen.postingEnabled);
    EXPECT_EQ(seen.amounts, (QStringList{"1800.00", "1000.00", "0.00", "800.00", "0.00"}));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();

    const tp::DataPacket head = q("select id, C_id, W_Name, Personnel_Name, Settlement, YS_je, SS_je from PJ_CK where Dj_zt = 1");
    ASSERT_EQ(head.rowCount(), 1);
    EXPECT_TRUE(head.cell(0, 0).toString().startsWith("CK"));
    EXPECT_EQ(head.value(0, "C_id").toString(), "K001");
    EXPECT_EQ(head.value(0, "W_Name").toString(), "总仓");
    EXPECT_EQ(head.value(0, "Personnel_Name").toString(), "李四");
    // The customer owed 4000 and the unpaid 800 is added to it.
    EXPECT_EQ(num("select C_Money from CustomerBasic where C_ID = 'K001'"), 4800);
    EXPECT_EQ(num("select count(*) from StockChange where ch = 'SN1001' and zt = 4"), 1);
    EXPECT_EQ(one("select djid from Sys_PostKey where Client_Key = '" + key + "'").toString(), head.cell(0, 0).toString());
    // next sheet, as the grid shows it
    EXPECT_TRUE(form->lines().IsEmpty());
    EXPECT_EQ(shownCells(*form->DBGridEh1, cols), QList<QStringList>{}) << "no ghost of the posted line";
    EXPECT_EQ(shownFooters(*form->DBGridEh1, sums), (QStringList{"记录数：", "0", "0", "0.00"}));
    EXPECT_EQ(form->KhID, "K000");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "0.00");
    EXPECT_TRUE(form->AdvComboBox_ck->isEnabled());
    EXPECT_NE(form->postingKey(), key) << "a new sheet posts under a new key";
    scan(*form, "SN10012");
    // The sheet went back to the default customer, so the same article now costs 1999 instead of
    // 1800.
    EXPECT_EQ(shownCells(*form->DBGridEh1, cols), (QList<QStringList>{{"P001", "SN10012", "1", "1999.00"}})) << "the next line stands alone";
}

TEST_P(SaleForm, TheSaveChecksInTheirOrder)
{
    tp::MessageRecorder rec;
    // An unknown code clears the customer; without this the default K000 would satisfy that check.
    form->SelectKH("NOBODY");
    EXPECT_TRUE(form->KhID.isEmpty());
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"请选择商品信息！"}) << "no lines is told first, even without a customer";
    form->selectWarehouse("总仓");
    scan(*form, "SN1001");
    // The line has to be scanned while the warehouse is still chosen. It is blanked afterwards, so
    // that the table below can reach the warehouse check.
    form->selectWarehouse("");
    rec.clear();
    // Each step puts right what the last F5 complained about and, from the third on, blanks the
    // next field. The third step first enables the warehouse box, which the form locks while it
    // holds lines. None of the steps reaches a save, so no sale may exist at the end.
    const struct {
        std::function<void()> fix;
        const char* next;
    } steps[] = {
        {[] {}, "请选择客户！"},
        {[this] { form->SelectKH("K001"); }, "请选择出货仓库！"},
        {[this] { form->AdvComboBox_ck->setEnabled(true); form->selectWarehouse("总仓"); form->selectHandler(""); }, "请选择经办人！"},
        {[this] { form->selectHandler("李四"); form->selectSettlement(""); }, "请选择付款方式！"},
    };
    for (const auto& s : steps) {
        s.fix();
        rec.clear();
        QTest::keyClick(form.get(), Qt::Key_F5);
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(s.next)});
    }
    EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1"), 0);
}

TEST_P(SaleForm, AnExactSerialWinsAndWildcardsAreLiteral)
{
    tp::MessageRecorder rec;
    header();
    // The cases cover an exact hit that is also part of a longer serial, a fragment with one
    // match, and typed characters that SQL would treat as wildcards. If they were passed on as
    // wildcards, A_1 would match A%1 and the fourth case would find a unit.
    const struct {
        const char* typed;
        const char* taken; // nullptr: not found
    } cases[] = {
        {"SN1001", "SN1001"},  // also contained in SN10012
        {"10012", "SN10012"},  // a fragment
        {"A%1", "A%1"},        // % typed is a character, not "any"
        {"A_1", nullptr},      // _ typed is a character: no unit A_1
        {"SN2001", nullptr},   // in stock, but in the other warehouse
    };
    for (const auto& c : cases) {
        rec.clear();
        // Each case starts without lines, so the column holds just what this scan added.
        form->emptyLines();
        scan(*form, QString::fromUtf8(c.typed));
        if (c.taken) {
            EXPECT_EQ(column(*form, "ch"), QStringList{QString::fromUtf8(c.taken)}) << c.typed;
            EXPECT_TRUE(rec.texts().isEmpty()) << c.typed;
        } else {
            EXPECT_TRUE(form->lines().IsEmpty()) << c.typed;
            EXPECT_EQ(rec.texts(), QStringList{"串号不存在，请重新输入！"}) << c.typed;
        }
        // The box is cleared whether or not the unit was found, unlike on the order form, which
        // keeps its text.
        EXPECT_TRUE(form->AdvEdit_ch->text().isEmpty());
    }
}

TEST_P(SaleForm, TheLastSalePriceLevelAsksTheServer)
{
    tp::MessageRecorder rec;
    ts->exec("update CustomerBasic set mrsj = 4 where C_ID = 'K001'");
    // An earlier sale of the same article to the same customer at 1750. The price differs from
    // both the trade price 1800 and the retail price 1999, so the result can come from this row
    // alone.
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, ch, W_Name, DW_ID, Date_Time, dzl) values "
             "('CK0', 4, '商品销售', 'P001', 1750, 1, 0, 'OLD1', '总仓', 'K001', '2026-01-02 00:00:00', 1)");
    header();
    scan(*form, "SN1001");
    EXPECT_EQ(column(*form, "dj"), QStringList{"1750"});
}

TEST_P(SaleForm, ASerialLineGoesOutAsOneUnitAndDuplicatesStopThePosting)
{
    tp::MessageRecorder rec;
    header();
    scan(*form, "SN1001");
    form->lines().First();
    // The typed 3 is not carried into the amount, and the temporary save further down shows that
    // the line goes out with quantity 1.
    form->EditCell("sl", "3");
    EXPECT_EQ(column(*form, "zje"), QStringList{"1800"}) << "a serial line's quantity edit recomputes nothing";
    scan(*form, "SN1001");
    ASSERT_EQ(form->lines().RecordCount(), 2);
    // The prompt was answered, hence true, but the posting then stops at the check for repeated
    // serials, before a sale is written.
    ASSERT_TRUE(save(false));
    EXPECT_EQ(rec.texts(), QStringList{"本地提示：\r下列串号重复输入：SN1001"});
    EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1"), 0);
    EXPECT_EQ(form->lines().RecordCount(), 2) << "the form keeps the document";
    // a temporary save takes the duplicate
    rec.clear();
    ASSERT_TRUE(save(true));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    // Both lines with the same serial are stored. The check for duplicates holds up posting, not
    // keeping a draft.
    EXPECT_EQ(num("select count(*) from TempSheet where zt = 4"), 2);
    EXPECT_EQ(num("select max(sl) from TempSheet where zt = 4"), 1) << "saved with quantity 1";
}

TEST_P(SaleForm, TheLineGridShowsAmountsWithTwoDecimals)
{
    header();
    scan(*form, "SN1001");
    const QAbstractItemModel* m = form->DBGridEh1->model();
    // Looks the column up by field name and reads the model's display text, so the test sees the
    // formatted value and does not depend on the order of the columns.
    auto shown = [&](const char* field) { return m->index(0, form->DBGridEh1->logicalColumn(QString::fromLatin1(field))).data().toString(); };
    EXPECT_EQ(shown("dj"), QStringLiteral("1800.00"));
    EXPECT_EQ(shown("zje"), QStringLiteral("1800.00"));
    EXPECT_EQ(shown("sl"), QStringLiteral("1")) << "a quantity is not money";
    // Lets pending events run before the footer is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->DBGridEh1->footerText(QStringLiteral("zje")), QStringLiteral("1800.00"));
}

TEST_P(SaleForm, GridEditsRoundAndTheDiscountDialogCapsAtOne)
{
    tp::MessageRecorder rec;
    header();
    // The line is built by hand without a serial number, because on a serial line an edited
    // quantity would not change the amount.
    form->lines().Append();
    form->lines().FieldByName("P_ID").setAsString("P002");
    form->lines().FieldByName("dj").setAsFloat(39);
    form->lines().FieldByName("sl").setAsFloat(1);
    form->lines().FieldByName("dzl").setAsFloat(1);
    form->lines().FieldByName("zje").setAsFloat(39);
    form->lines().Post();
    form->EditCell("dj", "19.99");
    form->EditCell("sl", "3");
    form->EditCell("dzl", "0.955");
    // 19.99 × 3 × 0.955 = 57.27135. With four decimals the last digit is a tie between 57.2713 and
    // 57.2714, and the even one is taken. The amount box shows the same value with two decimals,
    // 57.27.
    EXPECT_EQ(column(*form, "zje"), QStringList{"57.2714"}) << "57.27135 rounded half to even";
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "57.27");

    shelltest::ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_bdzk*>(w);
        if (!d) return false;
        d->AdvEdit1->setText("1.2");
        // 1.2 is above the highest rate of 1, so the dialog reports it and remains usable; the
        // script goes on in the same window with 0.5.
        d->confirm(); // refused, stays open
        d->AdvEdit1->setText("0.5");
        shelltest::ModalScript::click(d->Button1);
        return true;
    });
    // Opens the dialog modally, so the script above has to be in place first. The new rate
    // replaces 0.955 instead of multiplying it: 59.97 × 0.5 = 29.985.
    form->N_bdzk->trigger();
    EXPECT_EQ(rec.texts(), QStringList{"折扣率不能大于1！"});
    EXPECT_EQ(column(*form, "dzl"), QStringList{"0.5"});
    EXPECT_EQ(column(*form, "zje"), QStringList{"29.985"});
}

TEST_P(SaleForm, CreditSettlementAndTheNegativeArrearsQuestion)
{
    tp::MessageRecorder rec;
    header("K000", "挂账");
    scan(*form, "SN1001");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "0.00") << "a credit method leaves nothing paid";
    type(form->amountsRow()->AdvEdit_yh, "100");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "0.00");
    // K000 pays retail, so 1999 − 100 discount leaves 1899 in arrears, with nothing paid under the
    // credit method.
    EXPECT_EQ(form->amountsRow()->AdvEdit_qkje->text(), "1899.00");
    // overpaid: the question comes first, No stops before the prompt
    form->selectSettlement("现金");
    type(form->amountsRow()->AdvEdit_ss, "2000");
    // 1899 due against 2000 paid gives −101.
    EXPECT_EQ(form->amountsRow()->AdvEdit_qkje->text(), "-101.00");
    rec.answerNo();
    // Sent directly instead of through save(), because after No the prompt does not appear and a
    // script waiting for it would be left over.
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"欠款金额为负数，系统将自动保存成预付款，是否确定继续?"});
    rec.answerYes();
    rec.clear();
    ASSERT_TRUE(save(false));
    // A balance below zero is money the shop holds for the customer; the 101 paid too much ends up
    // there.
    EXPECT_EQ(num("select C_Money from CustomerBasic where C_ID = 'K000'"), -101) << "the overpayment is a prepayment";
}

// The shop whose option refuses a sale over the customer's credit limit.
class StrictCreditSaleForm : public SaleForm {
protected:
    void seed() override
    {
        SaleForm::seed();
        // With option 1 the credit rule answers Refuse where option 0 answers Ask; the table in
        // the CreditLimit test shows both. Everything else is the same as in the SaleForm shop.
        ts->exec("update Sys_Setup set Setup_Xyed = 1");
    }
};

TEST_P(StrictCreditSaleForm, CreditLimitOnPostingRefuses)
{
    // Set to the exact sum of old debt and new sale. Reaching the limit is enough to be stopped,
    // it need not be exceeded.
    ts->exec("update CustomerBasic set C_Xyed = 5800 where C_ID = 'K001'");
    header("K001", "挂账");
    scan(*form, "SN1001"); // arrears 1800: 4000 + 1800 reaches 5800
    tp::MessageRecorder rec;
    ASSERT_TRUE(save(false));
    // The text ends in a statement, not a question, so there is no way to go on and no sale may
    // have been written.
    EXPECT_EQ(rec.texts(), QStringList{"欠款金额已经达到该客户的信用额度[5800]元，该单据不能保存。"});
    EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1"), 0);
}

// The derived suite needs its own instantiation and runs just its own test, not those of SaleForm.
INSTANTIATE_TEST_SUITE_P(Engines, StrictCreditSaleForm, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(SaleForm, CreditLimitOnPosting)
{
    ts->exec("update CustomerBasic set C_Xyed = 5800 where C_ID = 'K001'");
    header("K001", "挂账");
    scan(*form, "SN1001"); // arrears 1800: 4000 + 1800 reaches 5800
    {
        // This recorder lives in its own block, so its messages and its No are gone before the
        // second attempt starts with a new one.
        tp::MessageRecorder rec;
        rec.answerNo();
        ASSERT_TRUE(save(false));
        EXPECT_EQ(rec.texts(), QStringList{"欠款金额已经达到该客户的信用额度[5800]元，是否确定继续?"});
        EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1"), 0);
    }
    tp::MessageRecorder rec;
    // Paying one cent brings the total to 4000 + 1799.99 = 5799.99, just under the limit, so not
    // even the question is asked.
    type(form->amountsRow()->AdvEdit_ss, "0.01"); // arrears 1799.99 passes
    ASSERT_TRUE(save(false));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1"), 1);
}

TEST_P(SaleForm, APrepaidCustomerDeductsThePrepayment)
{
    tp::MessageRecorder rec;
    header("K002");
    EXPECT_EQ(form->Label_qk->text(), "客户预付：");
    EXPECT_EQ(form->AdvEdit_qk->text(), "300.00");
    EXPECT_TRUE(form->amountsRow()->CheckBox_yfk->isEnabled());
    scan(*form, "SN1001");
    QTest::mouseClick(form->amountsRow()->CheckBox_yfk, Qt::LeftButton);
    EXPECT_EQ(form->amountsRow()->AdvEdit_yfk->text(), "300.00");
    // Ticking the box draws on the 300 held for the customer and lowers the payment by as much.
    // After posting, that balance is used up and stands at 0.
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "1699.00") << "retail 1999 less the prepaid 300";
    ASSERT_TRUE(save(false));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select yfk_je from PJ_CK where Dj_zt = 1"), 300);
    EXPECT_EQ(num("select C_Money from CustomerBasic where C_ID = 'K002'"), 0);
}

TEST_P(SaleForm, WithoutThePostingRightOnlyTemporary)
{
    tp::MessageRecorder rec;
    handOverTo(QStringLiteral("张三")); // without item 3.9
    header();
    scan(*form, "SN1001");
    PromptSeen seen;
    ASSERT_TRUE(save(false, &seen)); // the script asks for posting, but it is not offered
    EXPECT_FALSE(seen.postingEnabled);
    // Answering for posting has no effect without the right, so no sale may appear.
    EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1"), 0);
}

TEST_P(SaleForm, ALostAnswerPostedAgainGivesTheFirstNumber)
{
    tp::MessageRecorder rec;
    printtest::JobRecorder jobs;
    header();
    scan(*form, "SN1001");
    form->CheckBox2->setChecked(true);
    // the first attempt reached the server, which committed; its answer never came back
    tp::ClientDataSet h, l;
    // A copy, so that preparing the first attempt does not touch the lines of the form, which
    // still has to send them itself.
    l.CopyDataSet(form->lines());
    // The header values come from the form, so that this attempt counts as the form's own and the
    // later F5 is recognised as its repeat.
    tp::doc::InsertData(2, tp::doc::DocKind::Sale, form->headerValues(), h, l);
    QString first;
    ASSERT_EQ(U_Public::_Server->Save_PfXs(U_Public::Client_Database, U_Public::Result_Str, first, l.Data(), h.Data()), 0);
    ASSERT_TRUE(save(false));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1"), 1);
    ASSERT_EQ(jobs.jobs.size(), 1);
    // The form takes over the number that the server had already given, so paper and database
    // agree.
    EXPECT_EQ(jobs.var("单号"), first) << "printed under the first number";
    EXPECT_TRUE(form->lines().IsEmpty());
}

TEST_P(SaleForm, ATemporarySaleTakenUpAgainAndPosted)
{
    tp::MessageRecorder rec;
    header();
    form->AdvEdit_bz->setText("先存着");
    scan(*form, "SN1001");
    ASSERT_TRUE(save(true));
    const QString temp = one("select id from TempSheet where zt = 4").toString();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_EQ(shelltest::shownRows(*form->DBGridEh1), 0) << "the temporarily saved line is gone from the view";
    EXPECT_EQ(form->DBGridEh1->footerText("zje"), "0.00");

    // the register's sequence, in a second form opened modally
    TF_S_XS again;
    // The first form has already moved on to a new sheet; this one starts without any tie to the
    // temporary sale until takeUp.
    again.CheckBox2->setChecked(false);
    ASSERT_TRUE(again.takeUp({temp, "K001", "2026-02-03 10:00", "总仓", "李四", "现金", "先存着"}));
    EXPECT_EQ(again.Temp_id, temp);
    // The date comes from the text handed over, with its time of day dropped.
    EXPECT_EQ(again.DateTimePicker_djrq->date(), QDate(2026, 2, 3));
    EXPECT_EQ(column(again, "ch"), QStringList{"SN1001"});
    EXPECT_EQ(again.amountsRow()->AdvEdit_ys->text(), "1800.00") << "the amounts are computed again from the lines";
    shelltest::ModalScript script;
    answerPrompt(script, false);
    // exec() blocks until the form closes, so the key press is queued beforehand and is delivered
    // once the form's own event loop runs. Posting then closes the form with Accepted.
    QTimer::singleShot(0, &again, [&again] { QTest::keyClick(&again, Qt::Key_F5); });
    EXPECT_EQ(again.exec(), QDialog::Accepted) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1 and bz = '先存着'"), 1);
    EXPECT_EQ(num("select count(*) from TempSheet where id = '" + temp + "' and SaveZT = 0"), 0) << "the temporary sale is retired";

    // a second client that took up the same temporary sale is refused
    TF_S_XS other;
    other.CheckBox2->setChecked(false);
    other.SelectKH("K001");
    other.selectWarehouse("总仓");
    other.selectHandler("李四");
    other.selectSettlement("现金");
    other.lines().Append();
    // A line typed by hand: the temporary sale no longer has anything open to take up, so the
    // second client is imitated with a fresh line and the old number in Temp_id.
    for (auto [f, v] : {std::pair{"P_ID", "P002"}, {"dj", "39"}, {"sl", "1"}, {"dzl", "1"}, {"zje", "39"}})
        other.lines().FieldByName(f).setValue(QString::fromLatin1(v));
    other.lines().Post();
    other.Temp_id = temp;
    rec.clear();
    // SaveXS is called without the prompt. It returns false because the temporary sale behind
    // Temp_id has already been posted, and the number of sales stays at one.
    EXPECT_FALSE(other.SaveXS());
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_TRUE(rec.texts().first().startsWith("服务器返回提示：")) << rec.texts().first().toStdString();
    EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 1"), 1);
}

TEST_P(SaleForm, EmptyingALoadedSaleMakesANewDocument)
{
    tp::MessageRecorder rec;
    header();
    scan(*form, "SN1001");
    ASSERT_TRUE(save(true));
    const QString temp = one("select id from TempSheet where zt = 4").toString();
    ASSERT_TRUE(form->takeUp({temp, "K001", "2026-02-03", "总仓", "李四", "现金", ""}));
    // Read after takeUp, so the comparison below tells whether emptying the sheet changes the key.
    const QString key = form->postingKey();
    form->lines().First();
    rec.answerYes();
    // Removing the last line drops both Temp_id and the key. What is scanned next is then a new
    // document, and posting it leaves the temporary sale open.
    form->DeleteLine();
    EXPECT_TRUE(form->Temp_id.isEmpty());
    EXPECT_NE(form->postingKey(), key);
    scan(*form, "AB1");
    ASSERT_TRUE(save(false));
    EXPECT_EQ(num("select count(*) from TempSheet where id = '" + temp + "' and SaveZT = 0") , 1) << "the temporary sale stays";
}

TEST_P(SaleForm, ASaleMadeFromAnOrder)
{
    tp::MessageRecorder rec;
    // an order of two cases with a deposit of 50
    tp::ClientDataSet lines, head;
    tp::doc::declare(lines, tp::doc::lineFields());
    lines.Append();
    for (auto [f, v] : {std::pair{"P_ID", "P002"}, {"P_Name", "保护壳"}, {"dj", "39"}, {"sl", "2"}, {"dzl", "1"}, {"zje", "78"}})
        lines.FieldByName(f).setValue(QString::fromLatin1(v));
    lines.Post();
    tp::doc::OrderHeader o;
    o.partyId = "K001";
    o.partyName = "华强通讯";
    o.date = QDate(2026, 1, 5);
    o.deliveryDate = QDate(2026, 1, 20);
    o.warehouse = "总仓";
    o.handler = "李四";
    o.settlement = "现金";
    o.remark = "订货";
    o.deposit = Currency::fromInt(50);
    tp::doc::buildOrderHeader(o, head, lines);
    QString order;
    ASSERT_EQ(U_Public::_Server->Save_Xsdd(U_Public::Client_Database, U_Public::Result_Str, order, lines.Data(), head.Data()), 0);

    // Set before the order is loaded and different from the order's own date, so that a copied
    // date would be noticed.
    form->DateTimePicker_djrq->setDate(QDate(2026, 3, 1));
    ASSERT_TRUE(form->loadOrder(order));
    EXPECT_EQ(form->XSDD_ID, order);
    EXPECT_EQ(form->KhID, "K001");
    EXPECT_EQ(form->AdvEdit_bz->text(), "订货");
    EXPECT_EQ(form->DateTimePicker_djrq->date(), QDate(2026, 3, 1)) << "the order's date is not copied";
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "78.00");
    // On a sale typed from scratch the amount paid follows the amount due. Here it stays at the
    // deposit of 50, and 78 − 50 = 28 is left as arrears.
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "50.00") << "the deposit stays the amount paid";
    EXPECT_EQ(form->amountsRow()->AdvEdit_qkje->text(), "28.00");
    ASSERT_TRUE(save(false));
    EXPECT_EQ(num("select SS_je from PJ_CK where Dj_zt = 1"), 50);
    // Posting the sale closes the order behind XSDD_ID, so it cannot be turned into a sale a
    // second time.
    EXPECT_EQ(num("select count(*) from TempSheet where id = '" + order + "' and SaveZT = 0"), 0) << "the order is sold";
}

TEST_P(SaleForm, RemembersItsChoicesAndASettlementMethodAdded)
{
    tp::MessageRecorder rec;
    header();
    // The old form has to be gone before the new one is created, because its choices are what the
    // new one is to start with.
    form.reset();
    // Takes the warehouse away from the operator between the two forms. After the handover the
    // remembered name is no longer among those allowed, and the box is left without a selection
    // instead of falling back to another warehouse.
    ts->exec("delete from U_Ware where U_Name = 'admin' and w_name = '总仓'");
    handOverTo(QStringLiteral("admin"), QString());
    form = std::make_unique<TF_S_XS>();
    EXPECT_EQ(form->AdvComboBox_ck->currentIndex(), -1) << "a warehouse the operator may no longer use is not chosen";
    EXPECT_EQ(form->AdvComboBox_jbr->currentText(), "李四");
    EXPECT_EQ(form->AdvComboBox_fkfs->currentText(), "现金");
    EXPECT_EQ(form->DateTimePicker_hkrq->date(), QDate::currentDate().addMonths(1));
}

TEST_P(SaleForm, ClosingAsksOnceWhileTheSaleHoldsLines)
{
    tp::MessageRecorder rec;
    header();
    scan(*form, "SN1001");
    rec.answerNo();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    rec.answerYes();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    // Two presses of Escape, two questions: one for each attempt, with the first answered No and
    // the second Yes.
    EXPECT_EQ(rec.texts(), QStringList(2, "有商品正在销售是否确认要退出?"));
    EXPECT_TRUE(rec.errors().isEmpty());
}

TEST_P(SaleForm, QuittingTheProgramRunsTheOpenSalesOwnClosingQuestion)
{
    tp::MessageRecorder rec;
    // The fixture's form would be a second sale; it is removed so that the sale in the main
    // window's tab is the one that asks.
    form.reset();
    auto* sale = U_Public::Load_TabSheet<TF_S_XS>(QStringLiteral("F_S_XS"));
    ASSERT_TRUE(sale);
    QWidget* sheet = main->AdvPageControl1->currentWidget();
    sale->SelectKH(QStringLiteral("K001"));
    sale->selectWarehouse(QStringLiteral("总仓"));
    scan(*sale, "SN1001");
    // Another tab is brought to the front, so that the later check can tell whether the refused
    // closing really returns to the sale.
    main->AdvPageControl1->setCurrentIndex(0);
    // 退出系统, 是: the sale asks; its No keeps the program and the line, the sale in front
    rec.answerYes();
    // The answers are used in the order of the questions: Yes to leaving the program, No to giving
    // up the sale.
    rec.answerNo();
    main->AdvShapeButton1->click();
    EXPECT_EQ(rec.texts(), (QStringList{"是否要退出该系统?", "有商品正在销售是否确认要退出?"}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->AdvPageControl1->currentWidget(), sheet);
    EXPECT_EQ(column(*sale, "ch"), QStringList{"SN1001"});
    // No to the program's question asks the sale nothing
    rec.clear();
    rec.answerNo();
    main->close();
    EXPECT_EQ(rec.texts(), QStringList{"是否要退出该系统?"});
    EXPECT_TRUE(main->isVisible());
    // Yes twice: the sale closes by its own road, then the program
    rec.clear();
    rec.answerYes();
    rec.answerYes();
    // QPointer turns null when the object is deleted, which lets the test watch the sale go
    // without touching a dead pointer.
    QPointer<QWidget> gone(sale);
    main->close();
    EXPECT_EQ(rec.texts(), (QStringList{"是否要退出该系统?", "有商品正在销售是否确认要退出?"}));
    EXPECT_FALSE(main->isVisible());
    // The deletion may still be pending when close() returns, so the pointer and the tab count are
    // checked after this.
    settle();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(main->AdvPageControl1->count(), 1);
}

TEST_P(SaleForm, TheTabsCloseButtonAsksWhileTheSaleHoldsLines)
{
    tp::MessageRecorder rec;
    form.reset();
    auto* sale = U_Public::Load_TabSheet<TF_S_XS>(QStringLiteral("F_S_XS"));
    ASSERT_TRUE(sale);
    // Taken while the new sale is the current tab. It is also the last one, so the tab count must
    // still be index + 1 after No.
    const int index = main->AdvPageControl1->currentIndex();
    sale->SelectKH(QStringLiteral("K001"));
    sale->selectWarehouse(QStringLiteral("总仓"));
    scan(*sale, "SN1001");
    QWidget* button = main->AdvPageControl1->tabBar()->tabButton(index, QTabBar::RightSide);
    ASSERT_TRUE(button);
    rec.answerNo();
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_EQ(rec.texts(), QStringList{"有商品正在销售是否确认要退出?"});
    EXPECT_EQ(main->AdvPageControl1->count(), index + 1) << "No keeps the sheet";
    EXPECT_EQ(column(*sale, "ch"), QStringList{"SN1001"});
}

TEST_P(SaleForm, TheStatusLineTellsWhatBecameOfTheSheet)
{
    tp::MessageRecorder rec;
    // A main window of the test's own, which hides the fixture's member of the same name. The
    // messages of the sale are expected in its status bar.
    TForm1 main;
    header();
    scan(*form, "SN1001");
    ASSERT_TRUE(save(true));
    EXPECT_EQ(main.statusBar()->currentMessage(), "商品销售：单据已临时保存");
    // A save empties the sheet and puts the default customer back, so the header has to be chosen
    // again.
    header();
    scan(*form, "SN10012");
    ASSERT_TRUE(save(false));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(main.statusBar()->currentMessage(), "商品销售：单据已保存，单据号：" + one("select id from PJ_CK where Dj_zt = 1").toString());
}

TEST_P(SaleForm, OpenedModallyAtATenLineSizeThenAtItsSavedSize)
{
    form.reset();
    // Opens a sale modally, lets the caller look at it while it is on screen, and closes it again.
    // The form is destroyed at the end of each call, so the second call can know the earlier size
    // only from where the form keeps it.
    const auto open = [](const std::function<void(TF_S_XS&)>& look) {
        TF_S_XS sale;
        shelltest::ModalScript script;
        script.then([&](QWidget* w) {
            if (w != &sale) return false;
            look(sale);
            // Queued instead of called at once, so that the script's step finishes before the form
            // closes and exec() returns.
            QTimer::singleShot(0, &sale, &QDialog::reject);
            return true;
        });
        sale.exec();
        EXPECT_EQ(script.remaining(), 0);
    };
    // Declared outside both calls, because the second look compares with the size found in the
    // first.
    QSize first;
    open([&](TF_S_XS& sale) {
        const int row = sale.DBGridEh1->verticalHeader()->defaultSectionSize();
        // The viewport leaves out the column headings, so ten row heights have to fit in the part
        // that shows lines.
        EXPECT_GE(sale.DBGridEh1->viewport()->height(), 10 * row) << "ten lines show";
        for (QWidget* w : {static_cast<QWidget*>(sale.SpeedButton_info), static_cast<QWidget*>(sale.DateTimePicker_hkrq),
                           static_cast<QWidget*>(sale.AdvEdit_lxr)}) {
            SCOPED_TRACE(w->objectName().toStdString());
            // The right edge of each control is converted to the form's coordinates; beyond the
            // form's width it would be cut off.
            EXPECT_LE(w->mapTo(&sale, QPoint(w->width(), 0)).x(), sale.width()) << "the header shows whole";
        }
        first = sale.size();
        // The size must differ from the initial one, or the second opening could not tell a
        // restored size from the default.
        sale.resize(first + QSize(0, 40));
    });
    open([&](TF_S_XS& sale) { EXPECT_EQ(sale.size(), first + QSize(0, 40)) << "the size it was left at"; });
}

TEST_P(SaleForm, TheDetailsButtonOfTheCustomerFormsLeavesRoomForItsMenuArrow)
{
    form.reset();
    // Covers the three forms that share this button through TDocumentForm, each built in turn and
    // dropped at the end of its round.
    for (const char* name : {"F_S_XS", "F_S_XSTH", "F_S_HH"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TDocumentForm> f;
        if (QString(name) == "F_S_XS") f = std::make_unique<TF_S_XS>();
        else if (QString(name) == "F_S_XSTH") f = std::make_unique<TF_S_XSTH>();
        else f = std::make_unique<TF_S_HH>();
        f->show();
        QToolButton* b = f->SpeedButton_info;
        EXPECT_EQ(b->text(), "显示详细信息");
        // Caption width in the button's own font plus the width the current style gives to the
        // menu arrow, so the check holds under different fonts and styles.
        const int need = b->fontMetrics().horizontalAdvance(b->text()) + b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b);
        EXPECT_GE(b->width(), need) << "the arrow is drawn beside the caption, not over it";
        EXPECT_LE(b->mapTo(f.get(), QPoint(b->width(), 0)).x(), f->width());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SaleForm, ::testing::ValuesIn(testkit::testEngines()));

// A plain TEST without shop, server or engine, since the rule is a function of its arguments.
TEST(CreditLimit, TheRuleAndItsMessageNumber)
{
    using sales::CreditVerdict;
    const Currency bal = Currency::fromInt(4000);
    // The rule passes a sale as long as the limit is greater than balance plus new arrears. With a
    // balance of 4000 and a limit of 5000, arrears of 999.99 pass and 1000 are stopped. The option
    // decides between refusing and asking only after that, and neither a limit of 0 nor a customer
    // who is not in debt gets that far.
    const struct {
        double limit;
        bool inDebt;
        double arrears;
        int option;
        CreditVerdict want;
    } cases[] = {
        {0, true, 99999, 1, CreditVerdict::Pass},        // no limit
        {5000, false, 99999, 1, CreditVerdict::Pass},    // a prepaid customer is never stopped
        {5000, true, 999.99, 1, CreditVerdict::Pass},    // 5000 > 4999.99
        {5000, true, 1000, 1, CreditVerdict::Refuse},    // 5000 is not greater than 5000
        {5000, true, 1000, 0, CreditVerdict::Ask},
        {5000, true, 1000, 2, CreditVerdict::Pass},      // any other option passes
    };
    for (const auto& c : cases)
        EXPECT_EQ(sales::creditVerdict(c.limit, c.inDebt, bal, Currency::fromDouble(c.arrears), c.option), c.want)
            << c.limit << ' ' << c.arrears << ' ' << c.option;
    // The limit appears in messages without needless decimals: 5000 stays whole and 2500.5 keeps
    // its one digit.
    EXPECT_EQ(sales::limitText(5000), "5000");
    EXPECT_EQ(sales::limitText(2500.5), "2500.5");
    EXPECT_EQ(tp::doc::balanceLine(DocumentConfig::Party::Customer, Currency::fromDouble(12.5)), "客户欠款：12.50");
    // Zero counts as the prepaid side; a balance above zero is needed for the line about debt. A
    // negative balance is shown without its sign, because the label already tells the direction.
    EXPECT_EQ(tp::doc::balanceLine(DocumentConfig::Party::Customer, Currency()), "客户预付：0.00");
    EXPECT_EQ(tp::doc::balanceLine(DocumentConfig::Party::Customer, Currency::fromInt(-30)), "客户预付：30.00");
}

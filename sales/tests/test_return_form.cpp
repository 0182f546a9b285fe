// The sales return driven through its controls against a real server, on both engines.
#include "TF_S_XS.h"
#include "TF_S_XSTH.h"
#include "sales_test_support.h"

#include "client_shell/tests/grid_view_support.h"

#include <QAction>
#include <QCheckBox>

using namespace salestest;
using tp::Currency;

namespace {

// Opens an empty return for each test. Most tests need goods that have been sold, so sold() first
// posts a real sale through a sale form of its own, and the return then either loads that sale as
// a whole or finds its units by serial number.
class ReturnForm : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        form = std::make_unique<TF_S_XSTH>();
        form->CheckBox2->setChecked(false);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        ShopTest::TearDown();
    }
    // A posted sale of SN1001 and SN10012 to K001 from 总仓, on credit; its number.
    QString sold()
    {
        // A limit of 0 means no limit, so the credit sale below posts without a question about it.
        // Its two units at 1800 raise the customer's balance from 4000 to 7600, which later checks
        // build on.
        ts->exec("update CustomerBasic set C_Xyed = 0 where C_ID = 'K001'");
        TF_S_XS sale;
        sale.CheckBox2->setChecked(false);
        sale.SelectKH("K001");
        sale.selectWarehouse("总仓");
        sale.selectHandler("李四");
        sale.selectSettlement("挂账");
        // A fixed date lets a test see that loadSale copies the date of the sale instead of
        // keeping today's.
        sale.DateTimePicker_djrq->setDate(QDate(2026, 2, 10));
        sale.AdvEdit_bz->setText("批发");
        scan(sale, "SN1001");
        scan(sale, "SN10012");
        tp::MessageRecorder rec;
        EXPECT_TRUE(sale.SaveXS()) << rec.texts().join('|').toStdString();
        // Finds the number by document type alone, so it relies on this being the one posted sale
        // in the shop.
        return one("select id from PJ_CK where Dj_zt = 1").toString();
    }
    bool save(bool temporary)
    {
        shelltest::ModalScript script;
        answerPrompt(script, temporary);
        QTest::keyClick(form.get(), Qt::Key_F5);
        // True means that the prompt came up and was answered, not that anything was stored. Tests
        // check the tables for the outcome.
        return script.remaining() == 0;
    }
    std::unique_ptr<TF_S_XSTH> form;
};

} // namespace

TEST_P(ReturnForm, AReturnAgainstASale)
{
    tp::MessageRecorder rec;
    const QString sale = sold();
    ASSERT_FALSE(sale.isEmpty());
    ASSERT_TRUE(form->loadSale(sale));
    EXPECT_EQ(form->TH_ID, sale);
    EXPECT_EQ(form->KhID, "K001");
    EXPECT_EQ(form->DateTimePicker_djrq->date(), QDate(2026, 2, 10));
    EXPECT_EQ(form->AdvComboBox_fkfs->currentText(), "挂账");
    EXPECT_EQ(form->AdvEdit_bz->text(), "批发");
    EXPECT_EQ(column(*form, "ch"), (QStringList{"SN1001", "SN10012"}));
    EXPECT_TRUE(form->AdvComboBox_ck->isEnabled()) << "the return never locks its warehouse";
    // part of the sale comes back, into the other warehouse
    form->lines().Last();
    rec.answerYes();
    form->DeleteLine();
    form->selectWarehouse("分仓");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "1800.00");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "0.00") << "a credit method pays nothing out";
    // a temporary save keeps the sale in DD_ID
    ASSERT_TRUE(save(true));
    EXPECT_TRUE(shelltest::showsNoLines(*form->DBGridEh1));
    EXPECT_EQ(one("select DD_ID from TempSheet where zt = 5").toString(), sale);
    const QString temp = one("select id from TempSheet where zt = 5").toString();
    EXPECT_TRUE(form->TH_ID.isEmpty());
    // taken up again and posted: the sale reads as returned
    ASSERT_TRUE(form->loadSale(sale));
    form->lines().Last();
    rec.answerYes();
    form->DeleteLine();
    form->Temp_ID = temp;
    form->selectWarehouse("分仓");
    // Drops the recorded question about deleting the line, so that the check after the save sees
    // messages of the save alone.
    rec.clear();
    ASSERT_TRUE(save(false));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_TRUE(shelltest::showsNoLines(*form->DBGridEh1));
    const tp::DataPacket r = q("select id, TH_ID, YS_je from PJ_CK where Dj_zt = 2");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_TRUE(r.cell(0, 0).toString().startsWith("XT"));
    EXPECT_EQ(r.value(0, "TH_ID").toString(), sale);
    EXPECT_EQ(num("select count(*) from StockChange where ch = 'SN1001' and zt = 5 and W_Name = '分仓'"), 1);
    // The sale added 3600 on credit and the returned unit takes 1800 off again: 4000 + 3600 − 1800
    // = 5800.
    EXPECT_EQ(num("select C_Money from CustomerBasic where C_ID = 'K001'"), 4000 + 3600 - 1800);
    EXPECT_EQ(num("select count(*) from TempSheet where id = '" + temp + "' and SaveZT = 0"), 0);
}

TEST_P(ReturnForm, EmptiedLinesMakeAFreeReturnAndTheSerialBoxFindsSoldUnits)
{
    tp::MessageRecorder rec;
    const QString sale = sold();
    ASSERT_TRUE(form->loadSale(sale));
    // Emptying the lines also drops the link to the sale, so what is entered next is no longer
    // tied to that document.
    form->emptyLines();
    EXPECT_TRUE(form->TH_ID.isEmpty());
    form->selectWarehouse("");
    scan(*form, "SN1001");
    EXPECT_EQ(rec.texts(), QStringList{"请先选择仓库！"});
    rec.clear();
    form->selectWarehouse("分仓"); // the unit left from 总仓
    // The lookup goes by what was sold, not by the chosen warehouse: the unit is accepted for
    // another warehouse than the one it left, while SN2001, which was never sold, is not found.
    scan(*form, "SN1001");
    EXPECT_EQ(column(*form, "ch"), QStringList{"SN1001"});
    scan(*form, "SN2001"); // in stock, never sold
    EXPECT_EQ(rec.texts(), QStringList{"串号不存在，请重新输入！"});
    rec.clear();
    ASSERT_TRUE(save(false));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(one("select TH_ID from PJ_CK where Dj_zt = 2").toString(), "") << "a free return";
}

TEST_P(ReturnForm, AmountsAndTheNegativeArrearsRefusal)
{
    tp::MessageRecorder rec;
    sold();
    form->SelectKH("K001");
    form->selectWarehouse("总仓");
    form->selectHandler("李四");
    form->selectSettlement("现金");
    scan(*form, "SN1001");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "1800.00");
    type(form->amountsRow()->AdvEdit_yh, "100");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "1800.00") << "the discount does not move the amount paid out";
    // 1800 for the unit, less 100 discount, less 1800 paid out leaves −100. A sale would ask
    // whether to go on with a negative amount; the return refuses it outright.
    EXPECT_EQ(form->amountsRow()->AdvEdit_qkje->text(), "-100.00");
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"欠款金额不能为负数，请调整后再保存！"});
    EXPECT_EQ(form->lines().RecordCount(), 1);
    EXPECT_EQ(num("select count(*) from PJ_CK where Dj_zt = 2"), 0);
    // the printed balance: the customer's 7600 less the 100 still owed back
    type(form->amountsRow()->AdvEdit_ss, "1600");
    U_Record::TPrintck r;
    form->Load_PrintData(r);
    // Paying out 1600 leaves 1800 − 100 − 1600 = 100 open. The printed balance takes that off the
    // customer's debt: 7600 − 100 = 7500.
    EXPECT_EQ(r.khqk, "客户欠款：7500.00");
    EXPECT_EQ(r.qkje, Currency::fromInt(100));
    EXPECT_EQ(r.yfk, Currency());
}

TEST_P(ReturnForm, ItsOwnRightsAndCaptions)
{
    EXPECT_EQ(form->Label_ck->text(), "退货仓库：");
    EXPECT_EQ(form->amountsRow()->Label_ys->text(), "本单应付金额：");
    EXPECT_FALSE(form->amountsRow()->CheckBox_yfk->isVisible());
    EXPECT_FALSE(form->Button_import->isVisible());
    EXPECT_FALSE(form->CheckBox_hkrq->isVisible());
    EXPECT_EQ(form->N_link->text(), "打开销售单");
    EXPECT_FALSE(form->N_link->isEnabled()) << "disabled while the sales query is not registered";
    tp::MessageRecorder rec;
    sold(); // by admin: the clerk may not post a sale either
    handOverTo(QStringLiteral("张三")); // without item 3.11
    form->SelectKH("K001");
    form->selectWarehouse("总仓");
    form->selectHandler("李四");
    form->selectSettlement("现金");
    scan(*form, "SN1001");
    PromptSeen seen;
    shelltest::ModalScript script;
    answerPrompt(script, false, &seen);
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_FALSE(seen.postingEnabled);
    // The script asked for posting, which was not on offer, and the document ended up as a
    // temporary save instead.
    EXPECT_EQ(num("select count(*) from TempSheet where zt = 5"), 1);
}

// The engine list is the test parameter, so the whole suite runs once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, ReturnForm, ::testing::ValuesIn(testkit::testEngines()));

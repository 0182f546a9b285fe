// The purchase return driven through its controls against a real server, on both engines.
#include "TF_P_Purchase.h"
#include "TF_P_TH.h"
#include "purchasing_test_support.h"

#include "client_shell/tests/grid_view_support.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"

using namespace purchasetest;

namespace {

// Runs each test on a fresh return form. Most tests first call receipt(), which posts real goods
// through the purchase form, so that the return has units, a price and a supplier balance to work
// on. The return is then entered by scanning serials or by loading that receipt.
class ReturnForm : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        form = std::make_unique<TF_P_TH>();
        form->CheckBox2->setChecked(false);
        form->show();
    }
    void TearDown() override
    {
        // Destroyed before the base takes down what the form was built on.
        form.reset();
        ShopTest::TearDown();
    }
    void header(const QString& supplier = QStringLiteral("G001"), const QString& settlement = QStringLiteral("现金"))
    {
        form->SelectGhs(supplier);
        form->selectWarehouse(QStringLiteral("总仓"));
        form->selectHandler(QStringLiteral("李四"));
        form->selectSettlement(settlement);
    }
    // A posted receipt from G001 of the units N1 and N2 at 1200 and 20 cases at 9.
    QString receipt()
    {
        // Uses a separate purchase form that is gone when the method returns. On credit nothing is
        // paid, so the full 2 × 1200 + 20 × 9 = 2580 is added to what G001 is owed.
        TF_P_Purchase r;
        r.CheckBox2->setChecked(false);
        r.SelectGhs("G001");
        r.selectWarehouse("总仓");
        r.selectHandler("李四");
        r.selectSettlement("挂账");
        r.AdvEdit_bz->setText("到货");
        addLines(r, {{"P001", "手机", "N1", 1200, 1}, {"P001", "手机", "N2", 1200, 1}, {"P002", "保护壳", "", 9, 20}});
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_TRUE(save(r, false));
        // The highest number is the receipt just posted; the result is empty if nothing was
        // posted.
        return one("select max(id) from PJ_RK where Dj_zt = 1").toString();
    }
    std::unique_ptr<TF_P_TH> form;
};

} // namespace

TEST_P(ReturnForm, ASerialScannedAtItsMovementPriceAndPostedWithTheInvoice)
{
    tp::MessageRecorder rec;
    // Posted before the supplier is chosen, since the balance box is filled at that moment.
    receipt();
    header();
    EXPECT_EQ(form->AdvEdit_qk->text(), "3080.00") << "owed 500 and the receipt of 2580";
    EXPECT_FALSE(form->amountsRow()->CheckBox_yfk->isVisible());
    scan(*form, "N2");
    EXPECT_EQ(column(*form, "ch"), QStringList{"N2"});
    EXPECT_EQ(column(*form, "dj"), QStringList{"1200"}) << "the unit's own movement price";
    EXPECT_FALSE(form->AdvComboBox_ck->isEnabled()) << "the warehouse is locked while the return holds lines";
    // An unknown serial gives a message and empties the box for the next scan.
    scan(*form, "NOPE");
    EXPECT_EQ(rec.texts(), QStringList{"串号不存在，请重新输入！"});
    EXPECT_TRUE(form->AdvEdit_ch->text().isEmpty());
    rec.clear();
    // 1200 due less 1200 received less 100 discount gives −100, which the save refuses. The user
    // has to lower the amount received.
    type(form->amountsRow()->AdvEdit_yh, "100");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "1200.00") << "the discount does not move the amount received";
    EXPECT_EQ(form->amountsRow()->AdvEdit_qkje->text(), "-100.00");
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"欠款金额不能为负数，请调整后再保存！"});
    // 1100 received and 100 let go add up to the 1200 due, so the arrears are 0 and the save can
    // go on.
    type(form->amountsRow()->AdvEdit_ss, "1100");
    form->AdvEdit_fph->setText("TH-INV");
    rec.clear();
    PromptSeen seen;
    ASSERT_TRUE(save(*form, false, &seen));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_TRUE(shelltest::showsNoLines(*form->DBGridEh1));
    EXPECT_EQ(seen.captions, (QStringList{"本单应收金额：", "本单实收金额：", "本单优惠金额：", "本单欠款金额："}));
    const tp::DataPacket head = q("select id, InvoiceNO, TH_ID from PJ_RK where Dj_zt = 2");
    ASSERT_EQ(head.rowCount(), 1);
    EXPECT_TRUE(head.cell(0, 0).toString().startsWith("CT"));
    EXPECT_EQ(head.value(0, "InvoiceNO").toString(), "TH-INV") << "the typed invoice number is posted";
    // The unit was scanned rather than loaded from a receipt, so the return names none.
    EXPECT_TRUE(head.value(0, "TH_ID").toString().isEmpty());
    // The unit's row from the receipt stays and its T_SL drops to 0 once the unit has left the
    // stock.
    EXPECT_EQ(num("select count(*) from StockChange where ch = 'N2' and zt = 2 and T_SL = 0"), 1);
    EXPECT_EQ(num("select Provide_Money from ProvideBasic where Provide_id = 'G001'"), 3080)
        << "1200 due back, 1100 received and 100 let go: the balance does not move";
    EXPECT_EQ(form->AdvComboBox_jbr->currentText(), "李四") << "the handler stays";
}

// Loads a receipt as a return, lets one of its units be sold behind the form's back, and expects
// the server to refuse the document as a whole until that line is removed.
TEST_P(ReturnForm, AgainstAReceiptAndAUnitSoldMeanwhile)
{
    tp::MessageRecorder rec;
    const QString rk = receipt();
    ASSERT_FALSE(rk.isEmpty());
    // Copies the receipt's header and lines into the form and keeps its number in TH_ID, which the
    // posting stores.
    ASSERT_TRUE(form->loadReceipt(rk));
    EXPECT_EQ(form->TH_ID, rk);
    EXPECT_EQ(form->GhsID, "G001");
    EXPECT_EQ(form->AdvEdit_bz->text(), "到货");
    EXPECT_EQ(form->AdvComboBox_ck->currentText(), "总仓");
    EXPECT_EQ(column(*form, "ch"), (QStringList{"N1", "N2", ""}));
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "2580.00");
    EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), "0.00") << "the receipt's credit method";
    // N1 leaves the stock before the return is posted
    ts->exec("update StockChange set T_SL = 0 where ch = 'N1' and zt = 2");
    // The sale is written straight to the tables, so the form still lists N1 as returnable and the
    // server has to notice.
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, ch, W_Name, Date_Time, dzl) values "
             "('CK9', 4, '商品销售', 'P001', 1800, 1, 0, 'N1', '总仓', '2026-02-01 00:00:00', 1)");
    // The warehouse total is lowered too, so that it agrees with the unit's movement rows.
    ts->exec("update Stock set Part_SL = Part_SL - 1 where P_ID = 'P001' and W_Name = '总仓'");
    ASSERT_TRUE(save(*form, false));
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_TRUE(rec.texts().first().startsWith("服务器返回提示！")) << rec.texts().first().toStdString();
    EXPECT_EQ(num("select count(*) from PJ_RK where Dj_zt = 2"), 0);
    EXPECT_EQ(form->lines().RecordCount(), 3) << "the form keeps the document";
    // without the sold unit it goes through and marks the receipt
    rec.clear();
    // N1 is the first line. Two lines remain after it is deleted, so the link to the receipt is
    // kept.
    form->lines().First();
    rec.answerYes();
    form->DeleteLine();
    rec.clear();
    ASSERT_TRUE(save(*form, false));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(one("select TH_ID from PJ_RK where Dj_zt = 2").toString(), rk);
    // The receipt is marked even though one of its three lines was not returned.
    EXPECT_EQ(num("select TH_Zt from PJ_RK where id = '" + rk + "'"), 1);
}

// Covers two ways the link to a receipt ends: a temporary save, and deleting the last line.
TEST_P(ReturnForm, ATemporaryReturnForgetsTheReceiptAndEmptyingDropsIt)
{
    tp::MessageRecorder rec;
    const QString rk = receipt();
    ASSERT_TRUE(form->loadReceipt(rk));
    ASSERT_TRUE(save(*form, true));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_TRUE(shelltest::showsNoLines(*form->DBGridEh1));
    // distinct folds the rows of one sheet together, so a row count of 1 means one document.
    const tp::DataPacket t = q("select distinct id, DD_ID from TempSheet where zt = 3");
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_TRUE(t.value(0, "DD_ID").toString().isEmpty()) << "a temporary return does not name the receipt";
    EXPECT_TRUE(form->TH_ID.isEmpty()) << "next sheet";

    ASSERT_TRUE(form->loadReceipt(rk));
    // Three passes for the three lines of receipt(). Each deletion asks for confirmation and takes
    // one queued yes.
    for (int i = 0; i < 3; ++i) {
        rec.answerYes();
        form->lines().First();
        form->DeleteLine();
    }
    // With no lines left the link is dropped and the warehouse can be chosen again, so goods
    // entered next are not booked against the old receipt.
    EXPECT_TRUE(form->TH_ID.isEmpty());
    EXPECT_TRUE(form->AdvComboBox_ck->isEnabled());
}

TEST_P(ReturnForm, WithoutThePriceRightTheGridPriceIsLocked)
{
    // Switched before the form is built, so that the form is constructed under this user's rights.
    handOverTo(QStringLiteral("张三")); // without 2.4
    TF_P_TH limited;
    limited.SelectGhs("G001");
    limited.selectWarehouse("总仓");
    scan(limited, "SN1001");
    ASSERT_EQ(limited.lines().RecordCount(), 1);
    EXPECT_FALSE(editable(limited, "dj"));
    // The serial cell is locked here, unlike on the receipt, where new serials are typed into the
    // grid.
    EXPECT_FALSE(editable(limited, "ch"));
    EXPECT_TRUE(editable(limited, "sl"));
}

// Repeats the suite for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, ReturnForm, ::testing::ValuesIn(testkit::testEngines()));

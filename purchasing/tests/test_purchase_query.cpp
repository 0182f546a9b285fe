// The purchase query on a small history, on both engines: the four tabs, the chooser, reverse
// posting and deletion.
#include "TF_P_Purchase.h"
#include "TF_P_RKTH.h"
#include "TF_P_TH.h"
#include "purchasing_test_support.h"

#include "client_shell/F_Delete_dj.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/F_wx_fjz.h"
#include "server_access/U_Public_Net.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace purchasetest;

namespace {

// Checks the purchase query form on a small history: one receipt and one partial return, posted
// through their own document forms. seed adds the two goods categories, SetUp posts the documents
// and opens the query with an early start date. rows switches to a tab, runs the query and returns
// its data; actions such as choose, reversePosting and deleteDocument then work on the current
// document, so tests locate it first. Results are checked both in the form's datasets and in
// PJ_RK, TempSheet and Stock.
class PurchaseQuery : public ShopTest {
protected:
    void seed() override
    {
        // The base rows come first, because the updates below change goods that must already
        // exist.
        ShopTest::seed();
        ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values ('00000001', '00000002', '手机类'), "
                 "('00000001', '00000003', '配件类')");
        ts->exec("update PartBasic set P_Specifications = '00000002' where P_ID = 'P001'");
        ts->exec("update PartBasic set P_Specifications = '00000003' where P_ID = 'P002'");
    }
    void SetUp() override
    {
        ShopTest::SetUp();
        // A failed ASSERT in the base only leaves that function, so without this check the
        // documents would be posted on an incomplete fixture.
        if (HasFatalFailure()) return;
        // a receipt of two phones and 10 cases, then a return of 4 cases
        rk = post(false, {{"P001", "手机", "N1", 1200, 1}, {"P001", "手机", "N2", 1000, 1}, {"P002", "保护壳", "", 9, 10}});
        // Posted after the receipt, which brings in the goods being returned, and at 8 instead of
        // 9, so that quantity and amount can be told apart in the totals.
        ct = post(true, {{"P002", "保护壳", "", 8, 4}});
        form = std::make_unique<TF_P_RKTH>();
        form->DateTimePicker1->setDate(QDate(2000, 1, 1));
    }
    void TearDown() override
    {
        form.reset();
        ShopTest::TearDown();
    }
    // Posts a return or a receipt through the steps both forms share and returns its number, read
    // as the greatest one of its kind: Dj_zt 2 for returns, 1 for receipts.
    QString post(bool back, std::initializer_list<Pick> picks)
    {
        std::unique_ptr<TDocumentForm> f;
        if (back) f = std::make_unique<TF_P_TH>();
        else f = std::make_unique<TF_P_Purchase>();
        f->CheckBox2->setChecked(false);
        f->SelectGhs("G001");
        f->selectWarehouse("总仓");
        f->selectHandler("李四");
        f->selectSettlement("挂账");
        addLines(*f, picks);
        EXPECT_TRUE(save(*f, false));
        return one(QStringLiteral("select max(id) from PJ_RK where Dj_zt = %1").arg(back ? 2 : 1)).toString();
    }
    // Besides returning the data it leaves the form on that tab with the query loaded. Some tests
    // call it only for this.
    tp::DataPacket rows(int tab)
    {
        form->setCurrentTab(tab);
        form->Query();
        return form->dataSet(tab)->ToPacket();
    }
    // An amount may come as tp::Currency or as a plain number.
    static double money(const QVariant& v)
    {
        return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
    }
    // Numbers of the receipt and of the return that SetUp posted.
    QString rk, ct;
    std::unique_ptr<TF_P_RKTH> form;
};

} // namespace

TEST_P(PurchaseQuery, TheFourTabs)
{
    tp::MessageRecorder rec;
    const tp::DataPacket docs = rows(TF_P_RKTH::TabDocuments);
    ASSERT_EQ(docs.rowCount(), 2);
    EXPECT_EQ(form->detailNumber(TF_P_RKTH::TabDocuments)->text(), docs.value(0, "id").toString());
    // Nothing was paid on the receipt, so all of it is owed: 1200 + 1000 + 10 × 9 = 2290.
    for (int r = 0; r < 2; ++r)
        if (docs.value(r, "id").toString() == rk) EXPECT_DOUBLE_EQ(money(docs.value(r, "qk")), 2290);

    // by goods: net quantity and amount, the average weighted by the absolute quantities
    const tp::DataPacket goods = rows(TF_P_RKTH::TabGoods);
    ASSERT_EQ(goods.rowCount(), 2);
    EXPECT_EQ(goods.value(1, "P_ID").toString(), "P002");
    // Net of the return: 10 - 4 = 6 pieces, and 90 - 32 = 58 in money. The average does not use
    // the net figures but (10 × 9 + 4 × 8) / (10 + 4) = 122 / 14, about 8.71.
    EXPECT_DOUBLE_EQ(goods.value(1, "rksl").toDouble(), 6);
    EXPECT_NEAR(goods.value(1, "rkje").toDouble(), (90.0 + 32.0) / 14.0, 1e-6);
    EXPECT_DOUBLE_EQ(goods.value(1, "zje").toDouble(), 58);
    // movements: the text matches a serial number
    form->AdvEdit_cx->setText("N2");
    const tp::DataPacket lines = rows(TF_P_RKTH::TabLines);
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.value(0, "DW_Name").toString(), "华为代理");
    // Left in place, the text would also narrow the tabs queried below.
    form->AdvEdit_cx->clear();

    // by category: a category with receipts and returns, folded
    const tp::DataPacket cats = rows(TF_P_RKTH::TabCategories);
    ASSERT_EQ(cats.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        // Picks the accessories by name, so the order of the categories does not matter.
        if (cats.value(r, "splx").toString() != "配件类") continue;
        EXPECT_DOUBLE_EQ(cats.value(r, "jhsl").toDouble(), 10);
        EXPECT_DOUBLE_EQ(cats.value(r, "thje").toDouble(), 32);
        EXPECT_DOUBLE_EQ(cats.value(r, "zsl").toDouble(), 6);
        EXPECT_DOUBLE_EQ(cats.value(r, "zje").toDouble(), 58);
    }
    // a movement of quantity 0 alone has no average: 0, and the query still answers
    ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('P003', '数据线', '条', 0)");
    // With quantity 0 the weights of the average add up to 0, so the query has to avoid dividing
    // by them.
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, ch, W_Name, DW_Name, Date_Time, dzl) values "
             "('RK0', 2, '采购入库', 'P003', 5, 0, 0, '', '总仓', '华为代理', '2026-01-02 00:00:00', 1)");
    const tp::DataPacket withZero = rows(TF_P_RKTH::TabGoods);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    ASSERT_EQ(withZero.rowCount(), 3);
    EXPECT_DOUBLE_EQ(withZero.value(2, "rkje").toDouble(), 0);

    // with "所有仓库" an operator without a warehouse sees nothing
    handOverTo(QStringLiteral("新人"));
    // A new form is made after the change of operator, so nothing loaded for the previous one can
    // show up in it.
    TF_P_RKTH none;
    none.DateTimePicker1->setDate(QDate(2000, 1, 1));
    none.Query();
    EXPECT_EQ(none.dataSet(TF_P_RKTH::TabDocuments)->ToPacket().rowCount(), 0);
}

TEST_P(PurchaseQuery, TheChooserTakesOnlyAReceiptNotReturnedAgainst)
{
    tp::MessageRecorder rec;
    // Puts the form into chooser mode: selecting replaces deleting, and the return drops out,
    // leaving one of the two documents.
    form->setThZt(1);
    EXPECT_TRUE(form->SpeedButton_Select->isVisibleTo(form.get()));
    EXPECT_FALSE(form->SpeedButton_Delete->isVisibleTo(form.get()));
    const tp::DataPacket docs = rows(TF_P_RKTH::TabDocuments);
    ASSERT_EQ(docs.rowCount(), 1) << "receipts only";
    form->choose();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // once returned against, refused
    TF_P_TH back;
    back.CheckBox2->setChecked(false);
    ASSERT_TRUE(back.loadReceipt(rk));
    back.lines().First();
    // Each delete asks, so each gets its own yes. With both phones removed only the cases are
    // returned, which shows that a partial return is enough to block the receipt.
    rec.answerYes();
    back.DeleteLine(); // the cases stay
    rec.answerYes();
    back.DeleteLine();
    ASSERT_TRUE(save(back, false));
    // A second chooser queries after the return was saved; the receipt is still listed, and the
    // refusal comes only on choosing it.
    TF_P_RKTH again;
    again.setThZt(1);
    again.DateTimePicker1->setDate(QDate(2000, 1, 1));
    again.Query();
    rec.clear();
    again.choose();
    EXPECT_EQ(rec.texts(), QStringList{"该入库单已经做过退货，不能重复选择！"});
    EXPECT_NE(again.result(), QDialog::Accepted);
}

TEST_P(PurchaseQuery, ReversePostingAcceptedBeforeAUnitMovedRefusedAfter)
{
    tp::MessageRecorder rec;
    rows(TF_P_RKTH::TabDocuments);
    ASSERT_TRUE(form->CDS_Rkd->Locate("id", rk));
    // the unit N1 is sold: the receipt can no longer be undone
    ts->exec("update StockChange set T_SL = 0 where ch = 'N1' and zt = 2");
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, ch, W_Name, Date_Time, dzl) values "
             "('CK9', 4, '商品销售', 'P001', 1800, 1, 0, 'N1', '总仓', '2026-02-01 00:00:00', 1)");
    shelltest::ModalScript script;
    // Shared by both attempts. It confirms the window after checking the supplier shown, and
    // leaves other windows to the script.
    auto confirm = [](QWidget* w) {
        auto* p = qobject_cast<TF_wx_fjz*>(w);
        if (!p) return false;
        EXPECT_EQ(p->Label6->text(), "供货商名称：");
        EXPECT_EQ(p->Label7->text(), "华为代理");
        p->accept();
        return true;
    };
    script.then(confirm);
    form->reversePosting();
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_TRUE(rec.texts().first().startsWith("服务器返回提示！")) << rec.texts().first().toStdString();
    EXPECT_EQ(num("select count(*) from PJ_RK where id = '" + rk + "'"), 1);
    // the return, whose units have not moved, is reversed
    rec.clear();
    // Moves to the other document; reversePosting acts on the current row.
    ASSERT_TRUE(form->CDS_Rkd->Locate("id", ct));
    shelltest::ModalScript again;
    again.then(confirm);
    form->reversePosting();
    EXPECT_EQ(rec.texts(), QStringList{"反结账单据完成，删除记录可以在临时单据查询中查找！"});
    EXPECT_EQ(num("select count(*) from PJ_RK where id = '" + ct + "'"), 0);
    EXPECT_EQ(num("select count(*) from TempSheet where zt = 3"), 1) << "back among the temporary documents";
    // The 4 returned cases are back in stock, 56 before the reversal and 60 after it.
    EXPECT_EQ(num("select Part_SL from Stock where P_ID = 'P002' and W_Name = '总仓'"), 60);
}

TEST_P(PurchaseQuery, DeletionNeedsItsRightAndAReason)
{
    tp::MessageRecorder rec;
    rows(TF_P_RKTH::TabDocuments);
    ASSERT_TRUE(form->CDS_Rkd->Locate("id", ct));
    // The return was made current beforehand, so the missing right is what stops the deletion, as
    // the untouched row in PJ_RK confirms.
    handOverTo(QStringLiteral("张三")); // without 2.17
    {
        shelltest::ModalScript notice;
        notice.then([](QWidget* w) {
            auto* p = qobject_cast<TF_Popedom*>(w);
            if (p) shelltest::ModalScript::click(p->Button1);
            return p != nullptr;
        });
        form->deleteDocument();
        EXPECT_EQ(notice.remaining(), 0) << "the no-permission notice";
    }
    EXPECT_EQ(num("select count(*) from PJ_RK where id = '" + ct + "'"), 1);
    handOverTo(QStringLiteral("admin"), QString());
    rec.clear();
    shelltest::ModalScript script;
    script.then([](QWidget* w) {
        auto* d = qobject_cast<TF_Delete_dj*>(w);
        if (!d) return false;
        EXPECT_EQ(d->Label4->text(), "华为代理");
        // The reason is entered before the button is clicked, as the deletion asks for one.
        d->Memo1->setPlainText("录错了");
        shelltest::ModalScript::click(d->BitBtn1);
        return true;
    });
    form->deleteDocument();
    EXPECT_EQ(rec.texts(), QStringList{"删除单据完成，删除记录可以在临时单据查询中查找！"});
    EXPECT_EQ(num("select count(*) from PJ_RK where id = '" + ct + "'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseQuery, ::testing::ValuesIn(testkit::testEngines()));

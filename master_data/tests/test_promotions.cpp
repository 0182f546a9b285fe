// The promotional-price dialogs, the gift-rule dialog and the promotions window against a server in
// the test process: what each stores, how it reads back, the checks, and the price detail.
#include "F_cxfa.h"
#include "F_cxfa_set.h"
#include "F_pltj.h"
#include "F_selectcxsp.h"
#include "PromoValidity.h"
#include "master_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "master_data/Module.h"
#include "server_access/ClientDataSet.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace U_Public;

namespace {

// Runs every test here once per database engine, each against a server seeded with the same four
// goods and two member types. The tests drive the real dialogs and windows, then check the tables
// through SQL, so what is shown and what is stored are checked separately.
class Promotions : public mdtest::ServerForm {
protected:
    // The worked prices in the tests below rest on these rows, so changing a price or rate here
    // changes expected figures throughout.
    void seed() override
    {
        ServerForm::seed();
        // G4 is stopped (P_StopUse 1), so an unfiltered goods list holds three rows, not four. G1
        // has different retail and member prices, 100 and 90, which lets the price detail show
        // which of the two a rate was applied to.
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_RetailPrice, P_Member_Price, P_StopUse, P_NameShort) values "
                 "('G1', '手机一', '台', '00000002', 100, 90, 0, 'SJY'), ('G2', '手机二', '台', '00000003', 200, 180, 0, 'SJE'), "
                 "('G3', '壳', '个', '00000004', 30, 30, 0, 'K'), ('G4', '停用', '个', '00000004', 1, 1, 1, 'TY')");
        // Both types carry the same rate of 0.9; a difference between them in a test therefore
        // comes from Member_dzl rows, not from the type.
        ts->exec("insert into Member_Type (M_T_Name, Dzl) values ('银卡', 0.9), ('金卡', 0.9)");
    }
    // The window with its goods listed and the row of that goods current.
    std::unique_ptr<TF_cxfa> window(const QString& pid = QString())
    {
        auto w = std::make_unique<TF_cxfa>();
        w->QueryGoods();
        // Without an id the current row is left where the query put it.
        if (!pid.isEmpty()) {
            // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be
            // used in a function that returns one.
            EXPECT_TRUE(w->CDS_Goods->Locate("P_ID", pid));
        }
        return w;
    }
    // Selects whole rows for the given ids, replacing any earlier selection. The dataset's record
    // number is used directly as the grid's row, so both must be in the same order. Ids not in the
    // list are skipped without a failure.
    void mark(TF_cxfa& w, const QStringList& pids)
    {
        QItemSelectionModel* sel = w.DBGridEh1->selectionModel();
        sel->clearSelection();
        const int col = w.CDS_Goods->FieldIndex("P_ID");
        for (int r = 0; r < w.CDS_Goods->RecordCount(); ++r)
            if (pids.contains(w.CDS_Goods->cellAt(r, col).toString()))
                sel->select(w.DBGridEh1->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Reads one column of a goods' stored promotion as text. The column name goes into the
    // statement as it is, the id between quotes.
    QString promo(const char* column, const QString& pid = QStringLiteral("G1"))
    {
        return text(QStringLiteral("select %1 from Part_Money where p_id='%2'").arg(QLatin1String(column), pid));
    }
};

// G3 has no Part_Money row, so these values are what the goods list and the dialog supply by
// themselves: rate 1, no special price and amount 0.
TEST_P(Promotions, GoodsWithoutAPromotionOpenWithItsDefaults)
{
    auto w = window("G3");
    EXPECT_EQ(w->CDS_Goods->RecordCount(), 3); // goods in use only
    EXPECT_DOUBLE_EQ(w->CDS_Goods->FieldByName("dzl").AsFloat(), 1);
    EXPECT_FALSE(w->CDS_Goods->FieldByName("sptj").AsBoolean());
    EXPECT_DOUBLE_EQ(w->CDS_Goods->FieldByName("tjje").AsFloat(), 0);
    TF_selectcxsp d;
    d.fillFrom(*w->CDS_Goods);
    EXPECT_EQ(d.Label_Pid->text(), "G3");
    EXPECT_EQ(d.AdvEdit3->value(), 1);
    EXPECT_FALSE(d.CheckBox1->isChecked());
    EXPECT_FALSE(d.AdvEdit4->isEnabled());
    EXPECT_TRUE(d.Validity->RadioButton1->isChecked());
    EXPECT_EQ(d.CheckBox_Lbtj->text(), "该零售折扣应用于\"配件\"类别中的所有商品");
    // One row for each member type even with no Member_dzl row; the box stays unticked until the
    // goods has one.
    ASSERT_EQ(d.CDS_Hydj->RecordCount(), 2);
    EXPECT_FALSE(d.CheckBox_Hydj->isChecked());
}

// "启用特价商品" ticked without a mouse click (an assistive tool's toggle) opens the special prices
// with the retail price, as a click does; unticked the same way, it closes them.
TEST_P(Promotions, TheSpecialPriceBoxFollowsItsStateHoweverItIsTicked)
{
    auto w = window("G3");
    TF_selectcxsp d;
    d.fillFrom(*w->CDS_Goods);
    d.show();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(d.CheckBox1);
    // An ASSERT, since the next line would otherwise go through a null pointer.
    ASSERT_TRUE(box && box->actionInterface());
    // Qt's toggle action changes the checked state and emits toggled but not clicked, so a handler
    // bound to clicked alone would miss it.
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(d.CheckBox1->isChecked());
    EXPECT_TRUE(d.AdvEdit4->isEnabled());
    EXPECT_TRUE(d.AdvEdit5->isEnabled());
    EXPECT_EQ(d.AdvEdit4->text(), d.AdvEdit1->text());
    EXPECT_EQ(d.AdvEdit5->text(), d.AdvEdit1->text());
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(d.CheckBox1->isChecked());
    EXPECT_FALSE(d.AdvEdit4->isEnabled());
}

TEST_P(Promotions, EachValidityRoundTripsAndMasksAreSundayFirst)
{
    struct Case {
        const char* what;
        int option;          // 0, 1, 2: the radio button
        QList<int> days;     // CBox numbers ticked
        int stored;
        // Seven characters, Sunday first, with CBox number n at position n. Ticking 2 to 6 gives
        // 0111110, Monday to Friday.
        const char* mask;
    } cases[] = {
        {"always", 0, {}, 0, ""},
        {"date range", 1, {}, 1, ""},
        {"Sunday", 2, {1}, 2, "1000000"},
        {"Saturday", 2, {7}, 2, "0000001"},
        {"Monday to Friday", 2, {2, 3, 4, 5, 6}, 2, "0111110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has to start without a promotion. With the previous case's row still there the
        // special price box would open ticked, and the click below would untick it. The window is
        // opened after this for the same reason.
        ts->exec("delete from Part_Money");
        auto w = window("G1");
        {
            TF_selectcxsp d;
            d.fillFrom(*w->CDS_Goods);
            d.CheckBox1->click();
            EXPECT_EQ(d.AdvEdit4->text(), d.AdvEdit1->text()); // the retail price as the first special price
            d.AdvEdit4->setText("80");
            d.AdvEdit5->setText("75");
            QRadioButton* options[] = {d.Validity->RadioButton1, d.Validity->RadioButton2, d.Validity->RadioButton3};
            options[c.option]->setChecked(true);
            // The packet counts kinds from 1 while the stored rq_zt counts from 0: the weekday
            // option is 2 here, 3 from packetKind and 2 in the table.
            EXPECT_EQ(d.Validity->packetKind(), c.option + 1);
            d.Validity->DateTimePicker1->setDate(QDate(2026, 1, 1));
            d.Validity->DateTimePicker2->setDate(QDate(2026, 1, 31));
            // CBox numbers start at 1, the array at 0.
            for (int day : c.days) d.Validity->CBox[day - 1]->setChecked(true);
            d.Save();
            ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        }
        EXPECT_EQ(promo("rq_zt"), QString::number(c.stored));
        // A missing mask may read back as the marker text or as an empty string; both count as no
        // mask.
        EXPECT_EQ(promo("rq3") == "<none>" ? QString() : promo("rq3"), QString::fromLatin1(c.mask));
        EXPECT_EQ(promo("rq1").left(10), "2026-01-01"); // sent whatever the kind
        // The list was read before the save, so it has to be queried again before a new dialog can
        // show the stored values.
        w->QueryGoods();
        ASSERT_TRUE(w->CDS_Goods->Locate("P_ID", "G1"));
        TF_selectcxsp again;
        again.fillFrom(*w->CDS_Goods);
        QRadioButton* options[] = {again.Validity->RadioButton1, again.Validity->RadioButton2, again.Validity->RadioButton3};
        EXPECT_TRUE(options[c.option]->isChecked());
        EXPECT_EQ(again.AdvEdit4->value(), 80);
        // Dates and mask are compared just for the kind that uses them.
        if (c.option == 1) EXPECT_EQ(again.Validity->DateTimePicker2->date(), QDate(2026, 1, 31));
        if (c.option == 2) EXPECT_EQ(again.Validity->mask(), QString::fromLatin1(c.mask));
    }
}

TEST_P(Promotions, SingleSaveChecksAndRates)
{
    // The goods list is read once, so every dialog in this test is filled from G1 as it was before
    // the first save, whatever the loop stores meanwhile.
    auto w = window("G1");
    struct Case {
        const char* rate;
        double stored;
    } rates[] = {{"0", 1}, {"-0.5", 1}, {"1.2", 1}, {"", 1}, {"0.85", 0.85}};
    for (const Case& c : rates) {
        SCOPED_TRACE(c.rate);
        TF_selectcxsp d;
        d.fillFrom(*w->CDS_Goods);
        d.AdvEdit3->setText(QString::fromLatin1(c.rate));
        d.Save();
        ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(number("select dzl from Part_Money where p_id='G1'"), c.stored);
    }

    TF_selectcxsp d;
    // Shown, unlike the dialogs in the loop, because the checks below ask for its visibility as
    // well as for the focused field.
    d.show();
    d.fillFrom(*w->CDS_Goods);
    d.AdvEdit1->setText("1000000000");
    d.Save();
    EXPECT_EQ(boxes.last().request.text, "零售价格金额过大，请重新输入！");
    EXPECT_EQ(d.focusWidget(), d.AdvEdit1);
    // The price goes back to an accepted value so that the next save gets past the amount check
    // and reaches the dates.
    d.AdvEdit1->setText("100");
    d.CheckBox1->click();
    d.Validity->RadioButton2->setChecked(true);
    d.Validity->DateTimePicker1->setDate(QDate(2026, 2, 2));
    d.Validity->DateTimePicker2->setDate(QDate(2026, 2, 1));
    d.Save();
    EXPECT_EQ(boxes.last().request.text, "特价开始日期大于截止日期，请重新设置！");
    EXPECT_EQ(d.focusWidget(), d.Validity->DateTimePicker1);
    // The reversed dates are still in the pickers, yet the message is now about weekdays: only the
    // chosen kind is checked.
    d.Validity->RadioButton3->setChecked(true);
    d.Save();
    EXPECT_EQ(boxes.last().request.text, "请选择特价商品的星期！");
    EXPECT_TRUE(d.isVisible());
    boxes.clear();
    d.Validity->RadioButton2->setChecked(true);
    d.Validity->DateTimePicker2->setDate(QDate(2026, 2, 2)); // equal ends pass
    d.Save();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // a refusal shows in the box captioned 保存失败 and keeps the dialog
    TF_selectcxsp gone;
    gone.fillFrom(*w->CDS_Goods);
    // An id the server doesn't have makes it refuse the save. The id sent is the one in this
    // label, not the one the dialog was filled with.
    gone.Label_Pid->setText("NOPE");
    gone.Save();
    EXPECT_EQ(boxes.last().request.caption, "保存失败");
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！"));
}

TEST_P(Promotions, TheSpecialPriceBoxFollowsItsStateHoweverItChanges)
{
    auto w = window("G1");
    TF_selectcxsp d;
    d.show();
    d.fillFrom(*w->CDS_Goods);
    d.AdvEdit1->setText("100");
    // Both preconditions are asserted, since a box already ticked would emit nothing on
    // setChecked(true) and the checks after it would prove nothing.
    ASSERT_FALSE(d.CheckBox1->isChecked());
    ASSERT_FALSE(d.AdvEdit4->isEnabled());
    d.CheckBox1->setChecked(true); // as assistive technology or a script toggles it: no click
    EXPECT_TRUE(d.AdvEdit4->isEnabled());
    EXPECT_TRUE(d.AdvEdit5->isEnabled());
    EXPECT_EQ(d.AdvEdit4->text(), d.AdvEdit1->text()) << "the special prices start at the retail price";
    d.CheckBox1->setChecked(false);
    EXPECT_FALSE(d.AdvEdit4->isEnabled());
}

TEST_P(Promotions, MemberTypeGridAndItsPacket)
{
    // 金卡 gets its own rate for G1, 银卡 none, so the test covers a type with a stored row beside one
    // without.
    ts->exec("insert into Member_dzl (hylx, p_id, dzl) values ('金卡', 'G1', 0.8)");
    auto w = window("G1");
    TF_selectcxsp d;
    d.fillFrom(*w->CDS_Goods);
    EXPECT_TRUE(d.CheckBox_Hydj->isChecked());
    ASSERT_TRUE(d.CDS_Hydj->Locate("hylb", "金卡"));
    // The unit price is retail times rate: 100 × 0.8 = 80. Editing the rate to 0.7 below
    // recalculates it to 70 at once, before any save.
    EXPECT_DOUBLE_EQ(d.CDS_Hydj->FieldByName("yhdj").AsFloat(), 80);
    // RecNo counts from 1, setCellAt from 0.
    d.CDS_Hydj->setCellAt(d.CDS_Hydj->RecNo() - 1, d.CDS_Hydj->FieldIndex("dzl"), 0.7);
    EXPECT_DOUBLE_EQ(d.CDS_Hydj->FieldByName("yhdj").AsFloat(), 70);
    // The dialog is never shown here, so isVisible() would be false either way; isVisibleTo tells
    // whether the panel would appear with it.
    EXPECT_FALSE(d.Panel_Help->isVisibleTo(&d));
    d.Button_Help->click();
    EXPECT_TRUE(d.Panel_Help->isVisibleTo(&d));
    d.Save();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(number("select dzl from Member_dzl where p_id='G1' and hylx='金卡'"), 0.7);
    // Saving writes 银卡 too, at 1, the grid's rate for a type without a row, not at the 0.9 of
    // Member_Type.
    EXPECT_DOUBLE_EQ(number("select dzl from Member_dzl where p_id='G1' and hylx='银卡'"), 1);
}

TEST_P(Promotions, BatchUsesRatesOfEachRetailPriceAndKeepsTheMemberMethod)
{
    // zsz_zt 1 is the value a batch change has to leave alone; it is checked again at the end.
    ts->exec("insert into Part_Money (p_id, dzl, sptj, tjje, hytjje, rq_zt, zsz_zt) values ('G1', 1, 0, 0, 0, 0, 1)");
    auto w = window();
    TF_pltj d;
    d.CheckBox1->setChecked(true);
    d.AdvEdit1->setText("0");
    d.AdvEdit2->setText("0.9");
    d.AdvEdit3->setText("0.8");
    d.Validity->RadioButton3->setChecked(true);
    d.Save();
    EXPECT_EQ(boxes.last().request.text, "请选择特价商品的星期！");
    // Sunday stays ticked while the kind moves on to the date range, so the empty rq3 further down
    // shows that ticks of an unused kind are not sent.
    d.Validity->CBox[0]->setChecked(true);
    d.Validity->RadioButton2->setChecked(true);
    d.Validity->DateTimePicker1->setDate(QDate(2026, 3, 2));
    d.Validity->DateTimePicker2->setDate(QDate(2026, 3, 1));
    d.Save();
    EXPECT_EQ(boxes.last().request.text, "特价开始日期大于截止日期，请重新设置！");
    d.Validity->DateTimePicker2->setDate(QDate(2026, 3, 2));
    boxes.clear();
    d.Save();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.AdvEdit1->value(), 1); // 0 would sell for nothing

    QList<TF_pltj::Goods> goods{{"G1", 100}, {"G2", 200}};
    tp::ClientDataSet rows;
    // Special prices are worked out for each goods from its own retail price. G1 at 100 with rates
    // 0.9 and 0.8 gives 90 for tjje and 80 for hytjje.
    d.buildPacket(rows, goods);
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.First();
    EXPECT_EQ(rows.FieldByName("tjje").AsCurrency(), tp::Currency::fromDouble(90));
    EXPECT_EQ(rows.FieldByName("hytjje").AsCurrency(), tp::Currency::fromDouble(80));
    // The packet's count from 1 again: the date range is 2 here and would be stored as 1.
    EXPECT_EQ(rows.FieldByName("rq_zt").AsInteger(), 2);
    EXPECT_TRUE(rows.FieldByName("rq3").AsString().isEmpty());
    // Left null so that the stored method survives; a value here would replace it for every goods
    // in the batch.
    EXPECT_TRUE(rows.FieldByName("zsz_zt").IsNull());

    // through the window: several marked goods open the batch dialog
    mark(*w, {"G1", "G2"});
    // AdjustPrices blocks in the dialog's own event loop, so the input has to be queued
    // beforehand. The timer fires inside that loop, finds the visible dialog, and its Save lets
    // the call return.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TF_pltj*>(top); b && b->isVisible()) {
                EXPECT_EQ(b->GroupBox1->title(), "批量调价(共选择了2个商品)");
                b->AdvEdit1->setText("0.95");
                b->CheckBox1->setChecked(true);
                b->AdvEdit2->setText("0.9");
                b->Save();
            }
    });
    w->AdjustPrices();
    // 0.9 of each retail price: 90 from 100 for G1 and, on the next line, 180 from 200 for G2.
    EXPECT_DOUBLE_EQ(number("select tjje from Part_Money where p_id='G1'"), 90);
    EXPECT_DOUBLE_EQ(number("select tjje from Part_Money where p_id='G2'"), 180);
    EXPECT_DOUBLE_EQ(number("select dzl from Part_Money where p_id='G2'"), 0.95);
    EXPECT_EQ(promo("zsz_zt"), "1"); // kept
    // G3 was not marked and must not gain a row.
    EXPECT_EQ(text("select count(*) from Part_Money where p_id='G3'"), "0");
}

TEST_P(Promotions, PriceDetailFollowsTheGoodsOnceItRests)
{
    // the pricing table the server's till pricing is tested with
    ts->exec("insert into Part_Money (p_id, dzl, sptj, tjje, hytjje, rq_zt, zsz_zt) values ('G1', 0.95, 0, 70, 65, 0, 1)");
    // Same rate and special prices as G1, but with sptj on, so the pair shows when the special
    // prices take effect.
    ts->exec("insert into Part_Money (p_id, dzl, sptj, tjje, hytjje, rq_zt, zsz_zt) values ('G2', 0.95, 1, 70, 65, 0, 0)");
    ts->exec("insert into Member_dzl (hylx, p_id, dzl) values ('金卡', 'G1', 0.8)");
    auto w = window();
    // Three quick moves leave just a pending timer and no detail rows; the detail is loaded once,
    // for G1, where the cursor comes to rest.
    ASSERT_TRUE(w->CDS_Goods->Locate("P_ID", "G3"));
    ASSERT_TRUE(w->CDS_Goods->Locate("P_ID", "G2"));
    ASSERT_TRUE(w->CDS_Goods->Locate("P_ID", "G1"));
    EXPECT_TRUE(w->Timer_Detail->isActive()); // not asked for every row passed
    EXPECT_FALSE(w->CDS_Sptjmx->Active() && w->CDS_Sptjmx->RecordCount() > 0);
    // Has to outlast Timer_Detail, which needs the event loop to fire.
    QTest::qWait(300);
    ASSERT_EQ(w->CDS_Sptjmx->RecordCount(), 2);
    struct Row {
        const char* type;
        double zzzk, zzsj;
    } g1[] = {{"银卡", 0.855, 76.95}, {"金卡", 0.8, 80}};
    for (const Row& r : g1) {
        ASSERT_TRUE(w->CDS_Sptjmx->Locate("hylx", QString::fromUtf8(r.type))) << r.type;
        EXPECT_EQ(w->CDS_Sptjmx->FieldByName("spmc").AsString(), "手机一");
        EXPECT_NEAR(w->CDS_Sptjmx->FieldByName("zzzk").AsFloat(), r.zzzk, 1e-9) << r.type;
        EXPECT_NEAR(w->CDS_Sptjmx->FieldByName("zzsj").AsFloat(), r.zzsj, 1e-9) << r.type;
    }
    ASSERT_TRUE(w->CDS_Goods->Locate("P_ID", "G2"));
    // Called directly, which loads the detail without waiting for the timer.
    w->ShowDetail();
    ASSERT_TRUE(w->CDS_Sptjmx->Locate("hylx", "金卡"));
    EXPECT_NEAR(w->CDS_Sptjmx->FieldByName("zzsj").AsFloat(), 65, 1e-9); // the member special price
    EXPECT_TRUE(w->CDS_Sptjmx->FieldByName("sptj").AsBoolean());

    // a category narrows the list; 所有类型 lists every goods
    w->RzTreeView1->setCurrentItem(node(w->RzTreeView1, "手机"));
    w->Button_ClassOk->click();
    EXPECT_EQ(w->CDS_Goods->RecordCount(), 2);
    EXPECT_EQ(w->AdvEditBtn1->text(), "手机");
    w->RzTreeView1->setCurrentItem(w->RzTreeView1->topLevelItem(0));
    w->Button_ClassOk->click();
    EXPECT_EQ(w->CDS_Goods->RecordCount(), 3);
    // The search text matches the short name, here G2's.
    w->Edit1->setText("SJE");
    w->QueryGoods();
    EXPECT_EQ(w->CDS_Goods->RecordCount(), 1);
    w->Edit1->setText("没有");
    w->QueryGoods();
    QTest::qWait(10);
    EXPECT_EQ(w->CDS_Sptjmx->RecordCount(), 0); // an empty list empties the detail
}

TEST_P(Promotions, GiftRuleTextChecksAndReopening)
{
    // Quantities appear without trailing zeros: 2 stays 2 and 1.5 keeps its fraction.
    EXPECT_EQ(TF_cxfa_set::ruleText(2, 1.5), "买2送1.5");
    EXPECT_EQ(TF_cxfa_set::ruleText(1, 2), "买1送2");

    TF_cxfa_set d;
    d.show();
    EXPECT_FALSE(d.CheckBox3->isChecked());
    // Save checks in a fixed order: the goods to buy, then the quantity, then the gifts. Each step
    // below fills in just enough to reach the next message.
    d.Save();
    EXPECT_EQ(boxes.last().request.text, "请选择要购买的商品！");
    d.AdvEditBtn1->setText("SJY");
    QTest::keyClick(d.AdvEditBtn1, Qt::Key_Return); // one match: taken without the panel
    EXPECT_EQ(d.goodsId(), "G1");
    EXPECT_EQ(d.Label_Price1->text(), "100.00元");
    EXPECT_FALSE(d.Panel_Goods->isVisible());
    const struct {
        const char* typed;
        // True when the quantity passes and Save moves on to complain about the missing gift. Only
        // a whole number above zero passes, so 0.5 and 1.5 are refused.
        bool taken;
    } buys[] = {{"0", false}, {"0.5", false}, {"1.5", false}, {"-1", false}, {"2", true}};
    for (const auto& b : buys) {
        SCOPED_TRACE(b.typed);
        d.AdvEdit1->setText(QString::fromLatin1(b.typed));
        boxes.clear();
        d.Save();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().request.text, b.taken ? "请选择要赠送的商品！" : "请输入正确的购买数量！");
    }
    // AddGift has its own order: the gift goods first, then its quantity.
    d.AddGift();
    EXPECT_EQ(boxes.last().request.text, "请选择赠送的商品！");
    d.AdvEditBtn2->setText("K");
    QTest::keyClick(d.AdvEditBtn2, Qt::Key_Return);
    EXPECT_EQ(d.Label_Name2->text(), "壳");
    d.AdvEdit3->setText("0");
    d.AddGift();
    EXPECT_EQ(boxes.last().request.text, "请输入正确的赠送数量！");
    d.AdvEdit3->setText("1");
    d.AddGift();
    d.AdvEditBtn2->setText("SJE");
    QTest::keyClick(d.AdvEditBtn2, Qt::Key_Return);
    // Unlike the bought quantity, a gift may be a fraction. With the line of 1 before it the gifts
    // add up to 1.5, which is where the stored 买2送1.5 comes from.
    d.AdvEdit3->setText("0.5");
    d.AdvEdit4->setText("赠");
    QTest::keyClick(d.AdvEdit4, Qt::Key_Return); // Enter in the remark adds the line
    ASSERT_EQ(d.CDS_Mx->RecordCount(), 2);
    // Adding a line resets the entry fields for the next gift, the quantity back to 1.
    EXPECT_TRUE(d.AdvEditBtn2->text().isEmpty());
    EXPECT_EQ(d.AdvEdit3->value(), 1);

    // a line edited to nothing is refused at saving
    d.CDS_Mx->setCellAt(0, d.CDS_Mx->FieldIndex("zssl"), 0.0);
    boxes.clear();
    d.Save();
    EXPECT_EQ(boxes.last().request.text, "请输入正确的赠送数量！");
    d.CDS_Mx->setCellAt(0, d.CDS_Mx->FieldIndex("zssl"), 1.0);
    // Unticked, the rule has no period and ksrq is stored empty.
    d.CheckBox1->setChecked(false);
    boxes.clear();
    d.Save();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    tp::DataPacket r = ts->query("select id, zsfs, xssl, ksrq, zt from cxfa");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "zsfs").toString(), "买2送1.5");
    EXPECT_TRUE(r.value(0, "ksrq").toString().isEmpty());
    EXPECT_EQ(text("select count(*) from cxfamx"), "2");

    // reopened from the window: no dates, the gift lines as stored
    TF_cxfa w;
    w.QueryRules();
    ASSERT_EQ(w.CDS_Cxfa->RecordCount(), 1);
    EXPECT_EQ(w.Label_RuleZsfs->text(), "买2送1.5");
    EXPECT_EQ(w.CDS_Cxfamx->RecordCount(), 2);
    TF_cxfa_set again;
    again.fillFrom(*w.CDS_Cxfa, *w.CDS_Cxfamx);
    EXPECT_FALSE(again.CheckBox1->isChecked());
    EXPECT_FALSE(again.DateTimePicker1->isEnabled());
    // The dialog isn't shown, so isHidden is the useful question: it is true only for a widget
    // hidden explicitly.
    EXPECT_TRUE(again.CheckBox3->isHidden());
    EXPECT_EQ(again.AdvEdit1->value(), 2);
    EXPECT_EQ(again.CDS_Mx->RecordCount(), 2);
    // Turning the period on for a rule stored without dates starts it today, as the last check of
    // this test confirms.
    again.CheckBox1->setChecked(true);
    again.Save();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(text("select count(*) from cxfa"), "1"); // changed, not added
    EXPECT_EQ(text("select ksrq from cxfa"), QDate::currentDate().toString("yyyy-MM-dd"));
}

TEST_P(Promotions, RulesNewestFirstEnableDisableDeleteAndTheLog)
{
    // Both rules are enabled and differ by a day in rq, which fixes their order in the list.
    ts->exec("insert into cxfa (rq, p_id, ksrq, jzrq, zt, zsfs, xssl, u_name, bz) values "
             "('2026-01-01 10:00:00', 'G1', '', '', 1, '买1送1', 1, 'admin', ''), "
             "('2026-01-02 10:00:00', 'G2', '', '', 1, '买2送1', 2, 'admin', '')");
    TF_cxfa w;
    w.QueryRules();
    ASSERT_EQ(w.CDS_Cxfa->RecordCount(), 2);
    EXPECT_EQ(w.CDS_Cxfa->FieldByName("p_id").AsString(), "G2"); // newest first
    // Acts on the current rule, here G2, and queries the list again, so the disabled rule drops
    // out of it.
    w.SetRuleState(false);
    EXPECT_EQ(w.CDS_Cxfa->RecordCount(), 1); // hidden while disabled ones are not shown
    EXPECT_EQ(text("select zt from cxfa where p_id='G2'"), "0");
    // Ticking the box reloads the list by itself; no QueryRules call is needed.
    w.CheckBox1->setChecked(true);
    ASSERT_EQ(w.CDS_Cxfa->RecordCount(), 2);
    ASSERT_TRUE(w.CDS_Cxfa->Locate("p_id", "G2"));
    w.SetRuleState(true);
    EXPECT_EQ(text("select zt from cxfa where p_id='G2'"), "1");
    EXPECT_EQ(w.CDS_Cxfa->FieldByName("p_id").AsString(), "G2"); // back on the same rule
    // The answer is set before the call because DeleteRule asks and waits for it. A no leaves both
    // rules in place.
    boxes.answerNo();
    w.DeleteRule();
    EXPECT_EQ(boxes.last().request.text, "是否要删除该设置");
    EXPECT_EQ(text("select count(*) from cxfa"), "2");
    boxes.answerYes();
    w.DeleteRule();
    EXPECT_EQ(text("select count(*) from cxfa"), "1");
    EXPECT_EQ(w.CDS_Cxfa->RecordCount(), 1);

    // the log includes both ends of the period
    ts->exec("insert into Part_Money_mx (p_id, rq, u_name, bz) values ('G1', '2026-02-01 00:00:01', 'admin', 'a'), "
             "('G1', '2026-02-03 23:59:59', 'admin', 'b'), ('G1', '2026-02-04 00:00:00', 'admin', 'c'), "
             "('G1', '2026-01-31 23:59:59', 'admin', 'd')");
    w.DateTimePicker3->setDate(QDate(2026, 2, 1));
    w.DateTimePicker4->setDate(QDate(2026, 2, 3));
    w.QueryLog();
    EXPECT_EQ(w.CDS_Log->RecordCount(), 2);
}

TEST_P(Promotions, RegisteredDockedAndOpensOnAPage)
{
    ASSERT_TRUE(FormRegistry::has(tp::forms::TF_cxfa));
    EXPECT_EQ(FormRegistry::caption(tp::forms::TF_cxfa), "促销方案");
    // Stays null if the callback is never run, so a form that fails to open is caught by the
    // ASSERT below.
    QWidget* opened = nullptr;
    FormRegistry::open(tp::forms::TF_cxfa, [&](QWidget* f) {
        // The opener picks the page through a property, without needing the window's type; index 1
        // is the gift rules' tab.
        f->setProperty("ActivePage", 1);
        opened = f;
    });
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), "F_cxfa");
    EXPECT_EQ(opened->findChild<QTabWidget*>("PageControl1")->tabText(1), "买一送一设置");
    EXPECT_EQ(opened->findChild<QTabWidget*>("PageControl1")->currentIndex(), 1);
    opened->close();
    settle();
}

// Without this the TEST_P bodies above would not run at all; each is repeated for every engine in
// the list.
INSTANTIATE_TEST_SUITE_P(Engines, Promotions, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

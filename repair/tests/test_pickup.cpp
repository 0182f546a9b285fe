// The pickup and settlement on both routes, opened from the repair frame after the program's
// start-up, against a server in the test process on each engine: the checks, the statement and
// the account's balance, the commission, the receipt per path, the cancel, a stale order.
#include "PickupDialog.h"
#include "TF_Wx_Khqj.h"
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/Frames.h"
#include "client_shell/tests/print_test_support.h"
#include "server_access/ClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace repairtest;
using shelltest::ModalScript;

namespace {

// Settles finished repairs and takes settlements back, on the tab for repair-point orders and on
// the one for in-shop orders. The seed holds one order ready for pickup on each route, WX1 in
// state 2 and WX3 in state 6. A settlement moves its order to state 3 and puts the amount into the
// account, and a cancel returns it to the state it came from and takes the amount out again. The
// tests follow the order's columns, the account's balance and the recorded print jobs together,
// since a settlement has to keep them in step.
class Pickup : public Shop {
protected:
    // Done in the constructor because googletest runs it ahead of SetUp.
    Pickup() { programFolder = printtest::binFolder(); } // the print templates
    void seed() override
    {
        Shop::seed();
        // The account starts at 0, so a balance read later is exactly what the settlements put in.
        ts->exec("update Settlement set S_Money = 0 where Settlement = '现金'");
        // The commissions, 5 and 3, are what the in-shop dialog adds up for its proposal; the
        // prices come to 200 and the costs to 50.
        ts->exec("insert into Wxxm (Wxxm_ID, Wxxm_Mc, Wxxm_Cb, Wxxm_dj, Wxxm_tc, Wxxm_zt) values ('00001', '换屏', 30, 80, 5, 0), "
                 "('00002', '清洗', 20, 120, 3, 0)");
        // a repair-point order back from the point, an in-shop order completed
        order("WX1", 0, 2);
        ts->exec("update Wxjl set Wxjl_Fc_Wxdmc = '华强站', Wxjl_Fh_Fhrq = '" + today() + "', Wxjl_Fh_jbr = '李四', Wxjl_Fh_je = 120, "
                 "Wxjl_Fh_cb = 60, Wxjl_Fh_wxcs = '换主板', Wxjl_Fh_ch = 'SN-NEW' where Wxjl_ID = 'WX1'");
        // The charge of 250 differs on purpose from the lines stored below, which come to 270, so
        // a check can tell which of the two was used.
        order("WX3", 2, 6);
        ts->exec("update Wxjl set Wxjl_Pg_rq = '" + today() + "', Wxjl_Pg_Yg = '王五', Wxjl_Wg_je = 250, Wxjl_Wg_cb = 104, "
                 "Wxjl_Gj_Wxxm = '换屏;清洗;旧配件;' where Wxjl_ID = 'WX3'");
        // Wxjl_zt is 0 for a repair item and 1 for a part. The part's price is for one piece: 2 at
        // 35 make 70.
        ts->exec("insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl) values "
                 "('WX3', 0, '00001', '换屏', 30, 80, '', 0), ('WX3', 0, '00002', '清洗', 20, 120, '', 0), "
                 "('WX3', 1, 'P9', '旧配件', 0, 35, '', 2)");
    }
    // Null when the window is not found or is of another type; the tests stop on it before using a
    // tab.
    TF_Wx_Khqj* open()
    {
        auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton4"));
        EXPECT_TRUE(b && b->isEnabled());
        if (b) b->click();
        return qobject_cast<TF_Wx_Khqj*>(U_Public::FindFormWidget(QStringLiteral("F_Wx_Khqj")));
    }
    // Reads dqje, which no test here writes, so a change in it comes from the settlement itself.
    QString balance() { return col2("select dqje from Settlement where Settlement = '现金'"); }
    // The value may arrive as a Currency or as another numeric type. Both are brought to two
    // decimals, so that 120 reads 120.00 in either case and one expected text will do.
    QString col2(const QString& sql)
    {
        const QVariant v = one(sql);
        return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toString2()
                                                                   : tp::Currency::fromDouble(v.toDouble()).toString2();
    }
};

TEST_P(Pickup, TheRepairPointRouteSettlesChecksAndCancelsWithTheAccount)
{
    // Not yet back from the point, so it is there to be refused.
    order("WX2", 1, 1);
    printtest::JobRecorder jobs;
    TF_Wx_Khqj* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->tabCaption(0), "返厂(维修点)客户取机");
    ASSERT_TRUE(w->filterBox(0));
    EXPECT_TRUE(w->filterButtons(0).isEmpty()) << "a drop-down, no radio buttons";
    EXPECT_EQ(shownItems(*w->filterBox(0)), (QStringList{"所有状态", "已登记待维修", "已返厂", "返厂已送回", "已取机"}));
    EXPECT_EQ(w->filterBox(0)->currentText(), "返厂已送回");
    w->BitBtn1->click();
    // The tab starts on the state that can be settled, which leaves WX2 out.
    EXPECT_EQ(shownColumn(*w->grid(0), "Wxjl_ID"), (QStringList{"WX1"}));
    EXPECT_EQ(shelltest::shownCells(*w->grid(0), {"Wxjl_Khwxztsm", "Wxjl_Fh_je", "Wxjl_Fh_ch"}).at(0), (QStringList{"送厂已返回", "120.00", "SN-NEW"}));
    // Choosing a state queries at once; WX2 could not be located otherwise.
    choose(*w->filterBox(0), "所有状态");
    w->dataSet(0)->Locate("Wxjl_ID", "WX2");
    // Settling needs state 2, cancelling and printing need state 3. WX2 is in state 1, so the
    // three attempts end in a message each and no dialog opens.
    w->SpeedButton_Qj->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"只有送厂返回的记录才能取机结算！"}));
    w->SpeedButton_Cancel->click();
    w->PopupMenu_Print->actions().at(0)->trigger();
    // The first text was checked above, hence mid(1).
    EXPECT_EQ(boxes.texts().mid(1), (QStringList{"只有取机结算的记录才能结算取消！", "只有取机结算的记录才能打印取机单！"}));

    boxes.clear();
    w->dataSet(0)->Locate("Wxjl_ID", "WX1");
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_KhqjAdd*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "客户取机结算(返厂)");
        EXPECT_EQ(d->AdvEdit_Qjje->text(), "120.00") << "the return's charge to settle";
        EXPECT_TRUE(d->CheckBox_Fhch->isChecked());
        EXPECT_EQ(d->AdvEdit_Fhch->text(), "SN-NEW");
        EXPECT_EQ(d->AdvEdit_Fhwxcs->text(), "换主板");
        // Empties both boxes, so that the checks come one at a time, the handler first.
        d->AdvComboBox_qjjbr->setCurrentIndex(-1);
        d->AdvComboBox_qjfkfs->setCurrentIndex(-1);
        EXPECT_FALSE(d->save());
        d->AdvComboBox_qjjbr->setCurrentText("李四");
        EXPECT_FALSE(d->save());
        // The payment method is still empty, yet the only message is the question about 0: that
        // question is not held up by the missing method.
        d->AdvEdit_Qjje->setValue(0);
        // Queued before save(), which asks while it runs. No leaves the dialog open for a
        // correction.
        boxes.answerNo();
        EXPECT_FALSE(d->save()) << "settling 0 of a charge asks first";
        EXPECT_TRUE(d->isVisible());
        d->AdvEdit_Qjje->setValue(120);
        d->AdvComboBox_qjfkfs->setCurrentText("现金");
        d->AdvEdit_Qjbz->setText("已付清");
        // Ticked, the save also prints the receipt, straight to the printer and without a preview.
        d->CheckBox2->setChecked(true);
        ModalScript::click(d->Button1);
        return true;
    });
    w->SpeedButton_Qj->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(boxes.texts(), (QStringList{"经办人不能为空，请选择！", "付款方式不能为空，请选择！", "结算金额为0，确认是否要保存?"}));
    // From 2 to 3. The refused saves before it left no trace, as the columns and the balance below
    // show.
    EXPECT_EQ(stateOf("WX1"), 3);
    EXPECT_EQ((QStringList{col("WX1", "Wxjl_Qj_Qjrq"), col("WX1", "Wxjl_Qj_jbr"), col("WX1", "Wxjl_Qj_je"), col("WX1", "Wxjl_Qj_Fkfs"),
                           col("WX1", "Wxjl_Qj_bz")}),
              (QStringList{today(), "李四", "120.00", "现金", "已付清"}));
    // 0 from the seed plus 120; a save that had counted twice would show here.
    EXPECT_EQ(balance(), "120.00") << "the settlement is money in the account";
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_FALSE(jobs.last().preview);
    EXPECT_EQ(jobs.var("新串号"), "SN-NEW");
    EXPECT_EQ(jobs.var("新序列号"), "SN-NEW");
    EXPECT_EQ(jobs.var("维修金额"), "120.00");
    EXPECT_EQ(jobs.var("客户实付金额"), "120.00");
    EXPECT_EQ(jobs.var("维修措施"), "换主板");
    EXPECT_EQ(jobs.var("备注信息"), "已付清");
    // The filter is on all states, so the settled order is still listed and can be the current
    // one.
    EXPECT_EQ(w->dataSet(0)->FieldByName("Wxjl_ID").AsString(), "WX1") << "back on the order";
    EXPECT_EQ(w->dataSet(0)->FieldByName("Wxjl_Khwxztsm").AsString(), "已取机");

    // the reprint, then the cancel: back to 2 with the pickup columns empty and the money gone
    w->PopupMenu_Print->actions().at(0)->trigger();
    // A reprint from the list opens as a preview, where the dialog's own print did not.
    EXPECT_TRUE(jobs.last().preview);
    EXPECT_EQ(jobs.var("维修金额"), "120.00");
    EXPECT_EQ(jobs.var("取机日期"), today());
    boxes.clear();
    boxes.answerYes();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"是否确定要取消结算记录吗?"}));
    EXPECT_EQ(stateOf("WX1"), 2);
    // Date and payment method become empty, while the amount goes back to 0.00.
    EXPECT_EQ((QStringList{col("WX1", "Wxjl_Qj_Qjrq"), col("WX1", "Wxjl_Qj_Fkfs"), col("WX1", "Wxjl_Qj_je")}), (QStringList{"", "", "0.00"}));
    // 120 less the 120 taken out again.
    EXPECT_EQ(balance(), "0.00");
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(Pickup, TheInShopRouteShowsTheLinesProposesTheCommissionAndKeepsItOnCancel)
{
    printtest::JobRecorder jobs;
    TF_Wx_Khqj* w = open();
    ASSERT_TRUE(w);
    // The tab must be switched first, as the buttons work on the current one. Its grid, data set
    // and filter box have index 1.
    w->setCurrentTab(TF_Wx_Khqj::ShopTab);
    ASSERT_TRUE(w->filterBox(1));
    EXPECT_EQ(shownItems(*w->filterBox(1)), (QStringList{"所有状态", "已登记待维修", "已估价待派工", "已派工", "已完工待取机", "已取机"}));
    EXPECT_EQ(w->filterBox(1)->currentText(), "已完工待取机");
    w->BitBtn1->click();
    ASSERT_EQ(shownColumn(*w->grid(1), "Wxjl_ID"), (QStringList{"WX3"}));
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_KhqjAdd1*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "客户取机结算(店内维修)");
        // Added up from the two repair items of WX3; the part brings no commission.
        EXPECT_EQ(d->AdvEdit_Tcje->text(), "8.00") << "5.00 + 3.00 from the items";
        EXPECT_EQ(d->AdvEdit_Qjje->text(), "250.00") << "the completion's charge";
        EXPECT_EQ(d->AdvComboBox_Pgyg->currentText(), "王五");
        EXPECT_EQ(shelltest::shownCells(*d->DBGridEh_Pj, {"p_Name", "sl", "zje"}), (QList<QStringList>{{"旧配件", "2", "70.00"}}))
            << "a part whose goods are gone keeps its stored name";
        // Items 200 and part 70 make 270, but the amount proposed for settlement stays at the
        // completion's 250.
        EXPECT_EQ((QStringList{d->Label_Xmhj->text(), d->Label_Pjhj->text(), d->Label_Hj->text()}), (QStringList{"200.00", "70.00", "270.00"}));
        // The footers cover the repair items alone: costs 30 and 20, prices 80 and 120.
        EXPECT_EQ(shelltest::shownFooters(*d->DBGridEh_Gj, {"Wxxm_Cb", "Wxxm_dj"}), (QStringList{"50.00", "200.00"}));
        // wx is no employee of the branch: the handler is to be chosen
        EXPECT_TRUE(d->AdvComboBox_qjjbr->isEnabled());
        EXPECT_EQ(d->AdvComboBox_qjjbr->currentText(), "");
        // Refused for the missing handler, in other words than the repair-point dialog uses.
        EXPECT_FALSE(d->save());
        d->AdvComboBox_qjjbr->setCurrentText("李四");
        d->AdvComboBox_qjfkfs->setCurrentText("现金");
        // Prints before anything is saved, so the receipt can only come from the dialog. It is the
        // one job counted below: the save adds none, as its print box was not ticked.
        d->Button3->click(); // preview from the boxes
        ModalScript::click(d->Button1);
        return true;
    });
    w->SpeedButton_Qj->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择经办人！"}));
    EXPECT_EQ(stateOf("WX3"), 3);
    // The proposed commission was left as it stood and is stored with the settlement.
    EXPECT_EQ(col("WX3", "Wxjl_Qj_Ygtc"), "8.00");
    EXPECT_EQ(col("WX3", "Wxjl_Qj_je"), "250.00");
    EXPECT_EQ(balance(), "250.00");
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_EQ(jobs.var("维修员工"), "王五");
    EXPECT_EQ(jobs.var("新序列号"), "") << "the in-shop dialog has no new serial";
    EXPECT_EQ(jobs.var("维修金额"), "200.00") << "the items' prices";
    EXPECT_EQ(jobs.var("维修措施"), "换屏;清洗;旧配件;");
    // settled, it left the tab's filter: all states, then the reprint from the row
    EXPECT_EQ(shelltest::shownRows(*w->grid(1)), 0);
    choose(*w->filterBox(1), "所有状态");
    // Fatal on failure, since the reprint and the cancel below act on the current row.
    ASSERT_TRUE(w->dataSet(1)->Locate("Wxjl_ID", "WX3"));
    w->PopupMenu_Print->actions().at(0)->trigger();
    // From the stored row the repair amount is the 250 settled, while the preview from the dialog
    // showed the items' 200.
    EXPECT_EQ(jobs.var("维修金额"), "250.00");
    EXPECT_EQ(jobs.var("维修措施"), "换屏;清洗;旧配件;");

    boxes.clear();
    boxes.answerYes();
    w->SpeedButton_Cancel->click();
    // Back to 6, the completed state of the in-shop route, where a repair-point order goes back to
    // 2.
    EXPECT_EQ(stateOf("WX3"), 6);
    // The commission goes back to zero together with the settlement.
    EXPECT_EQ(col("WX3", "Wxjl_Qj_Ygtc"), "0.00");
    EXPECT_EQ(balance(), "0.00");
    EXPECT_EQ(w->dataSet(1)->FieldByName("Wxjl_Khwxztsm").AsString(), "已完工待取机");
}

// The save has to notice that the order is no longer in the state the dialog was opened on, and
// must then change nothing.
TEST_P(Pickup, AnOrderSettledMeanwhileIsNotSettledAgainNorPrinted)
{
    printtest::JobRecorder jobs;
    TF_Wx_Khqj* w = open();
    ASSERT_TRUE(w);
    w->BitBtn1->click();
    ModalScript script;
    bool closed = false;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_KhqjAdd*>(d0);
        if (!d) return false;
        // another workstation settles it first
        ts->exec("update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_je = 100, Wxjl_Qj_Fkfs = '现金', Wxjl_Qj_jbr = '王五' where Wxjl_ID = 'WX1'");
        // Everything the dialog checks itself is filled in, so the order's state is the one thing
        // left to stop the save.
        d->AdvComboBox_qjjbr->setCurrentText("李四");
        d->AdvComboBox_qjfkfs->setCurrentText("现金");
        // Ticked, so that the missing receipt below is due to the failed save and not to the box.
        d->CheckBox2->setChecked(true);
        EXPECT_FALSE(d->save());
        // A stale order closes the dialog although save() gives false, unlike a failed check,
        // which keeps it open. It is noted here, while the dialog still exists.
        closed = !d->isVisible();
        return true;
    });
    w->SpeedButton_Qj->click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(boxes.texts(), (QStringList{repair::StaleText}));
    EXPECT_TRUE(jobs.jobs.isEmpty()) << "no receipt";
    // Amount and handler are those of the other workstation, not the 120 and 李四 entered here.
    EXPECT_EQ(col("WX1", "Wxjl_Qj_je"), "100.00");
    EXPECT_EQ(col("WX1", "Wxjl_Qj_jbr"), "王五");
    EXPECT_EQ(shelltest::shownRows(*w->grid(0)), 0) << "queried again: no longer back from the point";
}

// What the dialog does not check itself the server refuses, and the user reads why: an amount
// below 0, an account another workstation removed while the dialog was open. The order stays
// where it was and the account's balance with it.
TEST_P(Pickup, TheDatabaseRefusesASettlementBelowZeroOrIntoAnAccountRemovedMeanwhile)
{
    TF_Wx_Khqj* w = open();
    ASSERT_TRUE(w);
    w->BitBtn1->click();
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_KhqjAdd*>(d0);
        if (!d) return false;
        d->AdvComboBox_qjjbr->setCurrentText("李四");
        d->AdvComboBox_qjfkfs->setCurrentText("现金");
        // The dialog lets the negative amount through without a message of its own; the text comes
        // back from the server.
        d->AdvEdit_Qjje->setValue(-5);
        EXPECT_FALSE(d->save());
        d->AdvEdit_Qjje->setValue(120);
        // The method is picked before its row is deleted, so the box still holds a choice the
        // table no longer has.
        d->AdvComboBox_qjfkfs->setCurrentText("微信");
        ts->exec("delete from Settlement where Settlement = '微信'");
        EXPECT_FALSE(d->save());
        // Both refusals leave the dialog open, so it has to be closed here for the click on the
        // settle button to return.
        d->reject();
        return true;
    });
    w->SpeedButton_Qj->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(boxes.texts(), (QStringList{"服务器返回提示！结算金额不能小于0！", "服务器返回提示！结算的付款方式不存在！"}));
    EXPECT_EQ(stateOf("WX1"), 2);
    // Neither attempt left a part of itself behind: state, amount and balance are as they were
    // seeded.
    EXPECT_EQ(col("WX1", "Wxjl_Qj_je"), "0.00");
    EXPECT_EQ(balance(), "0.00");
}

// Each engine gets the whole set, which matters here because state, balance and refusals depend on
// the database.
INSTANTIATE_TEST_SUITE_P(Engines, Pickup, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// The completion list and dialog, opened from the repair frame after the program's start-up, against
// a server in the test process on each engine: the proposed cost and charge, the save and the SMS,
// a change with the stored amounts, the cancel that keeps the issue, the SMS command, and an order
// completed meanwhile.
#include "OrderLines.h"
#include "OrderPanels.h"
#include "TF_Wx_Wxwc.h"
#include "TF_Wx_WxwcAdd.h"
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/Frames.h"
#include "client_shell/F_Send_SMS.h"
#include "server_access/ClientDataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

using namespace repairtest;
using shelltest::ModalScript;

namespace {

// One dispatched shop-repair order, WX3, with two items, one part and the part's stock issue. The
// amounts are chosen so that cost and charge each come from a different sum and cannot be mixed up
// unnoticed.
class Completion : public Shop {
protected:
    // The estimate on the order is the sum of its items: cost 30 + 50 = 80, charge 80 + 120 = 200.
    // The part adds 2 x 25 = 50 to the charge, while its cost is found in the stock issue, 2 x 12
    // = 24.
    void seed() override
    {
        Shop::seed();
        // The template is read by the start-up, so it has to be stored while seeding.
        repairSms(true, QStringLiteral("您的手机已修好。"));
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Brand, P_Unit, P_StopUse, Kc_SP) values ('P1', '屏幕总成', 'X1', '个', 0, 0)");
        order("WX3", 2, 5);
        ts->exec("update Wxjl set Wxjl_Gj_Gjjbr = '王五', Wxjl_Gj_Cb = 80, Wxjl_Gj_Je = 200, Wxjl_Pg_rq = '2026-02-02', "
                 "Wxjl_Pg_Yg = '王五', Wxjl_Pg_bz = '加急' where Wxjl_ID = 'WX3'");
        ts->exec("insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ckmc, Wxjl_Ch) values "
                 "('WX3', 0, '00001', '换屏', 30, 80, '', 0, '', ''), ('WX3', 0, '00002', '清洗', 50, 120, '', 0, '', ''), "
                 "('WX3', 1, 'P1', '屏幕总成', 0, 25, '', 2, '总仓', '')");
        // the dispatch's parts issue: two at a unit cost of 12
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) values "
                 "('WX3', 17, '维修出库', 'P1', 25, -2, 0, 12, '', '总仓', '2026-02-02 10:00:00', 1)");
    }
    // Opens the list by the frame's button and runs its query. It reports with EXPECT and may
    // return null, because ASSERT cannot be used in a function that returns a value; the callers
    // assert the result.
    TF_Wx_Wxwc* open()
    {
        auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton7"));
        EXPECT_TRUE(b && b->isEnabled());
        if (b) b->click();
        auto* w = qobject_cast<TF_Wx_Wxwc*>(U_Public::FindFormWidget(QStringLiteral("F_Wx_Wxwc")));
        if (w) w->BitBtn1->click();
        return w;
    }
};

// Follows one order through its whole life on this list: refused commands, completion, change,
// SMS, cancel and a second proposal. Each part starts from the state the part before it left, so
// their order matters.
TEST_P(Completion, TheProposedCostTheSaveTheChangeAndTheCancel)
{
    order("WX1", 0, 5); // a repair-point order: never on this list
    // The stored setting is written before the dialog opens, which is why its SMS box is expected
    // to be ticked already.
    U_Public::SysSetupIni().WriteBool("F_Wx_WxwcAdd", "CheckBox2", true);
    TF_Wx_Wxwc* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX3"}));
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_Khwxztsm"), (QStringList{"已派工未完成"}));
    auto* menu = qobject_cast<QMenu*>(w->N_Sms->parent());
    ASSERT_TRUE(menu);
    QStringList menuTexts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) menuTexts << a->text();
    EXPECT_EQ(menuTexts, (QStringList{"设置显示列", "添加完工", "修改", "取消完工", "导    出", "打    印", "发取机短信"}));
    // The signal is sent by hand, since the menu is not really popped up and the state of its SMS
    // entry is checked right after.
    emit menu->aboutToShow();
    EXPECT_FALSE(w->N_Sms->isEnabled()) << "not on a dispatched order";
    // The order is still in state 5, so the change and the cancel each answer with a box and open
    // nothing.
    w->SpeedButton_Edit->click();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"未完工的记录不能修改！", "未完工的记录不能取消！"}));
    boxes.clear();

    QStringList shown;
    bool smsVisible = false;
    ModalScript script;
    // The steps are set up before the click on the add button, because that click returns only
    // when the modal dialog has closed.
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_WxwcAdd*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "添加维修完成");
        EXPECT_EQ(d->Lines->AdvComboBox_Pgyg->currentText(), "王五");
        EXPECT_EQ(d->Lines->AdvEdit_Pgbz->text(), "加急");
        EXPECT_FALSE(d->Lines->AdvComboBox_Pgyg->isEnabled());
        EXPECT_EQ(d->DateTimePicker_Wgrq->date(), QDate::currentDate());
        EXPECT_TRUE(d->AdvComboBox_Wgjbr->isEnabled()) << "the operator is no employee";
        shown = {d->AdvEdit_Wgcb->text(), d->AdvEdit_Wgje->text(), d->Lines->Label_Xmhj->text(), d->Lines->Label_Pjhj->text(),
                 d->Lines->Label_Hj->text()};
        smsVisible = d->CheckBox2->isVisible() && d->CheckBox2->isChecked();
        // No handler is chosen yet, so this save must fail and leave the dialog open; its message
        // is checked after the script.
        EXPECT_FALSE(d->save());
        d->AdvComboBox_Wgjbr->setCurrentText("李四");
        d->AdvEdit_Wgbz->setText("好了");
        // Replaces the proposed 250 by 240, to show that the typed charge is the one stored.
        d->AdvEdit_Wgje->setValue(240);
        ModalScript::click(d->Button1);
        return true;
    });
    QString phone;
    // Started before the click as well: the SMS dialog opens inside it and would otherwise wait
    // with nobody to send it.
    sendSmsWhenAsked(&phone);
    w->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    // Cost 104 = 80 for the items + 2 x 12 for the issued parts. Charge 250 = 200 for the items +
    // 2 x 25 for the parts.
    EXPECT_EQ(shown, (QStringList{"104.00", "250.00", "200.00", "50.00", "250.00"}));
    EXPECT_TRUE(smsVisible);
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择经办人！"}));
    EXPECT_EQ(phone, "13800000001") << "the repair SMS after the save";
    EXPECT_EQ(stateOf("WX3"), 6);
    EXPECT_EQ((QStringList{col("WX3", "Wxjl_Wg_Wgrq"), col("WX3", "Wxjl_Wg_Wgjbr"), col("WX3", "Wxjl_Wg_bz"), col("WX3", "Wxjl_Wg_cb"),
                           col("WX3", "Wxjl_Wg_je")}),
              (QStringList{today(), "李四", "好了", "104.00", "240.00"}));
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_Khwxztsm").AsString(), "已完成");
    emit menu->aboutToShow();
    EXPECT_TRUE(w->N_Sms->isEnabled());
    // The same order is now in state 6, so adding a completion is refused.
    w->SpeedButton_Add->click();
    EXPECT_EQ(boxes.texts().last(), "已完工的记录不能再添加完工了！");
    boxes.clear();

    // a change shows the stored amounts and no SMS box
    ts->exec("update Wxjl set Wxjl_Wg_cb = 90 where Wxjl_ID = 'WX3'");
    // The cost was changed in the database, so the list is queried again. 90 differs from the
    // computed 104 and shows that a change uses the stored amount.
    w->BitBtn1->click();
    ModalScript change;
    change.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_WxwcAdd*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "修改维修完成");
        EXPECT_EQ((QStringList{d->AdvEdit_Wgcb->text(), d->AdvEdit_Wgje->text(), d->AdvEdit_Wgbz->text(), d->AdvComboBox_Wgjbr->currentText()}),
                  (QStringList{"90.00", "240.00", "好了", "李四"}));
        EXPECT_TRUE(d->CheckBox2->isHidden());
        d->AdvEdit_Wgbz->setText("改");
        ModalScript::click(d->Button1);
        return true;
    });
    w->SpeedButton_Edit->click();
    EXPECT_EQ(change.remaining(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(col("WX3", "Wxjl_Wg_bz"), "改");

    // the SMS command texts the row's phone and writes nothing
    phone.clear();
    // The phone was emptied first, so the number found afterwards can only come from this second
    // SMS.
    sendSmsWhenAsked(&phone);
    w->N_Sms->trigger();
    EXPECT_EQ(phone, "13800000001");

    // the cancel clears the completion and keeps the issue; the next completion proposes the same cost
    boxes.answerYes();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"是否要取消该维修完工记录吗?"}));
    EXPECT_EQ(stateOf("WX3"), 5);
    // The date and handler read back as empty texts, and the two amounts as zero.
    EXPECT_EQ((QStringList{col("WX3", "Wxjl_Wg_Wgrq"), col("WX3", "Wxjl_Wg_Wgjbr"), col("WX3", "Wxjl_Wg_cb"), col("WX3", "Wxjl_Wg_je")}),
              (QStringList{"", "", "0.00", "0.00"}));
    // The parts stay issued, because the order goes back to dispatched and not to estimated.
    EXPECT_EQ(one("select count(*) from StockChange where id = 'WX3' and zt = 17").toInt(), 1);
    QString again;
    ModalScript next;
    // Reads the proposal and leaves without saving. It is 104 again and not the 90 stored before
    // the cancel.
    next.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_WxwcAdd*>(d0);
        if (!d) return false;
        again = d->AdvEdit_Wgcb->text();
        d->reject();
        return true;
    });
    w->SpeedButton_Add->click();
    EXPECT_EQ(again, "104.00");
}

// Without parts the estimate's own 80 and 200 are proposed. The second half lets another
// completion win while the dialog is open.
TEST_P(Completion, AnOrderWithoutPartsProposesTheItemsAndOneCompletedMeanwhileIsLeft)
{
    ts->exec("delete from Wxxmjl where Wxjl_ID = 'WX3' and Wxjl_zt = 1");
    ts->exec("delete from StockChange where id = 'WX3'");
    TF_Wx_Wxwc* w = open();
    ASSERT_TRUE(w);
    QStringList shown;
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_WxwcAdd*>(d0);
        if (!d) return false;
        shown = {d->AdvEdit_Wgcb->text(), d->AdvEdit_Wgje->text()};
        d->AdvComboBox_Wgjbr->setCurrentText("李四");
        // Ticked on purpose: the single box expected below then proves that a failed save sends no
        // SMS.
        d->CheckBox2->setChecked(true);
        // another workstation completes it first
        ts->exec("update Wxjl set Wxjl_Khwxzt = 6, Wxjl_Wg_Wgjbr = '王五', Wxjl_Wg_cb = 1 where Wxjl_ID = 'WX3'");
        // The save fails but the dialog closes all the same, since this order can no longer be
        // completed from here.
        EXPECT_FALSE(d->save());
        EXPECT_FALSE(d->isVisible());
        return true;
    });
    w->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(shown, (QStringList{"80.00", "200.00"}));
    EXPECT_EQ(boxes.texts(), (QStringList{repair::StaleText})) << "no SMS either";
    // The other workstation's handler and cost must survive, and the list must show the order as
    // completed.
    EXPECT_EQ(col("WX3", "Wxjl_Wg_Wgjbr"), "王五");
    EXPECT_EQ(col("WX3", "Wxjl_Wg_cb"), "1.00");
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_Khwxztsm").AsString(), "已完成");
}

// Each test runs once for every engine the test kit lists.
INSTANTIATE_TEST_SUITE_P(Engines, Completion, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

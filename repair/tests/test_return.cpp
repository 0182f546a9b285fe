// The return from the repair point, opened from the repair frame after the program's start-up,
// against a server in the test process on each engine: the return with its checks, the question
// for an out-of-warranty order at amount 0, the SMS, the change with a new serial, the cancel, the
// SMS command and the point filter.
#include "OrderPanels.h"
#include "TF_Wx_Fcfh.h"
#include "TF_Wx_Scfh.h"
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_Send_SMS.h"
#include "client_shell/Frames.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ClientDataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace repairtest;
using shelltest::ModalScript;

namespace {

// Drives the list of sent orders and its return dialog through their own widgets, then compares
// what they show with what the server stored. A test opens the list with open(), queues a
// ModalScript for the dialog, and only then clicks the command, because the script has to act
// while that click is still running. Answers to questions are queued ahead of the save or cancel
// that asks them. The boxes object gathers the message texts from step to step, so it is cleared
// before the next list of texts is compared.
class Return : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        repairSms(true, QStringLiteral("您的手机已修好。"));
        // The padded second entry and the trailing blank line are deliberate: the dialog's
        // drop-down is expected to offer exactly two measures, both trimmed, with no empty entry.
        ts->exec("update Sys_Setup set P_Wxcs = '更换主板\r\n 刷机 \r\n\r\n'");
        order("WX1", 1, 1); // out of warranty, at the point
        order("WX2", 0, 1); // in warranty, at the point
        order("WX4", 0, 0); // not sent yet: not here
        ts->exec("update Wxjl set Wxjl_Fc_Wxdmc = '华为站', Wxjl_Fc_Fcrq = '2026-02-01' where Wxjl_ID in ('WX1', 'WX2')");
        // Overwrites the point that the statement above gave both orders, so that WX1 and WX2 lie
        // at different points and the point filter has something to separate. The sending date
        // stays the same for both.
        ts->exec("update Wxjl set Wxjl_Fc_Wxdmc = '小米站' where Wxjl_ID = 'WX2'");
        ts->exec("insert into Wxd (Wxd_ID, Wxd_Mc) values ('00001', '华为站'), ('00002', '小米站')");
    }
    // Reaches the list through the repair frame's button and runs its query. The null checks
    // behind the expectations let a missing button or form end in a failed test instead of a
    // crash; the caller must assert the result, which is null when the form was not found.
    TF_Wx_Scfh* open()
    {
        auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton3"));
        EXPECT_TRUE(b && b->isEnabled());
        if (b) b->click();
        auto* w = qobject_cast<TF_Wx_Scfh*>(U_Public::FindFormWidget(QStringLiteral("F_Wx_Scfh")));
        if (w) w->BitBtn1->click();
        return w;
    }
    // Reads the return's stored columns in a fixed order, the remark last, so that a test can
    // compare the whole group at once and notice a column that was left over.
    QStringList back(const QString& id)
    {
        QStringList out;
        for (const char* c : {"Wxjl_Fh_Fhrq", "Wxjl_Fh_jbr", "Wxjl_Fh_je", "Wxjl_Fh_cb", "Wxjl_Fh_wxcs", "Wxjl_Fh_ch", "Wxjl_Fh_bz"}) out << col(id, c);
        return out;
    }
};

TEST_P(Return, TheReturnItsChecksTheChangeAndTheCancel)
{
    // Written before the dialog exists, since the remembered tick is what the script later expects
    // to find in the dialog's SMS box.
    U_Public::SysSetupIni().WriteBool("F_Wx_Fcfh", "CheckBox2", true);
    TF_Wx_Scfh* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX1", "WX2"}));
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_Khwxztsm"), (QStringList{"已返厂未返回", "已返厂未返回"}));
    auto* menu = qobject_cast<QMenu*>(w->N_Sms->parent());
    ASSERT_TRUE(menu);
    // The menu is not really opened, so its signal is emitted by hand to bring the SMS entry up to
    // date with the current order. WX1 is not back yet and the entry is disabled; the same signal
    // after the return enables it.
    emit menu->aboutToShow();
    EXPECT_FALSE(w->N_Sms->isEnabled());
    // the state drop-down runs the query at once
    ASSERT_TRUE(w->filterBox(0));
    EXPECT_TRUE(w->filterButtons(0).isEmpty());
    EXPECT_EQ(shownItems(*w->filterBox(0)), (QStringList{"所有状态", "送厂未返回", "已返回"}));
    EXPECT_EQ(w->filterBox(0)->currentText(), "所有状态");
    choose(*w->filterBox(0), "已返回");
    EXPECT_EQ(shelltest::shownRows(*w->DBGridEh1), 0);
    choose(*w->filterBox(0), "送厂未返回");
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX1", "WX2"}));
    choose(*w->filterBox(0), "所有状态");
    // the point filter
    w->AdvComboBox_Wxd->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it to make the filter run. Index 2 is the second point and leaves WX2 alone.
    emit w->AdvComboBox_Wxd->activated(2);
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX2"}));
    w->AdvComboBox_Wxd->setCurrentIndex(0);
    emit w->AdvComboBox_Wxd->activated(0);
    // The commands work on the current row, and the filters have just changed the rows, so WX1 is
    // made current again.
    ASSERT_TRUE(w->CDS_Wx->Locate("Wxjl_ID", QStringLiteral("WX1")));
    w->SpeedButton_Edit->click();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"送厂未返回的记录不能修改！", "送厂未返回的记录不能返回取消！"}));
    boxes.clear();

    QStringList measures;
    bool smsShown = false, stayedAfterNo = false;
    int stateAfterNo = -1;
    ModalScript script;
    script.then([&](QWidget* d0) {
        // A step returns false for a window it does not recognise and true once its work is done;
        // the later check of remaining() fails if the dialog never came.
        auto* d = qobject_cast<TF_Wx_Fcfh*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "送厂(维修点)返回");
        for (int i = 0; i < d->AdvComboBox_wxcs->count(); ++i) measures << d->AdvComboBox_wxcs->itemText(i);
        smsShown = !d->CheckBox2->isHidden() && d->CheckBox2->isChecked();
        EXPECT_EQ(d->AdvComboBox_fhjbr->currentText(), "") << "not the operator";
        EXPECT_FALSE(d->AdvEdit_fhch->isEnabled());
        // The saves fail in turn on the handler, then on the ticked but empty serial, then on the
        // answer to the zero amount. Each one raises a single message, which gives the three texts
        // compared after the dialog.
        EXPECT_FALSE(d->save());
        d->AdvComboBox_fhjbr->setCurrentText("李四");
        d->CheckBox1->setChecked(true);
        EXPECT_TRUE(d->AdvEdit_fhch->isEnabled());
        EXPECT_FALSE(d->save());
        d->AdvEdit_fhch->setText("NEW-SN-1");
        d->AdvComboBox_wxcs->setCurrentText("更换主板");
        d->AdvEdit_fhcb->setValue(60);
        // out of warranty at amount 0: asked, and No keeps the dialog
        boxes.answerNo();
        EXPECT_FALSE(d->save());
        // An accepted dialog would have the result 1, so 0 shows that No did not finish it; the
        // state read next shows that nothing was written. With the amount then set to 150 the
        // question is not asked a second time.
        stayedAfterNo = !d->result();
        stateAfterNo = stateOf("WX1");
        d->AdvEdit_fhje->setValue(150);
        ModalScript::click(d->Button1);
        return true;
    });
    QString phone;
    // Has to be set up before the click, because the SMS window comes up while the click is still
    // being handled.
    sendSmsWhenAsked(&phone);
    w->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(measures, (QStringList{"更换主板", "刷机"}));
    EXPECT_TRUE(smsShown);
    EXPECT_TRUE(stayedAfterNo);
    EXPECT_EQ(stateAfterNo, 1);
    EXPECT_EQ(boxes.texts(), (QStringList{"经办人不能为空，请选择！", "新串号不能为空，请输入！", "该记录为过保并且维修金额为0，确认是否要保存?"}));
    EXPECT_EQ(phone, "13800000001");
    EXPECT_EQ(stateOf("WX1"), 2);
    EXPECT_EQ(back("WX1"), (QStringList{today(), "李四", "150.00", "60.00", "更换主板", "NEW-SN-1", ""}));
    EXPECT_EQ(U_Public::SysSetupIni().ReadString("F_Wx_Fcfh", "AdvComboBox_fhjbr"), "李四");
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_ID").AsString(), "WX1");
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_Khwxztsm").AsString(), "送厂已返回");
    emit menu->aboutToShow();
    EXPECT_TRUE(w->N_Sms->isEnabled());
    boxes.clear();
    w->SpeedButton_Add->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"已经返回的记录不能再做返回了！"}));
    boxes.clear();

    // the change shows the stored return, no SMS box; clearing the serial stores none
    ModalScript change;
    change.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_Fcfh*>(d0);
        if (!d) return false;
        EXPECT_TRUE(d->CheckBox2->isHidden());
        EXPECT_TRUE(d->CheckBox1->isChecked());
        EXPECT_EQ((QStringList{d->AdvEdit_fhch->text(), d->AdvEdit_fhje->text(), d->AdvEdit_fhcb->text(), d->AdvComboBox_wxcs->currentText()}),
                  (QStringList{"NEW-SN-1", "150.00", "60.00", "更换主板"}));
        d->CheckBox1->setChecked(false);
        EXPECT_EQ(d->AdvEdit_fhch->text(), "");
        ModalScript::click(d->Button1);
        return true;
    });
    // Row 0 is WX1. A double click on a returned order opens the change, while on an order still
    // at its point it opens the return, as the test without SMS uses it.
    emit w->DBGridEh1->doubleClicked(w->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(change.remaining(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(col("WX1", "Wxjl_Fh_ch"), "");

    // the cancel clears the return, the remark too
    ts->exec("update Wxjl set Wxjl_Fh_bz = '旧' where Wxjl_ID = 'WX1'");
    boxes.answerYes();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"是否确定要取消返回记录吗?"}));
    EXPECT_EQ(stateOf("WX1"), 1);
    EXPECT_EQ(back("WX1"), (QStringList{"", "", "0.00", "0.00", "", "", ""}));
}

// The repair SMS switched off in the template.
class ReturnWithoutSms : public Return {
protected:
    void seed() override
    {
        Return::seed();
        // Must follow the base seed, which switches the SMS on.
        repairSms(false, QString());
    }
};

TEST_P(ReturnWithoutSms, AnInWarrantyOrderAtZeroIsSavedWithoutAQuestionAndNoSmsWhenSwitchedOff)
{
    TF_Wx_Scfh* w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->CDS_Wx->Locate("Wxjl_ID", QStringLiteral("WX2")));
    bool smsHidden = false;
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_Fcfh*>(d0);
        if (!d) return false;
        smsHidden = d->CheckBox2->isHidden();
        d->AdvComboBox_fhjbr->setCurrentText("王五");
        ModalScript::click(d->Button1);
        return true;
    });
    // Row 1 is WX2, the row located above. Its amount stays at 0, the value that makes an
    // out-of-warranty order ask, yet no box may appear here.
    emit w->DBGridEh1->doubleClicked(w->DBGridEh1->model()->index(1, 0));
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_TRUE(smsHidden);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(stateOf("WX2"), 2);
    EXPECT_EQ(col("WX2", "Wxjl_Fh_je"), "0.00");
}

TEST_P(Return, AnOrderReturnedMeanwhileSendsNoSms)
{
    TF_Wx_Scfh* w = open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->CDS_Wx->Locate("Wxjl_ID", QStringLiteral("WX2")));
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_Fcfh*>(d0);
        if (!d) return false;
        d->AdvComboBox_fhjbr->setCurrentText("王五");
        d->CheckBox2->setChecked(true);
        // Plays a second workstation that records the return while this dialog is open. The save
        // still expects state 1, finds 2 and must give up with the stale text, leaving the other
        // handler's name in the order.
        ts->exec("update Wxjl set Wxjl_Khwxzt = 2, Wxjl_Fh_jbr = '李四' where Wxjl_ID = 'WX2'");
        EXPECT_FALSE(d->save());
        return true;
    });
    w->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(boxes.texts(), (QStringList{repair::StaleText}));
    EXPECT_EQ(col("WX2", "Wxjl_Fh_jbr"), "李四");
}

INSTANTIATE_TEST_SUITE_P(Engines, Return, ::testing::ValuesIn(testkit::testEngines()));
// A derived fixture does not take over the tests of its base, so this one needs its own
// instantiation for its test to run on the engines.
INSTANTIATE_TEST_SUITE_P(Engines, ReturnWithoutSms, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

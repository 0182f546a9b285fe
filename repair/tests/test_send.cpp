// Sending to a repair point, opened from the repair frame after the program's start-up, against a
// server in the test process on each engine: the single sending with its checks and remembered
// handler, the change of a point renamed since, the cancel, the point filter, the batch sending
// with its branch limit, a point added on the spot, and a batch with an order sent meanwhile.
#include "OrderPanels.h"
#include "SendBox.h"
#include "TF_Wx_Fcwx.h"
#include "TF_Wx_FcwxAdd.h"
#include "TF_Wx_Plfc.h"
#include "TF_Wx_WxdAdd.h"
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/Frames.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ClientDataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace repairtest;
using shelltest::ModalScript;

namespace {

// Takes orders from registered to sent and back through the sending list, with the single dialog
// and the batch dialog sharing the same kind of send box for point, handler and remark. Each test
// opens the list with open(), queues a ModalScript and then triggers the menu action, which runs
// the dialog while the script works on it. The results are read from the list, from the message
// texts and from the stored columns through sent() and stateOf(). Where a test changes the server
// directly, it stands for another workstation acting while this one still shows older data.
class Send : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        // The two points differ in every contact column, so a test can tell whether the contacts
        // moved along with the chosen point or were left from the earlier one.
        ts->exec("insert into Wxd (Wxd_ID, Wxd_Mc, Wxd_Lxr, Wxd_Lxdh, Wxd_Lxdz) values ('00001', '华为站', '赵工', '0755-1', '南山'), "
                 "('00002', '小米站', '钱工', '0755-2', '福田')");
        order("WX1", 0, 0);
        order("WX2", 1, 0);
        // Belongs to another branch than WX1 and WX2: it is listed for the usual operator but
        // missing for one who is limited to the own branch.
        order("WX4", 0, 0, today(), "02");
        order("WX3", 2, 0); // in-shop: never here
    }
    TF_Wx_Fcwx* open()
    {
        auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton2"));
        EXPECT_TRUE(b && b->isEnabled());
        if (b) b->click();
        auto* w = qobject_cast<TF_Wx_Fcwx*>(U_Public::FindFormWidget(QStringLiteral("F_Wx_Fcwx")));
        if (w) w->BitBtn1->click();
        return w;
    }
    // Returns the date, the point with its three contact columns, the handler and the remark in
    // this order. Comparing the whole list also catches a column that a change or a cancel forgot.
    QStringList sent(const QString& id)
    {
        QStringList out;
        for (const char* c : {"Wxjl_Fc_Fcrq", "Wxjl_Fc_Wxdmc", "Wxjl_Fc_Wxdlxr", "Wxjl_Fc_Wxdlxdh", "Wxjl_Fc_Wxdlxdz", "Wxjl_Fc_jbr", "Wxjl_Fc_bz"})
            out << col(id, c);
        return out;
    }
};

TEST_P(Send, OneOrderIsSentChangedAndCancelled)
{
    TF_Wx_Fcwx* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->DBGridEh1->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX1", "WX2", "WX4"}));
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_Khwxztsm"), (QStringList{"已登记待返厂", "已登记待返厂", "已登记待返厂"}));
    EXPECT_EQ(w->AdvComboBox_Wxd->itemText(0), "所有维修点");
    EXPECT_EQ(w->AdvComboBox_Wxd->count(), 3);
    // The current order is still unsent, so neither command may open a dialog. The two texts come
    // in the order of the clicks.
    w->SpeedButton_Edit->click();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"待返厂的记录不能修改！", "待返厂的记录不能返厂取消！"}));
    boxes.clear();

    QStringList contacts;
    // Starts with a value the box cannot be expected to hold, so the empty text compared later
    // proves that the script really read the handler.
    QString handlerAtOpen = "x";
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_FcwxAdd*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "返厂(维修点)登记");
        handlerAtOpen = d->Send->AdvComboBox_fcjbr->currentText();
        EXPECT_EQ(d->Send->DateTimePicker_fcrq->date(), QDate::currentDate());
        // Point and handler are both missing here, but only the point is reported; the handler's
        // message comes from the second save, once a point is chosen. That makes two texts in
        // total, not three.
        EXPECT_FALSE(d->save());
        d->Send->AdvComboBox_wxd->setCurrentText("华为站");
        // Read directly after the point's name is set, so the contacts must be filled in by that
        // change itself and not first by the save.
        contacts = {d->Send->AdvEdit_lxr->text(), d->Send->AdvEdit_lxdh->text(), d->Send->AdvEdit_lxdz->text()};
        EXPECT_FALSE(d->save());
        d->Send->AdvComboBox_fcjbr->setCurrentText("李四");
        d->Send->AdvEdit_fcbz->setText("屏坏");
        ModalScript::click(d->Button1);
        return true;
    });
    w->N_Single->trigger();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(handlerAtOpen, "") << "the operator is not the default";
    EXPECT_EQ(contacts, (QStringList{"赵工", "0755-1", "南山"}));
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择维修站点！", "请选择经办人！"}));
    EXPECT_EQ(stateOf("WX1"), 1);
    EXPECT_EQ(sent("WX1"), (QStringList{today(), "华为站", "赵工", "0755-1", "南山", "李四", "屏坏"}));
    EXPECT_EQ(U_Public::SysSetupIni().ReadString("F_Wx_FcwxAdd", "AdvComboBox_fcjbr"), "李四");
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_ID").AsString(), "WX1");
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_Khwxztsm").AsString(), "已返厂");
    boxes.clear();
    // The list was queried again after the save and stayed on WX1, so the same action now meets a
    // sent order and refuses it without a dialog.
    w->N_Single->trigger();
    EXPECT_EQ(boxes.texts(), (QStringList{"已返厂的记录不能再返厂了！"}));
    boxes.clear();

    // the state drop-down runs the query at once
    ASSERT_TRUE(w->filterBox(0));
    EXPECT_TRUE(w->filterButtons(0).isEmpty());
    EXPECT_EQ(shownItems(*w->filterBox(0)), (QStringList{"所有状态", "已登记待返厂", "已返厂"}));
    EXPECT_EQ(w->filterBox(0)->currentText(), "所有状态");
    const QStringList all = shownColumn(*w->DBGridEh1, "Wxjl_ID");
    choose(*w->filterBox(0), "已登记待返厂");
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX2", "WX4"}));
    choose(*w->filterBox(0), "已返厂");
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX1"}));
    choose(*w->filterBox(0), "所有状态");
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), all);
    // Switching the state filter replaced the rows, so the current order is set again before the
    // next steps depend on it.
    ASSERT_TRUE(w->CDS_Wx->Locate("Wxjl_ID", QStringLiteral("WX1")));

    // the point filter: only the orders sent there
    w->AdvComboBox_Wxd->setCurrentIndex(1);
    // The signal is emitted by hand because setCurrentIndex alone does not send it. Index 0 stands
    // for every point, so 1 and 2 are the seeded ones; WX1 was sent to the first, and the second
    // shows nothing because unsent orders drop out too.
    emit w->AdvComboBox_Wxd->activated(1);
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX1"}));
    w->AdvComboBox_Wxd->setCurrentIndex(2);
    emit w->AdvComboBox_Wxd->activated(2);
    EXPECT_TRUE(shownColumn(*w->DBGridEh1, "Wxjl_ID").isEmpty());
    w->AdvComboBox_Wxd->setCurrentIndex(0);
    emit w->AdvComboBox_Wxd->activated(0);

    // the point was renamed since: the change opens without a point and refuses to send
    ts->exec("update Wxd set Wxd_Mc = '华为新站' where Wxd_ID = '00001'");
    ASSERT_TRUE(w->CDS_Wx->Locate("Wxjl_ID", QStringLiteral("WX1")));
    QStringList stored;
    ModalScript change;
    change.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_FcwxAdd*>(d0);
        if (!d) return false;
        // The point comes up blank while contact, handler and remark still come from the order. A
        // blank point must not be saved, so the change demands a new choice first.
        stored = {d->Send->AdvComboBox_wxd->currentText(), d->Send->AdvEdit_lxr->text(), d->Send->AdvComboBox_fcjbr->currentText(),
                  d->Send->AdvEdit_fcbz->text()};
        EXPECT_FALSE(d->save());
        d->Send->AdvComboBox_wxd->setCurrentText("小米站");
        d->Send->AdvEdit_fcbz->setText("改送");
        ModalScript::click(d->Button1);
        return true;
    });
    emit w->DBGridEh1->doubleClicked(w->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(change.remaining(), 0);
    EXPECT_EQ(stored, (QStringList{"", "赵工", "李四", "屏坏"}));
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择维修站点！"}));
    // Choosing the other point replaced its name and all three contacts together; the handler was
    // not touched in the dialog and stays as stored.
    EXPECT_EQ(sent("WX1"), (QStringList{today(), "小米站", "钱工", "0755-2", "福田", "李四", "改送"}));
    boxes.clear();

    // The answer is queued first because the cancel asks its question inside the click. Afterwards
    // the order is in state 0 with the whole group empty, the date included.
    boxes.answerYes();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"是否确定要取消返厂记录吗?"}));
    EXPECT_EQ(stateOf("WX1"), 0);
    EXPECT_EQ(sent("WX1"), (QStringList{"", "", "", "", "", "", ""}));
}

TEST_P(Send, TheBatchSendsTheTickedOrdersAlike)
{
    // Added before the list is opened, so that the query and the batch dialog both find it.
    order("WX5", 1, 0);
    TF_Wx_Fcwx* w = open();
    ASSERT_TRUE(w);
    QStringList listed;
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_Plfc*>(d0);
        if (!d) return false;
        listed = shownColumn(*d->DBGridEh1, "Wxjl_ID");
        EXPECT_EQ(shelltest::shownCells(*d->DBGridEh1, {"xz"}).at(0).at(0), "");
        EXPECT_EQ(d->Send->AdvComboBox_fcjbr->currentText(), "");
        d->Send->AdvComboBox_wxd->setCurrentText("小米站");
        d->Send->AdvComboBox_fcjbr->setCurrentText("王五");
        d->Send->AdvEdit_fcbz->setText("一批");
        // Point, handler and remark are filled in, so the missing tick is the only reason left for
        // this refusal.
        EXPECT_FALSE(d->save());
        // Orders are ticked by their number, not by row. WX4 is listed but left without a tick and
        // must still be in state 0 afterwards.
        EXPECT_TRUE(d->tick("WX1", true));
        EXPECT_TRUE(d->tick("WX2", true));
        EXPECT_TRUE(d->tick("WX5", true));
        ModalScript::click(d->Button1);
        return true;
    });
    w->N_Batch->trigger();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(listed, (QStringList{"WX1", "WX2", "WX4", "WX5"}));
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择要返厂的信息！"}));
    for (const char* id : {"WX1", "WX2", "WX5"}) {
        EXPECT_EQ(stateOf(id), 1) << id;
        EXPECT_EQ(sent(id), (QStringList{today(), "小米站", "钱工", "0755-2", "福田", "王五", "一批"})) << id;
    }
    EXPECT_EQ(stateOf("WX4"), 0);
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_Khwxztsm").count("已返厂"), 3) << "the list queried again";
}

TEST_P(Send, TheBatchOfAnOperatorWithoutAllBranchesAndAnOrderSentMeanwhile)
{
    // The operator changes before the list is opened, because the branch limit is expected in the
    // rows the batch offers: WX4 of branch 02 is missing from them.
    handOverTo(QStringLiteral("wx2"));
    TF_Wx_Fcwx* w = open();
    ASSERT_TRUE(w);
    QStringList listed, afterFirst;
    bool stillOpen = false;
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_Plfc*>(d0);
        if (!d) return false;
        listed = shownColumn(*d->DBGridEh1, "Wxjl_ID");
        d->Send->AdvComboBox_wxd->setCurrentText("华为站");
        d->Send->AdvComboBox_fcjbr->setCurrentText("李四");
        d->tick("WX1", true);
        d->tick("WX2", true);
        // another workstation sends WX2 first
        ts->exec("update Wxjl set Wxjl_Khwxzt = 1, Wxjl_Fc_Wxdmc = '小米站' where Wxjl_ID = 'WX2'");
        // The batch is not all or nothing. WX1 is written and leaves the dialog's list, WX2 is
        // refused because its state is no longer 0, and the save reports false because one order
        // failed.
        EXPECT_FALSE(d->save());
        stillOpen = d->isVisible();
        afterFirst = shownColumn(*d->DBGridEh1, "Wxjl_ID");
        // The failed save keeps the dialog open, so the script has to close it or the action that
        // opened it would not return.
        d->reject();
        return true;
    });
    w->N_Batch->trigger();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(listed, (QStringList{"WX1", "WX2"})) << "the own branch only";
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().at(0).contains("WX2")) << boxes.texts().at(0).toStdString();
    EXPECT_FALSE(boxes.texts().at(0).contains("WX1"));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(afterFirst, (QStringList{"WX2"})) << "the sent order leaves the list";
    EXPECT_EQ(stateOf("WX1"), 1);
    EXPECT_EQ(col("WX2", "Wxjl_Fc_Wxdmc"), "小米站");
}

TEST_P(Send, APointAddedOnTheSpotIsChosenWithItsDetails)
{
    TF_Wx_Fcwx* w = open();
    ASSERT_TRUE(w);
    QStringList shown;
    bool keepAddingHidden = false;
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_FcwxAdd*>(d0);
        if (!d) return false;
        // AddPoint opens a dialog of its own. Called directly it would hold this step until that
        // dialog closed, and the next step could not fill it in; queued, it starts after this step
        // has returned.
        QMetaObject::invokeMethod(d->Send, [d] { d->Send->AddPoint(); }, Qt::QueuedConnection);
        return true;
    });
    script.then([&](QWidget* p0) {
        auto* p = qobject_cast<TF_Wx_WxdAdd*>(p0);
        if (!p) return false;
        keepAddingHidden = p->CheckBox3->isHidden();
        p->AdvEdit2->setText("新站");
        p->AdvEdit3->setText("孙工");
        p->AdvEdit4->setText("宝安");
        p->AdvEdit5->setText("0755-3");
        ModalScript::click(p->Button1);
        return true;
    });
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_FcwxAdd*>(d0);
        // Until the new point has reached the drop-down this step answers false, so that it does
        // not read the sending dialog too early.
        if (!d || d->Send->AdvComboBox_wxd->currentText() != "新站") return false;
        shown = {d->Send->AdvComboBox_wxd->currentText(), d->Send->AdvEdit_lxr->text(), d->Send->AdvEdit_lxdh->text(),
                 d->Send->AdvEdit_lxdz->text()};
        // The order itself is not sent. The point was stored by its own dialog, so it must still
        // exist once after this one is given up.
        d->reject();
        return true;
    });
    w->N_Single->trigger();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_TRUE(keepAddingHidden);
    EXPECT_EQ(shown, (QStringList{"新站", "孙工", "0755-3", "宝安"}));
    EXPECT_EQ(one("select count(*) from Wxd where Wxd_Mc = '新站'").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Send, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// The repair items, the repair points and the repair SMS template, opened from the repair frame
// after the program's start-up, against a server in the test process on each engine.
#include "TF_Wx_Sms.h"
#include "TF_Wx_Wxd.h"
#include "TF_Wx_WxdAdd.h"
#include "TF_Wx_Wxxm.h"
#include "TF_Wxxm_Add.h"
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/Frames.h"
#include "server_access/ClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

using namespace repairtest;
using shelltest::ModalScript;

namespace {

// Checks the upkeep of the repair items, the repair points and the SMS template, from the dialog's
// boxes down to the stored row. The lists are opened by their tiles, while the picker and the code
// proposal make their forms through the registry, without the frame. A list's add or change runs a
// modal dialog, so the script that fills it is prepared before the click. After a save the tests
// look at the table for what was stored and at the grid for what the list queried again. The SMS
// tests use a derived fixture, because their switch must be stored before the program starts.
class Masters : public Shop {
protected:
    // Opens a list by its tile on the repair frame, as the user does.
    template <class F>
    F* openTile(const char* tile, const char* formName)
    {
        // A missing or disabled tile is reported with its name but does not end the test; the
        // caller's ASSERT_TRUE on the result does.
        auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QString::fromLatin1(tile));
        EXPECT_TRUE(b && b->isEnabled()) << tile;
        if (b) b->click();
        return qobject_cast<F*>(U_Public::FindFormWidget(QString::fromLatin1(formName)));
    }
    // A separator has no text and comes out as an empty string, as in the second place of the item
    // list's menu.
    static QStringList menuTexts(QMenu* m)
    {
        QStringList out;
        for (QAction* a : m->actions()) out << a->text();
        return out;
    }
};

TEST_P(Masters, TheItemDialogProposesTheCodeAfterTheGreatestNumericCode)
{
    // The codes are compared as numbers and padded to five digits. From 99999, 00012 and X9 the
    // greatest number is 99999, so 100000 follows and X9 is passed over. With 100000 and 99999 a
    // comparison as text would pick 99999 and propose a code already taken. A table holding only 甲
    // counts as empty and starts at 00001.
    const struct {
        QStringList codes;
        QString next;
    } cases[] = {{{}, "00001"}, {{"00012", "00003"}, "00013"}, {{"99999", "00012", "X9"}, "100000"}, {{"100000", "99999"}, "100001"},
                 {{"甲"}, "00001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next.toStdString());
        // Emptied for each case, or the codes of the case before would take part in the maximum.
        ts->exec("delete from Wxxm");
        for (const QString& code : c.codes) ts->exec("insert into Wxxm (Wxxm_ID, Wxxm_Mc, Wxxm_zt) values ('" + code + "', '项目', 0)");
        // The proposal is made while the form is being built: it is read without showing the
        // dialog, and each case needs a new one. The pointer destroys the form before the next
        // case begins.
        std::unique_ptr<QWidget> w(FormRegistry::make(tp::forms::TF_Wxxm_Add));
        auto* d = qobject_cast<TF_Wxxm_Add*>(w.get());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->AdvEdit1->text(), c.next);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(Masters, ItemsAreAddedKeptAddingChangedDisabledAndDeletedFromTheList)
{
    auto* list = openTile<TF_Wx_Wxxm>("AdvShapeButton8", "F_Wx_Wxxm");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "维修项目");
    EXPECT_EQ(shelltest::shownRows(*list->DBGridEh1), 0) << "the list opens empty";
    // Choosing a row belongs to the picker. isVisibleTo asks about the button's own state within
    // the list, whether or not the list is on the screen.
    EXPECT_FALSE(list->SpeedButton_Select->isVisibleTo(list));
    EXPECT_EQ(menuTexts(list->gridMenu(0)), (QStringList{"设置显示列", "", "添加", "修改", "删除", "是否禁用", "导    出", "打    印"}));

    // two items in one opening: the keep-adding box is ticked by default
    QStringList codesShown;
    ModalScript script;
    // One step covers both items, since the dialog stays open between the two saves.
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Wxxm_Add*>(w);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "添加维修项目");
        EXPECT_TRUE(d->CheckBox3->isChecked());
        EXPECT_EQ(d->AdvComboBox1->itemText(0), "") << "an empty technician first";
        codesShown << d->AdvEdit1->text();
        // An empty name is refused before anything is stored: the code proposed after the first
        // successful save is 00002, so nothing was used up here.
        d->AdvEdit2->clear();
        d->Button1->click();
        EXPECT_EQ(boxes.texts(), (QStringList{"维修姓名不能为空，请重新输入！"}));
        d->AdvEdit2->setText("换屏");
        d->AdvEdit3->setValue(80);
        d->AdvEdit4->setValue(200);
        d->AdvComboBox1->setCurrentText("王五");
        d->AdvEdit5->setValue(8);
        // The blanks around the remark are cut off by the time it reaches the grid, which is
        // checked below.
        d->AdvEdit6->setText(" 原装屏 ");
        // A true result does not mean a closed dialog here. With the box ticked a save stores the
        // item, empties the boxes and proposes the code after 00001.
        EXPECT_TRUE(d->save());
        EXPECT_TRUE(d->isVisible()) << "keeps adding";
        codesShown << d->AdvEdit1->text();
        EXPECT_EQ(d->AdvEdit2->text(), "");
        EXPECT_EQ(d->AdvComboBox1->currentText(), "");
        // Only the name is filled in for the second item, so its amounts are stored as 0.00 and
        // its technician and remark stay empty.
        d->AdvEdit2->setText("主板维修");
        // click() raises the clicked signal as the mouse would, which setChecked() does not.
        d->CheckBox3->click(); // unticked: the next save closes, and the choice is remembered
        ModalScript::click(d->Button1);
        return true;
    });
    list->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(codesShown, (QStringList{"00001", "00002"}));
    // The default passed is true, so a choice that was never written would fail here too.
    EXPECT_FALSE(U_Public::SysSetupIni().ReadBool("F_Wxxm_Add", "CheckBox3", true));
    QList<QStringList> rows = shelltest::shownCells(*list->DBGridEh1, {"Wxxm_ID", "Wxxm_Mc", "Wxxm_Cb", "Wxxm_dj", "Wxxm_yg", "Wxxm_tc", "Wxxm_bz"});
    // String lists compare by their first differing cell, so this orders the rows by code.
    std::sort(rows.begin(), rows.end()); // no order is asked for
    EXPECT_EQ(rows,
              (QList<QStringList>{{"00001", "换屏", "80.00", "200.00", "王五", "8.00", "原装屏"}, {"00002", "主板维修", "0.00", "0.00", "", "0.00", ""}}));
    // The short code is made of the pinyin initials: huan ping gives hp. The search further down
    // relies on it.
    EXPECT_EQ(one("select Wxxm_Mcjm from Wxxm where Wxxm_ID = '00001'").toString(), "hp") << "the server gives the short code";
    EXPECT_EQ(one("select count(*) from Wxxm where Wxxm_zt = 0").toInt(), 2) << "stored in use";
    EXPECT_EQ(list->CDS_List->RecNo(), 2) << "on the last row after an add";

    // a change: caption, locked code, no keep-adding; the list goes back to the item
    list->CDS_List->Locate("Wxxm_ID", "00001");
    list->CDS_List->Last();
    // Fatal on failure, as the dialog opens on the current item and a change to the other one
    // would mislead the checks that follow.
    ASSERT_TRUE(list->CDS_List->Locate("Wxxm_ID", "00001"));
    ModalScript change;
    change.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Wxxm_Add*>(w);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "修改维修项目");
        // The code identifies the stored row, so a change may not touch it.
        EXPECT_FALSE(d->AdvEdit1->isEnabled());
        EXPECT_FALSE(d->CheckBox3->isVisibleTo(d));
        EXPECT_EQ(d->AdvComboBox1->currentText(), "王五");
        EXPECT_EQ(d->AdvEdit4->text(), "200.00");
        d->AdvEdit4->setValue(220);
        ModalScript::click(d->Button1);
        return true;
    });
    list->SpeedButton_Edit->click();
    EXPECT_EQ(change.remaining(), 0);
    EXPECT_EQ(list->CDS_List->FieldByName("Wxxm_ID").AsString(), "00001");
    const int row = int(shownColumn(*list->DBGridEh1, "Wxxm_ID").indexOf("00001"));
    // indexOf gives -1 for an item that is not shown, which must not reach at().
    ASSERT_GE(row, 0);
    EXPECT_EQ(shelltest::shownCells(*list->DBGridEh1, {"Wxxm_dj"}).at(row).at(0), "220.00");
    EXPECT_EQ(list->DBGridEh1->currentIndex().row(), row) << "the grid is on the changed item";

    // disabled: still shown until the next query, which drops it unless asked for
    for (QAction* a : list->gridMenu(0)->actions())
        if (a->text() == "是否禁用") a->trigger();
    // The flag is written at once, while the grid keeps both rows because nothing has been queried
    // yet.
    EXPECT_EQ(one("select Wxxm_zt from Wxxm where Wxxm_ID = '00001'").toInt(), 1);
    EXPECT_EQ(shelltest::shownRows(*list->DBGridEh1), 2);
    list->BitBtn1->click();
    EXPECT_EQ(shownColumn(*list->DBGridEh1, "Wxxm_ID"), (QStringList{"00002"}));
    // Ticking the box queries by itself and brings the disabled item back beside the other.
    list->CheckBox1->click();
    EXPECT_EQ(shelltest::shownRows(*list->DBGridEh1), 2);
    // The box is still ticked. Without it the disabled item 00001 would not be found, whatever the
    // search text.
    list->AdvEdit_cx->setText("hp");
    QTest::keyClick(list->AdvEdit_cx, Qt::Key_Return);
    EXPECT_EQ(shownColumn(*list->DBGridEh1, "Wxxm_ID"), (QStringList{"00001"})) << "found by its short code";

    // delete: No keeps it, Yes removes it from the table and the grid
    boxes.clear();
    // The search left 00001 as the only row, so that is the item both clicks are about.
    boxes.answerNo();
    list->SpeedButton_Delete->click();
    EXPECT_EQ(one("select count(*) from Wxxm").toInt(), 2);
    boxes.answerYes();
    list->SpeedButton_Delete->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"是否要删除该维修项目信息吗?", "是否要删除该维修项目信息吗?"}));
    // With No as the default, Enter alone keeps the item.
    EXPECT_EQ(boxes.entries().first().request.defaultButton, QMessageBox::No);
    EXPECT_EQ(one("select count(*) from Wxxm").toInt(), 1);
    EXPECT_EQ(shelltest::shownRows(*list->DBGridEh1), 0);
    EXPECT_TRUE(boxes.errors().isEmpty());
}

// The same form serves as a modal picker once setPicker() has been called. It closes with Accepted
// when a row is chosen, and the caller then reads the item from its data set.
TEST_P(Masters, AsThePickerTheItemListChoosesARow)
{
    ts->exec("insert into Wxxm (Wxxm_ID, Wxxm_Mc, Wxxm_Cb, Wxxm_dj, Wxxm_zt) values ('00001', '换屏', 80, 200, 0), ('00002', '停用', 1, 1, 1)");
    std::unique_ptr<QWidget> w(FormRegistry::make(tp::forms::TF_Wx_Wxxm));
    auto* p = qobject_cast<TF_Wx_Wxxm*>(w.get());
    ASSERT_TRUE(p);
    p->setPicker();
    bool chosen = false;
    // exec() blocks, so the steps are queued first and run inside its event loop. They may use the
    // local variables by reference because this function does not return before exec() does.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(shelltest::shownRows(*p->DBGridEh1), 0) << "opens empty like the list";
        EXPECT_TRUE(p->SpeedButton_Select->isVisible());
        EXPECT_FALSE(p->SpeedButton10->isVisible()) << "选中 in place of 导出";
        p->SpeedButton_Select->click(); // nothing current: stays
        // Only 00001 comes up, as the disabled 00002 is left out of the picker's query too.
        p->BitBtn1->click();
        EXPECT_EQ(shownColumn(*p->DBGridEh1, "Wxxm_ID"), (QStringList{"00001"}));
        const QModelIndex cell = p->DBGridEh1->model()->index(0, 1);
        // A double-click chooses the row here, where in the ordinary list of repair points it
        // opens the change dialog. It is what ends exec().
        emit p->DBGridEh1->doubleClicked(cell);
        chosen = true;
    });
    EXPECT_EQ(p->exec(), QDialog::Accepted);
    // Shows that the queued steps ran through to their end.
    EXPECT_TRUE(chosen);
    // The data set is still on the chosen row after the picker has closed.
    EXPECT_EQ(p->CDS_List->FieldByName("Wxxm_dj").AsCurrency().toString2(), "200.00");
}

TEST_P(Masters, RepairPointsAreStoredWithTheirInitialsAndFoundByPhone)
{
    // Gives the proposal something to count from, 00007 being followed by 00008, and a code to
    // collide with later.
    ts->exec("insert into Wxd (Wxd_ID, Wxd_Mc) values ('00007', '旧站')");
    auto* list = openTile<TF_Wx_Wxd>("AdvShapeButton9", "F_Wx_Wxd");
    ASSERT_TRUE(list);
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Wx_WxdAdd*>(w);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "添加维修点");
        EXPECT_EQ(d->AdvEdit1->text(), "00008");
        // Without keep-adding a successful save closes the dialog, which lets the click on the add
        // button return.
        d->CheckBox3->setChecked(false);
        // a code already taken: the statement fails, the dialog stays with its values
        d->AdvEdit1->setText("00007");
        d->AdvEdit2->setText("华强维修站");
        d->AdvEdit3->setText("陈工");
        d->AdvEdit4->setText("华强北路1号");
        d->AdvEdit5->setText("0755-83338888");
        // The refused insert leaves the boxes as they were, so only the code has to be put right
        // before the next save.
        EXPECT_FALSE(d->save());
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->AdvEdit2->text(), "华强维修站");
        d->AdvEdit1->setText("00008");
        // Enter in the remark saves
        d->AdvEdit6->setFocus();
        // Queued, so that the step returns before Enter saves and closes the dialog. With the
        // dialog as the context object the call is dropped if it is gone by then.
        QMetaObject::invokeMethod(d, [d] { QTest::keyClick(d->AdvEdit6, Qt::Key_Return); }, Qt::QueuedConnection);
        return true;
    });
    list->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(boxes.count(), 1) << "the failed statement's message";
    // Initials again, from hua qiang wei xiu zhan.
    EXPECT_EQ(one("select Wxd_Mcjm from Wxd where Wxd_ID = '00008'").toString(), "hqwxz");
    // 8333 lies inside 0755-83338888; the point 00007 was stored without a phone number and cannot
    // match.
    list->AdvEdit_cx->setText("8333");
    list->BitBtn1->click();
    EXPECT_EQ(shelltest::shownCells(*list->DBGridEh1, {"Wxd_ID", "Wxd_Mc", "Wxd_Lxr", "Wxd_Lxdh", "Wxd_Lxdz"}),
              (QList<QStringList>{{"00008", "华强维修站", "陈工", "0755-83338888", "华强北路1号"}}));

    // a double-click changes the point
    ModalScript change;
    change.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Wx_WxdAdd*>(w);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "修改维修点");
        EXPECT_EQ(d->AdvEdit5->text(), "0755-83338888");
        d->AdvEdit2->setText("华强站");
        ModalScript::click(d->Button1);
        return true;
    });
    // The search left one row, so index 0 is the point 00008.
    emit list->DBGridEh1->doubleClicked(list->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(change.remaining(), 0);
    // The short code follows a changed name: hua qiang zhan gives hqz.
    EXPECT_EQ(one("select Wxd_Mcjm from Wxd where Wxd_ID = '00008'").toString(), "hqz");
    EXPECT_EQ(shelltest::shownCells(*list->DBGridEh1, {"Wxd_Mc"}).at(0).at(0), "华强站");
}

// The repair SMS switched on with a template, as stored before the start.
class SmsTemplate : public Masters {
protected:
    // The base rows go in first, then the switch and text, so the program already finds them when
    // it starts.
    void seed() override
    {
        Masters::seed();
        repairSms(true, QStringLiteral("旧模板"));
    }
};

TEST_P(SmsTemplate, TheSmsTemplateStoresTheSwitchAndText)
{
    {
        // Each block makes a new dialog, so the second one shows what the first has stored and not
        // what was left in its boxes.
        TF_Wx_Sms d;
        EXPECT_TRUE(d.CheckBox1->isChecked());
        EXPECT_EQ(d.Memo1->toPlainText(), "旧模板");
        // Blanks alone count as no text while the switch is on. Once it is off the same blanks are
        // accepted, and an empty text is stored.
        d.Memo1->setPlainText("   ");
        EXPECT_FALSE(d.save());
        EXPECT_EQ(boxes.texts(), (QStringList{"请输入短信内容！"}));
        d.CheckBox1->setChecked(false);
        EXPECT_TRUE(d.save());
    }
    EXPECT_EQ(one("select khwx from SMS_SYS").toInt(), 0);
    EXPECT_EQ(one("select khwx_nr from SMS_SYS").toString(), "");
    // The switch in memory follows the save at once, so it takes effect without a restart.
    EXPECT_FALSE(U_Public::khwx_SMS);
    EXPECT_EQ(U_Public::khwx_nr, "旧模板") << "kept in memory until the next start";
    {
        TF_Wx_Sms d;
        EXPECT_EQ(d.Memo1->toPlainText(), "") << "switched off: the box starts empty";
        d.CheckBox1->setChecked(true);
        // The outer blanks are cut off, while the date placeholder is stored as it was typed and
        // not replaced at this point.
        d.Memo1->setPlainText(" 您的手机已修好，请于<当前日期>后取机 ");
        EXPECT_TRUE(d.save());
    }
    EXPECT_EQ(one("select khwx_nr from SMS_SYS").toString(), "您的手机已修好，请于<当前日期>后取机");
    EXPECT_TRUE(U_Public::khwx_SMS);
    EXPECT_EQ(U_Public::khwx_nr, "您的手机已修好，请于<当前日期>后取机");
    // The boxes were not cleared between the two dialogs: one refusal, then one confirmation for
    // each save that succeeded.
    EXPECT_EQ(boxes.texts(), (QStringList{"请输入短信内容！", "保存完成！", "保存完成！"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Masters, ::testing::ValuesIn(testkit::testEngines()));
// SmsTemplate needs its own line. The tests of Masters are not repeated for it, although it
// derives from that class.
INSTANTIATE_TEST_SUITE_P(Engines, SmsTemplate, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

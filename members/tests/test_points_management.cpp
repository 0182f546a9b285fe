// The points management form through the member frame of the main window, against a server in the
// test process on each engine: the member list, the two change dialogs (limit, nothing for 0, the
// server's refusal, the presets), the history of manual changes and sales that sums to the points,
// and the link that opens it on the history alone.
#include "TF_member_hyjf.h"
#include "member_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_Main.h"
#include "client_shell/Frames.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using shelltest::ModalScript;
using shelltest::shownCells;
using shelltest::shownFooters;
using shelltest::shownRows;

// Each test runs once per engine on the shop that seed() fills. Forms are reached through the
// member frame by openBy, and change() drives the modal dialogs. Results are read twice where it
// matters: in the grid, as the user sees them, and in the database through one(), as the server
// stored them.
class PointsManagement : public membertest::MemberFormTest {
protected:
    // this shop's own member types and members, in place of the shared shop's
    void seed() override
    {
        ts->exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values ('普通', 1, 20, 0, 0, ''), ('金卡', 0.9, 5, 0, 0, '')");
        // M001 and M002 are in use. M003 has M_State 1 and must stay out of the list and its
        // totals. M001's M_Integral is 0 here although the history row below gives 100; the tests
        // expect the 100.
        ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Type, M_Tel, M_State, M_Money, M_Consume, M_Integral) values "
                 "('M001', '王五', 'WW', '普通', '13800138000', 0, 10, 950.5, 0), ('M002', '赵六', 'ZL', '金卡', '', 0, 20, 0, 0), "
                 "('M003', '停用', 'TY', '金卡', '', 1, 0, 0, 0)");
        // opening points go through the history, as the member dialog's do
        ts->exec("insert into M_Integral (M_ID, Date_Time, Integral, U_Name, Integral_bz) values "
                 "('M001', '2020-01-01 00:00:00', 100, 'admin', '期初积分')");
    }
    // The form as the member frame's control opens it.
    TF_member_hyjf* openBy(const char* control)
    {
        // The control's object name decides how the form opens: AdvShapeButton6 gives the member
        // list first, Label2 the history alone.
        auto* b = main->F_hygl1->findChild<QAbstractButton*>(QString::fromLatin1(control));
        EXPECT_TRUE(b);
        // EXPECT_TRUE records a failure but goes on, so the null has to be caught here before the
        // click. Callers test the returned form with ASSERT_TRUE for the same reason.
        if (!b) return nullptr;
        b->click();
        auto* f = qobject_cast<TF_member_hyjf*>(main->activeDockForm());
        EXPECT_TRUE(f);
        return f;
    }
    // Runs "积分增加"/"积分减少" on the current row with the dialog driven by step.
    void change(TF_member_hyjf* f, QPushButton* command, const std::function<void(TF_Integral*)>& step)
    {
        // The step is queued before the click because the dialog is handled while click() is still
        // running. Code after change() can therefore rely on the dialog being finished.
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TF_Integral*>(w);
            // False means this window is not the expected dialog, so the step does not count as
            // done.
            if (!d) return false;
            step(d);
            // A successful save closes the dialog by itself. After a refusal it is still open, and
            // it has to be closed here or the click that opened it would not come back.
            if (d->isVisible()) ModalScript::click(d->Btn_Exit);
            return true;
        });
        command->click();
        // Catches a dialog that never appeared: its step would still be queued and the checks
        // inside it would silently not have run.
        EXPECT_EQ(script.remaining(), 0);
        Q_UNUSED(f);
    }
};

TEST_P(PointsManagement, ListsUsableMembersByTextAndType)
{
    TF_member_hyjf* f = openBy("AdvShapeButton6");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "会员积分管理");
    EXPECT_EQ(f->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(f->PageControl1->isTabVisible(0));
    EXPECT_EQ(shownRows(*f->DBGridEh1), 0); // filled on its query only
    f->Btn_Query1->click();
    QList<QStringList> rows = shownCells(*f->DBGridEh1, {"M_ID", "M_Integral", "M_Consume"});
    std::sort(rows.begin(), rows.end()); // the list has no order of its own
    EXPECT_EQ(rows, (QList<QStringList>{{"M001", "100", "950.50"}, {"M002", "0", "0.00"}}));
    // The footer covers the two listed members: 10 + 20 = 30.00 and 950.5 + 0 = 950.50. The count
    // 2 stands under M_Name, beside its caption in the M_ID column.
    EXPECT_EQ(shownFooters(*f->DBGridEh1, {"M_ID", "M_Name", "M_Money", "M_Consume"}), (QStringList{"记录数：", "2", "30.00", "950.50"}));
    // Choosing a type refreshes the list at once, with no click on the query button.
    f->ComboBox_Type->setCurrentText("金卡");
    EXPECT_EQ(shownCells(*f->DBGridEh1, {"M_ID"}), (QList<QStringList>{{"M002"}}));
    // The type filter has to come off again: M001 is 普通, so the search for WW at the end would
    // find nothing under 金卡.
    f->ComboBox_Type->setCurrentIndex(0);
    // blanks filter the member list (no member's texts hold a blank)
    f->Edit1->setText(" ");
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(shownRows(*f->DBGridEh1), 0);
    // WW is M001's M_NameShort, not its name or number, so the search covers the short name too.
    f->Edit1->setText("WW");
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(shownCells(*f->DBGridEh1, {"M_ID"}), (QList<QStringList>{{"M001"}}));
}

TEST_P(PointsManagement, ChangesHonourTheLimitAndSendNothingForZero)
{
    TF_member_hyjf* f = openBy("AdvShapeButton6");
    ASSERT_TRUE(f);
    f->Btn_Add->click(); // no row: nothing opens
    // Narrows the list to one row, which makes M001 the current row that both commands work on.
    f->Edit1->setText("M001");
    f->Btn_Query1->click();

    // 101 of 100 refused, 0 sends nothing, 100 accepted
    change(f, f->Btn_Dec, [&](TF_Integral* d) {
        EXPECT_EQ(d->windowTitle(), "会员积分减少");
        EXPECT_EQ(d->Label_Change->text(), "积分减少：");
        EXPECT_EQ(d->Label_ID->text(), "M001");
        EXPECT_EQ(d->Label_Consume->text(), "950.50元");
        EXPECT_EQ(d->Label_Points->text(), "100分");
        EXPECT_EQ(d->AdvEdit1->text(), "0");
        d->AdvEdit1->setText("101");
        // The second box follows the typing and shows the points that would remain: 100 - 101 =
        // -1. The excess is refused only on saving.
        EXPECT_EQ(d->AdvEdit2->text(), "-1");
        // Emptied right before the action, so that the count covers the messages of this one save.
        boxes.clear();
        QTest::keyClick(d, Qt::Key_F5);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().request.text, "会员积分小于要减少的积分，请重新输入！");
        EXPECT_EQ(d->focusWidget(), d->AdvEdit1);
        d->AdvEdit1->setText("0");
        boxes.clear();
        d->Btn_Save->click();
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_TRUE(d->isVisible());
        // Exactly the limit is allowed: 100 - 100 leaves 0.
        d->AdvEdit1->setText("100");
        EXPECT_EQ(d->AdvEdit2->text(), "0");
        d->AdvComboBox1->setEditText("兑换礼品");
        d->Btn_Save->click();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(one("select M_Integral from Member where M_ID='M001'").toInt(), 0);
    // A decrease is kept as a history row with a negative amount, here -100 with the remark typed
    // in the dialog.
    EXPECT_EQ(one("select Integral_bz from M_Integral where Integral=-100").toString(), "兑换礼品");
    // The row shows the new total without another query by the test, so the form refreshes it
    // after a successful save.
    EXPECT_EQ(shownCells(*f->DBGridEh1, {"M_ID", "M_Integral"}), (QList<QStringList>{{"M001", "0"}}));

    change(f, f->Btn_Add, [&](TF_Integral* d) {
        EXPECT_EQ(d->windowTitle(), "会员积分增加");
        EXPECT_EQ(d->Label_Change->text(), "积分增加：");
        d->AdvEdit1->setText("30");
        EXPECT_EQ(d->AdvEdit2->text(), "30");
        d->Btn_Save->click();
    });
    EXPECT_EQ(one("select M_Integral from Member where M_ID='M001'").toInt(), 30);
    EXPECT_EQ(one("select U_Name from M_Integral where Integral=30").toString(), "admin");

    // the server decides: a member deleted meanwhile is refused and the dialog stays open
    ts->exec("delete from Member where M_ID='M001'");
    // The grid still shows the deleted member, so the dialog opens as usual and the refusal can
    // come only from the server when saving.
    change(f, f->Btn_Add, [&](TF_Integral* d) {
        d->AdvEdit1->setText("5");
        boxes.clear();
        d->Btn_Save->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！")) << boxes.last().request.text.toStdString();
        EXPECT_TRUE(d->isVisible());
    });
}

TEST_P(PointsManagement, PresetsAreStoredTrimmedAndListedAsTyped)
{
    ts->exec("update Sys_Setup set jfbz_add='生日赠送\n活动奖励', jfbz_dec='兑换礼品'");
    TF_member_hyjf* f = openBy("AdvShapeButton6");
    ASSERT_TRUE(f);
    f->Btn_Query1->click();
    change(f, f->Btn_Add, [&](TF_Integral* d) {
        QStringList items;
        for (int i = 0; i < d->AdvComboBox1->count(); ++i) items << d->AdvComboBox1->itemText(i);
        // The increase dialog offers the lines of jfbz_add only; the entry in jfbz_dec must not
        // appear.
        EXPECT_EQ(items, (QStringList{"生日赠送", "活动奖励"}));
        EXPECT_FALSE(d->Panel_Presets->isVisible());
        d->SpeedButton1->click();
        EXPECT_TRUE(d->Panel_Presets->isVisible());
        EXPECT_EQ(d->Memo1->toPlainText(), "生日赠送\n活动奖励");
        // Blank lines at both ends tell the two results apart. The drop-down keeps them, giving
        // "", 推荐奖励, 生日赠送, "" (the last line break only ends a line), while the database gets the
        // text without them.
        d->Memo1->setPlainText("\n推荐奖励\n生日赠送\n\n");
        d->Btn_PresetSave->click();
        EXPECT_FALSE(d->Panel_Presets->isVisible());
        items.clear();
        for (int i = 0; i < d->AdvComboBox1->count(); ++i) items << d->AdvComboBox1->itemText(i);
        EXPECT_EQ(items, (QStringList{"", "推荐奖励", "生日赠送", ""}));
    });
    EXPECT_EQ(one("select jfbz_add from Sys_Setup").toString(), "推荐奖励\n生日赠送");
    // Saving the presets of one direction must leave the other direction's column alone.
    EXPECT_EQ(one("select jfbz_dec from Sys_Setup").toString(), "兑换礼品");
}

TEST_P(PointsManagement, HistoryOfSalesAndChangesSumsToThePoints)
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // a terminal sale earning 7 and spending 500 points, another earning 3, a wholesale row without points
    ts->exec("update M_Integral set Integral=1000");
    // One sale can yield two history lines: LS0001 gives +7 for jf and -500 for xf_jf. LS0002
    // gives only +3, and CK0001, with both at 0, gives none.
    ts->exec(QString("insert into PJ_CK (id, Date_Time, C_id, C_Name, jf, xf_jf, U_Name, Dj_zt, bz) values "
                     "('LS0001', '%1 10:00:00', 'M001', '王五', 7, 500, '收银员', 1, 'POS销售'), "
                     "('LS0002', '%1 11:00:00', 'M001', '王五', 3, 0, '收银员', 1, 'POS销售'), "
                     "('CK0001', '%1 12:00:00', 'M002', '赵六', 0, 0, 'admin', 1, '')")
                 .arg(today));
    TF_member_hyjf* f = openBy("AdvShapeButton6");
    ASSERT_TRUE(f);
    f->Edit1->setText("M001");
    f->Btn_Query1->click();
    change(f, f->Btn_Dec, [&](TF_Integral* d) {
        d->AdvEdit1->setText("10");
        d->AdvComboBox1->setEditText("过期");
        d->Btn_Save->click();
    });
    change(f, f->Btn_Add, [&](TF_Integral* d) {
        d->AdvEdit1->setText("20");
        d->Btn_Save->click();
    });
    const int points = one("select M_Integral from Member where M_ID='M001'").toInt();
    // The sum is 520: the opening row raised to 1000, the two sales, then the two manual changes.
    EXPECT_EQ(points, 1000 + 7 - 500 + 3 - 10 + 20);

    f->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(f->DateTimePicker1->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    // The period starts at the first of the current month by default, which would leave out the
    // opening row of 2020-01-01.
    f->DateTimePicker1->setDate(QDate(2000, 1, 1));
    f->Btn_Query2->click();
    QList<QStringList> rows = shownCells(*f->DBGridEh2, {"M_ID", "Integral", "Integral_bz"});
    // The sort compares texts, not numbers, which is why -10 stands before -500 and 1000 before 20
    // in the expected rows.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<QStringList>{{"M001", "-10", "过期"},
                                        {"M001", "-500", "积分消费扣除"},
                                        {"M001", "1000", "期初积分"},
                                        {"M001", "20", ""},
                                        {"M001", "3", "销售积分"},
                                        {"M001", "7", "销售积分"}}));
    // The footer's sum must equal the total held in Member, so list and balance cannot drift apart
    // unnoticed.
    EXPECT_EQ(shownFooters(*f->DBGridEh2, {"M_ID", "M_Name", "Integral"}), (QStringList{"记录数：", "6", QString::number(points)}));

    // blanks do not filter the history; a text does; the period does
    f->Edit2->setText("  ");
    QTest::keyClick(f->Edit2, Qt::Key_Return);
    EXPECT_EQ(shownRows(*f->DBGridEh2), 6);
    // 赵 does match M002's name, but that member's only sale carries no points, so the result is
    // empty.
    f->Edit2->setText("赵");
    QTest::keyClick(f->Edit2, Qt::Key_Return);
    EXPECT_EQ(shownRows(*f->DBGridEh2), 0);
    f->Edit2->clear();
    f->DateTimePicker1->setDate(QDate::currentDate());
    f->Btn_Query2->click();
    // Starting today drops only the opening row of 2020: 6 - 1 = 5.
    EXPECT_EQ(shownRows(*f->DBGridEh2), 5);
}

TEST_P(PointsManagement, TheHistoryLinkHidesTheMemberTabForTheFormsLife)
{
    TF_member_hyjf* f = openBy("Label2");
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->PageControl1->isTabVisible(0));
    EXPECT_TRUE(f->PageControl1->isTabVisible(1));
    EXPECT_EQ(f->PageControl1->currentIndex(), 1);
    // The second control returns the form that is already open. It does not bring the member tab
    // back, so the way the form was first opened holds until it is closed.
    TF_member_hyjf* again = openBy("AdvShapeButton6");
    EXPECT_EQ(again, f);
    EXPECT_FALSE(f->PageControl1->isTabVisible(0));
}

TEST_P(PointsManagement, TheChangeDialogsOpenByNameForTheMemberCentre)
{
    // Set only inside the step, so it proves that the dialog really came up; otherwise the checks
    // in there would be skipped without a failure.
    bool seen = false;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Integral_Add*>(w);
        if (!d) return false;
        seen = true;
        EXPECT_EQ(d->Label_Name->text(), "王五");
        EXPECT_EQ(d->Label_Points->text(), "100分");
        d->AdvEdit1->setText("1");
        ModalScript::click(d->Btn_Save);
        return true;
    });
    // Opened by name there is no grid row to read, so the caller hands the member over as
    // properties. The labels checked in the step, such as 100分, come from these values.
    ASSERT_TRUE(FormRegistry::open(tp::forms::TF_Integral_Add, [](QWidget* w) {
        w->setProperty("M_ID", "M001");
        w->setProperty("M_Name", QStringLiteral("王五"));
        w->setProperty("M_Consume", 950.5);
        w->setProperty("M_Integral", 100);
    }));
    EXPECT_TRUE(seen);
    // 100 from the seeded history plus the 1 entered in the dialog.
    EXPECT_EQ(one("select M_Integral from Member where M_ID='M001'").toInt(), 101);
}

INSTANTIATE_TEST_SUITE_P(Engines, PointsManagement, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// The intake list, opened from the repair frame after the program's start-up, against a server in
// the test process on each engine: its period and search, add and change through the dialog, the
// checked delete, the receipt reprint.
#include "TF_Wx_Wxdj.h"
#include "TF_Wxdj_Add.h"
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/Frames.h"
#include "client_shell/tests/print_test_support.h"
#include "server_access/ClientDataSet.h"

#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QPushButton>

using namespace repairtest;
using shelltest::ModalScript;

namespace {

// Drives the intake list window against a real database. Orders are stored straight in the table,
// the window is opened through its tile on the repair frame, and the tests then work its own
// buttons, menus and grid. Results are read from the grid as well as from the table, so a stale
// display shows up as much as a wrong statement. The list opens empty: BitBtn1 or a quick date has
// to query before an order can be current. Dialogs and message boxes block, so their script or
// answer is set up before the click that raises them.
class IntakeList : public Shop {
protected:
    // googletest runs the fixture's constructor before SetUp, so the folder is in place for
    // anything that is started there.
    IntakeList() { programFolder = printtest::binFolder(); } // the print templates
    // Gives null when the tile is missing or the window found is of another type; the callers stop
    // on that with ASSERT_TRUE, since a failed EXPECT here lets the test run on.
    TF_Wx_Wxdj* open()
    {
        auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton1"));
        EXPECT_TRUE(b && b->isEnabled());
        if (b) b->click();
        return qobject_cast<TF_Wx_Wxdj*>(U_Public::FindFormWidget(QStringLiteral("F_Wx_Wxdj")));
    }
    // Sorted, so that a comparison does not depend on the order in which the rows arrive.
    static QStringList sortedIds(const TF_Wx_Wxdj& w)
    {
        QStringList ids = shownColumn(*w.DBGridEh1, "Wxjl_ID");
        ids.sort();
        return ids;
    }
    // Goes by the menu text. A text that matches no entry triggers nothing, and the list then
    // keeps its old rows for the next check to catch.
    static void quickDate(TF_Wx_Wxdj& w, const QString& text)
    {
        for (QAction* a : w.PopupMenu1->actions())
            if (a->text() == text) a->trigger();
    }
};

TEST_P(IntakeList, ListsTheRegisteredOrdersOfThePeriodAndTheSearch)
{
    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    // The third argument is the state. States 1 and 4 keep WX3 and WX4 out whatever the period,
    // while WX5 has state 0 and is kept out only by its date.
    order("WX1", 0, 0, today(), "01", "张三", "13800000001");
    order("WX2", 2, 0, today(), "01", "李四", "13900001234");
    order("WX3", 0, 1);                          // sent: no longer here
    order("WX4", 2, 4);                          // estimated: no longer here
    order("WX5", 1, 0, yesterday);
    TF_Wx_Wxdj* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "维修登记");
    EXPECT_EQ(shelltest::shownRows(*w->DBGridEh1), 0);
    w->BitBtn1->click();
    EXPECT_EQ(sortedIds(*w), (QStringList{"WX1", "WX2"}));
    // The row is looked up by its id because the query's order is not assumed.
    const int wx2 = int(shownColumn(*w->DBGridEh1, "Wxjl_ID").indexOf("WX2"));
    EXPECT_EQ(shelltest::shownCells(*w->DBGridEh1, {"Wxjl_Khmc", "Wxjl_Bxztsm", "Wxjl_Wxztsm", "Wxjl_jrrq"}).at(wx2),
              (QStringList{"李四", "在保", "店内维修", today() + " 09:00:00"}));
    EXPECT_EQ(shelltest::shownFooters(*w->DBGridEh1, {"Wxjl_ID", "Wxjl_jrrq"}), (QStringList{"记录数：", "2"}));

    // A quick date queries at once, without BitBtn1.
    quickDate(*w, "昨天");
    EXPECT_EQ(sortedIds(*w), (QStringList{"WX5"}));
    quickDate(*w, "所有");
    EXPECT_EQ(sortedIds(*w), (QStringList{"WX1", "WX2", "WX5"}));
    // The search matches a part of the phone number: 1234 ends 13900001234 and does not occur in
    // 13800000001. The period is still the one for all dates.
    w->AdvEdit_cx->setText("1234");
    QTest::keyClick(w->AdvEdit_cx, Qt::Key_Return);
    EXPECT_EQ(sortedIds(*w), (QStringList{"WX2"}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(IntakeList, AddsAndChangesThroughTheDialogAndGoesToTheLastRow)
{
    order("WX1", 0, 0);
    TF_Wx_Wxdj* w = open();
    ASSERT_TRUE(w);
    w->BitBtn1->click();
    ModalScript add;
    // The step leaves a widget of another type alone and returns false. The check of remaining()
    // after the click shows that the dialog really came and was filled in.
    add.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wxdj_Add*>(d0);
        if (!d) return false;
        d->AdvEdit_Khmc->setText("王五");
        d->AdvComboBox_jbr->setCurrentText("李四");
        d->AdvComboBox_gzsm->setEditText("进水");
        ModalScript::click(d->Button1);
        return true;
    });
    w->SpeedButton_Add->click();
    EXPECT_EQ(add.remaining(), 0);
    ASSERT_EQ(shelltest::shownRows(*w->DBGridEh1), 2);
    EXPECT_EQ(w->CDS_Wx->RecNo(), 2) << "on the last row";
    // The test gives the new order no id, so it is read back by the customer's name.
    const QString added = one("select Wxjl_ID from Wxjl where Wxjl_Khmc = '王五'").toString();
    EXPECT_TRUE(shownColumn(*w->DBGridEh1, "Wxjl_ID").contains(added));

    // a double-click changes the current order
    w->CDS_Wx->Locate("Wxjl_ID", "WX1");
    ModalScript change;
    change.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wxdj_Add*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "修改维修登记");
        EXPECT_EQ(d->AdvEdit_Khmc->text(), "张三");
        // Name and serial were not passed to order(), so these are the values it fills in itself.
        EXPECT_EQ(d->AdvComboBox_ch->currentText(), "SNWX1");
        EXPECT_EQ(d->AdvComboBox_jbr->currentText(), "李四");
        EXPECT_TRUE(d->RadioButton_Wx[0]->isChecked());
        d->AdvComboBox_gzsm->setEditText("屏碎");
        ModalScript::click(d->Button1);
        return true;
    });
    const int row = int(shownColumn(*w->DBGridEh1, "Wxjl_ID").indexOf("WX1"));
    // The signal carries the index of the cell, hence the lookup of the row just before.
    emit w->DBGridEh1->doubleClicked(w->DBGridEh1->model()->index(row, 0));
    EXPECT_EQ(change.remaining(), 0);
    EXPECT_EQ(col("WX1", "Wxjl_Gzsm"), "屏碎");
    // Still two orders: the save updated WX1 and inserted nothing.
    EXPECT_EQ(one("select count(*) from Wxjl").toInt(), 2);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(IntakeList, DeletesOnlyAnOrderStillRegistered)
{
    order("WX1", 0, 0);
    order("WX2", 0, 0);
    TF_Wx_Wxdj* w = open();
    ASSERT_TRUE(w);
    w->BitBtn1->click();
    w->CDS_Wx->Locate("Wxjl_ID", "WX1");
    // The answer has to be waiting before the click, as the question is asked inside it.
    boxes.answerNo();
    w->SpeedButton_Delete->click();
    EXPECT_EQ(one("select count(*) from Wxjl").toInt(), 2);
    boxes.answerYes();
    w->SpeedButton_Delete->click();
    // The texts add up over both clicks, the refused one and the confirmed one.
    EXPECT_EQ(boxes.texts(), (QStringList{"是否要删除该维修登记吗?", "是否要删除该维修登记吗?"}));
    EXPECT_EQ(one("select count(*) from Wxjl where Wxjl_ID = 'WX1'").toInt(), 0);
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX2"}));

    // another workstation sent WX2 meanwhile: the stale list deletes nothing
    ts->exec("update Wxjl set Wxjl_Khwxzt = 1 where Wxjl_ID = 'WX2'");
    // Starts the record afresh, so that the next comparison holds this attempt alone.
    boxes.clear();
    boxes.answerYes();
    w->SpeedButton_Delete->click();
    // The question still comes first, because the grid shows WX2 as registered. Only the delete
    // itself finds state 1 in the table and leaves the order there.
    EXPECT_EQ(boxes.texts(), (QStringList{"是否要删除该维修登记吗?", repair::StaleText}));
    EXPECT_EQ(stateOf("WX2"), 1);
    EXPECT_EQ(shelltest::shownRows(*w->DBGridEh1), 0) << "the list queried again";
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(IntakeList, PrintsTheReceiptOfTheRowOrTheGrid)
{
    order("WX1", 1, 0);
    // Stands before the first print, so that the jobs are caught from the start.
    printtest::JobRecorder jobs;
    TF_Wx_Wxdj* w = open();
    ASSERT_TRUE(w);
    QStringList entries;
    for (QAction* a : w->PopupMenu_Print->actions()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{"打印维修单", "打印维修记录"}));
    // Entry 0 works on the current row, and before the query there is none.
    w->PopupMenu_Print->actions().at(0)->trigger();
    EXPECT_TRUE(jobs.jobs.isEmpty()) << "nothing on an empty list";
    w->BitBtn1->click();
    w->PopupMenu_Print->actions().at(0)->trigger();
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_TRUE(jobs.last().preview);
    EXPECT_EQ(jobs.var("维修单号"), "WX1");
    EXPECT_EQ(jobs.var("手机串号"), "SNWX1");
    EXPECT_EQ(jobs.var("配件序列号"), "SNWX1");
    // The wording follows from the second argument of order(), here 1.
    EXPECT_EQ(jobs.var("维修状态"), "过保手机返厂(维修站)维修");
    EXPECT_EQ(jobs.var("购买日期"), "2026-01-05");
}

// A TEST_P runs only through an instantiation; this one repeats the tests above for each engine.
INSTANTIATE_TEST_SUITE_P(Engines, IntakeList, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// The estimate list and dialog, opened from the repair frame after the program's start-up, against
// a server in the test process on each engine: the totals, the save of the lines and the state,
// a change that keeps every line, the cancel, the refusals, and an order estimated meanwhile.
#include "OrderPanels.h"
#include "TF_Wx_GjAdd.h"
#include "TF_Wx_Gjpg.h"
#include "TF_Wx_Wxxm.h"
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/Frames.h"
#include "server_access/ClientDataSet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace repairtest;
using shelltest::ModalScript;

namespace {

// The save and the change tests compare the stored and the reloaded serial with this whole string,
// so a shortened copy fails.
const QString kLongSerial = QStringLiteral("SN-0123456789-0123456789-0123456789-0123456789-XY"); // 50 characters

// Rows for the suite: two repair items, one part, two warehouses and the order WX3, which starts
// without lines. open() reaches the list the way a user does, pick() answers the item picker, and
// lines() counts what the server holds, so a test can compare the dialog with the stored result.
class Estimate : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        // Cost and price are 30 and 80 for the first item, 50 and 120 for the second. Together
        // they give the 80.00 and 200.00 expected in the footers and totals.
        ts->exec("insert into Wxxm (Wxxm_ID, Wxxm_Mc, Wxxm_Cb, Wxxm_dj, Wxxm_tc, Wxxm_bz, Wxxm_zt) values "
                 "('00001', '换屏', 30, 80, 5, '原装', 0), ('00002', '清洗', 50, 120, 3, '', 0)");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_StopUse) values ('P1', '屏幕总成', '个', 0)");
        ts->exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓')");
        // Both warehouses belong to the user wx, so the save test can choose 分仓 and look for that
        // name on the stored part line.
        ts->exec("insert into U_Ware (u_name, w_name) values ('wx', '总仓'), ('wx', '分仓')");
        // WX3 begins in state 0, listed as 已登记待估价. A saved estimate moves it to 4, 已估价, and the
        // cancel brings it back to 0.
        order("WX3", 2, 0);
    }
    // The window is looked up by its form name after the click, since the click itself returns
    // nothing. A missing button or window gives a null result or a recorded failure and does not
    // end the test here, so the callers assert the pointer before using it.
    TF_Wx_Gjpg* open()
    {
        auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton5"));
        EXPECT_TRUE(b && b->isEnabled());
        if (b) b->click();
        auto* w = qobject_cast<TF_Wx_Gjpg*>(U_Public::FindFormWidget(QStringLiteral("F_Wx_Gjpg")));
        if (w) w->BitBtn1->click();
        return w;
    }
    // Picks a repair item in the item picker the dialog opens.
    static ModalScript::Step pick(const char* code)
    {
        // The step answers false for a window of another type and true once it has made its
        // choice. The lambda keeps the bare pointer, so the code passed in must outlive the
        // script, as a string literal does.
        return [code](QWidget* w) {
            auto* p = qobject_cast<TF_Wx_Wxxm*>(w);
            if (!p) return false;
            p->BitBtn1->click();
            // Locate makes the wanted item the current record before the select button is pressed.
            EXPECT_TRUE(p->CDS_List->Locate("Wxxm_ID", QString::fromLatin1(code))) << code;
            ModalScript::click(p->SpeedButton_Select);
            return true;
        };
    }
    // Counts both kinds of line of WX3: repair items, stored with Wxjl_zt 0, and parts, stored
    // with 1.
    int lines() { return one("select count(*) from Wxxmjl where Wxjl_ID = 'WX3'").toInt(); }
};

TEST_P(Estimate, TheTotalsTheLinesAndTheStateAreSaved)
{
    order("WX1", 0, 0); // a repair-point order: never on this list
    TF_Wx_Gjpg* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX3"}));
    EXPECT_EQ(shelltest::shownCells(*w->DBGridEh1, {"Wxjl_Khwxztsm"}).at(0).at(0), "已登记待估价");
    // refusals of the wrong state
    w->SpeedButton_Edit->click();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"未估价的记录不能修改！", "未估价的记录不能取消！"}));
    boxes.clear();

    QStringList shownTotals, buttons;
    // The steps are laid down before SpeedButton_Add is clicked, because the dialog is modal and
    // the click returns after it has closed. What the steps collect goes into locals declared
    // outside, for the checks that follow.
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_GjAdd*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "添加维修估价");
        EXPECT_EQ(d->Panels->GroupBox_Sj->title(), "配件信息(以下内容不能编辑)");
        EXPECT_TRUE(d->AdvComboBox_Gjjbr->isEnabled()) << "the operator is no employee: a handler is chosen";
        // AddLine opens the picker on top of this dialog. Queued, it runs after this step has
        // returned, and the next step can answer the picker; a direct call would hold this step
        // open until the picker closed.
        QMetaObject::invokeMethod(d, [d] { d->AddLine(); }, Qt::QueuedConnection);
        return true;
    });
    script.then(pick("00001"));
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_GjAdd*>(d0);
        // The first and third steps look for the same dialog type. The record count of 1 tells
        // this one that the picked item has arrived.
        if (!d || d->CDS_Gj->RecordCount() != 1) return false;
        // the second item as the picker hands it over
        d->addItem("00002", "清洗", tp::Currency::fromDouble(50), tp::Currency::fromDouble(120), "");
        d->PageControl1->setCurrentIndex(1);
        EXPECT_EQ(d->CDS_Gj->RecordCount(), 2) << "two items picked";
        // The two buttons are shared by both pages, and their captions are read here while the
        // parts page is in front.
        buttons << d->Button_Add->text() << d->Button_Delete->text();
        d->addPart("P1", "屏幕总成", "个", tp::Currency::fromDouble(20), 2, "带框", kLongSerial);
        // a typed price makes the amount again
        const QModelIndex price = d->DBGridEh_Pj->model()->index(0, d->DBGridEh_Pj->logicalColumn("dj"));
        // The part came in at 20 with quantity 2, an amount of 40. Typing 25 must give 25 × 2 =
        // 50.00, both in the line and in the totals read next.
        d->DBGridEh_Pj->model()->setData(price, "25");
        shownTotals = d->totals();
        EXPECT_EQ(shelltest::shownCells(*d->DBGridEh_Pj, {"zje"}).at(0).at(0), "50.00");
        EXPECT_EQ(shelltest::shownFooters(*d->DBGridEh_Gj, {"Wxxm_Cb", "Wxxm_dj"}), (QStringList{"80.00", "200.00"}));
        // No handler has been chosen yet, so this save stops at that check. The fields are then
        // filled and the same dialog is saved through Button1.
        EXPECT_FALSE(d->save());
        d->AdvComboBox_Gjjbr->setCurrentText("李四");
        d->AdvComboBox_ck->setCurrentText("分仓");
        d->AdvEdit_Gjbz->setText("先修屏");
        ModalScript::click(d->Button1);
        return true;
    });
    w->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(buttons, (QStringList{"添加配件", "删除配件"}));
    // The order is item cost 80, item price 200, parts 50 and the sum to charge, 200 + 50 = 250.
    // The cost is not part of that sum.
    EXPECT_EQ(shownTotals, (QStringList{"80.00", "200.00", "50.00", "250.00"}));
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择经办人！"}));
    EXPECT_EQ(stateOf("WX3"), 4);
    // The order's own amount is the items' 200, without the 50 for parts, while the name list
    // takes in items and parts alike, with a semicolon after each name.
    EXPECT_EQ((QStringList{col("WX3", "Wxjl_Gj_Cb"), col("WX3", "Wxjl_Gj_Je"), col("WX3", "Wxjl_Gj_Wxxm"), col("WX3", "Wxjl_Gj_Gjjbr"),
                           col("WX3", "Wxjl_Gj_bz")}),
              (QStringList{"80.00", "200.00", "换屏;清洗;屏幕总成;", "李四", "先修屏"}));
    EXPECT_EQ(lines(), 3);
    // Wxjl_zt = 1 leaves out the two repair items, so one row is expected.
    const tp::DataPacket part = ts->query("select Wxxmjl_Je, Wxjl_sl, Wxjl_Ch, Wxjl_Ckmc, Wxxmjl_Bz from Wxxmjl where Wxjl_ID = 'WX3' and Wxjl_zt = 1");
    ASSERT_EQ(part.rowCount(), 1);
    // The line holds the unit price 25 next to its quantity 2, not the amount of 50.
    EXPECT_DOUBLE_EQ(part.cell(0, 0).value<tp::Currency>().toDouble() + part.cell(0, 0).toDouble() * 0, 25);
    EXPECT_DOUBLE_EQ(part.cell(0, 1).toDouble(), 2);
    EXPECT_EQ(part.cell(0, 2).toString(), kLongSerial) << "the serial is kept whole";
    EXPECT_EQ(part.cell(0, 3).toString(), "分仓");
    EXPECT_EQ(part.cell(0, 4).toString(), "带框");
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_Khwxztsm").AsString(), "已估价");
    // The same button on the order that now has an estimate. The script is used up, so the refusal
    // has to come before a dialog opens.
    w->SpeedButton_Add->click();
    EXPECT_EQ(boxes.texts().last(), "已估价的记录不能再估价了！");
}

TEST_P(Estimate, TheGridsShowTheirColumnsAndANegativeAmountIsRefused)
{
    // One value typed into a grid: the page (0 for items, 1 for parts), the column's field, the
    // text and the refusal it must bring.
    struct Typed {
        int tab;
        const char* field;
        const char* value;
        QString refusal;
    };
    // The limits differ: prices and costs are refused below 0, a quantity already at 0, which is
    // why sl is tried with both 0 and -1. The -0.01 lies one cent under its limit.
    const QList<Typed> cases{
        {1, "dj", "-80", "商品[屏幕总成]的单价不能小于0！"},
        {1, "sl", "0", "商品[屏幕总成]的数量必须大于0！"},
        {1, "sl", "-1", "商品[屏幕总成]的数量必须大于0！"},
        {0, "Wxxm_dj", "-80", "维修项目[换屏]的维修金额不能小于0！"},
        {0, "Wxxm_Cb", "-0.01", "维修项目[换屏]的维修成本不能小于0！"},
    };
    TF_Wx_Gjpg* w = open();
    ASSERT_TRUE(w);
    // Each case opens a new dialog on the same order. As nothing is stored, WX3 is still in state
    // 0 and can be estimated again by the next one.
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.field);
        boxes.clear();
        QStringList titles;
        int tabAfter = -1;
        QString current;
        ModalScript script;
        script.then([&](QWidget* d0) {
            auto* d = qobject_cast<TF_Wx_GjAdd*>(d0);
            if (!d) return false;
            for (int col = 0; col < d->DBGridEh_Pj->model()->columnCount(); ++col)
                titles << d->DBGridEh_Pj->model()->headerData(col, Qt::Horizontal).toString();
            d->addItem("00001", "换屏", tp::Currency::fromDouble(30), tp::Currency::fromDouble(80), "");
            d->addPart("P1", "屏幕总成", "个", tp::Currency::fromDouble(20), 2, "", "");
            // With a handler chosen, the save gets past that check and the typed value is what
            // stops it.
            d->AdvComboBox_Gjjbr->setCurrentText("李四");
            DBGridEh* g = c.tab == 0 ? d->DBGridEh_Gj : d->DBGridEh_Pj;
            d->PageControl1->setCurrentIndex(c.tab);
            g->model()->setData(g->model()->index(0, g->logicalColumn(QString::fromLatin1(c.field))), QString::fromLatin1(c.value));
            // The other page is brought forward (1 - 1 = 0, 1 - 0 = 1), so finding c.tab in front
            // after the save shows that the save itself turned back to the faulty line.
            d->PageControl1->setCurrentIndex(1 - c.tab);
            EXPECT_FALSE(d->save());
            EXPECT_TRUE(d->isVisible());
            tabAfter = d->PageControl1->currentIndex();
            // The grid's current column is turned into its field name, to be compared with the
            // field that was typed into.
            current = g->dataModel()->fieldAt(g->currentIndex().column());
            // The answer has to be ready before the click, because the question is asked while
            // Button2 is being handled.
            boxes.answerYes(); // the lines are given up
            ModalScript::click(d->Button2);
            return true;
        });
        w->SpeedButton_Add->click();
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(titles, (QStringList{"配件编号", "配件名称", "单位", "单价", "数量", "总金额", "备注", "删除"}));
        EXPECT_EQ(boxes.texts(), (QStringList{c.refusal, "有维修项目正在估价是否确认要退出?"}));
        EXPECT_EQ(tabAfter, c.tab) << "the refused line is shown";
        EXPECT_EQ(current, QString::fromLatin1(c.field));
        EXPECT_EQ(lines(), 0);
        EXPECT_EQ(stateOf("WX3"), 0);
    }
}

TEST_P(Estimate, TheDeleteColumnRemovesItsLineAfterTheQuestion)
{
    TF_Wx_Gjpg* w = open();
    ASSERT_TRUE(w);
    QList<QStringList> itemsAfterNo, itemsAfterYes, partsAfterYes;
    QStringList titles, totalsAfter;
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_GjAdd*>(d0);
        if (!d) return false;
        d->addItem("00001", "换屏", tp::Currency::fromDouble(30), tp::Currency::fromDouble(80), "");
        d->addItem("00002", "清洗", tp::Currency::fromDouble(50), tp::Currency::fromDouble(120), "");
        d->addPart("P1", "屏幕总成", "个", tp::Currency::fromDouble(25), 2, "", "");
        // A real mouse click on the cell. The row is scrolled into view first, as visualRect gives
        // viewport coordinates and a cell outside the view could not be hit.
        auto clickDelete = [](DBGridEh* g, int row) {
            const QModelIndex i = g->model()->index(row, g->logicalColumn("Del"));
            g->scrollTo(i);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        };
        for (DBGridEh* g : {d->DBGridEh_Gj, d->DBGridEh_Pj})
            titles << g->model()->headerData(g->logicalColumn("Del"), Qt::Horizontal).toString()
                   << shelltest::shownCells(*g, {"Del"}).at(0).at(0);
        // The current record is put on row 0 while row 1 is clicked. Removing the record that was
        // current beforehand would take 00001 and leave 00002.
        d->CDS_Gj->First();
        boxes.answerNo();
        clickDelete(d->DBGridEh_Gj, 1);
        itemsAfterNo = shelltest::shownCells(*d->DBGridEh_Gj, {"Wxxm_ID"});
        boxes.answerYes();
        clickDelete(d->DBGridEh_Gj, 1);
        itemsAfterYes = shelltest::shownCells(*d->DBGridEh_Gj, {"Wxxm_ID"});
        // The parts grid is on page 1 and has to be in front to receive the mouse click.
        d->PageControl1->setCurrentIndex(1);
        boxes.answerYes();
        clickDelete(d->DBGridEh_Pj, 0);
        partsAfterYes = shelltest::shownCells(*d->DBGridEh_Pj, {"P_ID"});
        totalsAfter = d->totals();
        boxes.answerYes(); // the line left is given up
        ModalScript::click(d->Button2);
        return true;
    });
    w->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(titles, (QStringList{"删除", "删除", "删除", "删除"}));
    EXPECT_EQ(boxes.texts(), (QStringList{"是否要删除该维修信息吗?", "是否要删除该维修信息吗?", "是否要删除该配件信息吗?", "有维修项目正在估价是否确认要退出?"}));
    EXPECT_EQ(itemsAfterNo, (QList<QStringList>{{"00001"}, {"00002"}})) << "No keeps the line";
    EXPECT_EQ(itemsAfterYes, (QList<QStringList>{{"00001"}})) << "the clicked line goes, not the current one";
    EXPECT_TRUE(partsAfterYes.isEmpty());
    // What is left is the first item, cost 30 and price 80. The part's 25 × 2 = 50 has gone from
    // the parts total and from the final sum.
    EXPECT_EQ(totalsAfter, (QStringList{"30.00", "80.00", "0.00", "80.00"}));
    EXPECT_EQ(lines(), 0) << "nothing saved";
}

TEST_P(Estimate, AChangeKeepsEveryLineAndTheCancelRemovesThem)
{
    // An estimate as if saved earlier. Its name list leaves out 屏幕总成 on purpose, so the full list
    // found after the save must have been made again from the lines.
    ts->exec("update Wxjl set Wxjl_Khwxzt = 4, Wxjl_Gj_Gjrq = '2026-02-01', Wxjl_Gj_Gjjbr = '王五', Wxjl_Gj_bz = '旧', "
             "Wxjl_Gj_Wxxm = '换屏;旧壳;', Wxjl_Gj_Cb = 30, Wxjl_Gj_Je = 80 where Wxjl_ID = 'WX3'");
    // the goods of the second part line were deleted since
    ts->exec("insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ckmc, Wxjl_Ch) values "
             "('WX3', 0, '00001', '换屏', 30, 80, '', 0, '', ''), ('WX3', 1, 'P1', '屏幕总成', 0, 25, '带框', 2, '总仓', '" + kLongSerial + "'), "
             "('WX3', 1, 'P-GONE', '旧壳', 0, 10, '', 1, '总仓', '')");
    TF_Wx_Gjpg* w = open();
    ASSERT_TRUE(w);
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_GjAdd*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "修改维修估价");
        EXPECT_EQ(d->AdvEdit_Gjbz->text(), "旧");
        EXPECT_EQ(d->AdvComboBox_Gjjbr->currentText(), "王五");
        EXPECT_EQ(shelltest::shownCells(*d->DBGridEh_Pj, {"P_ID", "p_Name", "zje", "bz"}),
                  (QList<QStringList>{{"P1", "屏幕总成", "50.00", "带框"}, {"P-GONE", "旧壳", "10.00", ""}}));
        // the serial goes with its line, in no column of the grid
        EXPECT_EQ(d->DBGridEh_Pj->logicalColumn("ch"), -1);
        // FieldByName reads the current record, so the line of P1 is made current before its
        // serial is read.
        EXPECT_TRUE(d->Cds_Pj->Locate("P_ID", QStringLiteral("P1")));
        EXPECT_EQ(d->Cds_Pj->FieldByName("ch").AsString(), kLongSerial);
        // The parts add up to 25 × 2 + 10 × 1 = 60, and with the item's price of 80 the sum is
        // 140.
        EXPECT_EQ(d->totals(), (QStringList{"30.00", "80.00", "60.00", "140.00"}));
        ModalScript::click(d->Button1);
        return true;
    });
    // The signal is emitted directly for the first row. Like the add button, it returns after the
    // change dialog has closed.
    emit w->DBGridEh1->doubleClicked(w->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(script.remaining(), 0);
    // Three lines before and three after: the save replaces the old lines. Adding to them would
    // give six.
    EXPECT_EQ(lines(), 3) << "every line rewritten";
    EXPECT_EQ(one("select Wxjl_Ch from Wxxmjl where Wxjl_ID = 'WX3' and Wxxmjl_ID = 'P1'").toString(), kLongSerial);
    EXPECT_EQ(col("WX3", "Wxjl_Gj_Wxxm"), "换屏;屏幕总成;旧壳;");
    EXPECT_EQ(stateOf("WX3"), 4);

    boxes.answerYes();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"是否要取消该维修估价记录吗?"}));
    EXPECT_EQ(stateOf("WX3"), 0);
    EXPECT_EQ(lines(), 0);
    // The cancel also clears the summary kept on the order itself: the name list is empty and the
    // amount is zero.
    EXPECT_EQ((QStringList{col("WX3", "Wxjl_Gj_Wxxm"), col("WX3", "Wxjl_Gj_Je")}), (QStringList{"", "0.00"}));
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_Khwxztsm").AsString(), "已登记待估价");
}

TEST_P(Estimate, AnEstimateOpenedForChangeAndLeftAsItWasClosesWithoutAQuestion)
{
    ts->exec("update Wxjl set Wxjl_Khwxzt = 4, Wxjl_Gj_Gjjbr = '王五', Wxjl_Gj_Wxxm = '换屏;', Wxjl_Gj_Cb = 30, Wxjl_Gj_Je = 80 "
             "where Wxjl_ID = 'WX3'");
    ts->exec("insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ckmc, Wxjl_Ch) values "
             "('WX3', 0, '00001', '换屏', 30, 80, '', 0, '', '')");
    TF_Wx_Gjpg* w = open();
    ASSERT_TRUE(w);
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_GjAdd*>(d0);
        if (!d) return false;
        EXPECT_EQ(shelltest::shownCells(*d->DBGridEh_Gj, {"Wxxm_ID"}), (QList<QStringList>{{"00001"}}));
        // Escape on an untouched change closes at once, whereas new unsaved lines bring up the
        // question seen in the tests above.
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible()) << "the saved estimate is not lost by closing";
        return true;
    });
    emit w->DBGridEh1->doubleClicked(w->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{});
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(stateOf("WX3"), 4);
}

TEST_P(Estimate, AnOrderEstimatedMeanwhileKeepsTheOtherEstimate)
{
    TF_Wx_Gjpg* w = open();
    ASSERT_TRUE(w);
    ModalScript script;
    // The dialog was opened while WX3 was still in state 0, and the order changes underneath it
    // inside this step. The check made by the list is already past, so the save has to notice the
    // change.
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_GjAdd*>(d0);
        if (!d) return false;
        // another workstation estimates it first
        ts->exec("update Wxjl set Wxjl_Khwxzt = 4, Wxjl_Gj_Gjjbr = '王五', Wxjl_Gj_Wxxm = '清洗;' where Wxjl_ID = 'WX3'");
        // The other estimate holds item 00002 and this dialog adds 00001, so the stored code tells
        // whose estimate survived.
        ts->exec("insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ckmc, Wxjl_Ch) values "
                 "('WX3', 0, '00002', '清洗', 50, 120, '', 0, '', '')");
        d->addItem("00001", "换屏", tp::Currency::fromDouble(30), tp::Currency::fromDouble(80), "");
        d->AdvComboBox_Gjjbr->setCurrentText("李四");
        // Unlike a refused value, which leaves the dialog open for correction, an order that has
        // moved on makes the save fail and the dialog close.
        EXPECT_FALSE(d->save());
        EXPECT_FALSE(d->isVisible());
        return true;
    });
    w->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(boxes.texts(), (QStringList{repair::StaleText}));
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(one("select Wxxmjl_ID from Wxxmjl where Wxjl_ID = 'WX3'").toString(), "00002");
    EXPECT_EQ(col("WX3", "Wxjl_Gj_Gjjbr"), "王五");
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_Khwxztsm").AsString(), "已估价") << "the list shows where the order is now";
}

// Runs every test of the suite once for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, Estimate, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

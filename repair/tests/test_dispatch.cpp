// The dispatch list and dialog, opened from the repair frame after the program's start-up, against
// a server in the test process on each engine: the parts issue and its packets, stock after the
// issue and its undo, a change without a second issue, the refusals, a refused undo, and a column
// write that fails once and succeeds on retry without issuing twice.
#include "OrderPanels.h"
#include "TF_Wx_Pg.h"
#include "TF_Wx_PgAdd.h"
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/Frames.h"
#include "client_shell/documents/PostingRoad.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace repairtest;
using shelltest::ModalScript;

namespace {

const QString kLongSerial = QStringLiteral("SN-0123456789-0123456789-0123456789-0123456789-XY"); // 50 characters

// One estimated shop-repair order, WX3, with an item and two parts, and enough stock to issue
// both. The helpers read the issue and the stock straight from the database, so the checks don't
// depend on what the forms show.
class Dispatch : public Shop {
protected:
    // WX3 needs two P1 and one P2 from 总仓, which holds five at a cost of 12 and three at a cost of
    // 7. A full dispatch therefore leaves 3 and 2.
    void seed() override
    {
        Shop::seed();
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Brand, P_Unit, P_StopUse, Kc_SP) values ('P1', '屏幕总成', 'X1', '个', 0, 0), "
                 "('P2', '电池', 'B2', '块', 0, 0)");
        ts->exec("insert into WareBasic (W_Name) values ('总仓')");
        ts->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values ('P1', '总仓', 5, 12, 0), ('P2', '总仓', 3, 7, 0)");
        order("WX3", 2, 4);
        ts->exec("update Wxjl set Wxjl_Gj_Gjrq = '2026-02-01', Wxjl_Gj_Gjjbr = '王五', Wxjl_Gj_Wxxm = '换屏;屏幕总成;电池;', "
                 "Wxjl_Gj_Cb = 30, Wxjl_Gj_Je = 80 where Wxjl_ID = 'WX3'");
        ts->exec("insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ckmc, Wxjl_Ch) values "
                 "('WX3', 0, '00001', '换屏', 30, 80, '原装', 0, '', ''), ('WX3', 1, 'P1', '屏幕总成', 0, 25, '带框', 2, '总仓', ''), "
                 "('WX3', 1, 'P2', '电池', 0, 40, '', 1, '总仓', '')");
    }
    // Opens the list by the frame's button and queries it. The result may be null, so callers
    // assert it before use.
    TF_Wx_Pg* open()
    {
        auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton6"));
        EXPECT_TRUE(b && b->isEnabled());
        if (b) b->click();
        auto* w = qobject_cast<TF_Wx_Pg*>(U_Public::FindFormWidget(QStringLiteral("F_Wx_Pg")));
        if (w) w->BitBtn1->click();
        return w;
    }
    // Counts the issue's lines, one for each part: 2 after a dispatch of WX3, 0 before it or after
    // its undo. A second issue would show up as a higher count.
    int issued() { return one("select count(*) from StockChange where id = 'WX3' and zt = 17").toInt(); }
    double stock(const char* pid) { return one(QStringLiteral("select Part_SL from Stock where P_ID = '%1' and W_Name = '总仓'").arg(QLatin1String(pid))).toDouble(); }
    // Issued quantities are stored as negative numbers, hence the minus sign. With no issue the
    // sum would be null, and coalesce makes it 0.
    double partsCost() { return one("select coalesce(sum(cb * -sl), 0) from StockChange where id = 'WX3' and zt = 17").toDouble(); }
};

// Takes WX3 through filter, dispatch, change and cancel, and checks the stock after each of the
// three writes. The later parts rely on the dispatch made in the first one.
TEST_P(Dispatch, TheFirstDispatchIssuesThePartsAndTheCancelPutsThemBack)
{
    order("WX1", 0, 4); // a repair-point order: never on this list
    // A second order, already dispatched, gives the state filter something to hide.
    order("WX5", 2, 5);
    TF_Wx_Pg* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->DBGridEh1->contextMenuPolicy(), Qt::NoContextMenu) << "toolbar only";
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX3", "WX5"}));
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_Khwxztsm"), (QStringList{"已估价未派工", "已派工"}));
    EXPECT_EQ(shelltest::shownFooters(*w->DBGridEh1, {"Wxjl_ID", "Wxjl_jrrq"}), (QStringList{"记录数：", "2"}));
    // the state filter
    QRadioButton *only4 = nullptr, *all = nullptr;
    // The filter buttons are found by their captions, so renaming a caption makes the assertion
    // below fail.
    for (QRadioButton* r : w->findChildren<QRadioButton*>()) {
        if (r->text() == "已估价未派工") only4 = r;
        if (r->text() == "所有状态") all = r;
    }
    ASSERT_TRUE(only4 && all);
    EXPECT_TRUE(all->isChecked());
    only4->click();
    EXPECT_EQ(shownColumn(*w->DBGridEh1, "Wxjl_ID"), (QStringList{"WX3"}));
    // The filtered list stands on WX3 in state 4, where there is no dispatch to change or cancel
    // yet.
    w->SpeedButton_Edit->click();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"未派工的记录不能修改！", "未派工的记录不能取消！"}));
    boxes.clear();
    all->click();
    // The list holds two orders again, and the commands work on the current row, so it is put back
    // on WX3.
    ASSERT_TRUE(w->CDS_Wx->Locate("Wxjl_ID", QStringLiteral("WX3")));

    QList<QStringList> parts, items, header;
    QStringList totals;
    ModalScript script;
    // Collects what the dialog shows into the lists outside, to be compared after it has closed.
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_PgAdd*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "添加维修派工");
        EXPECT_EQ(d->tag(), 0);
        EXPECT_EQ(d->DateTimePicker_Pgrq->date(), QDate::currentDate());
        EXPECT_TRUE(d->AdvComboBox_Pgyg->isEnabled());
        EXPECT_EQ(d->AdvComboBox_Pgyg->currentText(), "") << "the operator is no employee";
        items = shelltest::shownCells(*d->DBGridEh_Gj, {"Wxxm_ID", "Wxxm_Mc", "Wxxm_Cb", "Wxxm_dj", "bz"});
        parts = shelltest::shownCells(*d->DBGridEh_Pj, {"P_ID", "p_Name", "P_Unit", "P_Brand", "dj", "sl", "zje", "bz"});
        totals = {d->Label_Xmhj->text(), d->Label_Pjhj->text(), d->Label_Hj->text()};
        // No technician is chosen yet, so this save is refused. The refusal is the one box
        // expected after the script.
        EXPECT_FALSE(d->save());
        d->AdvComboBox_Pgyg->setCurrentText("王五");
        d->AdvEdit_Pgbz->setText("加急");
        tp::ClientDataSet h(QStringLiteral("h"));
        // The packet is loaded into a dataset of its own, so its fields can be read by name just
        // as they would be sent.
        h.setData(d->headerPacket());
        for (const char* f : {"u_name", "ckmc", "ghs_name", "fkfs", "ghs_id", "ygmc", "Chain_ID", "Wxjl_ID"})
            header << QStringList{QString::fromLatin1(f), h.FieldByName(QString::fromLatin1(f)).AsString()};
        EXPECT_EQ(h.FieldByName("rq").AsString().left(10), today());
        // Ten characters for the date, one separator and five for hours and minutes make 16.
        EXPECT_EQ(h.FieldByName("rq").AsString().size(), 16) << "the current time, not the dispatch date";
        // Looks at fields of the part lines that the grid check does not cover. The warehouse has
        // to be on each line, because the stock is taken from there.
        for (d->Cds_Pj->First(); !d->Cds_Pj->Eof(); d->Cds_Pj->Next()) {
            EXPECT_DOUBLE_EQ(d->Cds_Pj->FieldByName("dzl").AsFloat(), 1);
            EXPECT_EQ(d->Cds_Pj->FieldByName("ys").AsString(), "");
            EXPECT_EQ(d->Cds_Pj->FieldByName("ckmc").AsString(), "总仓");
            EXPECT_EQ(d->Cds_Pj->FieldByName("Kc_SP").AsInteger(), 0);
        }
        ModalScript::click(d->Button1);
        return true;
    });
    w->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择维修员工！"}));
    EXPECT_EQ(items, (QList<QStringList>{{"00001", "换屏", "30.00", "80.00", "原装"}}));
    // The amount is price times quantity: 25 x 2 = 50 and 40 x 1 = 40. The remark is expected
    // empty although the estimate has one for P1, while the item's remark is shown.
    EXPECT_EQ(parts, (QList<QStringList>{{"P1", "屏幕总成", "个", "X1", "25.00", "2", "50.00", ""}, {"P2", "电池", "块", "B2", "40.00", "1", "40.00", ""}}));
    // Items 80, parts 50 + 40 = 90, together 170.
    EXPECT_EQ(totals, (QStringList{"80.00", "90.00", "170.00"}));
    // ygmc is the order's intake handler 李四, not the technician 王五 chosen in the dialog. ghs_name
    // carries the customer, and ckmc the parts' warehouse.
    EXPECT_EQ(header, (QList<QStringList>{{"u_name", "wx"}, {"ckmc", "总仓"}, {"ghs_name", "张三"}, {"fkfs", ""}, {"ghs_id", ""},
                                          {"ygmc", "李四"}, {"Chain_ID", "01"}, {"Wxjl_ID", "WX3"}}));
    EXPECT_EQ(stateOf("WX3"), 5);
    EXPECT_EQ((QStringList{col("WX3", "Wxjl_Pg_rq"), col("WX3", "Wxjl_Pg_Yg"), col("WX3", "Wxjl_Pg_bz")}), (QStringList{today(), "王五", "加急"}));
    EXPECT_EQ(issued(), 2);
    // Two P1 at 12 and one P2 at 7 give 31, the cost from the stock and not the selling price.
    EXPECT_DOUBLE_EQ(partsCost(), 2 * 12 + 7);
    EXPECT_DOUBLE_EQ(stock("P1"), 3);
    EXPECT_DOUBLE_EQ(stock("P2"), 2);
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_ID").AsString(), "WX3") << "the list moves to the order";
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_Khwxztsm").AsString(), "已派工");
    boxes.clear();
    // The row now shows state 5, so the command answers with a box and no dialog opens.
    w->SpeedButton_Add->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"已派工的记录不能再派工了！"}));
    boxes.clear();

    // a change rewrites only the three columns and issues nothing
    ModalScript change;
    // The dialog opens with the stored technician and remark. The part lines are listed for
    // reading, without a warehouse, as nothing is to be issued.
    change.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_PgAdd*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "修改维修派工");
        EXPECT_EQ(d->tag(), 1);
        EXPECT_EQ(d->AdvComboBox_Pgyg->currentText(), "王五");
        EXPECT_EQ(d->AdvEdit_Pgbz->text(), "加急");
        EXPECT_EQ(d->Cds_Pj->RecordCount(), 2);
        EXPECT_EQ(d->Cds_Pj->FieldByName("ckmc").AsString(), "") << "no warehouse on a change";
        d->AdvComboBox_Pgyg->setCurrentText("李四");
        d->DateTimePicker_Pgrq->setDate(QDate(2026, 3, 1));
        ModalScript::click(d->Button1);
        return true;
    });
    // A double click on a dispatched order opens the change; on one that is only estimated it
    // opens the dispatch, as a later test uses.
    emit w->DBGridEh1->doubleClicked(w->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(change.remaining(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ((QStringList{col("WX3", "Wxjl_Pg_rq"), col("WX3", "Wxjl_Pg_Yg")}), (QStringList{"2026-03-01", "李四"}));
    // Still the two lines and the stock of the first save, so the change has not touched the
    // issue.
    EXPECT_EQ(issued(), 2);
    EXPECT_DOUBLE_EQ(stock("P1"), 3);

    // the cancel undoes the issue, then clears the columns
    boxes.answerYes();
    // The answer to the question is prepared beforehand, because the box comes up inside this
    // click.
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"是否要取消该维修派工记录吗?"}));
    EXPECT_EQ(stateOf("WX3"), 4);
    EXPECT_EQ((QStringList{col("WX3", "Wxjl_Pg_rq"), col("WX3", "Wxjl_Pg_Yg"), col("WX3", "Wxjl_Pg_bz")}), (QStringList{"", "", ""}));
    EXPECT_EQ(issued(), 0);
    // Both parts are back at the quantities seeded, 5 and 3.
    EXPECT_DOUBLE_EQ(stock("P1"), 5);
    EXPECT_DOUBLE_EQ(stock("P2"), 3);
    EXPECT_EQ(one("select count(*) from Wxxmjl where Wxjl_ID = 'WX3'").toInt(), 3) << "the estimate's lines stay";
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_Khwxztsm").AsString(), "已估价未派工");
}

// The same explanation is expected whether the list was never queried or the query found nothing.
TEST_P(Dispatch, AnEmptyListSaysWhyNothingCanBeDispatched)
{
    const QString why = QStringLiteral("没有可派工的维修单：店内维修的单据估价后才列在这里，请先在“维修估价”中估价，再查询！");
    // the order is still to be estimated: the list shows nothing
    ts->exec("update Wxjl set Wxjl_Khwxzt = 0 where Wxjl_ID = 'WX3'");
    // Does not use open(), because that helper runs the query at once and the first click on the
    // add button has to come before it.
    auto* b = main->F_Wxgl1->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton6"));
    ASSERT_TRUE(b);
    b->click();
    auto* w = qobject_cast<TF_Wx_Pg*>(U_Public::FindFormWidget(QStringLiteral("F_Wx_Pg")));
    ASSERT_TRUE(w);
    // before any query, and after one that lists nothing
    w->SpeedButton_Add->click();
    w->BitBtn1->click();
    EXPECT_EQ(shelltest::shownRows(*w->DBGridEh1), 0);
    w->SpeedButton_Add->click();
    EXPECT_EQ(boxes.texts(), (QStringList{why, why}));
    // the change and the cancel of an empty list stay silent
    boxes.clear();
    // With no current row these two have nothing to act on, and they return without a box.
    w->SpeedButton_Edit->click();
    w->SpeedButton_Cancel->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(issued(), 0);
}

// The list still shows the order as dispatched while the database has it completed, so it is the
// server that has to refuse. Nothing may be half undone: state, technician, issue and stock all
// stay.
TEST_P(Dispatch, ARefusedUndoLeavesTheOrderDispatched)
{
    TF_Wx_Pg* w = open();
    ASSERT_TRUE(w);
    // dispatched on this list, then completed elsewhere before the cancel
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_PgAdd*>(d0);
        if (!d) return false;
        d->AdvComboBox_Pgyg->setCurrentText("王五");
        ModalScript::click(d->Button1);
        return true;
    });
    w->SpeedButton_Add->click();
    ASSERT_EQ(stateOf("WX3"), 5);
    // Changed behind the list's back and not queried again, so the cancel is let through by the
    // list and reaches the server.
    ts->exec("update Wxjl set Wxjl_Khwxzt = 6 where Wxjl_ID = 'WX3'");
    boxes.answerYes();
    w->SpeedButton_Cancel->click();
    // The first box is the question, the second the server's refusal.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts().at(1).startsWith("服务器返回提示：")) << boxes.texts().at(1).toStdString();
    EXPECT_EQ(stateOf("WX3"), 6);
    EXPECT_EQ(col("WX3", "Wxjl_Pg_Yg"), "王五");
    EXPECT_EQ(issued(), 2);
    EXPECT_DOUBLE_EQ(stock("P1"), 3);
}

// A dispatch is two writes, first the parts issue and then the technician's columns. If the second
// fails, the dialog has to remember that the first is done, or a retry would take the parts from
// stock twice.
TEST_P(Dispatch, AFailedColumnWriteIsRetriedWithoutASecondIssue)
{
    // the dispatch columns cannot be written for a while
    if (GetParam() == "sqlite") {
        // Blocks just the write that sets this technician. The issue itself moves the order's
        // state and must still go through, or the test would not reach the gap between the two
        // writes.
        ts->exec("create trigger tp_block before update of Wxjl_Pg_Yg on Wxjl when new.Wxjl_Pg_Yg = '王五' "
                 "begin select raise(abort, 'blocked'); end");
    } else {
        // The same block for the other engine, which needs a function for its trigger. This
        // trigger fires on each update of the table, so the condition on the technician lets the
        // state change pass.
        ts->exec("create function tp_block() returns trigger language plpgsql as $$ begin if new.wxjl_pg_yg = '王五' then "
                 "raise exception 'blocked'; end if; return new; end $$");
        ts->exec("create trigger tp_block before update on wxjl for each row execute function tp_block()");
    }
    TF_Wx_Pg* w = open();
    ASSERT_TRUE(w);
    // Starts at -1, a value that neither the count nor the state takes, so a script that never ran
    // cannot pass the checks below.
    int afterFirst = -1, stateAfterFirst = -1;
    bool openAfterFirst = false;
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_PgAdd*>(d0);
        if (!d) return false;
        d->AdvComboBox_Pgyg->setCurrentText("王五");
        // The issue is made and the column write fails, so the save reports false and the dialog
        // stays open for another try.
        EXPECT_FALSE(d->save());
        openAfterFirst = d->isVisible();
        afterFirst = issued();
        stateAfterFirst = stateOf("WX3");
        EXPECT_TRUE(d->issued());
        // The block is lifted before the retry. The two engines differ in the statement: one of
        // them has to name the table.
        if (GetParam() == "sqlite") ts->exec("drop trigger tp_block");
        else ts->exec("drop trigger tp_block on wxjl");
        // Retries with the same dialog, which knows from issued() that only the columns are left
        // to write.
        ModalScript::click(d->Button1);
        return true;
    });
    w->SpeedButton_Add->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_TRUE(openAfterFirst);
    EXPECT_EQ(afterFirst, 2);
    EXPECT_EQ(stateAfterFirst, 5) << "the server moved it with the issue";
    // One box in all, from the failed first try; the retry went through without any.
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(issued(), 2) << "no second issue";
    EXPECT_DOUBLE_EQ(stock("P1"), 3);
    EXPECT_EQ(col("WX3", "Wxjl_Pg_Yg"), "王五");
    EXPECT_EQ(w->CDS_Wx->FieldByName("Wxjl_Khwxztsm").AsString(), "已派工");
}

// With no part lines there is nothing to issue, yet the order still has to reach state 5.
TEST_P(Dispatch, AnOrderWithOnlyItemsIsDispatchedWithAnEmptyPacket)
{
    ts->exec("delete from Wxxmjl where Wxjl_ID = 'WX3' and Wxjl_zt = 1");
    TF_Wx_Pg* w = open();
    ASSERT_TRUE(w);
    // Starts with a text that is no warehouse, so the empty value checked later must have come
    // from the packet.
    QString warehouse = "x";
    ModalScript script;
    script.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_PgAdd*>(d0);
        if (!d) return false;
        EXPECT_EQ(d->Cds_Pj->RecordCount(), 0);
        tp::ClientDataSet h(QStringLiteral("h"));
        h.setData(d->headerPacket());
        warehouse = h.FieldByName("ckmc").AsString();
        d->AdvComboBox_Pgyg->setCurrentText("李四");
        ModalScript::click(d->Button1);
        return true;
    });
    // The order is only estimated, so the double click opens the dispatch here.
    emit w->DBGridEh1->doubleClicked(w->DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(warehouse, "");
    EXPECT_EQ(stateOf("WX3"), 5);
    EXPECT_EQ(issued(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

// Watches the cursor at two points, when the answer to an issue arrives and when a box is shown,
// through refused and accepted runs of both issue and undo.
TEST_P(Dispatch, TheIssueAndItsUndoRunWithTheNormalCursor)
{
    TF_Wx_Pg* w = open();
    ASSERT_TRUE(w);
    // whether a busy cursor stood while the issue's answer came in, and while each box was shown
    QList<bool> busyAtAnswer;
    QStringList busyBoxes;
    // Notes one entry for each answer to an issue. The probe is static and refers to a local list,
    // so it is cleared at the end of the test.
    tp::doc::PostingRoad::answerProbe = [&](const QString&) { busyAtAnswer << (QGuiApplication::overrideCursor() != nullptr); };
    // Despite its name this holds the handler that was there before. It is declared first so that
    // the new handler can capture it by reference and pass each request on; the boxes are thus
    // still answered and recorded as usual.
    tp::Msg::Handler recorder;
    recorder = tp::Msg::setHandler([&](const tp::Msg::Request& r) {
        if (QGuiApplication::overrideCursor()) busyBoxes << r.text;
        return recorder(r);
    });
    // Runs one complete dispatch of the current order and checks that the dialog opens without a
    // busy cursor.
    auto dispatchAs = [&](const char* technician) {
        ModalScript script;
        script.then([&](QWidget* d0) {
            auto* d = qobject_cast<TF_Wx_PgAdd*>(d0);
            if (!d) return false;
            d->AdvComboBox_Pgyg->setCurrentText(QString::fromUtf8(technician));
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the dialog opens with the normal cursor";
            ModalScript::click(d->Button1);
            return true;
        });
        w->SpeedButton_Add->click();
        EXPECT_EQ(script.remaining(), 0);
    };

    // refused: the order was dispatched elsewhere meanwhile; the refusal is shown with the normal cursor
    ts->exec("update Wxjl set Wxjl_Khwxzt = 5 where Wxjl_ID = 'WX3'");
    // The list still has the order as estimated, so the dialog opens, and the refusal comes from
    // the server when saving.
    ModalScript refused;
    refused.then([&](QWidget* d0) {
        auto* d = qobject_cast<TF_Wx_PgAdd*>(d0);
        if (!d) return false;
        d->AdvComboBox_Pgyg->setCurrentText("王五");
        EXPECT_FALSE(d->save());
        // The parts were not issued, so leaving the dialog asks first; the answer has to be ready
        // before the click on the exit button.
        boxes.answerYes(); // the parts not issued are given up
        ModalScript::click(d->Button2);
        return true;
    });
    w->SpeedButton_Add->click();
    EXPECT_EQ(refused.remaining(), 0);
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts().at(0).startsWith("服务器返回提示：")) << boxes.texts().at(0).toStdString();
    EXPECT_EQ(boxes.texts().at(1), "有配件正在派工是否确认要退出?");
    EXPECT_EQ(issued(), 0);
    // Puts the order back to estimated and queries again, so that the next dispatch starts from
    // matching data.
    ts->exec("update Wxjl set Wxjl_Khwxzt = 4 where Wxjl_ID = 'WX3'");
    w->BitBtn1->click();
    boxes.clear();

    dispatchAs("王五");
    EXPECT_EQ(issued(), 2);
    // One entry for the refused issue and one for the accepted. An empty list would mean that the
    // probe was not reached.
    EXPECT_EQ(busyAtAnswer, (QList<bool>{false, false})) << "the refused and the accepted issue";

    // a refused undo, then one that goes through
    ts->exec("update Wxjl set Wxjl_Khwxzt = 6 where Wxjl_ID = 'WX3'");
    // The list still shows the order as dispatched, so the question comes first and the server's
    // refusal second.
    boxes.answerYes();
    w->SpeedButton_Cancel->click();
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts().at(1).startsWith("服务器返回提示：")) << boxes.texts().at(1).toStdString();
    // Back to dispatched and queried again; this time the undo is accepted, the issue disappears
    // and the order returns to state 4.
    ts->exec("update Wxjl set Wxjl_Khwxzt = 5 where Wxjl_ID = 'WX3'");
    w->BitBtn1->click();
    boxes.answerYes();
    w->SpeedButton_Cancel->click();
    EXPECT_EQ(issued(), 0);
    EXPECT_EQ(stateOf("WX3"), 4);
    // Lists the text of each box that was shown under a busy cursor, so a failure names the box.
    EXPECT_TRUE(busyBoxes.isEmpty()) << busyBoxes.join('|').toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Puts the earlier handler back, because the one set here refers to locals that end with this
    // test.
    tp::Msg::setHandler(recorder);
    tp::doc::PostingRoad::answerProbe = nullptr;
}

// Runs the tests on each engine of the test kit; GetParam gives the engine's name, by which the
// trigger test picks its statements.
INSTANTIATE_TEST_SUITE_P(Engines, Dispatch, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

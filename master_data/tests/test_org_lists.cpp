// Warehouses, branches, settlement methods and operators against a server in the test process:
// the session's warehouses, the head-office rules, deletions refused while the record is named
// elsewhere, and operators' passwords, checks and rights.
#include "master_test_support.h"

#include "F_Chain.h"
#include "F_Set_Settlement.h"
#include "F_Set_Use.h"
#include "F_Set_WareHouse.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_Main.h"
#include "protocol/PasswordHash.h"
#include "server_access/ClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

using namespace U_Public;
using shelltest::ModalScript;

namespace {

// Fixture for the list and dialog tests, run once per engine. A test drives the forms through
// their buttons and keys, then compares three places: the form's data set, the session's globals
// and the tables behind ts. Modal dialogs block the code that opens them, so they are filled in
// through withDialog. The derived fixtures add warehouses in seed(); the tests on this one insert
// the rows they need.
class OrgLists : public mdtest::ServerForm {
protected:
    // Runs one modal dialog of type D through `act` (which ends it) while `open` runs.
    template <class D>
    void withDialog(const std::function<void()>& open, const std::function<void(D*)>& act)
    {
        // The script has to be in place before open() runs, because open() does not return until
        // the dialog is closed. The callback runs inside that wait, so an act that leaves the
        // dialog open would hang the test.
        ModalScript script;
        // Without this flag a button that opens nothing would pass unnoticed, since the
        // expectations inside act would never run.
        bool seen = false;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<D*>(w);
            // A widget of another type is turned down here, so act never receives a null pointer
            // and seen stays false.
            if (!d) return false;
            seen = true;
            act(d);
            return true;
        });
        open();
        EXPECT_TRUE(seen) << D::staticMetaObject.className();
    }
    // Reads one field over all rows by row number, for checks on what a list holds whatever its
    // current record is.
    QStringList column(tp::ClientDataSet& ds, const char* f)
    {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r) out << ds.cellAt(r, ds.FieldIndex(f)).toString();
        return out;
    }
};
// The TEST_P cases may follow this line: gtest pairs them with the engines when the program
// starts, not at this point in the file.
INSTANTIATE_TEST_SUITE_P(Engines, OrgLists, ::testing::ValuesIn(testkit::testEngines()));

// ---- warehouses ---------------------------------------------------------------------------------

// Admin works in 甲仓; 丙仓 is not his.
class WarehouseLists : public OrgLists {
protected:
    // The base rows go in first, then two warehouses of which admin is linked to one. The test's
    // first assertion relies on this: the session starts with 甲仓 alone.
    void seed() override
    {
        OrgLists::seed();
        ts->exec("insert into WareBasic (W_Name) values ('甲仓'), ('丙仓')");
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '甲仓')");
    }
};
// Cases belong to the fixture named in their TEST_P, so a derived fixture needs its own
// instantiation, and the OrgLists cases are not repeated with these warehouses.
INSTANTIATE_TEST_SUITE_P(Engines, WarehouseLists, ::testing::ValuesIn(testkit::testEngines()));

// Goes through the add and rename dialog directly first, then through the list form's buttons,
// comparing Ware_Name with the table as it goes.
TEST_P(WarehouseLists, WarehousesKeepTheSessionsWarehousesInStep)
{
    tp::MessageRecorder rec;
    ASSERT_EQ(Ware_Name, QStringList{"甲仓"});
    // Builds a fresh dialog for each call: zt 1 adds, 2 renames the warehouse given as old. The
    // dialog is never shown, so the click runs straight through without a modal wait. A new
    // QDialog's result is Rejected, so a refused save returns false.
    auto save = [&](int zt, const QString& name, const QString& old = QString()) {
        TF_Set_Ware_Add d;
        d.T_ZT = zt;
        d.Ware_Name_Old = old;
        d.AdvEdit1->setText(name);
        d.BitBtn1->click();
        return d.result() == QDialog::Accepted;
    };
    EXPECT_FALSE(save(1, "   "));
    EXPECT_EQ(rec.texts(), QStringList{"仓库名称不能为空！"});
    // The name is stored without its outer spaces: " 一号仓 " reaches the session as 一号仓, added at
    // the end.
    EXPECT_TRUE(save(1, " 一号仓 "));
    EXPECT_EQ(Ware_Name, (QStringList{"甲仓", "一号仓"}));
    EXPECT_TRUE(save(2, "一号仓", "一号仓")); // the same name: the call goes, the session stays
    EXPECT_EQ(Ware_Name, (QStringList{"甲仓", "一号仓"}));
    // A rename takes the old name's place in the session's list and adds no second entry.
    EXPECT_TRUE(save(2, "二号仓", "一号仓"));
    EXPECT_EQ(Ware_Name, (QStringList{"甲仓", "二号仓"}));
    EXPECT_TRUE(save(2, "丁仓", "丙仓")); // not the operator's
    EXPECT_EQ(Ware_Name, (QStringList{"甲仓", "二号仓"}));
    // Both renames reached the table, including 丙仓 to 丁仓, which the session's list rightly ignored
    // because that warehouse is not among its own.
    EXPECT_EQ(number("select count(*) from WareBasic where W_Name in ('二号仓','丁仓')"), 2);

    TF_Set_WareHouse list;
    // The buttons act on the current record, so a failed Locate has to stop the test before the
    // delete button hits another warehouse.
    ASSERT_TRUE(list.CDS_Ware->Locate("W_Name", "二号仓"));
    const int rows = list.CDS_Ware->RecordCount();
    list.BitBtn3->click();
    EXPECT_EQ(list.CDS_Ware->RecordCount(), rows - 1);
    EXPECT_EQ(Ware_Name, QStringList{"甲仓"});
    EXPECT_EQ(number("select count(*) from WareBasic where W_Name='二号仓'"), 0);
    // added and renamed rows show without a reload
    withDialog<TF_Set_Ware_Add>([&] { list.BitBtn1->click(); }, [](TF_Set_Ware_Add* d) {
        d->AdvEdit1->setText("三号仓");
        ModalScript::click(d->BitBtn1);
    });
    // One row was deleted and one added since rows was taken, so the count is back where it began:
    // n, n - 1, n.
    EXPECT_EQ(list.CDS_Ware->RecordCount(), rows);
    // The added row is also the current one, which is why the edit button below opens on 三号仓
    // without another Locate.
    EXPECT_EQ(list.CDS_Ware->FieldByName("W_Name").AsString(), QString("三号仓"));
    withDialog<TF_Set_Ware_Add>([&] { list.BitBtn2->click(); }, [](TF_Set_Ware_Add* d) {
        EXPECT_EQ(d->AdvEdit1->text(), QString("三号仓"));
        d->AdvEdit1->setText("四号仓");
        ModalScript::click(d->BitBtn1);
    });
    EXPECT_EQ(list.CDS_Ware->FieldByName("W_Name").AsString(), QString("四号仓"));
    EXPECT_EQ(Ware_Name, (QStringList{"甲仓", "四号仓"}));
}

// ---- branches -----------------------------------------------------------------------------------

TEST_P(OrgLists, BranchesHeadOfficeRulesAndDeletionWhileNamed)
{
    tp::MessageRecorder rec;
    {
        TF_ChainAdd d;
        EXPECT_FALSE(d.CheckBox3->isHidden());
        d.CheckBox3->setChecked(true);
        d.AdvEdit1->setText("02");
        d.AdvEdit2->setText("东门店");
        d.AdvEdit3->setText("0755");
        // With CheckBox3 ticked a successful save does not accept the dialog, so the same object
        // can be used for the next branch.
        d.Save();
        // kept open for the next branch, emptied
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.AdvEdit1->text().isEmpty() && d.AdvEdit2->text().isEmpty() && d.AdvEdit3->text().isEmpty());
        d.AdvEdit1->setText("03");
        d.Save();
        // The recorder has been running since the start, so a single message also shows that
        // saving 02 raised none.
        EXPECT_EQ(rec.texts(), QStringList{"分店名称不能为空，请重新输入！"});
    }
    EXPECT_EQ(text("select Chain_Tel from Chain where Chain_ID='02'"), QString("0755"));

    TF_Chain list;
    ASSERT_TRUE(list.CDS_Chain->Locate("Chain_ID", "01"));
    rec.clear();
    // The refusal is the sole message: branch 01 is turned down before the question that other
    // branches get.
    list.BitBtn3->click();
    EXPECT_EQ(rec.texts(), QStringList{"该分店为系统默认不能被删除！"});
    // the head office may be renamed but not stopped
    rec.clear();
    // One dialog makes two attempts. The first, with the stop box ticked, is refused and leaves
    // the dialog open; the second clears the box and saves the new name. Code 01 stays locked
    // throughout.
    withDialog<TF_ChainAdd>([&] { list.BitBtn2->click(); }, [](TF_ChainAdd* d) {
        EXPECT_FALSE(d->AdvEdit1->isEnabled());
        EXPECT_TRUE(d->CheckBox3->isHidden());
        EXPECT_EQ(d->windowTitle(), QString("修改分店"));
        d->AdvEdit2->setText("总店(新)");
        d->CheckBox1->setChecked(true);
        d->Save();
        EXPECT_NE(d->result(), QDialog::Accepted);
        d->CheckBox1->setChecked(false);
        ModalScript::click(d->BitBtn1);
    });
    EXPECT_EQ(rec.texts(), QStringList{"总店不能停止使用！"});
    EXPECT_EQ(text("select Chain_Name from Chain where Chain_ID='01'"), QString("总店(新)"));
    // The list still stands on the edited branch after the save.
    EXPECT_EQ(list.CDS_Chain->FieldByName("Chain_ID").AsString(), QString("01"));

    // named by an operator, an employee, a document or a money record: kept
    const QStringList uses{
        "insert into Users (id, U_Name, U_Pass, Chain_ID) values ('09','li','x','02')",
        "insert into PersonnelBasic (Personnel_id, Personnel_Name, Chain_Name) values ('E9','赵六','东门店')",
        "insert into StockChange (Chain_ID) values ('02')",
        "insert into Fy_Sr_jl (Chain_name) values ('东门店')",
    };
    // Matched to uses by index, so the two lists must stay in the same order and length. Each
    // record is removed before the next goes in, so a refusal can come from one kind of use alone.
    // The operator and the document name the branch by its code 02, the employee and the money
    // record by its name 东门店, so the check has to look for both.
    const QStringList undo{"delete from Users where id='09'", "delete from PersonnelBasic where Personnel_id='E9'",
                           "delete from StockChange where Chain_ID='02'", "delete from Fy_Sr_jl"};
    list.Query();
    for (int i = 0; i < uses.size(); ++i) {
        ts->exec(uses[i]);
        ASSERT_TRUE(list.CDS_Chain->Locate("Chain_ID", "02"));
        rec.clear();
        // The yes is queued before the click because the question is asked while the click runs.
        rec.answerYes();
        list.BitBtn3->click();
        // Message 0 is the question and message 1 the refusal, so the search for uses follows the
        // answer. value(1) gives an empty string when there is no second message, which fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(rec.texts().value(1), QString("该分店已经在使用不能被删除！")) << uses[i].toStdString();
        ts->exec(undo[i]);
    }
    rec.clear();
    // The list still stands on 02, now named nowhere. No keeps the row and yes removes it, which
    // shows that the refusals above came from the inserted records.
    rec.answerNo();
    list.BitBtn3->click();
    EXPECT_EQ(number("select count(*) from Chain where Chain_ID='02'"), 1);
    rec.answerYes();
    list.BitBtn3->click();
    EXPECT_EQ(number("select count(*) from Chain where Chain_ID='02'"), 0);
    EXPECT_FALSE(list.CDS_Chain->Locate("Chain_ID", "02"));

    // a stopped branch leaves the list unless "显示禁用分店" is ticked
    ts->exec("insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('05','停用店',1)");
    // The stopped branch was written straight to the table, so the list has to be queried again
    // before its absence means anything.
    list.Query();
    EXPECT_FALSE(column(*list.CDS_Chain, "Chain_ID").contains("05"));
    // No Query() follows: ticking the box is itself enough to bring the stopped branch in.
    list.CheckBox1->click();
    EXPECT_TRUE(column(*list.CDS_Chain, "Chain_ID").contains("05"));
}

// ---- settlement methods -------------------------------------------------------------------------

TEST_P(OrgLists, SettlementMethodsInUseKeepTheirBalanceAndCannotBeDeleted)
{
    tp::MessageRecorder rec;
    {
        TF_Set_SettlementAdd d;
        d.T_ZT = 1;
        d.AdvEdit1->setText("  ");
        // A name of spaces counts as empty. The refused dialog stays usable, and the same object
        // is then filled in and accepted.
        d.Save();
        EXPECT_EQ(rec.texts(), QStringList{"付款方式不能为空！"});
        d.AdvEdit1->setText("工行卡");
        d.AdvEdit2->setValue(1200);
        d.CheckBox2->setChecked(true);
        d.Save();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    const tp::DataPacket s = ts->query("select * from Settlement where Settlement='工行卡'");
    EXPECT_DOUBLE_EQ(s.value(0, "S_Money").value<tp::Currency>().toDouble(), 1200);
    // One box was ticked, so one flag true and the other false would expose the two being swapped
    // on the way to the table.
    EXPECT_TRUE(s.value(0, "xsqk").toBool());
    EXPECT_FALSE(s.value(0, "jhqk").toBool());

    TF_Set_Settlement list;
    ASSERT_TRUE(list.CDS_Settlement->Locate("Settlement", "工行卡"));
    // unused: the balance may change; a rename shows at once, sent with the old name
    withDialog<TF_Set_SettlementAdd>([&] { list.BitBtn2->click(); }, [](TF_Set_SettlementAdd* d) {
        EXPECT_TRUE(d->AdvEdit2->isEnabled());
        // The old name travels with the dialog because the name is what identifies a method: after
        // the box is changed to 工商银行, the row to update can still be found as 工行卡.
        EXPECT_EQ(d->Old_Settlement, QString("工行卡"));
        EXPECT_TRUE(d->CheckBox2->isChecked());
        d->AdvEdit1->setText("工商银行");
        ModalScript::click(d->BitBtn1);
    });
    EXPECT_EQ(list.CDS_Settlement->FieldByName("Settlement").AsString(), QString("工商银行"));
    EXPECT_EQ(number("select count(*) from Settlement where Settlement='工商银行'"), 1);

    const QStringList uses{"insert into StockChange (Settlement) values ('工商银行')",
                           "insert into KhFk (Settlement) values ('工商银行')",
                           "insert into Fy_Sr_jl (Settlement) values ('工商银行')"};
    // Empties the whole tables, in the order of uses, so that each pass starts with the method
    // unused.
    const QStringList undo{"delete from StockChange", "delete from KhFk", "delete from Fy_Sr_jl"};
    // Each pass checks both effects of one kind of use: the edit dialog locks the balance, and
    // deletion is refused after the question. The dialog is left through BitBtn2 so that nothing
    // is saved.
    for (int i = 0; i < uses.size(); ++i) {
        ts->exec(uses[i]);
        withDialog<TF_Set_SettlementAdd>([&] { list.BitBtn2->click(); }, [&](TF_Set_SettlementAdd* d) {
            EXPECT_FALSE(d->AdvEdit2->isEnabled()) << uses[i].toStdString();
            ModalScript::click(d->BitBtn2);
        });
        // Cleared after the dialog, so that positions 0 and 1 below count from the delete click.
        rec.clear();
        rec.answerYes();
        list.BitBtn3->click();
        EXPECT_EQ(rec.texts().value(1), QString("该付款方式已经在使用，不能删除！")) << uses[i].toStdString();
        ts->exec(undo[i]);
    }
    rec.clear();
    // With the last use removed the same steps now delete the method, from the table and from the
    // list.
    rec.answerYes();
    list.BitBtn3->click();
    EXPECT_EQ(number("select count(*) from Settlement where Settlement='工商银行'"), 0);
    EXPECT_FALSE(list.CDS_Settlement->Locate("Settlement", "工商银行"));
}

// ---- the three lists' keys ------------------------------------------------------------------------

TEST_P(OrgLists, ListKeysRunTheirCommands)
{
    ts->exec("insert into WareBasic (W_Name) values ('丙仓')");
    tp::MessageRecorder rec;
    {
        TF_Set_WareHouse list;
        EXPECT_EQ(list.StatusBar1->text(), QString("  F2-添加仓库 F3-修改仓库 F4-删除仓库 Esc-退出"));
        ASSERT_TRUE(list.CDS_Ware->Locate("W_Name", "丙仓"));
        QTest::keyClick(&list, Qt::Key_F4);
        EXPECT_EQ(number("select count(*) from WareBasic where W_Name='丙仓'"), 0);
        // The key press opens a modal dialog and so returns only once that is closed, which is why
        // it is passed to withDialog like a button click.
        withDialog<TF_Set_Ware_Add>([&] { QTest::keyClick(&list, Qt::Key_F2); }, [](TF_Set_Ware_Add* d) {
            EXPECT_TRUE(d->AdvEdit1->text().isEmpty());
            ModalScript::click(d->BitBtn2);
        });
    }
    {
        TF_Set_Settlement list;
        EXPECT_EQ(list.StatusBar1->text(), QString("  F2-添加 F3-修改 F4-删除 Esc-退出"));
        ASSERT_TRUE(list.CDS_Settlement->Locate("Settlement", "现金"));
        // No is answered so that 现金 survives for the F3 step that follows.
        rec.answerNo();
        QTest::keyClick(&list, Qt::Key_F4);
        // The recorder was not cleared after the warehouse part, so finding this question at
        // position 0 shows that F4 and F2 there raised no message.
        EXPECT_EQ(rec.texts().value(0), QString("是否要删除该付款方式吗?"));
        withDialog<TF_Set_SettlementAdd>([&] { QTest::keyClick(&list, Qt::Key_F3); }, [](TF_Set_SettlementAdd* d) {
            EXPECT_EQ(d->AdvEdit1->text(), QString("现金"));
            ModalScript::click(d->BitBtn2);
        });
    }
    {
        TF_Chain list;
        EXPECT_EQ(list.StatusBar1->text(), QString("  F2-添加分店 F3-修改分店 F4-删除分店 F5-导出分店 F6-打印 Esc-退出"));
        ASSERT_TRUE(list.CDS_Chain->Locate("Chain_ID", "01"));
        rec.clear();
        QTest::keyClick(&list, Qt::Key_F4);
        EXPECT_EQ(rec.texts(), QStringList{"该分店为系统默认不能被删除！"});
        // A new dialog's result is already Rejected, so the result alone would prove nothing.
        // Showing the form first makes its disappearance the real evidence that Escape closed it.
        list.show();
        QTest::keyClick(&list, Qt::Key_Escape);
        EXPECT_EQ(list.result(), QDialog::Rejected);
        EXPECT_FALSE(list.isVisible());
    }
}

// ---- operators ----------------------------------------------------------------------------------

TEST_P(OrgLists, OperatorChecksInOrder)
{
    ts->exec("insert into WareBasic (W_Name) values ('一号仓')");
    tp::MessageRecorder rec;
    // Built after the warehouse is inserted, so that its list can offer 一号仓 to be ticked at the
    // end.
    TF_Set_UseAdd d;
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_EQ(d.ComboBox1->currentText(), text("select Chain_Name from Chain where Chain_ID='01'"));
    struct Step {
        std::function<void()> change;
        const char* message;
    };
    // The steps build on each other in one dialog: each puts right what the message before it
    // complained of and leaves the next fault standing. Their order is the order of the checks, so
    // a step cannot be moved or dropped alone. "pw " against "pw" also shows that a trailing space
    // counts in a password.
    const Step steps[] = {
        {[&] { d.AdvEdit1->setText("  "); }, "操作员名称不能为空！"},
        {[&] { d.AdvEdit1->setText("zhao"), d.AdvEdit2->setText("pw "), d.AdvEdit3->setText("pw"); }, "两次输入的密码不相同，请重新输入！"},
        {[&] { d.AdvEdit3->setText("pw "), d.ComboBox1->setCurrentIndex(-1); }, "请选择所属分店！"},
        {[&] { d.ComboBox1->setCurrentIndex(0), d.CheckBox1->setChecked(false); }, "请选择操作权限！"},
        {[&] { d.CheckBox4->setChecked(true); }, "请选择可操作的仓库！"},
    };
    for (const Step& s : steps) {
        rec.clear();
        s.change();
        d.BitBtn1->click();
        // Exactly one message per click: the checks stop at the first fault, even where later ones
        // are still present.
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(s.message)});
    }
    rec.clear();
    d.tickWarehouse("一号仓");
    d.BitBtn1->click();
    EXPECT_EQ(d.result(), QDialog::Accepted) << rec.texts().join('|').toStdString();
    const tp::DataPacket u = ts->queryDirect("select * from Users where U_Name='zhao'");
    // CheckBox4 was ticked and CheckBox1 cleared in the fourth step, which is what these two
    // columns show.
    EXPECT_TRUE(u.value(0, "U_Mobile").toBool());
    EXPECT_FALSE(u.value(0, "U_Ht").toBool());
    // The stored value is checked through verify, not compared as text, and with the trailing
    // space, so trimming the password before it is hashed would fail here.
    EXPECT_TRUE(tp::PasswordHash::verify("pw ", u.value(0, "U_Pass").toString()));
    EXPECT_EQ(number("select count(*) from U_Ware where U_Name='zhao' and w_name='一号仓'"), 1);
}

TEST_P(OrgLists, TheOperatorDialogListsTheWarehousesInTwoColumns)
{
    ts->exec("insert into WareBasic (W_Name) values ('一号仓'), ('二号仓'), ('三号仓')");
    TF_Set_Use list;
    // Positions are copied out while the dialog is open, because the dialog and its items cannot
    // be counted on once withDialog returns.
    QList<QRect> cells;
    int shownWidth = 0;
    withDialog<TF_Set_UseAdd>([&] { list.BitBtn1->click(); }, [&](TF_Set_UseAdd* d) {
        QTest::qWait(50); // the list lays its items out after it is shown
        QListWidget* w = d->CheckListBox1;
        shownWidth = w->viewport()->width();
        for (int i = 0; i < w->count(); ++i) cells << w->visualItemRect(w->item(i));
        // a click on a name ticks its warehouse, a second one clears it; a click on the box ticks it once
        const QRect first = w->visualItemRect(w->item(0));
        // A point four pixels in from the right edge of the cell, well away from the tick box on
        // the left.
        const QPoint name(first.right() - 4, first.center().y());
        QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, name);
        EXPECT_EQ(d->tickedWarehouses(), QStringList{"一号仓"});
        QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, name);
        EXPECT_TRUE(d->tickedWarehouses().isEmpty());
        // The box has no widget of its own, so its place is asked of the style, with the item's
        // rectangle and the features that make it draw a box and a text.
        QStyleOptionViewItem opt;
        opt.initFrom(w);
        opt.rect = w->visualItemRect(w->item(1));
        opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        const QRect box = w->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w);
        // The view toggles an item by itself when its box is clicked. If the handling of clicks on
        // names toggled it as well, the two would cancel out and the warehouse would end up
        // unticked.
        QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, box.center());
        EXPECT_EQ(d->tickedWarehouses(), QStringList{"二号仓"});
        ModalScript::click(d->BitBtn2);
    });
    // Must stop the test on a wrong count, because the lines below index the cells directly.
    ASSERT_EQ(cells.size(), 3);
    // 一号仓 | 二号仓 on the first line, 三号仓 under 一号仓, all inside the list
    EXPECT_EQ(cells[0].y(), cells[1].y());
    EXPECT_GT(cells[1].x(), cells[0].x());
    EXPECT_EQ(cells[2].x(), cells[0].x());
    EXPECT_GT(cells[2].y(), cells[0].y());
    EXPECT_LE(cells[1].right(), shownWidth);
    // The second column has to start at least a third of the way across: with a width of 300, at
    // 100 or more. Two narrow cells packed against the left edge would fail.
    EXPECT_GE(cells[1].x(), shownWidth / 3);
}

// Warehouses 一号仓 (admin's) and 二号仓.
class OperatorLists : public OrgLists {
protected:
    // admin gets one of the two warehouses, so that a session wrongly taking over another
    // operator's warehouses can be told from its own.
    void seed() override
    {
        OrgLists::seed();
        ts->exec("insert into WareBasic (W_Name) values ('一号仓'), ('二号仓')");
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '一号仓')");
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, OperatorLists, ::testing::ValuesIn(testkit::testEngines()));

// Follows one operator, zhang, from creation through edits, a password change and a rename to
// deletion, with a single list form open while the session passes from admin to zhang and back.
TEST_P(OperatorLists, OperatorEditsKeepOrReplaceThePasswordAndFollowTheSession)
{
    tp::MessageRecorder rec;
    // Asks the server itself whether a name and password are accepted, with 0 meaning yes. The
    // message and the returned row are not needed.
    auto logsIn = [&](const QString& name, const QString& pw) {
        QString msg;
        tp::OleVariant row;
        return _Server->Yz_use(Client_Database, name, pw, msg, row) == 0;
    };
    TF_Set_Use list;
    // a new operator: the list goes to it by name
    withDialog<TF_Set_UseAdd>([&] { list.BitBtn1->click(); }, [](TF_Set_UseAdd* d) {
        d->AdvEdit1->setText("zhang");
        d->AdvEdit2->setText("old");
        d->AdvEdit3->setText("old");
        d->CheckBox1->setChecked(true); // a back-office operator
        d->tickWarehouse("一号仓");
        ModalScript::click(d->BitBtn1);
    });
    EXPECT_EQ(list.CDS_User->FieldByName("U_Name").AsString(), QString("zhang"));
    EXPECT_EQ(list.CDS_User->FindField("U_Pass").isValid(), false); // the list never reads passwords
    // Kept to show that the edit below changes this record and does not replace it with a new one.
    const QString id = list.CDS_User->FieldByName("id").AsString();

    // changed without a password: the old one still logs in
    withDialog<TF_Set_UseAdd>([&] { list.BitBtn2->click(); }, [](TF_Set_UseAdd* d) {
        EXPECT_EQ(d->windowTitle(), QString("修改操作员"));
        EXPECT_TRUE(d->AdvEdit2->text().isEmpty());
        EXPECT_TRUE(d->AdvEdit3->text().isEmpty());
        EXPECT_EQ(d->tickedWarehouses(), QStringList{"一号仓"});
        d->tickWarehouse("二号仓");
        ModalScript::click(d->BitBtn1);
    });
    EXPECT_TRUE(logsIn("zhang", "old"));
    // The edit replaces the operator's warehouses: one was stored and two are ticked. Adding the
    // ticked ones to those already there would give three rows.
    EXPECT_EQ(number("select count(*) from U_Ware where U_Name='zhang'"), 2);
    EXPECT_EQ(list.CDS_User->FieldByName("id").AsString(), id);
    // with a password: the new one
    withDialog<TF_Set_UseAdd>([&] { list.BitBtn2->click(); }, [](TF_Set_UseAdd* d) {
        d->AdvEdit2->setText("new");
        d->AdvEdit3->setText("new");
        ModalScript::click(d->BitBtn1);
    });
    EXPECT_TRUE(logsIn("zhang", "new"));
    // The new password working is not enough; the old one must have stopped working too.
    EXPECT_FALSE(logsIn("zhang", "old"));

    // zhang edits itself: renamed, its warehouses and status pane follow at once
    TForm1& form = *main;
    ts->exec("update Users set U_Setup = '" + refusing({}) + "' where U_Name = 'zhang'"); // granted the settings group meanwhile
    handOverTo("zhang", "new");
    // Compared as sets, because the order of the warehouses does not matter here.
    ASSERT_EQ(QSet<QString>(Ware_Name.begin(), Ware_Name.end()), (QSet<QString>{"一号仓", "二号仓"}));
    withDialog<TF_Set_UseAdd>([&] { list.BitBtn2->click(); }, [](TF_Set_UseAdd* d) {
        d->AdvEdit1->setText("zhang2");
        for (int i = 0; i < d->CheckListBox1->count(); ++i)
            if (d->CheckListBox1->item(i)->text() == "一号仓") d->CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
        ModalScript::click(d->BitBtn1);
    });
    EXPECT_EQ(U_Name, QString("zhang2"));
    EXPECT_EQ(Ware_Name, QStringList{"二号仓"});
    EXPECT_EQ(form.RzStatusPane1->text(), QString("当前操作员：zhang2"));
    // another operator's edit leaves the session alone
    handOverTo("admin", QString());
    ASSERT_EQ(Ware_Name, QStringList{"一号仓"});
    // Saves zhang2 unchanged while admin is logged in. zhang2 has 二号仓 and admin 一号仓, so a session
    // that followed the edit would show the wrong one below.
    withDialog<TF_Set_UseAdd>([&] { list.BitBtn2->click(); }, [](TF_Set_UseAdd* d) { ModalScript::click(d->BitBtn1); });
    EXPECT_EQ(Ware_Name, QStringList{"一号仓"});

    // admin: the name box is locked, deletion refused; others are deleted after the question
    ASSERT_TRUE(list.CDS_User->Locate("U_Name", "admin"));
    withDialog<TF_Set_UseAdd>([&] { list.BitBtn2->click(); }, [](TF_Set_UseAdd* d) {
        EXPECT_FALSE(d->AdvEdit1->isEnabled());
        ModalScript::click(d->BitBtn2);
    });
    rec.clear();
    list.BitBtn3->click();
    // A single message: admin is refused without being asked about first.
    EXPECT_EQ(rec.texts(), QStringList{"admin为系统管理员不能删除！"});
    // The list stands on admin after the steps above, so it has to be moved before the delete
    // button is used again.
    ASSERT_TRUE(list.CDS_User->Locate("U_Name", "zhang2"));
    rec.clear();
    rec.answerYes();
    list.BitBtn3->click();
    EXPECT_EQ(number("select count(*) from Users where U_Name='zhang2'"), 0);
    EXPECT_FALSE(list.CDS_User->Locate("U_Name", "zhang2"));
}

} // namespace

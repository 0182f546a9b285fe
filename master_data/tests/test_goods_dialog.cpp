// The goods dialog and the unit word list against a server in the test process, driven by the
// controls' names: the checks and their order, the packet it stores, edit mode, keep-adding, the
// type panel and the list editors.
#include "F_PartBasic.h"
#include "F_Unit.h"
#include "TypePanel.h"
#include "master_test_support.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "client_shell/U_Public_Setup.h"
#include "master_data/Module.h"
#include "server_access/ClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTabWidget>
#include <QFocusEvent>
#include <QMenu>
#include <QAction>
#include <QTest>
#include <QToolButton>

using namespace U_Public;

namespace {

// Each test runs against its own seeded tables, with the word lists and units added in seed(). The
// categories the tests name, such as 手机 with code 00000002, are not inserted here, so the tests
// rely on the base class's seeding for them. Message boxes are recorded in boxes instead of being
// answered by hand, which is why many tests end by checking that it holds no text.
class GoodsDialog : public mdtest::ServerForm {
protected:
    // The base seeding has to run first: the next statement is an update, and an update that
    // matches no Sys_Setup row changes nothing and reports no error.
    void seed() override
    {
        ServerForm::seed();
        // A word list is one text column with CRLF between the entries, so p_pz here becomes the
        // two items 8G+256G and 12G+512G in the dialog.
        ts->exec("update Sys_Setup set SPid=1, SPidws=5, p_pz='8G+256G\r\n12G+512G', p_gn='拍照\r\n双卡'");
        ts->exec("insert into P_Unit (P_Unit) values ('台'), ('个')");
    }
    // A dialog with everything a save needs.
    std::unique_ptr<TF_PartBasic> filled(const QString& code = QStringLiteral("G01"))
    {
        // The category takes both a caption and a code, because the box shows the caption while
        // the save stores the code. CheckBox3 is left as the dialog sets it, so a test that
        // expects the save to close the dialog has to untick or hide it.
        auto d = std::make_unique<TF_PartBasic>();
        d->AdvEdit1->setText(code);
        d->AdvEdit2->setText(QStringLiteral("新手机"));
        d->AdvComboBox1->setEditText(QStringLiteral("台"));
        d->presetCategory(QStringLiteral("手机"), QStringLiteral("00000002"));
        return d;
    }
    // Reads one column of one goods back from the server. The column name goes into the statement
    // as it stands, so pass only literals from the tests.
    QString goods(const QString& code, const char* column)
    {
        return text(QStringLiteral("select %1 from PartBasic where P_ID='%2'").arg(QLatin1String(column), code));
    }
};

TEST_P(GoodsDialog, OpensWithProposedCodeListsAndDefaults)
{
    TF_PartBasic d;
    EXPECT_EQ(d.windowTitle(), "添加商品信息");
    EXPECT_FALSE(d.AdvEdit1->text().isEmpty()); // the server's proposal
    EXPECT_FALSE(d.isEditMode());
    // The two units are the rows inserted by seed(), and the items below are its two CRLF lists
    // after splitting.
    EXPECT_EQ(d.AdvComboBox1->count(), 2);
    EXPECT_EQ(d.AdvCheckedComboBox1->items(), (QStringList{"8G+256G", "12G+512G"}));
    EXPECT_EQ(d.AdvCheckedComboBox2->items(), (QStringList{"拍照", "双卡"}));
    EXPECT_EQ(d.AdvEdit5->text(), "12");
    EXPECT_EQ(d.AdvEdit_Connec->text(), "1");
    EXPECT_EQ(d.AdvComboBox2->currentText(), "加权平均法");
    EXPECT_TRUE(d.RadioButton1->isChecked());
    // This is the state when nothing is remembered yet. KeepAddingResetsForTheNextGoods shows that
    // the box is kept in the settings, so this check needs settings that start empty.
    EXPECT_TRUE(d.CheckBox3->isChecked());
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(GoodsDialog, ChecksInOrderWithTheirMessagesAndFocus)
{
    // One row of the table: spoil damages a filled dialog, message is the text expected from
    // Save(), and focus picks the box that must receive the focus.
    struct Case {
        const char* what;
        std::function<void(TF_PartBasic&)> spoil;
        QString message;
        std::function<QWidget*(TF_PartBasic&)> focus;
    };
    // The first four cases also damage a field that is checked later. The blank code, for
    // instance, comes with an empty name, so getting the code message proves that the code is
    // checked first. The amount 999999999.01 is just over the limit, since the next test stores
    // 999999999 without a message.
    const QList<Case> cases = {
        {"blank code", [](TF_PartBasic& d) { d.AdvEdit1->setText("  "); d.AdvEdit2->clear(); }, "商品编码不能为空，请重新输入！",
         [](TF_PartBasic& d) -> QWidget* { return d.AdvEdit1; }},
        {"blank name", [](TF_PartBasic& d) { d.AdvEdit2->setText(" "); d.setLbID(""); }, "商品名称不能为空，请重新输入！",
         [](TF_PartBasic& d) -> QWidget* { return d.AdvEdit2; }},
        {"no category", [](TF_PartBasic& d) { d.setLbID(""); d.Price[0]->setText("1000000000"); }, "商品类别不能为空，请重新输入！",
         [](TF_PartBasic& d) -> QWidget* { return d.AdvEditBtn1; }},
        {"first price", [](TF_PartBasic& d) { d.Price[0]->setText("999999999.01"); d.Price[4]->setText("1000000000"); },
         "计划进价1金额过大，请重新输入！", [](TF_PartBasic& d) -> QWidget* { return d.Price[0]; }},
        {"wholesale 2", [](TF_PartBasic& d) { d.Price[4]->setText("999999999.01"); }, "批发价格2金额过大，请重新输入！",
         [](TF_PartBasic& d) -> QWidget* { return d.Price[4]; }},
        {"member price", [](TF_PartBasic& d) { d.Price[8]->setText("999999999.01"); }, "会员售价金额过大，请重新输入！",
         [](TF_PartBasic& d) -> QWidget* { return d.Price[8]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case keeps the damage of one case out of the next.
        auto d = filled();
        d->show();
        // Starting on the second page makes the page check below meaningful: a price message has
        // to bring the first page back, otherwise the index would stay 1.
        d->PageControl1->setCurrentIndex(1);
        c.spoil(*d);
        boxes.clear();
        d->Save();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().request.text, c.message);
        EXPECT_EQ(boxes.last().request.caption, "系统信息");
        // The dialog's own focusWidget() names the child that last asked for the focus, even while
        // the window is not active, so this does not depend on the window system.
        EXPECT_EQ(d->focusWidget(), c.focus(*d));
        EXPECT_TRUE(d->isVisible());
        if (c.message.contains("金额过大")) {
            EXPECT_EQ(d->PageControl1->currentIndex(), 0);
        }
    }
    // None of the refused saves may have reached the table.
    EXPECT_EQ(text("select count(*) from PartBasic where P_ID='G01'"), "0");
}

TEST_P(GoodsDialog, LargestPricePassesAndThePacketIsStored)
{
    auto d = filled();
    // The limit itself is allowed, so all price boxes get exactly 999999999 before one of them is
    // overwritten with a negative amount.
    for (DecimalEdit* p : d->Price) p->setText("999999999");
    d->Price[3]->setText("-5"); // negative prices pass
    d->AdvEdit3->setText("XSJ");
    d->AdvEdit4->setText("厂家");
    d->AdvEdit5->setText("24");
    d->AdvEdit9->setText("6901");
    d->RadioButton2->setChecked(true);
    // RadioButton5 stands for the mode stored as Tc 2, whose amount is taken from AdvEdit_Tc2.
    // Edit mode below shows the counterpart: Tc 1 ticks RadioButton4 and fills AdvEdit_Tc1.
    d->RadioButton5->setChecked(true);
    d->AdvEdit_Tc2->setText("3.5");
    // Index 1 is the second seeded entry. A ticked entry is stored in square brackets, which gives
    // [12G+512G] below.
    d->AdvCheckedComboBox1->setChecked(1, true);
    // With the box ticked the save would empty the form and stay open, so it is unticked to get
    // Accepted.
    d->CheckBox3->setChecked(false);
    d->Save();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(number("select P_PurchasePrice1 from PartBasic where P_ID='G01'"), 999999999);
    // Price[3] is the box behind P_TradePrice1, so the -5 has to come back from this column and
    // not from its neighbours.
    EXPECT_DOUBLE_EQ(number("select P_TradePrice1 from PartBasic where P_ID='G01'"), -5);
    EXPECT_EQ(goods("G01", "P_NameShort"), "XSJ");
    // The stored value is the category's code, not the caption 手机 shown in the box.
    EXPECT_EQ(goods("G01", "P_Specifications"), "00000002");
    // The one entry in AdvEdit5 is written to two columns, P_Useful_Life and bxq, and both must
    // agree.
    EXPECT_EQ(goods("G01", "P_Useful_Life"), "24");
    EXPECT_EQ(goods("G01", "bxq"), "24");
    EXPECT_EQ(goods("G01", "Kc_SP"), "1");
    EXPECT_EQ(goods("G01", "Tc"), "2");
    EXPECT_DOUBLE_EQ(number("select Tc_Money from PartBasic where P_ID='G01'"), 3.5);
    EXPECT_EQ(goods("G01", "P_Pz"), "[12G+512G]");
    EXPECT_EQ(goods("G01", "P_Costing"), "加权平均法");
}

TEST_P(GoodsDialog, RetailPriceEchoesIntoMemberPriceAndNameGivesShortCode)
{
    TF_PartBasic d;
    d.show();
    // The member price is filled first on purpose: setting the retail price afterwards must
    // replace the 50.00 that was already there, not just fill an empty box.
    d.Price[8]->setText("50.00");
    d.Price[6]->setText("88.5");
    EXPECT_EQ(d.Price[8]->text(), "88.5");
    d.AdvEdit2->setText(QStringLiteral("手机壳"));
    // Sending the event directly imitates leaving the name box without needing an active window.
    // The short code is then built from the initials of the pinyin: 手机壳 gives sjk.
    QFocusEvent left(QEvent::FocusOut);
    QApplication::sendEvent(d.AdvEdit2, &left);
    EXPECT_EQ(d.AdvEdit3->text(), "sjk");
}

TEST_P(GoodsDialog, EnterChainAndKeys)
{
    auto d = filled();
    d->show();
    // QApplication::focusWidget() is null while no window of the program is active, and the key
    // clicks below are sent to whatever it returns.
    QApplication::setActiveWindow(d.get());
    d->AdvEdit1->setFocus();
    // The order in which Enter walks on from the code box. Comparing object names rather than
    // pointers makes a failure say which box got the focus.
    const QList<QWidget*> chain{d->AdvEdit2, d->AdvComboBox1, d->AdvEditBtn1, d->AdvEdit3, d->AdvEdit4, d->AdvEdit7, d->AdvEdit6};
    for (QWidget* next : chain) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next->objectName());
    }
    // AdvEdit5 is not part of the chain above, so its step to AdvEdit4 is tested separately.
    d->AdvEdit5->setFocus();
    QTest::keyClick(d->AdvEdit5, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->AdvEdit4);
    d->Price[7]->setFocus();
    QTest::keyClick(d->Price[7], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->Price[8]);
    QTest::keyClick(d->Price[8], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->BitBtn1);
    // F5 saves; keep-adding stays open with a new code
    d->CheckBox3->setChecked(true);
    // The key goes to a button and not to the dialog, so this also shows that F5 works while a
    // child has the focus.
    QTest::keyClick(d->BitBtn1, Qt::Key_F5);
    EXPECT_EQ(goods("G01", "P_Name"), "新手机");
    EXPECT_TRUE(d->isVisible());
    // The reset after the save may have moved the focus, so Escape is sent to whichever widget has
    // it now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_P(GoodsDialog, KeepAddingResetsForTheNextGoods)
{
    auto d = filled();
    // The values differ from the defaults on purpose (6 against 12, 3 against 1), so that a field
    // the reset forgets shows up below.
    d->AdvEdit5->setText("6");
    d->AdvEdit_Connec->setText("3");
    d->AdvEdit9->setText("6901");
    d->AdvEdit3->setText("XSJ");
    d->Price[6]->setText("100");
    d->RadioButton2->setChecked(true);
    d->CheckBox1->setChecked(true);
    ASSERT_TRUE(d->CheckBox3->isChecked());
    const QString first = d->AdvEdit1->text();
    d->Save();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(d->result(), 0); // still open
    // The new code has to differ from G01, which the save has just used up.
    EXPECT_NE(d->AdvEdit1->text(), first);
    EXPECT_FALSE(d->AdvEdit1->text().isEmpty());
    EXPECT_EQ(d->AdvEdit5->text(), "12");
    EXPECT_EQ(d->AdvEdit_Connec->text(), "1");
    EXPECT_TRUE(d->AdvEdit2->text().isEmpty());
    EXPECT_TRUE(d->AdvEdit9->text().isEmpty());
    EXPECT_EQ(d->Price[6]->value(), 0);
    EXPECT_TRUE(d->RadioButton1->isChecked());
    // what the next goods shares
    EXPECT_EQ(d->AdvComboBox1->currentText(), "台");
    EXPECT_EQ(d->AdvEditBtn1->text(), "手机");
    EXPECT_EQ(d->lbID(), "00000002");
    EXPECT_EQ(d->AdvEdit3->text(), "XSJ");
    EXPECT_TRUE(d->CheckBox1->isChecked());
    // an opener that wants one record back hides the box: the save ends the dialog
    d->AdvEdit2->setText("第二个");
    // The box is hidden but still ticked. Visibility therefore overrides the tick, and the same
    // dialog that stayed open after the first save now closes with Accepted.
    d->CheckBox3->hide();
    d->Save();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // the box is remembered under the dialog's name
    d->CheckBox3->click();
    // The default passed to ReadBool is the opposite of the expected value, here and in the last
    // check, so a setting that was never written cannot pass.
    EXPECT_FALSE(SysSetupIni().ReadBool("F_PartBasic", "CheckBox3", true));
    TF_PartBasic again;
    EXPECT_FALSE(again.CheckBox3->isChecked());
    // ticked without a click (keyboard focus, assistive technology): remembered all the same
    again.CheckBox3->setChecked(true);
    EXPECT_TRUE(SysSetupIni().ReadBool("F_PartBasic", "CheckBox3", false));
}

TEST_P(GoodsDialog, EditKeepsWhatTheDialogDoesNotEdit)
{
    // The row carries values in columns the dialog has no box for, such as Lately_PurchasePrice
    // and P_jf, and a costing text outside the list. If the save wrote them, the later queries
    // would show the loss.
    ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, Kc_SP, P_StopUse, P_Tm1, "
             "Lately_PurchasePrice, P_jf, P_jf_zt, P_Costing, bxq, P_Useful_Life, P_RetailPrice, P_Member_Price, Tc, Tc_Money) values "
             "('E01', '旧名', 'JM', '台', '00000002', 0, 0, 'AUX1', 1500, 5, 1, '其他方法', 6, 6, 2000, 1900, 1, 20)");
    tp::ClientDataSet row;
    // The join supplies the category's caption as cx beside the code. The box has to show 手机,
    // while the goods row itself holds only 00000002.
    ASSERT_TRUE(Select_SQL("select PartBasic.*, NoteName as cx from PartBasic left join Part_Class on "
                           "PartBasic.P_Specifications=Part_Class.Child_Num where P_ID='E01'", row));
    row.First();
    TF_PartBasic d;
    d.fillFrom(row);
    EXPECT_TRUE(d.isEditMode());
    EXPECT_EQ(d.windowTitle(), "修改商品信息");
    EXPECT_TRUE(d.CheckBox3->isHidden());
    EXPECT_EQ(d.height(), 470);
    EXPECT_EQ(d.AdvEditBtn1->text(), "手机");
    EXPECT_EQ(d.AdvEdit5->text(), "6");
    EXPECT_EQ(d.AdvComboBox2->currentIndex(), -1); // a costing text none of the items match
    // Filling the retail price of 2000 would also set the member price through the echo, so the
    // stored 1900 has to win over it.
    EXPECT_EQ(d.Price[8]->value(), 1900);          // not the retail echo
    EXPECT_TRUE(d.RadioButton4->isChecked());
    EXPECT_EQ(d.AdvEdit_Tc1->value(), 20);
    d.AdvEdit2->setText("新名");
    d.Save();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(goods("E01", "P_Name"), "新名");
    EXPECT_DOUBLE_EQ(number("select Lately_PurchasePrice from PartBasic where P_ID='E01'"), 1500);
    EXPECT_EQ(goods("E01", "P_jf"), "5");
    EXPECT_EQ(goods("E01", "P_Tm1"), "AUX1");
    EXPECT_EQ(goods("E01", "P_Costing"), "其他方法");
    EXPECT_EQ(goods("E01", "P_NameShort"), "JM");
    // buildPacket hands over a data set that the caller owns; the unique_ptr frees it, and only
    // the packet leaves the lambda.
    const tp::DataPacket p = [&] {
        std::unique_ptr<tp::ClientDataSet> ds(d.buildPacket(nullptr));
        return ds->ToPacket();
    }();
    EXPECT_EQ(p.fieldCount(), 39);
    // The packet carries these fields as null. Together with the values read back above, this
    // shows that a null field leaves the stored column alone. P_Costing is among them because its
    // text matched no item and nothing was chosen in its place.
    for (const char* f : {"P_Tm1", "Lately_PurchasePrice", "P_jf", "P_jf_zt", "cx", "P_Costing"})
        EXPECT_TRUE(p.cell(0, p.indexOf(f)).isNull()) << f;
}

TEST_P(GoodsDialog, ServerRefusalKeepsTheDialogOpen)
{
    // The code is taken, but all entries are valid for the dialog's own checks, so the refusal can
    // only come from the server.
    ts->exec("insert into PartBasic (P_ID, P_Name, P_Specifications, Kc_SP, P_StopUse) values ('G01', '已有', '00000002', 0, 0)");
    auto d = filled("G01");
    d->Save();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！"));
    EXPECT_EQ(d->result(), 0);
    EXPECT_EQ(d->AdvEdit2->text(), "新手机");
}

// A category added in the panel is named as the user types it; the Enter that ends the naming
// leaves the box, the tree and the stored row agreeing on the new name.
TEST_P(GoodsDialog, ANewCategoryNamedInThePanelIsTheOneTheBoxShows)
{
    TF_PartBasic d;
    // The panel works on the dialog's own copy of the category tree, so the test has to fill it
    // from the main window's tree before using it.
    CopyTreeView(main->RzTreeView1, d.typeTree());
    d.show();
    TTypePanel* panel = d.typePanel();
    panel->toggleButton()->click();
    QTreeWidget* tree = d.typeTree();
    // The new category is created below the current node, so 配件 becomes its parent.
    tree->setCurrentItem(node(tree, "配件"));
    QAction* add = panel->editButton()->menu()->findChild<QAction*>("N2");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), "增加子类型");
    add->trigger();
    // Item views create their in-place editor as a child of the viewport, which is why it can be
    // found there.
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor) << "the new category opens for naming";
    EXPECT_EQ(editor->text(), "新类型");
    editor->setText("保护壳"); // typed (QTest types no Chinese)
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegate commits on Enter through a queued call, so the new name is not in the
    // tree until the events have been processed.
    QCoreApplication::processEvents();
    QTreeWidgetItem* named = node(tree, "保护壳");
    ASSERT_TRUE(named);
    EXPECT_EQ(node(tree, "新类型"), nullptr);
    // Reading the row by the node's own code shows that the rename reached the record this node
    // stands for.
    const QString code = U_Public::NodeData(named)->Num;
    EXPECT_EQ(text("select NoteName from Part_Class where Child_Num='" + code + "'"), "保护壳");
    // still choosing: the named category is taken with a second Enter
    if (panel->isVisible()) QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(d.AdvEditBtn1->text(), "保护壳");
    EXPECT_EQ(d.lbID(), code);
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(GoodsDialog, TypePanelPicksEditsAndCopiesTheTreeBack)
{
    TF_PartBasic d;
    CopyTreeView(main->RzTreeView1, d.typeTree());
    d.show();
    TTypePanel* panel = d.typePanel();
    // the root is never taken
    d.AdvEditBtn1->setText("所有类型");
    panel->toggleButton()->click();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(d.typeTree()->currentItem());
    EXPECT_EQ(d.typeTree()->currentItem()->text(0), "所有类型");
    // OK on the root has no effect: the panel stays open and the category code stays empty.
    panel->okButton()->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(d.lbID().isEmpty());
    // preselected by caption, taken with Enter
    d.AdvEditBtn1->setText("智能机");
    // The refused OK left the panel open, so the first click closes it and the second opens it
    // again, which selects the node matching the new caption.
    panel->toggleButton()->click();
    panel->toggleButton()->click();
    EXPECT_EQ(d.typeTree()->currentItem()->text(0), "智能机");
    QTest::keyClick(d.typeTree(), Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(d.lbID(), "00000003");
    EXPECT_EQ(d.CheckBox2->text(), "\"智能机\"类商品都按该提成模式");

    // deleting: refused for the root and a node with children before any query, and for goods
    ts->exec("insert into PartBasic (P_ID, P_Name, P_Specifications, Kc_SP, P_StopUse) values ('X1', 'x', '00000004', 0, 0)");
    struct Case {
        const char* caption;
        QString message;
    };
    for (const Case& c : {Case{"所有类型", "该类型下有子类型不能删除!"}, Case{"手机", "该类型下有子类型不能删除!"}, Case{"配件", "该类型下有商品，不能删除！"}}) {
        SCOPED_TRACE(c.caption);
        d.typeTree()->setCurrentItem(node(d.typeTree(), c.caption));
        boxes.clear();
        // A yes stands ready in case a confirmation is asked, so the node cannot survive merely
        // because the question was declined.
        boxes.answerYes();
        panel->editor()->remove();
        EXPECT_EQ(boxes.last().request.text, c.message);
        EXPECT_NE(node(d.typeTree(), c.caption), nullptr);
    }
    // an empty category goes, and the main window's tree follows when the dialog closes
    d.typeTree()->setCurrentItem(node(d.typeTree(), "智能机"));
    boxes.answerYes();
    panel->editor()->remove();
    EXPECT_EQ(node(d.typeTree(), "智能机"), nullptr);
    EXPECT_NE(node(main->RzTreeView1, "智能机"), nullptr);
    // Even a cancelled dialog copies its tree back. The category is already deleted on the server
    // by then, and the main window would otherwise go on offering it.
    d.reject();
    EXPECT_EQ(node(main->RzTreeView1, "智能机"), nullptr);
    EXPECT_EQ(text("select count(*) from Part_Class where Child_Num='00000003'"), "0");
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(GoodsDialog, ListEditorStoresTheListOnlyWhenTheStatementSucceeds)
{
    TF_PartBasic d;
    d.show();
    // Button_Gn and Button_Pz share one panel and one memo; the title tells which list is being
    // edited, and the save must write only that list's column.
    d.Button_Gn->click();
    ASSERT_TRUE(d.Panel_Edit->isVisible());
    EXPECT_EQ(d.Label_EditTitle->text(), "编辑主要功能");
    EXPECT_EQ(d.Memo1->toPlainText(), "拍照\n双卡");
    // The text holds leading spaces, quotes and empty lines. The spaces and empty lines are
    // dropped, while the quotes must get through the SQL statement unchanged.
    d.Memo1->setPlainText("  拍照\n双卡\n'防水'\n\n");
    d.Button_EditSave->click();
    EXPECT_FALSE(d.Panel_Edit->isVisible());
    EXPECT_EQ(d.AdvCheckedComboBox2->items(), (QStringList{"拍照", "双卡", "'防水'"}));
    EXPECT_EQ(text("select p_gn from Sys_Setup"), "拍照\r\n双卡\r\n'防水'");
    EXPECT_EQ(text("select p_pz from Sys_Setup"), "8G+256G\r\n12G+512G");
    // a failed statement keeps the panel and the entries
    d.Button_Pz->click();
    EXPECT_EQ(d.Label_EditTitle->text(), "编辑基本配置");
    d.Memo1->setPlainText("16G");
    // With the server stopped the statement cannot be delivered, so the message starts with the
    // local prefix and not with the one for a server's answer.
    ts->server().stop();
    d.Button_EditSave->click();
    EXPECT_TRUE(d.Panel_Edit->isVisible());
    EXPECT_EQ(d.AdvCheckedComboBox1->items(), (QStringList{"8G+256G", "12G+512G"}));
    EXPECT_TRUE(boxes.last().request.text.startsWith("本地提示："));
}

TEST_P(GoodsDialog, UnitListAddsChangesDeletesAndRefillsTheUnitBox)
{
    ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, Kc_SP, P_StopUse) values ('U1', 'x', '个', '00000002', 0, 0)");
    TF_PartBasic d;
    d.AdvComboBox1->setEditText("台");
    shelltest::ModalScript script;
    // The step is set up before the click on Button_Unit, because that click only returns once the
    // unit window has been closed again from inside the step.
    script.then([&](QWidget* w) {
        auto* u = qobject_cast<TF_Unit*>(w);
        if (!u) return false;
        EXPECT_EQ(u->units(), (QStringList{"个", "台"}));
        u->Button1->click();
        EXPECT_TRUE(u->Panel1->isVisible());
        // The spaces around 盒 are kept on purpose: unlike the list editor, the unit list stores
        // the word as typed, and the query at the end looks for it with its spaces.
        u->Edit1->setText(" 盒 ");
        QTest::keyClick(u->Edit1, Qt::Key_Return);
        EXPECT_FALSE(u->Panel1->isVisible());
        // the server refuses a word already listed; the panel stays for a correction
        u->Button1->click();
        u->Edit1->setText("台");
        u->Button5->click();
        EXPECT_TRUE(u->Panel1->isVisible());
        EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！"));
        u->Button6->click();
        // change the current (first) word, then delete it
        u->CDS_Unit->First();
        // Button2 edits the current record, so moving to the first one decides that 个 becomes 件.
        u->Button2->click();
        EXPECT_EQ(u->Edit1->text(), "个");
        u->Edit1->setText("件");
        u->Button5->click();
        u->Edit1->clear();
        u->Button1->click();
        u->Button5->click();
        EXPECT_EQ(boxes.last().request.text, "请输入要保存的内容！");
        u->Button6->click();
        // Deleting also works on the current record, so 台 has to be located before Button3 is
        // clicked.
        u->CDS_Unit->Locate("P_Unit", "台");
        boxes.answerYes();
        u->Button3->click();
        shelltest::ModalScript::click(u->Button4);
        return true;
    });
    d.Button_Unit->click();
    // Zero steps left proves that the unit window really opened and the checks inside it ran.
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(text("select count(*) from P_Unit where P_Unit=' 盒 '"), "1");
    EXPECT_EQ(text("select count(*) from P_Unit where P_Unit in ('个', '台')"), "0");
    EXPECT_EQ(goods("U1", "P_Unit"), "个"); // goods keep the old word
    QStringList items;
    for (int i = 0; i < d.AdvComboBox1->count(); ++i) items << d.AdvComboBox1->itemText(i);
    // The words run from 个 and 台 through adding 盒, changing 个 to 件 and deleting 台. The refill
    // replaces the items but keeps the text 台 in the box, although it is no longer listed.
    EXPECT_EQ(items, (QStringList{"件", " 盒 "}));
    EXPECT_EQ(d.AdvComboBox1->currentText(), "台");
}

TEST_P(GoodsDialog, RegisteredForTheIncomingPicker)
{
    ASSERT_TRUE(FormRegistry::has(tp::forms::TF_PartBasic));
    // The starting values are the opposite of what is expected, so the test fails if the callback
    // never runs.
    int tag = -1;
    bool boxShown = true;
    FormRegistry::open(tp::forms::TF_PartBasic, [&](QWidget* w) {
        w->setProperty("Tag", 1);
        tag = qobject_cast<TF_PartBasic*>(w)->tag();
        w->findChild<QCheckBox*>("CheckBox3")->hide();
        boxShown = !w->findChild<QCheckBox*>("CheckBox3")->isHidden();
        // The zero timer fires once the event loop is running, so the opened dialog closes itself.
        // Without it the call to open would wait for a user.
        QTimer::singleShot(0, w, [w] { qobject_cast<QDialog*>(w)->reject(); });
    });
    EXPECT_EQ(tag, 1);
    EXPECT_FALSE(boxShown);
}

// Runs the whole suite once for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, GoodsDialog, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// The customer and supplier lists against a server in the test process: the query and its
// conditions, the type tree, deleting, moving rows between types, and the registered openers.
#include "F_InputCustomer.h"
#include "F_Set_Customer.h"
#include "F_Set_CustomerAdd.h"
#include "F_Set_Provide.h"
#include "RecordDialog.h"
#include "master_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_Excel_IN.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"
#include "master_data/Module.h"
#include "protocol/PYIndexUnit.h"
#include "server_access/ClientDataSet.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace U_Public;
using shelltest::ModalScript;

namespace {

// The helpers reach the rows through setup().codeField, so the same ones serve the customer list
// and the supplier list.
class PartyLists : public mdtest::ServerForm {
protected:
    void seed() override
    {
        ServerForm::seed();
        // Written in both cases, as 1 or 0, so the option never depends on what the base seeding
        // left. A derived fixture changes it by overriding ownCustomersOnly().
        ts->exec(QStringLiteral("update Sys_Setup set Setup_Mrkh = %1").arg(ownCustomersOnly() ? 1 : 0));
        // the clerk 小周, whose default handler is 张三
        addOperator(QStringLiteral("02"), QStringLiteral("小周"), {{QStringLiteral("Ht_Myyg"), QStringLiteral("张三")}});
        // 批发 (with child 大客户) and 零售 under the root
        ts->exec("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                 "('00000001', '00000002', '批发', 0, 0), ('00000002', '00000003', '大客户', 0, 0), "
                 "('00000001', '00000004', '零售', 0, 0)");
        // Each row stands for a condition of the query: K2 sits one level below 批发, K4 is stopped,
        // and K2 alone among the active ones has another handler than 张三.
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Stop, C_Money, Customer_Qcje, xszk, mrsj, C_Personnel_Name) values "
                 "('K1', '批发甲', '00000002', 0, 0, 0, 1, 1, '张三'), ('K2', '大客户乙', '00000003', 0, 0, 0, 1, 0, '李四'), "
                 "('K3', '零售丙', '00000004', 0, 0, 0, 1, 4, '张三'), ('K4', '停用丁', '00000004', 1, 0, 0, 1, 0, '')");
        ts->exec("insert into Provide_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                 "('00000001', '00000002', '厂家', 0, 0)");
        // G2 lies directly at the root and G3 is stopped but still belongs to 厂家, which is why the
        // counts by type below include a supplier the list does not show.
        ts->exec("insert into ProvideBasic (Provide_id, Provide_Name, P_Type, Provide_Stop, Provide_Money, Provide_Qcje) values "
                 "('G1', '厂家一', '00000002', 0, 0, 0), ('G2', '散户二', '00000001', 0, 0, 0), ('G3', '停用三', '00000002', 1, 0, 0)");
    }
    // Sys_Setup.Setup_Mrkh: an operator lists only the customers of his default handler.
    virtual bool ownCustomersOnly() const { return false; }
    // The codes are sorted, so a case compares which rows are listed and not their order. A data
    // set that was never opened gives an empty list.
    static QStringList codes(const TMasterList& list)
    {
        QStringList out;
        tp::ClientDataSet& ds = *list.dataSet();
        if (!ds.Active()) return out;
        const int col = ds.FieldIndex(list.setup().codeField);
        for (int r = 0; r < ds.RecordCount(); ++r) out << ds.cellAt(r, col).toString();
        out.sort();
        return out;
    }
    // Selects whole rows by their codes, replacing any earlier selection. A code that is not
    // listed is passed over silently, so a wrong one shows up later as a wrong count. Row r of the
    // data set is taken to be row r of the grid, which holds while the grid shows the rows in the
    // data set's order.
    static void mark(TMasterList& list, const QStringList& wanted)
    {
        tp::ClientDataSet& ds = *list.dataSet();
        const int col = ds.FieldIndex(list.setup().codeField);
        QItemSelectionModel* sel = list.DBGridEh1->selectionModel();
        sel->clearSelection();
        for (int r = 0; r < ds.RecordCount(); ++r)
            if (wanted.contains(ds.cellAt(r, col).toString()))
                sel->select(list.DBGridEh1->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

// The conditions are tried one after another on the same list, and each is taken back before the
// next so that they do not add up.
TEST_P(PartyLists, CustomerQueryByTypeSearchDisabledAndOwnCustomers)
{
    TF_Set_Customer list;
    EXPECT_EQ(list.windowTitle(), "客户信息");
    EXPECT_EQ(list.StatusBar1->text(), "  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出");
    // The data set may be closed or open without rows; both count as not yet asked.
    EXPECT_FALSE(list.dataSet()->Active() && list.dataSet()->RecordCount() > 0); // nothing until asked
    list.Query();
    EXPECT_EQ(codes(list), (QStringList{"K1", "K2", "K3"}));
    list.CheckBox1->setChecked(true); // runs the query
    EXPECT_EQ(codes(list), (QStringList{"K1", "K2", "K3", "K4"}));
    list.CheckBox1->setChecked(false);

    // No Query() follows: choosing a node runs it. K2 belongs to 大客户, one level further down, and
    // must still be found.
    list.RzTreeView1->setCurrentItem(node(list.RzTreeView1, "批发"));
    EXPECT_EQ(codes(list), (QStringList{"K1", "K2"})); // the type and every type below it
    EXPECT_EQ(list.dataSet()->FieldByName("mrsjbz").AsString().isEmpty(), false);
    // The root stands for every type, but the stopped K4 stays out because the box was unchecked
    // again.
    list.RzTreeView1->setCurrentItem(node(list.RzTreeView1, "所有客户"));
    EXPECT_EQ(codes(list), (QStringList{"K1", "K2", "K3"}));

    list.Edit1->setText("丙");
    // Enter in the search box runs the query; the single character 丙 is enough to match inside
    // 零售丙.
    QTest::keyClick(list.Edit1, Qt::Key_Return);
    EXPECT_EQ(codes(list), (QStringList{"K3"}));
    list.Edit1->clear();
    // 小周 has the default handler 张三, so a filter applied by mistake would drop K2 here.
    handOverTo(QStringLiteral("小周"));
    list.Query();
    EXPECT_EQ(codes(list), (QStringList{"K1", "K2", "K3"})) << "the handler matters only with the option on";
}

// The shop whose option lists an operator only the customers of his default handler.
class OwnCustomerLists : public PartyLists {
protected:
    bool ownCustomersOnly() const override { return true; }
};

// The filter needs both the option and a default handler. With the option on, an operator without
// a handler still sees the customers of everyone.
TEST_P(OwnCustomerLists, OnlyTheDefaultHandlersCustomersWhenAHandlerIsSet)
{
    TF_Set_Customer list;
    list.Query();
    EXPECT_EQ(codes(list), (QStringList{"K1", "K2", "K3"})) << "admin has no default handler";
    handOverTo(QStringLiteral("小周"));
    // The list was built while admin was at work and is asked again after the change, so the
    // operator has to be looked up at each query and not kept from construction. K2 drops out
    // because its handler is 李四.
    list.Query();
    EXPECT_EQ(codes(list), (QStringList{"K1", "K3"}));
}

// GoogleTest treats the derived fixture as a separate suite. Without this line its case would not
// run, and the cases of PartyLists are not repeated under it.
INSTANTIATE_TEST_SUITE_P(Engines, OwnCustomerLists, ::testing::ValuesIn(testkit::testEngines()));

// Joins the two ends of the short code: the dialog writes it when the customer is saved, and the
// list's search looks in it.
TEST_P(PartyLists, NewPartiesAreFoundByTheirPinyin)
{
    TF_Set_CustomerAdd d;
    d.AdvEdit1->setText("K9");
    d.AdvEdit2->setText("华强电子");
    d.AdvEditBtn1->setText("零售");
    d.setLbID("00000004");
    d.CheckBox3->setChecked(false);
    d.Save();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    TF_Set_Customer list;
    // The search text is the short code alone, with none of the name's characters, so a match on
    // C_Name cannot be what finds K9.
    list.Edit1->setText(PYIndexUnit::GetStrPYIndex("华强电子"));
    list.Query();
    EXPECT_EQ(codes(list), (QStringList{"K9"}));

}

// Goes through the button, the F4 key and a drop on the tree, for both kinds of party. After each
// step the server's table is counted, since the list could hide a row that was not deleted.
TEST_P(PartyLists, DeleteOneOrSeveralAndMoveToAType)
{
    TF_Set_Customer list;
    list.show();
    list.Query();
    mark(list, {"K3"});
    // The answer is set before the click, because the question is asked and answered while click()
    // is still running.
    boxes.answerYes();
    list.Button_Del->click();
    EXPECT_EQ(boxes.last().request.text, "是否要删除选中的[1]条客户信息?");
    EXPECT_EQ(codes(list), (QStringList{"K1", "K2"}));
    EXPECT_EQ(text("select count(*) from CustomerBasic where C_ID='K3'"), "0");

    // moved onto the root: its code, although the dialog refuses the root as a type
    mark(list, {"K1", "K2"});
    list.dropOnNode(node(list.RzTreeView1, "所有客户"));
    EXPECT_EQ(text("select count(*) from CustomerBasic where C_Type='00000001'"), "2");
    ASSERT_TRUE(list.locate("K2"));
    // The rows shown must follow the move as well: the type's caption has changed although the
    // case did not call Query() again.
    EXPECT_EQ(list.dataSet()->FieldByName("NoteName").AsString(), "所有客户");

    mark(list, {"K1", "K2"});
    boxes.answerYes();
    // The key does the same as the button, here with two rows marked, so the question must name
    // the number 2.
    QTest::keyClick(&list, Qt::Key_F4);
    EXPECT_EQ(boxes.last().request.text, "是否要删除选中的[2]条客户信息?");
    EXPECT_EQ(text("select count(*) from CustomerBasic where C_ID in ('K1','K2')"), "0");
    EXPECT_TRUE(codes(list).isEmpty());

    TF_Set_Provide suppliers;
    suppliers.show();
    suppliers.Query();
    // G1 is already in 厂家 and G2 comes from the root. With the stopped G3, which is not listed,
    // three suppliers then have that type.
    mark(suppliers, {"G1", "G2"});
    suppliers.dropOnNode(node(suppliers.RzTreeView1, "厂家"));
    EXPECT_EQ(text("select count(*) from ProvideBasic where P_Type='00000002'"), "3");
    mark(suppliers, {"G2"});
    // After a No the three suppliers must still be there. The selection must survive too, because
    // the second click deletes G2 without marking it again.
    boxes.answerNo();
    suppliers.Button_Del->click();
    EXPECT_EQ(boxes.last().request.text, "是否要删除选中的[1]条供货商信息?");
    EXPECT_EQ(text("select count(*) from ProvideBasic"), "3");
    boxes.answerYes();
    suppliers.Button_Del->click();
    EXPECT_EQ(text("select count(*) from ProvideBasic"), "2");
}

// A type is refused for what it contains, and with a different message for each reason. The answer
// Yes to the question does not override that.
TEST_P(PartyLists, TypesInUseAreNotDeleted)
{
    TF_Set_Customer list;
    list.show();
    list.RzTreeView1->setCurrentItem(node(list.RzTreeView1, "零售"));
    boxes.answerYes();
    list.Button_Delete->click();
    EXPECT_EQ(boxes.last().request.text, "该类型下有客户，不能删除！");
    // 批发 has both a customer of its own, K1, and a child type. The message about the child type is
    // the one expected, so that check comes before the one for customers.
    list.RzTreeView1->setCurrentItem(node(list.RzTreeView1, "批发"));
    boxes.answerYes();
    list.Button_Delete->click();
    EXPECT_EQ(boxes.last().request.text, "该类型下有子类型不能删除!");

    TF_Set_Provide suppliers;
    suppliers.show();
    suppliers.RzTreeView1->setCurrentItem(node(suppliers.RzTreeView1, "厂家"));
    boxes.answerYes();
    suppliers.Button_Delete->click();
    EXPECT_EQ(boxes.last().request.text, "该类型下有供货商，不能删除！");
    EXPECT_EQ(text("select count(*) from Provide_Type where Child_Num='00000002'"), "1");
}

// Drives the import dialog from the mapping of columns to its log, then compares the log with the
// rows on the server. One good row, one refused and one with unusable cells show that a bad row
// does not stop those after it, whereas a blank code does.
TEST_P(PartyLists, CustomerImportFromSpreadsheet)
{
    QTemporaryDir dir;
    // N1 has spaces around its code and type, K1 is already on file, and N2 has an unknown type
    // and no real amount. The row with the empty code ends the import, so N3 must not arrive.
    const QString file = mdtest::writeSheet(dir.filePath("customers.xlsx"),
        {{"客户编号", "客户名称", "客户类型", "联系人", "联系电话", "期初金额", "业务员", "地址"},
         {" N1 ", "华强电子", " 大客户 ", "王五", "13800138000", "150.5", "张三", "东街"},
         {"K1", "重复客户", "零售"},
         {"N2", "新客户二", "没有这类", "", "", "abc"},
         {"", "空编码"},
         {"N3", "不导入"}});
    TF_Set_Customer list;
    list.show();
    EXPECT_FALSE(list.Button_Import->isHidden());
    QStringList log;
    // The import dialog is modal and click() does not return until it closes, so what happens
    // inside has to be scripted beforehand.
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_InputCustomer*>(w);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), "导入客户信息");
        d->Button1->click(); // nothing mapped yet
        EXPECT_EQ(boxes.last().request.text, "请选客户编号对应字段！");
        // Replaces the choice of a file with a fixed answer. It is set back right after use,
        // because the function refers to a local of this case and would outlive it.
        TF_Excel_IN::setFileChooser([&](QWidget*) { return file; });
        d->SpeedButton1->click();
        TF_Excel_IN::setFileChooser({});
        // mapped by equal captions: 联系地址 and 备注 have no heading of their own
        const int expected[] = {1, 2, 3, 4, 5, 0, 0, 6, 7};
        // The numbers are the sheet's columns counted from 1, with 0 for a field left unmapped.
        // The eighth field takes column 6, 期初金额, and the ninth column 7, 业务员. Column 8, 地址, is
        // taken by no field, which is why C_Address stays empty further down.
        for (int row = 1; row <= 9; ++row) EXPECT_EQ(d->column(row), expected[row - 1]) << row;
        boxes.clear();
        d->Button1->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(d->PageControl1->currentIndex(), 1);
        // Copied while the dialog is still open, since the log is checked after it has closed.
        log = d->Memo1->toPlainText().split('\n');
        ModalScript::click(d->Button3);
        return true;
    });
    list.Button_Import->click();
    EXPECT_EQ(script.remaining(), 0);
    // A start line, one line for each of the three rows tried and a summary; the row with the
    // blank code and N3 leave no trace in the log.
    ASSERT_EQ(log.size(), 5) << log.join('|').toStdString();
    EXPECT_EQ(log[0], "开始导入数据");
    EXPECT_EQ(log[1], "导入客户：华强电子成功");
    EXPECT_EQ(log[2], "导入客户：重复客户失败，失败原因：服务器返回提示！客户编号已经存在：K1");
    EXPECT_EQ(log[3], "导入客户：新客户二成功");
    EXPECT_EQ(log[4], "导入客户完成；导入成功2个，导入失败1个");

    const tp::DataPacket n1 = ts->query("select * from CustomerBasic where C_ID='N1'");
    ASSERT_EQ(n1.rowCount(), 1);
    EXPECT_EQ(n1.value(0, "C_Type").toString(), "00000003"); // the type's caption, trimmed, found by the server
    EXPECT_EQ(n1.value(0, "C_Tel").toString(), "13800138000");
    EXPECT_EQ(n1.value(0, "C_Personnel_Name").toString(), "张三");
    EXPECT_EQ(n1.value(0, "C_Address").toString(), "");
    EXPECT_EQ(n1.value(0, "C_NameShort").toString(), PYIndexUnit::GetStrPYIndex("华强电子"));
    // An imported opening amount is treated like one typed in the dialog: it becomes the opening
    // figure and the balance alike.
    EXPECT_EQ(number("select Customer_Qcje from CustomerBasic where C_ID='N1'"), 150.5);
    EXPECT_EQ(number("select C_Money from CustomerBasic where C_ID='N1'"), 150.5);
    // The sheet has no columns for discount, price level or the flags, so these must get the
    // values of an ordinary new customer: 1, 0 and off.
    EXPECT_DOUBLE_EQ(number("select xszk from CustomerBasic where C_ID='N1'"), 1);
    EXPECT_EQ(n1.value(0, "mrsj").toInt(), 0);
    EXPECT_FALSE(n1.value(0, "mr").toBool());
    EXPECT_FALSE(n1.value(0, "C_Stop").toBool());
    // "abc" is no amount; a caption that names no type leaves the customer at the root
    EXPECT_EQ(number("select C_Money from CustomerBasic where C_ID='N2'"), 0);
    EXPECT_EQ(number("select Customer_Qcje from CustomerBasic where C_ID='N2'"), 0);
    EXPECT_EQ(text("select C_Type from CustomerBasic where C_ID='N2'"), "00000001");
    // The refused row must not have changed the customer who already owned the code.
    EXPECT_EQ(text("select C_Name from CustomerBasic where C_ID='K1'"), "批发甲");
    EXPECT_EQ(text("select count(*) from CustomerBasic where C_ID='N3'"), "0"); // after the blank code
    // found by its short code like one added in the dialog
    list.Edit1->setText(PYIndexUnit::GetStrPYIndex("华强电子"));
    list.Query();
    EXPECT_EQ(codes(list), (QStringList{"N1"}));
}

// Two parties are saved from one dialog that is then left with Escape. The list must still show
// both, so refreshing it cannot depend on the dialog ending with a save.
TEST_P(PartyLists, PartiesAddedUnderKeepAddingAreListedWhenTheDialogCloses)
{
    // One row per kind of party: the name the list is registered under, its code column, a type
    // with its code, and the two codes to add.
    struct Case {
        QString list;
        const char* codeField;
        const char* type;
        const char* typeId;
        QStringList codes;
    };
    const Case cases[] = {
        {tp::forms::TF_Set_Customer, "C_ID", "零售", "00000004", {"K21", "K22"}},
        {tp::forms::TF_Set_Provide, "Provide_id", "厂家", "00000002", {"G21", "G22"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        QWidget* opened = nullptr;
        // Opened through the registry, as a menu would do it, so that the list's own button finds
        // the registered dialog.
        FormRegistry::open(c.list, [&](QWidget* w) { opened = w; });
        ASSERT_NE(opened, nullptr);
        auto* list = qobject_cast<TMasterList*>(opened);
        ASSERT_NE(list, nullptr);
        list->Query();
        const int before = list->DBGridEh1->model()->rowCount();
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TRecordDialog*>(w);
            if (!d) return false;
            EXPECT_TRUE(d->CheckBox3->isChecked());
            for (const QString& code : c.codes) {
                // The controls are found by object name, because the script knows the dialog only
                // by the base class shared by customers and suppliers.
                d->findChild<QLineEdit*>("AdvEdit1")->setText(code);
                d->findChild<QLineEdit*>("AdvEdit2")->setText("新户" + code);
                d->findChild<QLineEdit*>("AdvEditBtn1")->setText(c.type);
                d->setLbID(c.typeId);
                d->findChild<QPushButton*>("Button1")->click(); // keep-adding: the dialog stays
            }
            EXPECT_TRUE(d->isVisible()) << "keep-adding keeps the dialog open";
            // Sent from a zero timer, so the key arrives after this step has returned and not in
            // the middle of it.
            QTimer::singleShot(0, d, [d] { QTest::keyClick(d, Qt::Key_Escape); });
            return true;
        });
        opened->findChild<QPushButton*>("Button_New")->click();
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        const int rows = list->DBGridEh1->model()->rowCount();
        // Counted against the number before the dialog opened, so a list that added just the last
        // party, or one of them twice, would fail here or at the codes below.
        EXPECT_EQ(rows, before + 2);
        QStringList shown;
        for (int r = 0; r < rows; ++r) shown << list->DBGridEh1->cellText(r, c.codeField);
        for (const QString& code : c.codes) EXPECT_TRUE(shown.contains(code)) << shown.join(',').toStdString();
        EXPECT_EQ(list->dataSet()->FieldByName(c.codeField).AsString(), c.codes.last()); // the last one saved is current
        opened->close();
        settle();
    }
}

// Other forms reach these four through the registry by name, so a missing registration would
// otherwise show up only when someone tries to open one.
TEST_P(PartyLists, RegisteredDockedAndModal)
{
    for (const auto& name : {tp::forms::TF_Set_Customer, tp::forms::TF_Set_Provide, tp::forms::TF_Set_CustomerAdd,
                             tp::forms::TF_Set_ProvideAdd})
        EXPECT_TRUE(FormRegistry::has(name)) << QString(name).toStdString();
    EXPECT_EQ(FormRegistry::caption(tp::forms::TF_Set_Customer), "客户信息");
    EXPECT_EQ(FormRegistry::caption(tp::forms::TF_Set_Provide), "供货商设置");
    QWidget* opened = nullptr;
    // The list is handed to the callback and not shown as a modal dialog, so open() returns and
    // the case can look at the window and close it itself.
    FormRegistry::open(tp::forms::TF_Set_Customer, [&](QWidget* w) { opened = w; });
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), "F_Set_Customer");
    // the list's tree is a copy of the main window's
    EXPECT_NE(node(opened->findChild<QTreeWidget*>("RzTreeView1"), "大客户"), nullptr);
    opened->close();
    settle();
}

// Runs the PartyLists cases once on each engine under test; the queries and deletions have to give
// the same result on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, PartyLists, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

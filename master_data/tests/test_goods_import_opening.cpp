// The goods import from an .xlsx fixture and the opening stock window with its entry dialog,
// against a server in the test process on each engine, driven by the controls' names.
#include "F_M_Input_new.h"
#include "F_PartBegin.h"
#include "master_test_support.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_Excel_IN.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTest>

using namespace U_Public;
using shelltest::ModalScript;

namespace {

// Adds two warehouses open to admin and a goods with the code OLD, which a sheet can repeat to
// provoke a refusal by the server. Sheets are written to a temporary directory that goes away with
// the fixture.
class Import : public mdtest::ServerForm {
protected:
    void seed() override
    {
        ServerForm::seed();
        ts->exec("insert into WareBasic (W_Name) values ('仓库A'), ('仓库B')");
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '仓库A'), ('admin', '仓库B')");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Specifications, Kc_SP, P_StopUse) values ('OLD', '已有', '00000002', 0, 0)");
    }
    // The file name is fixed, so a second call in the same test overwrites the first sheet.
    QString sheet(const QList<QStringList>& rows) { return mdtest::writeSheet(dir.filePath("goods.xlsx"), rows); }
    QTemporaryDir dir;
};

TEST_P(Import, MapsByCaptionAndImportsRowByRow)
{
    // The rows play different parts: N1 is complete but has spaces around its code, OLD is already
    // taken, N2 has letters where numbers belong, and the blank code ends the import, so N3 is not
    // reached.
    const QString file = sheet({{"商品编码", "商品名称", "零售价格", "库存数量", "成本均价", "条码", "供应商", "", "单位"},
                                {" N1 ", "手机一", "1999", "3", "1500", "6901"},
                                {"OLD", "重复的", "10"},
                                {"N2", "手机二", "abc", "x", "20"},
                                {"  ", "空编码"},
                                {"N3", "不导入"}});
    TF_M_Input_new w;
    EXPECT_TRUE(w.ComboBox1->isHidden());
    // The chooser is static and the lambda refers to a local variable, so it has to be taken out
    // again before the test ends.
    TF_Excel_IN::setFileChooser([&](QWidget*) { return file; });
    w.SpeedButton1->click();
    TF_Excel_IN::setFileChooser({});
    // headings up to the first empty cell; captions mapped where they equal a heading
    EXPECT_EQ(w.headings(), (QStringList{"无", "商品编码", "商品名称", "零售价格", "库存数量", "成本均价", "条码", "供应商"}));
    // column(k) is the position in headings() chosen for target field k, with 0 meaning 无. Field
    // 14 gives 3, for example, which is 零售价格.
    EXPECT_EQ(w.column(1), 1);
    EXPECT_EQ(w.column(2), 2);
    EXPECT_EQ(w.column(3), 0); // 单位 comes after the empty heading
    EXPECT_EQ(w.column(4), 0);
    EXPECT_EQ(w.column(14), 3);
    EXPECT_EQ(w.column(19), 4);
    EXPECT_EQ(w.column(21), 6);
    // The warehouse box appears only once a quantity column is mapped. It was hidden before the
    // file was opened.
    EXPECT_FALSE(w.ComboBox1->isHidden());
    // a warehouse is needed for the quantities
    w.Button1->click();
    EXPECT_EQ(boxes.last().request.text, "导入的商品有库存数量，请选择存放仓库！");
    // The refusal comes before any row is sent: the window stays on the mapping page and does not
    // turn to the log.
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    w.ComboBox1->setCurrentText("仓库B");
    boxes.clear();
    w.Button1->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    const QStringList log = w.Memo1->toPlainText().split('\n');
    // One line for the start and one for each row tried, which are N1, OLD and N2. The refused row
    // in the middle does not stop the one after it.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], "开始导入数据");
    EXPECT_EQ(log[1], "导入商品：手机一成功");
    EXPECT_TRUE(log[2].startsWith("导入商品：重复的失败，失败原因：服务器返回提示！")) << log[2].toStdString();
    EXPECT_EQ(log[3], "导入商品：手机二成功");
    // no category column: the root; the code trimmed; the opening stock in the chosen warehouse
    EXPECT_EQ(text("select P_Specifications from PartBasic where P_ID='N1'"), "00000001");
    // The cells were text in the sheet. 1999 and 1500 are read as numbers, while the abc of N2
    // further down becomes 0.
    EXPECT_EQ(number("select P_RetailPrice from PartBasic where P_ID='N1'"), 1999);
    EXPECT_EQ(text("select P_Tm from PartBasic where P_ID='N1'"), "6901");
    EXPECT_EQ(text("select P_Costing from PartBasic where P_ID='N1'"), "加权平均法");
    EXPECT_EQ(number("select Part_SL from Stock where P_ID='N1' and W_Name='仓库B'"), 3);
    EXPECT_EQ(number("select Part_CB from Stock where P_ID='N1' and W_Name='仓库B'"), 1500);
    // The quantity goes only to the chosen warehouse, not to the other one admin may use.
    EXPECT_EQ(text("select count(*) from Stock where P_ID='N1' and W_Name='仓库A'"), "0");
    // what does not read as a number is 0
    EXPECT_EQ(number("select P_RetailPrice from PartBasic where P_ID='N2'"), 0);
    EXPECT_EQ(text("select count(*) from Stock where P_ID='N2' and Part_SL<>0"), "0");
    EXPECT_EQ(text("select P_Name from PartBasic where P_ID='OLD'"), "已有");
    EXPECT_EQ(text("select count(*) from PartBasic where P_ID='N3'"), "0"); // after the blank code
}

// More rows than one call takes: the log still names every row in sheet order with its own
// answer, a refused row in either call stores nothing, and the rows after it are imported.
TEST_P(Import, RowsOverSeveralCallsAreLoggedOneByOne)
{
    // Going 50 rows past kBatch forces at least one more call. The special rows at 50, kBatch and
    // kBatch + 10 must stay different from one another, or the counts below no longer hold.
    const int n = TF_M_Input_new::kBatch + 50;
    QList<QStringList> rows{{"商品编码", "商品名称", "零售价格", "库存数量", "成本均价"}};
    for (int i = 1; i <= n; ++i) {
        // The quantity runs through 1, 2, 0 and again, so a third of the rows come without opening
        // stock. The price i + 0.5 differs from row to row and shows whether a value landed in the
        // right one.
        QString code = QStringLiteral("R%1").arg(i), qty = QString::number(i % 3);
        if (i == 50) code = "OLD";                                  // in the account set already
        if (i == TF_M_Input_new::kBatch + 10) code = "R3";          // imported by the first call
        if (i == TF_M_Input_new::kBatch) qty = "-1";                // the first call's last row
        rows << QStringList{code, QStringLiteral("货%1").arg(i), QString::number(i + 0.5), qty, "12.5"};
    }
    rows << QStringList{"", "空编码"} << QStringList{"R999", "不导入"};
    TF_M_Input_new w;
    ASSERT_TRUE(w.OpenFile(sheet(rows)));
    w.ComboBox1->setCurrentText("仓库A");
    w.Button1->click();
    const QStringList log = w.Memo1->toPlainText().split('\n');
    // The start line sits at index 0, so the line for sheet row i is log[i]. The blank code at the
    // end adds no line.
    ASSERT_EQ(log.size(), n + 1);
    const QString refused = QStringLiteral("失败，失败原因：服务器返回提示！");
    for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        const QString item = QStringLiteral("导入商品：货%1").arg(i);
        if (i == 50) EXPECT_EQ(log[i], item + refused + "商品编号已经存在：OLD");
        else if (i == TF_M_Input_new::kBatch + 10) EXPECT_EQ(log[i], item + refused + "商品编号已经存在：R3");
        else if (i == TF_M_Input_new::kBatch) EXPECT_EQ(log[i], item + refused + "期初数量不能小于0！");
        else EXPECT_EQ(log[i], item + "成功");
    }
    // Three rows are refused: 50, kBatch and kBatch + 10. The goods R3 is still counted once, from
    // the first call, and OLD does not match the pattern.
    EXPECT_EQ(text(QStringLiteral("select count(*) from PartBasic where P_ID like 'R%'")), QString::number(n - 3));
    EXPECT_EQ(text(QStringLiteral("select count(*) from PartBasic where P_ID='R%1'").arg(TF_M_Input_new::kBatch)), "0");
    // The later row with the same code must not rename the goods stored first.
    EXPECT_EQ(text("select P_Name from PartBasic where P_ID='R3'"), "货3");
    EXPECT_EQ(text("select P_Name from PartBasic where P_ID='OLD'"), "已有");
    // The last row lies behind all the refused ones, so its price shows that the second call went
    // on to its end.
    EXPECT_EQ(number(QStringLiteral("select P_RetailPrice from PartBasic where P_ID='R%1'").arg(n)), n + 0.5);
    EXPECT_EQ(number(QStringLiteral("select Part_SL from Stock where P_ID='R%1' and W_Name='仓库A'").arg(n)), n % 3);
    // one opening row for each imported goods with a quantity
    int opened = 0;
    // Each comparison chain yields 0 or 1, so this counts the rows that have a quantity and were
    // not refused.
    for (int i = 1; i <= n; ++i) opened += i % 3 != 0 && i != 50 && i != TF_M_Input_new::kBatch && i != TF_M_Input_new::kBatch + 10;
    EXPECT_EQ(text("select count(*) from StockChange where zt=1 and P_ID like 'R%'"), QString::number(opened));
}

TEST_P(Import, CategoryColumnUnmappedCodeAndFailedOpen)
{
    // The heading 编码 is only part of 商品编码. Captions are mapped on an exact match, so the code
    // column stays unmapped until it is chosen by hand.
    const QString file = sheet({{"编码", "商品名称", "商品类型"}, {"K1", "壳", "配件"}, {"K2", "未知类", "没有这类"}});
    TF_M_Input_new w;
    ASSERT_TRUE(w.OpenFile(file));
    EXPECT_EQ(w.column(1), 0);
    w.Button1->click();
    EXPECT_EQ(boxes.last().request.text, "请选商品编码对应字段！");
    // Position 1 in the list is the first heading, because position 0 is 无.
    w.mapping(1)->setCurrentIndex(1);
    // The sheet has no quantity column, so no warehouse is asked for and the import can run
    // without one.
    EXPECT_TRUE(w.ComboBox1->isHidden());
    // a file that does not open disables the import; one that opens enables it again
    QFile bad(dir.filePath("bad.xlsx"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a sheet");
    bad.close();
    boxes.clear();
    EXPECT_FALSE(w.OpenFile(bad.fileName()));
    EXPECT_TRUE(boxes.last().request.text.startsWith("打开EXCEL失败,错误信息:"));
    EXPECT_FALSE(w.Button1->isEnabled());
    ASSERT_TRUE(w.OpenFile(file));
    EXPECT_TRUE(w.Button1->isEnabled());
    // Opening the sheet again cannot find the code column by its caption either, so it is chosen
    // by hand once more before importing.
    w.mapping(1)->setCurrentIndex(1);
    w.Button1->click();
    EXPECT_EQ(text("select P_Specifications from PartBasic where P_ID='K1'"), "00000004"); // by the category's name
    // A category name that matches nothing does not refuse the row; the goods goes to the root
    // instead.
    EXPECT_EQ(text("select P_Specifications from PartBasic where P_ID='K2'"), "00000001");
}

// Adds two warehouses, colour and configuration lists, and goods that differ in what the opening
// list should do with them. The tests run the list, open the entry dialog on a goods through
// enter(), and compare the saved result with Stock and StockChange.
class Opening : public mdtest::ServerForm {
protected:
    void seed() override
    {
        ServerForm::seed();
        ts->exec("insert into WareBasic (W_Name) values ('仓库A'), ('仓库B')");
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '仓库A'), ('admin', '仓库B')");
        ts->exec("update Sys_Setup set p_ys='黑\r\n白', p_pz='8G\r\n16G'");
        // S1 and Q1 are ordinary stock goods. X1 has P_StopUse 1 and F1 has Kc_SP 1, and both must
        // be missing from the list.
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, Kc_SP, P_StopUse) values "
                 "('S1', '串号机', '台', '00000002', 0, 0), ('Q1', '数量货', '个', '00000004', 0, 0), "
                 "('X1', '停用的', '个', '00000004', 0, 1), ('F1', '服务', '次', '00000004', 1, 0)");
    }
    // Reads the codes by row number and sorts them, so the comparisons do not depend on the order
    // in which an engine returns the rows.
    QStringList listed(TF_PartBegin& w)
    {
        QStringList out;
        const int c = w.CDS_Begin->FieldIndex("P_ID");
        for (int r = 0; r < w.CDS_Begin->RecordCount(); ++r) out << w.CDS_Begin->cellAt(r, c).toString();
        out.sort();
        return out;
    }
    // Opens the entry for a goods and runs the step on it.
    void enter(TF_PartBegin& w, const QString& code, const std::function<void(TF_PartBeginAdd*)>& step)
    {
        // SpeedButton2 opens the entry for the current record, so the goods must be located first.
        // The ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(w.CDS_Begin->Locate("P_ID", code));
        ModalScript script;
        // The step must be in place before the click, which does not return until the modal entry
        // is closed. The step therefore has to close the dialog itself, by saving or cancelling.
        script.then([&](QWidget* m) {
            auto* d = qobject_cast<TF_PartBeginAdd*>(m);
            if (!d) return false;
            step(d);
            return true;
        });
        w.SpeedButton2->click();
        EXPECT_EQ(script.remaining(), 0);
    }
};

TEST_P(Opening, ListsStockGoodsOfTheWarehouseAndEntersByQuantity)
{
    TF_PartBegin w;
    EXPECT_FALSE(w.CDS_Begin->Active() && w.CDS_Begin->RecordCount() > 0); // no query on opening
    EXPECT_EQ(w.ComboBox1->currentText(), "仓库A");
    // The list is filled only on request, so a test has to click here before it can locate a
    // goods.
    w.SpeedButton1->click();
    EXPECT_EQ(listed(w), (QStringList{"Q1", "S1"})); // disabled and non-stock goods are not listed
    enter(w, "Q1", [&](TF_PartBeginAdd* d) {
        EXPECT_EQ(d->Label_ID->text(), "Q1");
        d->AdvEdit1->setText("2.5");
        d->AdvEdit2->setText("10");
        EXPECT_EQ(d->AdvEdit3->value(), 25); // quantity × cost, fraction included
        QTest::keyClick(d->AdvEdit1, Qt::Key_Return); // Enter in the quantity saves
    });
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(number("select Part_SL from Stock where P_ID='Q1' and W_Name='仓库A'"), 2.5);
    EXPECT_EQ(number("select Part_CB from Stock where P_ID='Q1' and W_Name='仓库A'"), 10);
    ASSERT_TRUE(w.CDS_Begin->Locate("P_ID", "Q1"));
    // The list shows the new quantity without another click on the query button.
    EXPECT_EQ(w.CDS_Begin->FieldByName("Part_SL").AsFloat(), 2.5);
    // entered again: the opening is replaced
    enter(w, "Q1", [&](TF_PartBeginAdd* d) {
        EXPECT_EQ(d->AdvEdit1->value(), 2.5);
        d->AdvEdit1->setText("4");
        d->BitBtn1->click();
    });
    EXPECT_EQ(number("select Part_SL from Stock where P_ID='Q1' and W_Name='仓库A'"), 4);
    // One opening row is left after two saves, so the second entry replaced the first and did not
    // add 4 to 2.5.
    EXPECT_EQ(text("select count(*) from StockChange where P_ID='Q1' and zt=1"), "1");
}

TEST_P(Opening, SerialNumbersAreEnteredReloadedAndReplaced)
{
    TF_PartBegin w;
    w.SpeedButton1->click();
    enter(w, "S1", [&](TF_PartBeginAdd* d) {
        // With serial entry on, the quantity is the number of units in the list, so its box is
        // locked.
        d->CheckBox1->setChecked(true);
        EXPECT_FALSE(d->AdvEdit1->isEnabled());
        EXPECT_FALSE(d->GroupBox_Ch->isHidden());
        // nothing entered yet: refused, an earlier opening would be lost
        d->BitBtn1->click();
        EXPECT_EQ(boxes.last().request.text, "请输入要保存的串号！");
        d->AdvEdit_Cb->setText("1000");
        d->ComboBox_Ys->setCurrentText("黑");
        d->CheckList_Pz->setChecked(1, true);
        d->CheckBox2->setChecked(true); // locked: Enter adds at once
        d->Edit_Ch->setText(" CH1 ");
        // The spaces around CH1 are trimmed before the unit is added. The same number without
        // spaces is therefore recognised as a duplicate in the next step.
        QTest::keyClick(d->Edit_Ch, Qt::Key_Return);
        d->Edit_Ch->setText("CH1");
        QTest::keyClick(d->Edit_Ch, Qt::Key_Return);
        EXPECT_EQ(boxes.last().request.text, "该串号已经录入过了，请重新输入！");
        d->Edit_Ch->setText("");
        d->Button_Add->click();
        EXPECT_EQ(boxes.last().request.text, "串号不能为空，请重新输入！");
        // Unlocking ends the adding by Enter, so the next units go in through the button. The cost
        // changes to 1200 for them, while CH1 keeps the 1000 it was entered with.
        d->CheckBox2->setChecked(false);
        d->AdvEdit_Cb->setText("1200");
        for (const char* ch : {"CH2", "CH3"}) {
            d->Edit_Ch->setText(ch);
            d->Button_Add->click();
        }
        EXPECT_EQ(d->CDS_Ch->RecordCount(), 3);
        EXPECT_EQ(d->CDS_Ch->cellAt(0, d->CDS_Ch->FieldIndex("ch")).toString(), "CH3"); // the newest on top
        EXPECT_EQ(d->AdvEdit1->value(), 3);
        // The total is the number of units times the cost now in the box, 3 × 1200, although CH1
        // was entered at 1000.
        EXPECT_EQ(d->AdvEdit3->value(), 3600);
        // deleting a unit counts again at once
        d->CDS_Ch->First();
        // The first row is CH3, the newest, so CH1 and CH2 remain and the total falls to 2 × 1200.
        d->DeleteUnit();
        EXPECT_EQ(d->AdvEdit1->value(), 2);
        EXPECT_EQ(d->AdvEdit3->value(), 2400);
        d->BitBtn1->click();
    });
    EXPECT_EQ(text("select count(*) from StockChange where P_ID='S1' and zt=1 and W_Name='仓库A'"), "2");
    // The saved row carries the unit's own cost, not the 1200 that stood in the box at the time of
    // saving.
    EXPECT_EQ(number("select dj from StockChange where P_ID='S1' and ch='CH1'"), 1000);
    EXPECT_EQ(text("select pz from StockChange where P_ID='S1' and ch='CH1'"), "[16G]");
    EXPECT_EQ(number("select Part_SL from Stock where P_ID='S1' and W_Name='仓库A'"), 2);
    // reopening shows the units; saving replaces them
    enter(w, "S1", [&](TF_PartBeginAdd* d) {
        EXPECT_TRUE(d->CheckBox1->isChecked());
        EXPECT_EQ(d->CDS_Ch->RecordCount(), 2);
        // Emptying the list changes only the dialog at first. The stored units are replaced when
        // the dialog is saved, which leaves CH9 as the only one.
        d->DeleteAllUnits();
        EXPECT_EQ(d->AdvEdit1->value(), 0);
        d->AdvEdit_Cb->setText("900");
        d->Edit_Ch->setText("CH9");
        d->Button_Add->click();
        d->BitBtn1->click();
    });
    EXPECT_EQ(text("select count(*) from StockChange where P_ID='S1' and zt=1"), "1");
    EXPECT_EQ(text("select ch from StockChange where P_ID='S1' and zt=1"), "CH9");
}

TEST_P(Opening, TickingSerialEntryShowsTheWholeSerialGroup)
{
    TF_PartBegin w;
    w.SpeedButton1->click();
    enter(w, "S1", [&](TF_PartBeginAdd* d) {
        // Space on the focused box toggles it the way a user would, so the dialog goes through its
        // real change of layout.
        d->CheckBox1->setFocus();
        QTest::keyClick(d->CheckBox1, Qt::Key_Space);
        ASSERT_TRUE(d->CheckBox1->isChecked());
        // Layout changes are carried out through posted events, so the sizes are not final until
        // these have been processed.
        QCoreApplication::processEvents();
        const QRect inside = d->rect();
        for (QWidget* box : {static_cast<QWidget*>(d->Edit_Ch), static_cast<QWidget*>(d->AdvEdit_Cb),
                             static_cast<QWidget*>(d->ComboBox_Ys), static_cast<QWidget*>(d->Button_Add)}) {
            SCOPED_TRACE(box->objectName().toStdString());
            // The box's rectangle is converted to the dialog's coordinates, as the boxes may sit
            // inside nested containers.
            EXPECT_TRUE(inside.contains(QRect(box->mapTo(d, QPoint(0, 0)), box->size()))) << "not cut off";
            EXPECT_GE(box->width(), box->minimumSizeHint().width());
        }
        EXPECT_GE(d->Edit_Ch->width(), 100) << "room for a serial number";
        // The height is measured in rows of the grid itself, so the check holds for whatever font
        // or row height is in use.
        const int row = d->DBGridEh1->verticalHeader()->defaultSectionSize();
        EXPECT_GE(d->DBGridEh1->viewport()->height(), 5 * row) << "the grid holds several units";
        d->BitBtn2->click();
    });
}

TEST_P(Opening, RefusedAfterAnotherMovementAcceptedInAnotherWarehouse)
{
    // A movement of another kind (zt 2) in 仓库A is enough to close the opening entry for Q1 there,
    // but not in 仓库B.
    ts->exec("insert into StockChange (id, zt, P_ID, W_Name, sl, dj, ch, T_SL) values ('RK1', 2, 'Q1', '仓库A', 1, 10, '', 1)");
    TF_PartBegin w;
    w.SpeedButton1->click();
    ASSERT_TRUE(w.CDS_Begin->Locate("P_ID", "Q1"));
    // The button is clicked directly instead of through enter(), because a refused entry opens no
    // dialog and the scripted step would be left over.
    w.SpeedButton2->click();
    EXPECT_EQ(boxes.last().request.text, "该商品已经发生过业务，不能期初建帐！");
    w.ComboBox1->setCurrentText("仓库B"); // queries again
    enter(w, "Q1", [&](TF_PartBeginAdd* d) {
        d->AdvEdit1->setText("1");
        d->BitBtn1->click();
    });
    EXPECT_EQ(number("select Part_SL from Stock where P_ID='Q1' and W_Name='仓库B'"), 1);
    // without a warehouse
    w.ComboBox1->setCurrentIndex(-1);
    w.CDS_Begin->Locate("P_ID", "Q1");
    boxes.clear();
    // With no warehouse chosen, the message must be the only one and must come before any entry
    // dialog opens.
    w.Enter();
    EXPECT_EQ(boxes.texts(), QStringList{"请先选择期初建账的仓库！"});
}

TEST_P(Opening, SearchMatchesTheTextLiterally)
{
    // The underscore is a wildcard in SQL's LIKE, so this barcode can tell a literal search from a
    // pattern search.
    ts->exec("update PartBasic set P_Tm='69_01' where P_ID='Q1'");
    TF_PartBegin w;
    // As a pattern, 6_ would match the 69 in the barcode, but taken literally it occurs nowhere
    // and finds nothing. A single quote must not break the statement, and a search of blanks lists
    // everything that is allowed.
    for (const auto& [search, expected] : QList<std::pair<QString, QStringList>>{
             {"串号", {"S1"}}, {"69_0", {"Q1"}}, {"6_", {}}, {"'", {}}, {"  ", {"Q1", "S1"}}}) {
        SCOPED_TRACE(search.toStdString());
        w.Edit1->setText(search);
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        EXPECT_EQ(listed(w), expected);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

// Both suites run once for each engine, so differences between the database engines show up in the
// same tests.
INSTANTIATE_TEST_SUITE_P(Engines, Import, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, Opening, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

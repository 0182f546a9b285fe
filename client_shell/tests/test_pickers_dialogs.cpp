// The line dialogs of the pickers on their own: the check list's text, the two amount rules, the
// quantity and serial choice (ticks, quick select, select all, price box, scan memo), the new-serial
// capture and the line editor, against a server in the test process for the word lists.
#include "client_shell/widgets/CheckListEdit.h"
#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_SelectPrice.h"
#include "client_shell/F_Temp_SL1.h"
#include "client_shell/F_Temp_SL2.h"
#include "client_shell/F_XG_SL.h"
#include "server_access/MsgService.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Helpers.h"
#include "server_access/U_Public_Net.h"
#include "protocol/IniFile.h"
#include "support/TestServer.h"
#include "test_server_session.h"
#include "test_shell_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>

using namespace U_Public;

namespace {

QStringList serials(tp::ClientDataSet& ds)
{
    QStringList out;
    const tp::DataPacket p = ds.ToPacket();
    const int c = p.indexOf("ch");
    for (int r = 0; r < p.rowCount(); ++r) out << p.cell(r, c).toString();
    return out;
}

QStringList ticked(const TF_Temp_SL2& d)
{
    QStringList out;
    for (const auto& u : d.tickedUnits()) out << u.ch;
    return out;
}

// A unit dialog with the units S1..Sn at the price, as an opener fills it.
void fill(TF_Temp_SL2& d, const QStringList& chs, double price = 100)
{
    d.AdvEdit2->setValue(price);
    QList<Picker::UnitRow> rows;
    for (const QString& c : chs) rows << Picker::UnitRow{c, QStringLiteral("黑"), QStringLiteral("[8G]"), price};
    Picker::loadUnits(*d.ClientDataSet1, rows);
}

void tickRow(TF_Temp_SL2& d, int viewRow, bool on)
{
    // as the grid's check box does it
    QAbstractItemModel* m = d.DBGridEh1->model();
    const QModelIndex i = m->index(viewRow, d.DBGridEh1->dataModel()->columnOf("xz"));
    ASSERT_TRUE(m->setData(i, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

} // namespace

TEST(CheckListText, FormatAndParseRoundTrip)
{
    const struct {
        QStringList entries;
        QString text;
    } cases[] = {
        {{}, ""},
        {{"8G"}, "[8G]"},
        {{"8G", "128G"}, "[8G,128G]"},
        {{"a,b", "c"}, "[\"a,b\",c]"},
        {{"say \"hi\"", "x"}, "[\"say \"\"hi\"\"\",x]"},
        {{"\"", ","}, "[\"\"\"\",\",\"]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckListEdit::formatText(c.entries), c.text);
        EXPECT_EQ(CheckListEdit::parseText(c.text), c.entries) << c.text.toStdString();
    }
}

TEST(CheckListText, TicksFollowTheTextAndAnUntouchedListKeepsIt)
{
    CheckListEdit e;
    e.setItems({"8G", "a,b", "蓝牙"});
    // an entry that is not in the list stays in the text while nobody touches the list
    e.setText("[蓝牙,\"a,b\",旧词]");
    EXPECT_EQ(e.checkedItems(), (QStringList{"a,b", "蓝牙"}));
    EXPECT_EQ(e.text(), "[蓝牙,\"a,b\",旧词]");
    // a tick rewrites it: ticked entries in list order
    e.setChecked(0, true);
    EXPECT_EQ(e.text(), "[8G,\"a,b\",蓝牙]");
    e.setChecked(0, false);
    e.setChecked(1, false);
    e.setChecked(2, false);
    EXPECT_EQ(e.text(), "");
}

TEST(LineAmounts, GridEditsInFourDecimalsTiesToEven)
{
    const struct {
        double dj, sl, dzl, want;
    } cases[] = {
        {0.0001, 1, 0.5, 0.0},       // 0.00005: tie, 0 is even
        {0.0003, 1, 0.5, 0.0002},    // 0.00015: tie, up to the even 2
        {0.0005, 1, 0.5, 0.0002},    // 0.00025: tie, down to the even 2
        {0.0005, 1, 0.51, 0.0003},   // above the tie
        {-0.0005, 1, 0.5, -0.0002},  // negative ties go to even too
        {12.34567, 3, 0.9, 33.3334}, // factors at four decimals first: 12.3457 × 3 × 0.9 = 33.33339
        {1999, 2, 0.95, 3798.1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Picker::gridAmount(c.dj, c.sl, c.dzl), c.want) << c.dj << " " << c.dzl;
    // lines made by the dialogs are not rounded
    EXPECT_DOUBLE_EQ(Picker::lineAmount(0.0001, 1, 0.5), 0.00005);
}

TEST(MemoLines, AFinalLineBreakOpensNoLine)
{
    EXPECT_EQ(Picker::memoLines(""), QStringList());
    EXPECT_EQ(Picker::memoLines("A\nB\n"), (QStringList{"A", "B"}));
    EXPECT_EQ(Picker::memoLines("A\r\n\r\nB"), (QStringList{"A", "", "B"}));
}

// ---- the quantity and serial choice ------------------------------------------------------------

TEST(UnitChoice, TicksQuickSelectAndSelectAllKeepTheQuantityWithTheTickedUnits)
{
    tp::MessageRecorder rec;
    TF_Temp_SL2 d;
    fill(d, {"A100", "A200", "B300", "B301"});
    EXPECT_EQ(d.DBGridEh1->footerText("ch"), "4");

    tickRow(d, 0, true);
    tickRow(d, 2, true);
    EXPECT_EQ(d.Select_SL, 2);
    EXPECT_EQ(d.AdvEdit3->text(), "2.00");
    EXPECT_EQ(d.AdvEdit4->text(), "200.00");
    tickRow(d, 2, false);
    EXPECT_EQ(d.AdvEdit3->text(), "1.00");

    // quick select: a single remaining unit is ticked, and counted
    d.Edit1->setText("A2");
    d.quickSelect();
    EXPECT_EQ(d.unitsInView(), 1);
    EXPECT_EQ(ticked(d), (QStringList{"A100", "A200"}));
    EXPECT_EQ(d.AdvEdit3->text(), "2.00");
    // several remaining units: nothing ticked
    d.Edit1->setText("B");
    d.quickSelect();
    EXPECT_EQ(d.unitsInView(), 2);
    EXPECT_EQ(ticked(d), (QStringList{"A100", "A200"}));

    // select all acts on the units in view; hidden ticks still count and still become lines
    d.selectAll(true);
    EXPECT_EQ(ticked(d), (QStringList{"A100", "A200", "B300", "B301"}));
    EXPECT_EQ(d.AdvEdit3->text(), "4.00");
    d.selectAll(false);
    EXPECT_EQ(ticked(d), (QStringList{"A100", "A200"}));
    EXPECT_EQ(d.AdvEdit3->text(), "2.00");

    // a blank box shows every unit again
    d.Edit1->clear();
    d.quickSelect();
    EXPECT_EQ(d.unitsInView(), 4);
    EXPECT_TRUE(rec.texts().isEmpty());
}

TEST(UnitChoice, LeavingThePriceBoxRepricesTheUnitsInViewAndF5AppliesItFirst)
{
    tp::MessageRecorder rec;
    TF_Temp_SL2 d;
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    fill(d, {"A100", "A200", "B300"}, 100);
    d.Edit1->setText("B");
    d.quickSelect();
    d.AdvEdit2->setFocus();
    d.AdvEdit2->setText("88.123456");
    d.Edit1->setFocus(); // leaves the price box
    d.Edit1->clear();
    d.quickSelect();
    d.selectAll(true);
    QMap<QString, double> prices;
    for (const auto& u : d.tickedUnits()) prices[u.ch] = u.dj;
    EXPECT_DOUBLE_EQ(prices["B300"], 88.12);
    EXPECT_DOUBLE_EQ(prices["A100"], 100);

    // confirmed with F5 while the focus is still in the price box: the units get the box's price
    d.AdvEdit2->setFocus();
    d.AdvEdit2->setText("77");
    QTest::keyClick(d.AdvEdit2, Qt::Key_F5);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    for (const auto& u : d.tickedUnits()) EXPECT_DOUBLE_EQ(u.dj, 77) << u.ch.toStdString();
}

TEST(UnitChoice, ScanMemoMatchesExactlyAndStopsAtTheFirstMiss)
{
    {
        tp::MessageRecorder rec;
        TF_Temp_SL2 d;
        fill(d, {"A100", "A1000", "B300"});
        d.Memo1->setPlainText("A100\n B300 \n");
        EXPECT_EQ(d.Label8->text(), "共2个串号");
        d.save();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(ticked(d), (QStringList{"A100", "B300"})); // exact: A1000 is not A100
        EXPECT_TRUE(rec.texts().isEmpty());
        EXPECT_EQ(d.AdvEdit3->text(), "2.00");
    }
    {
        tp::MessageRecorder rec;
        TF_Temp_SL2 d;
        d.show();
        fill(d, {"A100", "A200", "B300"});
        d.Edit1->setText("A");
        d.quickSelect(); // the memo check shows every unit again
        d.Memo1->setPlainText("A100\nA200\nA2\nB300");
        d.save();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(rec.texts(), QStringList{"串号[A2]不存在，请重新输入！"});
        EXPECT_EQ(rec.last().request.caption, "系统信息");
        EXPECT_EQ(ticked(d), (QStringList{"A100", "A200"}));
        EXPECT_EQ(d.unitsInView(), 3);
        EXPECT_EQ(d.PageControl1->currentIndex(), 1);
        EXPECT_EQ(d.Memo1->textCursor().selectedText(), "A2");
        EXPECT_EQ(d.Memo1->textCursor().block().blockNumber(), 2);
    }
    {
        tp::MessageRecorder rec;
        TF_Temp_SL2 d;
        fill(d, {"A100"});
        d.Memo1->setPlainText("A100\n\nB");
        d.save();
        EXPECT_EQ(rec.texts(), QStringList{"串号[]不存在，请重新输入！"});
    }
}

TEST(UnitChoice, LimitsAndNoUnits)
{
    tp::MessageRecorder rec;
    TF_Temp_SL2 d;
    d.hideUnits();
    EXPECT_FALSE(d.unitsShown());
    EXPECT_EQ(d.AdvEdit3->text(), "1.00");
    d.AdvEdit2->setText("999999999.01");
    d.save();
    d.AdvEdit2->setText("999999999");
    d.AdvEdit3->setText("1000000000");
    d.save();
    EXPECT_EQ(rec.texts(), (QStringList{"单价金额过大，请重新输入！", "数量过大，请重新输入！"}));
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.AdvEdit3->setText("999999999");
    d.save();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(PriceChoice, RowsAndTheChosenPriceAtFourDecimals)
{
    shelltest::ModalScript script;
    QStringList cells;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_SelectPrice*>(w);
        if (!d) return false;
        for (int r = 0; r < d->AdvStringGrid1->rowCount(); ++r)
            cells << d->AdvStringGrid1->item(r, 0)->text() + "=" + d->AdvStringGrid1->item(r, 1)->text();
        d->AdvStringGrid1->selectRow(2);
        shelltest::ModalScript::click(d->Button1);
        return true;
    });
    const auto p = TF_SelectPrice::choose(nullptr, {{"计划进价1", 12.5}, {"计划进价2", 10.123456}});
    EXPECT_EQ(cells, (QStringList{"价格类型=价格", "计划进价1=12.50", "计划进价2=10.12"}));
    ASSERT_TRUE(p.has_value());
    EXPECT_DOUBLE_EQ(*p, 10.1235);

    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_SelectPrice*>(w);
        if (!d) return false;
        shelltest::ModalScript::click(d->Button2);
        return true;
    });
    EXPECT_FALSE(TF_SelectPrice::choose(nullptr, {{"零售价格", 1}}).has_value());
}

// ---- dialogs that read the shared word lists --------------------------------------------------

class LineDialogs : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        shelltest::connectAsAdmin(*ts);
        ts->exec("update Sys_Setup set p_ys='黑\n白\n', p_pz='8G\n\"双卡\",全网通\nO''Neil'");
    }
    std::unique_ptr<testkit::TestServer> ts;
};
INSTANTIATE_TEST_SUITE_P(Engines, LineDialogs, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(LineDialogs, NewSerialsSingleAndBatch)
{
    tp::MessageRecorder rec;
    TF_Temp_SL1 d;
    d.show();
    EXPECT_EQ(d.CheckListEdit1->items(), (QStringList{"8G", "\"双卡\",全网通", "O'Neil"}));
    d.setHasSerials(true);
    EXPECT_TRUE(d.GroupBox1->isVisible());
    d.AdvEdit2->setValue(1000);
    EXPECT_EQ(d.AdvEdit6->text(), "1000.00"); // the unit price follows the document price
    d.AdvComboBox1->setEditText("白");
    d.CheckListEdit1->setChecked(1, true);

    // blank and duplicate are refused; a new unit goes to the top
    d.AdvEdit7->setText("  ");
    d.addUnit();
    d.AdvEdit7->setText("S1");
    d.addUnit();
    d.AdvEdit7->setText("S2");
    d.addUnit();
    d.AdvEdit7->setText(" S1 ");
    d.addUnit();
    EXPECT_EQ(rec.texts(), (QStringList{"串号不能为空，请重新输入！", "该串号已经录入过了，请重新输入！"}));
    EXPECT_EQ(serials(*d.ClientDataSet1), (QStringList{"S2", "S1"}));
    EXPECT_EQ(d.AdvEdit3->text(), "2.000");
    d.ClientDataSet1->First();
    EXPECT_EQ(d.ClientDataSet1->FieldByName("ys").AsString(), "白");
    EXPECT_EQ(d.ClientDataSet1->FieldByName("pz").AsString(), "[\"\"\"双卡\"\",全网通\"]");

    // Enter in the serial box with the lock on adds at once
    d.CheckBox2->setChecked(true);
    EXPECT_TRUE(d.AdvEdit6->isReadOnly());
    d.AdvEdit7->setText("S3");
    QTest::keyClick(d.AdvEdit7, Qt::Key_Return);
    EXPECT_EQ(serials(*d.ClientDataSet1).first(), "S3");

    // a batch: repeats (also of captured units) and blank lines are skipped without a message
    rec.clear();
    d.RadioButton2->setChecked(true);
    d.saveBatch();
    EXPECT_EQ(rec.texts(), QStringList{"请输入要保存的串号！"});
    EXPECT_TRUE(d.Panel1->isVisible());
    rec.clear();
    d.Memo1->setPlainText("S4\n\nS1\n S5 \nS4\n");
    EXPECT_EQ(d.Label10->text(), "共5个串号");
    d.saveBatch();
    EXPECT_TRUE(rec.texts().isEmpty());
    EXPECT_EQ(serials(*d.ClientDataSet1), (QStringList{"S5", "S4", "S3", "S2", "S1"}));
    EXPECT_EQ(d.AdvEdit3->text(), "5.000");
    EXPECT_EQ(d.Label10->text(), "共0个串号");
    EXPECT_TRUE(d.Memo1->toPlainText().isEmpty());

    d.deleteAll();
    EXPECT_EQ(d.AdvEdit3->text(), "0.000");
    d.save();
    EXPECT_EQ(rec.texts(), QStringList{"请输入要保存的串号！"});
    EXPECT_NE(d.result(), QDialog::Accepted);
    // unticked, the captured units do not matter
    d.setHasSerials(false);
    EXPECT_FALSE(d.GroupBox1->isVisible());
    d.save();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_P(LineDialogs, PurchaseOrderDialogLoadsNoListsAndHidesTheSerialBox)
{
    TF_Temp_SL1 d;
    d.Tag = 2;
    d.CheckBox1->hide();
    d.setHasSerials(false);
    d.show();
    EXPECT_FALSE(d.CheckBox1->isVisible());
    EXPECT_FALSE(d.GroupBox1->isVisible());
    EXPECT_EQ(d.AdvComboBox1->count(), 0);
}

TEST_P(LineDialogs, LineEditorSerialLinesStayOneUnitAndTheLimitsHold)
{
    tp::MessageRecorder rec;
    tp::ClientDataSet lines;
    for (const char* f : {"P_ID", "P_Name", "ch", "ys", "pz", "bz", "p_gn"}) lines.addFieldDef(f, tp::FieldType::String, 100);
    for (const char* f : {"dj", "sl", "zje", "dzl"}) lines.addFieldDef(f, tp::FieldType::Float);
    lines.CreateDataSet();
    lines.Append();
    lines.FieldByName("P_ID").setAsString("P001");
    lines.FieldByName("ch").setAsString("S1");
    lines.FieldByName("pz").setAsString("[8G,\"\"\"双卡\"\",全网通\"]");
    lines.FieldByName("dj").setAsFloat(1500);
    lines.FieldByName("sl").setAsFloat(3);
    lines.FieldByName("dzl").setAsFloat(0.9);
    lines.Post();

    TF_XG_SL d;
    EXPECT_EQ(d.AdvComboBox1->count(), 2);
    d.fillFrom(lines);
    EXPECT_EQ(d.CheckListEdit1->checkedItems(), (QStringList{"8G", "\"双卡\",全网通"}));
    d.show();
    EXPECT_EQ(d.AdvEdit3->text(), "1.00");
    EXPECT_TRUE(d.AdvEdit3->isReadOnly());
    EXPECT_EQ(d.AdvEdit4->text(), "1350.00");

    d.AdvEdit2->setText("999999999.01");
    d.save();
    EXPECT_EQ(rec.texts(), QStringList{"价格金额过大，请重新输入！"});
    d.AdvEdit2->setText("999999999");
    d.save();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    d.AdvEdit2->setText("1500");
    d.writeBack(lines, true);
    EXPECT_DOUBLE_EQ(lines.FieldByName("sl").AsFloat(), 1);
    EXPECT_DOUBLE_EQ(lines.FieldByName("zje").AsFloat(), 1350);
    // an untouched check list writes back the text it was given
    EXPECT_EQ(lines.FieldByName("pz").AsString(), "[8G,\"\"\"双卡\"\",全网通\"]");

    // a line without a serial number keeps its quantity open
    TF_XG_SL q;
    lines.Edit();
    lines.FieldByName("ch").setAsString("");
    lines.Post();
    q.fillFrom(lines);
    q.show();
    EXPECT_FALSE(q.AdvEdit3->isReadOnly());
    q.AdvEdit3->setText("1000000000");
    q.save();
    EXPECT_EQ(rec.texts().last(), "数量过大，请重新输入！");
}

TEST_P(LineDialogs, EditedConfigurationListIsSavedForEverybody)
{
    tp::MessageRecorder rec;
    TF_XG_SL d;
    d.editConfigList();
    EXPECT_EQ(d.Memo1->toPlainText(), "8G\n\"双卡\",全网通\nO'Neil");
    d.Memo1->setPlainText("  16G\nO'Brien  \n");
    d.saveConfigList();
    EXPECT_EQ(d.CheckListEdit1->items(), (QStringList{"16G", "O'Brien"}));
    EXPECT_EQ(ts->query("select p_pz from Sys_Setup").cell(0, 0).toString(), "16G\nO'Brien");
    d.Memo1->clear();
    d.saveConfigList();
    EXPECT_EQ(ts->query("select p_pz from Sys_Setup").cell(0, 0).toString(), "");
    EXPECT_TRUE(d.CheckListEdit1->items().isEmpty());
    EXPECT_TRUE(rec.texts().isEmpty());
}

// The spreadsheet line import against a real server: column boxes from the header row, the rows
// imported into the caller's lines, and the log of what failed.
#include "client_shell/F_Excel_IN.h"
#include "server_access/U_Public_Net.h"
#include "fixtures/sheet_xls.h"
#include "protocol/IniFile.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "support/TestServer.h"
#include "test_server_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <xlsxwriter.h>

using namespace U_Public;

namespace {

// Each test runs once per engine string that the instantiation at the end passes to the server.
// SetUp connects to a fresh server holding two goods and fills "lines" with one old line. open()
// then points a dialog's CDS at "lines", and imported() reads back what the dialog added behind
// that old line. The dialog keeps a plain pointer to "lines", so it has to be destroyed before the
// fixture is.
class ExcelIn : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process, so it is set before the server and the
        // session start, and TearDown unsets it for the tests that follow.
        qputenv("TP_SETTINGS_DIR", settings.path().toUtf8());
        ts = std::make_unique<testkit::TestServer>(GetParam());
        shelltest::connectAsAdmin(*ts);
        // A fatal assertion inside connectAsAdmin only returns from that helper. Without this
        // check the inserts below would run on a session that never connected.
        if (HasFatalFailure()) return;
        // Doubled quotes are SQL escapes: the stored code is G'2 and the name O'Neil 壳, so an
        // import that pastes codes into SQL unescaped would fail on them. Retail and last purchase
        // price differ for both goods, which lets a test tell which one was taken.
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, Lately_PurchasePrice, Kc_SP) values "
                 "('G1','苹果手机','台',1999,1500,0), ('G''2','O''Neil 壳','个',25.5,8,1)");

        for (const char* f : {"p_id", "p_name", "T_P_Unit", "bz", "ys", "ch", "pz", "p_gn"})
            lines.addFieldDef(QString::fromLatin1(f), tp::FieldType::String, 100);
        lines.addFieldDef("dj", tp::FieldType::Currency);
        lines.addFieldDef("sl", tp::FieldType::Float);
        lines.addFieldDef("zje", tp::FieldType::Currency);
        lines.addFieldDef("Kc_SP", tp::FieldType::Integer);
        lines.addFieldDef("dzl", tp::FieldType::Float);
        lines.CreateDataSet();
        // a line the document had before the import stays
        lines.Append();
        lines.FieldByName("p_id").setAsString("OLD");
        lines.Post();
    }
    void TearDown() override
    {
        // The chooser is static and would otherwise reach into the next test with this test's file
        // name.
        TF_Excel_IN::setFileChooser({});
        ts.reset();
        qunsetenv("TP_SETTINGS_DIR");
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        // The QFile closes as it goes out of scope on return, so the bytes are on disk before the
        // dialog opens the path.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The dialog with a file chosen through its button.
    std::unique_ptr<TF_Excel_IN> open(const QString& file, int tag)
    {
        auto d = std::make_unique<TF_Excel_IN>();
        d->Tag = tag;
        d->CDS = &lines;
        // The file name is captured by value because the stored chooser outlives this call.
        // Clicking the real button also exercises its connection, not just the handler.
        TF_Excel_IN::setFileChooser([file](QWidget*) { return file; });
        d->findChild<QToolButton*>("SpeedButton1")->click();
        return d;
    }
    static QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    // The imported lines, after the one that was there: "code name unit dj sl zje ys ch pz Kc_SP dzl".
    QStringList imported()
    {
        // First() lands on the line that was there before and the loop's initial Next() steps over
        // it, so a dataset with that line alone gives an empty list. Empty fields leave adjacent
        // bars, as in "0||||1". The dataset's cursor is at the end afterwards.
        QStringList out;
        lines.First();
        for (lines.Next(); !lines.Eof(); lines.Next()) {
            QStringList l;
            for (const char* f : {"p_id", "p_name", "T_P_Unit", "dj", "sl", "zje", "ys", "ch", "pz", "Kc_SP", "dzl"})
                l << lines.FieldByName(QString::fromLatin1(f)).AsString();
            out << l.join(u'|');
        }
        return out;
    }

    QTemporaryDir settings, dir;
    std::unique_ptr<testkit::TestServer> ts;
    tp::ClientDataSet lines;
    tp::MessageRecorder rec;
};

TEST_P(ExcelIn, RowsBecomeLinesAndFailuresAreLogged)
{
    // Nine rows: three import, four fail, the eighth has no goods code, and the ninth is valid but
    // never appears among the lines or in the log. A row without a code therefore ends the import;
    // it is not skipped over.
    const QString file = write("lines.csv",
                               "商品编码,名称,数量,单价,串号,颜色,配置\n"
                               "G1,x,2,12.5,SN001,黑色,8G+256G\n"
                               "GX,未知,1,1,,,\n"
                               " G'2 ,壳,,,,,\n"
                               "G1,,abc,1,,,\n"
                               "G1,,1000000000,1,,,\n"
                               "G1,,1,2e9,,,\n"
                               "G1,,3,,,,\n"
                               ",,9,9,,,\n"
                               "G1,after the blank,1,1,,,\n");
    auto d = open(file, 1);
    EXPECT_EQ(d->Edit1->text(), file);
    EXPECT_EQ(items(d->ComboBox1), (QStringList{"商品编码", "名称", "数量", "单价", "串号", "颜色", "配置"}));
    EXPECT_EQ(items(d->ComboBox2).first(), "无");
    // Seven titles plus "无", which only the optional columns offer; the code box above has no such
    // entry.
    EXPECT_EQ(items(d->ComboBox2).size(), 8);
    // preselection by header text
    EXPECT_EQ(d->ComboBox1->currentText(), "商品编码");
    // The header has the quantity before the price, so a choice by position would swap these two.
    EXPECT_EQ(d->ComboBox2->currentText(), "单价");
    EXPECT_EQ(d->ComboBox3->currentText(), "数量");
    EXPECT_EQ(d->ComboBox4->currentText(), "串号");
    EXPECT_EQ(d->ComboBox5->currentText(), "颜色");
    EXPECT_EQ(d->ComboBox6->currentText(), "配置");
    for (QComboBox* c : {d->ComboBox1, d->ComboBox2, d->ComboBox3, d->ComboBox4, d->ComboBox5, d->ComboBox6})
        EXPECT_TRUE(c->isEnabled());

    d->findChild<QPushButton*>("RzBitBtn1")->click();
    EXPECT_EQ(d->PageControl1->currentWidget()->objectName(), "TabSheet2");
    // Name, unit and Kc_SP come from PartBasic, not from the sheet: the "x" in the name column is
    // ignored. The amount is 12.5 × 2 = 25. Spaces around " G'2 " are trimmed, a blank quantity
    // counts as 1, and a blank price in a chosen price column is 0, not the goods' own price.
    EXPECT_EQ(imported(), (QStringList{"G1|苹果手机|台|12.5|2|25|黑色|SN001|8G+256G|0|1", "G'2|O'Neil 壳|个|0|1|0||||1|1",
                                       "G1|苹果手机|台|0|3|0||||0|1"}));
    const QStringList log = d->Memo1->toPlainText().split(u'\n');
    // 1000000000 is one above the limit. "2e9" is understood as a number, so it fails for its
    // range and not as a malformed figure like "abc", and the log quotes it as it was typed.
    EXPECT_EQ(log, (QStringList{"导入商品：G1成功", "导入商品：GX失败；商品编号不存在！", "导入商品：G'2成功",
                                "导入商品：G1失败，失败原因：“abc”不是有效的数字",
                                "导入商品：G1失败，失败原因：“1000000000”超出允许的范围（不大于999999999）",
                                "导入商品：G1失败，失败原因：“2e9”超出允许的范围（不大于999999999）", "导入商品：G1成功",
                                "导入商品完成；导入成功3个，导入失败4个."}));
    // A failing row must not leave a half-entered record open in the caller's dataset.
    EXPECT_EQ(lines.State(), tp::DataSetState::Browse);
    EXPECT_EQ(rec.count(), 0);
}

TEST_P(ExcelIn, DefaultPriceAndQuantityWithoutTheirColumns)
{
    const QString file = write("codes.csv", "商品编码,备注\nG1,a\nG'2,b\n");
    // With neither column chosen the quantity is 1 and the dialog's Tag selects the price. Both
    // passes share "lines", so each empties it and puts back one old line for imported() to step
    // over.
    for (int tag : {3, 1}) {
        lines.EmptyDataSet();
        lines.Append();
        lines.FieldByName("p_id").setAsString("OLD");
        lines.Post();
        auto d = open(file, tag);
        EXPECT_EQ(d->ComboBox2->currentText(), "无");
        EXPECT_EQ(d->ComboBox3->currentText(), "无");
        d->RzBitBtn1Click();
        if (tag == 3) // a sale: the retail price
            EXPECT_EQ(imported(), (QStringList{"G1|苹果手机|台|1999|1|1999||||0|1", "G'2|O'Neil 壳|个|25.5|1|25.5||||1|1"}));
        else // a receipt: the last purchase price
            EXPECT_EQ(imported(), (QStringList{"G1|苹果手机|台|1500|1|1500||||0|1", "G'2|O'Neil 壳|个|8|1|8||||1|1"}));
    }
}

TEST_P(ExcelIn, TheGoodsCodeColumnMustBeChosen)
{
    QStringList titles;
    // Only the first 30 columns are offered. With the code title in column 33 nothing can be
    // preselected, and the second box has 31 entries because of "无".
    for (int c = 1; c <= 35; ++c) titles << (c == 33 ? QStringLiteral("商品编码") : QStringLiteral("列%1").arg(c));
    const QString file = write("wide.csv", titles.join(u',').toUtf8() + "\nx\n");
    auto d = open(file, 3);
    EXPECT_EQ(d->ComboBox1->count(), 30);
    EXPECT_EQ(d->ComboBox2->count(), 31);
    EXPECT_EQ(d->ComboBox1->currentIndex(), -1); // "商品编码" is column 33, beyond what is offered
    EXPECT_EQ(d->ComboBox1->currentText(), "");
    d->show();
    d->findChild<QPushButton*>("RzBitBtn1")->click();
    ASSERT_EQ(rec.count(), 1);
    EXPECT_EQ(rec.last().request.text, "请选商品编码对应字段！");
    EXPECT_EQ(rec.last().request.caption, "系统信息");
    EXPECT_EQ(d->PageControl1->currentIndex(), 0);
    // The refusal comes before any row is read: still just the old line.
    EXPECT_EQ(lines.RecordCount(), 1);

    // chosen by hand, it imports
    d->ComboBox1->setCurrentIndex(0); // 列1 holds "x", no such goods
    d->RzBitBtn1Click();
    EXPECT_EQ(d->Memo1->toPlainText(), "导入商品：x失败；商品编号不存在！\n导入商品完成；导入成功0个，导入失败1个.");
}

TEST_P(ExcelIn, EveryFileKindImports)
{
    // Rows and columns count from 0, so row 0 is the header. The second goods row has no quantity
    // cell and must fall back to 1.
    lxw_workbook* wb = workbook_new(QFile::encodeName(dir.filePath("lines.xlsx")).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "商品编码", nullptr);
    worksheet_write_string(ws, 0, 1, "单价", nullptr);
    worksheet_write_string(ws, 0, 2, "数量", nullptr);
    worksheet_write_string(ws, 1, 0, "G1", nullptr);
    worksheet_write_number(ws, 1, 1, 12.5, nullptr);
    worksheet_write_number(ws, 1, 2, 2, nullptr);
    worksheet_write_string(ws, 2, 0, "G2", nullptr);
    worksheet_write_number(ws, 2, 1, 100, nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    const QString xls = write("lines.xls", QByteArray(reinterpret_cast<const char*>(kSheetXls), sizeof kSheetXls));
    // The fixture has no G2, so without this insert the second row would fail. Its retail price of
    // 50 must give way to the 100 in the file.
    ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, Lately_PurchasePrice, Kc_SP) values "
             "('G2','耳机','副',50,30,0)");
    for (const QString& file : {dir.filePath("lines.xlsx"), xls}) {
        // The blank record stands in for the old line that imported() steps over.
        lines.EmptyDataSet();
        lines.Append();
        lines.Post();
        auto d = open(file, 3);
        d->RzBitBtn1Click();
        const QStringList got = imported();
        // Fatal, because the next checks index both lines.
        ASSERT_EQ(got.size(), 2) << file.toStdString();
        EXPECT_EQ(got[0].section(u'|', 0, 5), "G1|苹果手机|台|12.5|2|25") << file.toStdString();
        EXPECT_EQ(got[1].section(u'|', 0, 5), "G2|耳机|副|100|1|100") << file.toStdString();
    }
}

TEST_P(ExcelIn, ABrokenFileIsReported)
{
    // The error appears when the file is chosen, before any import is started, and the column
    // boxes stay disabled and empty.
    auto d = open(write("broken.xlsx", QByteArray(500, 'z')), 3);
    ASSERT_EQ(rec.count(), 1);
    EXPECT_EQ(rec.last().request.text, "打开EXCEL文件失败,错误信息:文件已损坏，或不是Excel文件");
    EXPECT_EQ(rec.last().request.caption, "系统提示");
    EXPECT_EQ(rec.last().request.icon, QMessageBox::Critical);
    EXPECT_FALSE(d->ComboBox1->isEnabled());
    EXPECT_EQ(d->ComboBox1->count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ExcelIn, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// The label window driven by its controls on every engine: the query, quantities stored on the
// server, the label list by content mode, more than 1000 labels, clearing, the sheet settings,
// and barcodes that decode to their data.
#include "print_test_support.h"
#include "test_server_session.h"
#include "test_shell_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_Set_BarCode.h"
#include "client_shell/F_TM_SL.h"
#include "client_shell/F_TM_SetReport.h"
#include "client_shell/U_Print.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"
#include "support/TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace U_Public;
using printtest::JobRecorder;
using shelltest::ModalScript;

namespace {

// One page of this sheet is one row of three labels, which the page counts below rely on: 5 labels
// give 2 pages, 1203 give 401.
const QString Sheet = "一行三枚(10.5*2.55).tpr";

// Runs once for each database engine name in GetParam(), with a new server, new goods and a new
// form for each test.
class Labels : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        shelltest::resetSession();
        ts = std::make_unique<testkit::TestServer>(GetParam());
        shelltest::connectAsAdmin(*ts);
        setProgramFolder(printtest::binFolder());
        // Stored before any form or dialog is made, so the prints and the sheet settings start
        // from a known sheet.
        SysSetupIni().WriteString("TM_Report", "AdvComboBox1", Sheet);
        ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                 "('00000001','00000002','手机',0,0)");
        // One row for each case: A1 and B1 have a barcode and a quantity, E1 has no barcode, C1
        // has quantity 0, and S1 is stopped but still holds 9.
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Tm, P_Unit, P_Type, P_Brand, P_Address, P_RetailPrice, "
                 "P_Member_Price, P_Specifications, P_StopUse, Kc_SP, TM_SL, P_Pz) values "
                 "('A1','甲手机','6901234567892','台','A','X1','深圳',1999,1899.5,'00000002',0,0,2,'8G'),"
                 "('B1','乙手机','6909876543210','台','','','',10,9,'00000002',0,0,3,''),"
                 "('E1','无码配件','','个','','','',5,5,'00000002',0,0,4,''),"
                 "('C1','零数量','6900000000001','个','','','',1,1,'00000002',0,0,0,''),"
                 "('S1','停用','6900000000002','个','','','',1,1,'00000002',1,0,9,'')");
        form = new TF_Set_BarCode;
        form->show();
    }
    void TearDown() override
    {
        // The form goes first, while the server is still running; `ts` is destroyed with the
        // fixture, after TearDown.
        delete form;
        setProgramFolder(QString());
    }

    void query()
    {
        QTest::mouseClick(form->BtnQuery, Qt::LeftButton);
    }
    // Moves the form's cursor to the goods; setting and clearing a quantity act on that current
    // row.
    bool locate(const QString& pid) { return form->CDS_Tm->Locate("P_ID", pid); }
    // Asks the server directly and not the form's data set, so a change made only on the client
    // shows up; -1 means no such goods.
    int serverQty(const QString& pid)
    {
        const tp::DataPacket p = ts->query("select TM_SL from PartBasic where P_ID='" + pid + "'");
        return p.rowCount() ? p.cell(0, 0).toInt() : -1;
    }
    // Missing sources and columns out of range give an empty table or empty strings through
    // value(), so a wrong name fails the comparison instead of crashing.
    QStringList labelColumn(const tp::report::Job& j, const QString& name)
    {
        const tp::report::RowTable& t = j.data.sources.value("labels");
        QStringList out;
        for (const QStringList& r : t.rows) out << r.value(t.column(name));
        return out;
    }

    std::unique_ptr<testkit::TestServer> ts;
    TF_Set_BarCode* form = nullptr;
};

} // namespace

TEST_P(Labels, LabelListByModeFromTheListedGoods)
{
    query();
    EXPECT_EQ(form->CDS_Tm->RecordCount(), 4); // the stopped goods is not listed
    // 2 + 3 + 4 + 0 for A1, B1, E1 and C1; with the stopped S1 it would be 18.
    EXPECT_EQ(form->DBGridEh1->footerText("TM_SL"), "9");

    JobRecorder rec;
    // Each goods is repeated by its quantity. Mode 0 prints the barcode and skips E1, which has
    // none; mode 1 prints the goods number; mode 2 prints the barcode or, without one, the number;
    // mode 5 yields no labels here but still produces a job. C1 with quantity 0 appears in none.
    const struct {
        int mode;
        QStringList tm;
    } cases[] = {
        {0, {"6901234567892", "6901234567892", "6909876543210", "6909876543210", "6909876543210"}},
        {1, {"A1", "A1", "B1", "B1", "B1", "E1", "E1", "E1", "E1"}},
        {2, {"6901234567892", "6901234567892", "6909876543210", "6909876543210", "6909876543210", "E1", "E1", "E1", "E1"}},
        {5, {}},
    };
    // Sorting on the client fixes the order A1, B1, E1, which the expected lists need whatever
    // order the engine returns.
    form->CDS_Tm->setIndexFieldNames("P_ID");
    for (const auto& c : cases) {
        Tm_lx = c.mode;
        const int before = int(rec.jobs.size());
        QTest::mouseClick(form->BtnPrint, Qt::LeftButton);
        ASSERT_EQ(int(rec.jobs.size()), before + 1) << c.mode;
        EXPECT_TRUE(rec.last().templatePath.endsWith("/BarCode/" + Sheet));
        EXPECT_EQ(labelColumn(rec.last(), "条码"), c.tm) << c.mode;
        EXPECT_EQ(TM_String.size(), c.tm.size());
    }
    Tm_lx = 0;
    QTest::mouseClick(form->BtnPrint, Qt::LeftButton);
    const tp::report::Job& j = rec.last();
    EXPECT_EQ(labelColumn(j, "商品名称").first(), "甲手机");
    EXPECT_EQ(labelColumn(j, "单价").first(), "1999.00");
    EXPECT_EQ(labelColumn(j, "会员价").first(), "1899.50");
    // The type is the NoteName of category 00000002 from Part_Class and not the goods' own P_Type,
    // which is "A".
    EXPECT_EQ(labelColumn(j, "类型").first(), "手机");
    EXPECT_EQ(labelColumn(j, "基本配置").first(), "8G");
    EXPECT_EQ(j.doc.pages.size(), 2); // three to a row: 5 labels on 2 rows
    // Of the three labels in the first row two are A1 and the third is B1, so this one page also
    // carries both barcodes for the decoding below.
    EXPECT_EQ(j.doc.texts(0).count("甲手机"), 2);

    // the sheet's barcodes decode to their data
    QTemporaryDir dir;
    const QString png = dir.filePath("labels.png");
    ASSERT_TRUE(tp::report::renderImage(j.doc, 0, 600).save(png));
    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", png});
    // Also fails when zbarimg is not installed, since a process that did not start cannot finish.
    ASSERT_TRUE(zbar.waitForFinished(30000));
    const QStringList decoded = QString::fromLatin1(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // (zbar reports equal symbols of one row once)
    EXPECT_TRUE(decoded.contains("6901234567892")) << decoded.join(',').toStdString();
    EXPECT_TRUE(decoded.contains("6909876543210")) << decoded.join(',').toStdString();
}

TEST_P(Labels, QuantityDialogStoresItAndMoreThanAThousandLabelsPrint)
{
    query();
    ASSERT_TRUE(locate("A1"));
    ModalScript script;
    // The step is set up before the click, because the click does not return until the dialog it
    // opens has been closed.
    script.then([](QWidget* w) {
        auto* d = qobject_cast<TF_TM_SL*>(w);
        if (!d) return false;
        EXPECT_EQ(d->Label_ID->text(), "A1");
        EXPECT_EQ(d->Label_Type->text(), "A");
        EXPECT_EQ(d->Edit1->text(), "2");
        d->Edit1->setText("1200");
        ModalScript::click(d->BitBtn1);
        return true;
    });
    QTest::mouseClick(form->BtnSetSl, Qt::LeftButton);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(serverQty("A1"), 1200);
    EXPECT_EQ(form->CDS_Tm->FieldByName("TM_SL").AsInteger(), 1200);

    // Esc keeps the old quantity
    ASSERT_TRUE(locate("B1"));
    // BitBtn2 leaves the dialog without storing, so the 77 typed here must reach neither the
    // server nor the list.
    script.then([](QWidget* w) {
        auto* d = qobject_cast<TF_TM_SL*>(w);
        if (!d) return false;
        d->Edit1->setText("77");
        ModalScript::click(d->BitBtn2);
        return true;
    });
    QTest::mouseClick(form->BtnSetSl, Qt::LeftButton);
    EXPECT_EQ(serverQty("B1"), 3);
    EXPECT_EQ(form->CDS_Tm->FieldByName("TM_SL").AsInteger(), 3);

    JobRecorder rec;
    Tm_lx = 0;
    QTest::mouseClick(form->BtnPrint, Qt::LeftButton);
    ASSERT_EQ(rec.jobs.size(), 1);
    // 1200 of A1 and 3 of B1; the 4 of E1 do not count because mode 0 needs a barcode.
    EXPECT_EQ(rec.last().data.sources.value("labels").rows.size(), 1203);
    EXPECT_EQ(rec.last().doc.pages.size(), 401);

    // only the goods with a quantity, then clearing one and all
    form->CheckBox1->click();
    // A1, B1 and E1 remain; C1 has quantity 0 and S1 is stopped.
    EXPECT_EQ(form->CDS_Tm->RecordCount(), 3);
    ASSERT_TRUE(locate("A1"));
    form->findChild<QAction*>("N_ClearCurrent")->trigger();
    EXPECT_EQ(serverQty("A1"), 0);
    EXPECT_EQ(form->CDS_Tm->FieldByName("TM_SL").AsInteger(), 0);
    form->findChild<QAction*>("N_ClearAll")->trigger();
    // S1 was not in the list, yet its 9 is cleared as well: the command covers the whole table,
    // not just the rows shown.
    for (const char* g : {"B1", "E1", "S1"}) EXPECT_EQ(serverQty(g), 0) << g;
    EXPECT_EQ(form->CDS_Tm->RecordCount(), 0); // the query ran again, still only goods with a quantity
    // with nothing listed the commands do nothing
    QTest::mouseClick(form->BtnPrint, Qt::LeftButton);
    // The count stays at 1. This differs from mode 5 above, where goods are listed but give no
    // labels and a job is still made.
    EXPECT_EQ(rec.jobs.size(), 1);
}

TEST_P(Labels, SearchTextAndCategoryNarrowTheList)
{
    form->Edit1->setText("乙");
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    ASSERT_EQ(form->CDS_Tm->RecordCount(), 1);
    EXPECT_EQ(form->CDS_Tm->FieldByName("P_ID").AsString(), "B1");
    // Holds a LIKE wildcard and a quote: unescaped, the first would match other text and the
    // second would end the SQL string.
    form->Edit1->setText("50%'");
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(form->CDS_Tm->RecordCount(), 0); // taken literally
}

TEST_P(Labels, SheetSettingsListSortedWithTheirOwnDescriptionsAndStoreTheMode)
{
    tp::MessageRecorder msgs;
    // Set before the dialog is built, which shows the mode by its radio button: 0 checks
    // RadioButton1, and RadioButton3 later stores 2.
    Tm_lx = 0;
    TF_TM_SetReport dlg;
    QStringList items;
    for (int i = 0; i < dlg.AdvComboBox1->count(); ++i) items << dlg.AdvComboBox1->itemText(i);
    QStringList sorted = items;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(items, sorted);
    EXPECT_EQ(items.size(), 4);
    EXPECT_EQ(dlg.AdvComboBox1->currentText(), Sheet);
    EXPECT_EQ(dlg.Label_Sm->text(), "一行三枚条码，条码纸的宽度为10.5厘米，条码的高度为2.55厘米");
    EXPECT_TRUE(dlg.RadioButton1->isChecked());
    const struct {
        // The texts are not made from the file names: the sheet named 10*3.5 describes itself as
        // 10.5 centimetres wide.
        const char* file;
        const char* text;
    } sheets[] = {{"一行一枚(4*3).tpr", "一行一枚条码，条码纸的宽度为4厘米，条码的高度为3厘米"},
                  {"一行一枚(4*8).tpr", "一行一枚条码，条码纸的宽度为4厘米，条码的高度为8厘米"},
                  {"一行二枚(10*3.5).tpr", "一行二枚条码，条码纸的宽度为10.5厘米，条码的高度为3.5厘米"}};
    // The last sheet selected is the one saved below, so the order of the table matters.
    for (const auto& s : sheets) {
        dlg.AdvComboBox1->setCurrentIndex(dlg.AdvComboBox1->findText(QString::fromUtf8(s.file)));
        EXPECT_EQ(dlg.Label_Sm->text(), QString::fromUtf8(s.text));
        EXPECT_FALSE(dlg.Image1->pixmap().isNull());
    }
    dlg.RadioButton3->setChecked(true);
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(msgs.last().request.text, "保存完成！");
    EXPECT_EQ(SysSetupIni().ReadString("TM_Report", "AdvComboBox1"), "一行二枚(10*3.5).tpr");
    EXPECT_EQ(Tm_lx, 2);
    // The sheet name goes to the local ini file, the mode to the server's Sys_Setup and to the
    // global Tm_lx.
    EXPECT_EQ(ts->query("select Tm_lx from Sys_Setup").cell(0, 0).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, Labels, ::testing::ValuesIn(testkit::testEngines()));

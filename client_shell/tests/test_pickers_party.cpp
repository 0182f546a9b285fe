// The customer and supplier pickers against a server in the test process: which parties they list,
// the keys, and adding or changing a party through the record dialog registered by name.
#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SelectGhs.h"
#include "client_shell/F_SelectKh.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/IniFile.h"
#include "../../app_server/tests/test_postings_fixture.h" // the posting tests' shop and packet builders
#include "test_server_session.h"
#include "test_shell_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <QTreeWidget>

using namespace U_Public;

namespace {

// Goes through ToPacket to read one field of the whole list and sorts the values, so a comparison
// checks which rows are present and not their order. Expected lists must therefore be written in
// sorted order.
QStringList column(tp::ClientDataSet& ds, const char* field)
{
    QStringList out;
    const tp::DataPacket p = ds.ToPacket();
    const int c = p.indexOf(field);
    for (int r = 0; r < p.rowCount(); ++r) out << p.cell(r, c).toString();
    out.sort();
    return out;
}

// A stand-in of the record dialogs with their control names; on OK it saves what the test asks for.
struct FakeDialog {
    QString name;                 // "TF_Set_CustomerAdd" or "TF_Set_ProvideAdd"
    std::function<void(QDialog*)> onShow; // inspects and ends the dialog
    // The registered factory captures this, so the FakeDialog has to live as long as its form can
    // still be opened. Each opening builds a new dialog, while onShow and whatever it captures
    // carry over from one opening to the next.
    void install()
    {
        FormRegistry::Register(name, name, FormRegistry::modal([this]() -> QWidget* {
                                   auto* d = new QDialog;
                                   for (const char* n : {"AdvEdit1", "AdvEdit2", "AdvEdit3", "AdvEdit4", "AdvEdit5", "AdvEdit6", "AdvEdit7",
                                                         "AdvEdit8", "AdvEdit9", "AdvEditBtn1"})
                                       (new QLineEdit(d))->setObjectName(n);
                                   for (const char* n : {"CheckBox1", "CheckBox2", "CheckBox3"}) (new QCheckBox(d))->setObjectName(n);
                                   auto* c1 = new QComboBox(d);
                                   c1->setObjectName("AdvComboBox1");
                                   c1->addItems({"", "张三", "李四"});
                                   auto* c2 = new QComboBox(d);
                                   c2->setObjectName("AdvComboBox2");
                                   // The position in this list is the price level: K001 is stored
                                   // with mrsj=2, so the picker has to select index 2, "批发价格2".
                                   c2->addItems({"零售价", "批发价格1", "批发价格2", "批发价格3", "最近售价"});
                                   // Left without an object name because the test finds it by
                                   // type; the picker is expected to fill it with the type tree.
                                   new QTreeWidget(d);
                                   // The zero timer holds onShow back until an event loop runs, so
                                   // the picker can fill the controls and set its properties
                                   // first. With d as the context object, the call is dropped if
                                   // the dialog is destroyed before then.
                                   QTimer::singleShot(0, d, [this, d] { onShow(d); });
                                   return d;
                               }));
    }
};

// n must name one of the line edits that install() creates, since findChild gives null for any
// other name.
QString text(QWidget* d, const char* n) { return d->findChild<QLineEdit*>(n)->text(); }

// Runs every test of the suite once per database engine, each time with its own shop and a reset
// session. SetUp leaves three active customers (K001, K002, K004) and two active suppliers (G001,
// G003); the counts in the tests rest on that.
class PartyPickers : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        shelltest::resetSession();
        shelltest::clearRegistry();
        // The shop has to exist before the connection below, which goes to the server it holds.
        shop = std::make_unique<pt::Shop>(GetParam());
        shelltest::connectAsAdmin(shop->ts);
        U_Name = "admin";
        Setup_Mrkh = false;
        auto& ts = shop->ts;
        // The single type below the root 00000001. The type tree test expects the root to have
        // exactly one child, so another row here would break it.
        ts.exec("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                "('00000001', '00000002', '批发', 0, 0)");
        ts.exec("update CustomerBasic set C_Type='00000002', C_Personnel_Name='张三', C_Tel='13800000001', mrsj=2, "
                "Customer_Qcje=0, C_Xyed=5000, xszk=0.95 where C_ID='K001'");
        ts.exec("update CustomerBasic set C_Personnel_Name='李四', C_NameShort='khe' where C_ID='K002'");
        // K003 is stopped and must not be listed. K004 has a balance equal to its opening amount,
        // 200 and 200, which keeps the opening balance editable; the doubled quote is SQL for the
        // one in O'Neil.
        ts.exec("insert into CustomerBasic (C_ID, C_Name, C_Stop, C_Money, Customer_Qcje, xszk) values "
                "('K003', '停用客户', 1, 0, 0, 1), ('K004', 'O''Neil 商行', 0, 200, 200, 1)");
        ts.exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Stop, Provide_Money, Provide_Qcje) values "
                "('G002', '停用供货商', 1, 0, 0), ('G003', '二号供货商', 0, 300, 300)");
        // K001 and G001 have had business since their opening
        ASSERT_EQ(shop->post("Save_cgjh", {pt::line("P002", "", 20, 5)}, pt::head("G001", "仓库A", 100, 0)).status, 0);
        // The sale of 50 by 2 moves K001's balance away from its opening amount of 0. If the
        // posting fails, the assertion ends SetUp and the test body does not run.
        ASSERT_EQ(shop->post("Save_PfXs", {pt::line("P002", "", 50, 2)}, pt::head("K001", "仓库A", 100, 0)).status, 0);
    }
    // Setup_Mrkh and Ht_Myyg are globals that narrow the customer list, so a value left behind
    // would change what the next test sees.
    void TearDown() override
    {
        shelltest::clearRegistry();
        Setup_Mrkh = false;
        Ht_Myyg.clear();
    }

    std::unique_ptr<pt::Shop> shop;
};
INSTANTIATE_TEST_SUITE_P(Engines, PartyPickers, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

TEST_P(PartyPickers, ActiveCustomersTheHandlerFilterAndTheTypeTree)
{
    tp::MessageRecorder rec;
    TF_SelectKh p;
    p.Query();
    EXPECT_EQ(column(*p.CDS_Kh, "C_ID"), (QStringList{"K001", "K002", "K004"}));
    ASSERT_TRUE(p.CDS_Kh->Locate("C_ID", "K001"));
    // The list shows the stored level as its name: mrsj=2 becomes "批发价格2".
    EXPECT_EQ(p.CDS_Kh->FieldByName("mrsjbz").AsString(), "批发价格2");
    EXPECT_EQ(p.CDS_Kh->FieldByName("NoteName").AsString(), "批发");

    // Setup_Mrkh: an operator with a default handler sees only that salesperson's customers
    Setup_Mrkh = true;
    Ht_Myyg = "张三";
    p.Query();
    EXPECT_EQ(column(*p.CDS_Kh, "C_ID"), QStringList{"K001"});
    // The filter needs both the switch and a handler name. With the switch on and no name, or a
    // name and the switch off, the three active customers are back.
    Ht_Myyg.clear();
    p.Query();
    EXPECT_EQ(p.CDS_Kh->RecordCount(), 3);
    Setup_Mrkh = false;
    Ht_Myyg = "张三";
    p.Query();
    EXPECT_EQ(p.CDS_Kh->RecordCount(), 3);

    // search by code, name, short code or phone, taken literally
    for (const auto& [t, want] : QList<std::pair<QString, QStringList>>{
             {"khe", {"K002"}}, {"13800000001", {"K001"}}, {"O'Neil", {"K004"}}, {"%", {}}}) {
        // "khe" is found through C_NameShort and the phone number through C_Tel. "O'Neil" would
        // break a query that did not escape the quote, and "%" must find nothing, where an
        // unescaped LIKE pattern would match every customer.
        p.Edit1->setText(t);
        p.Query();
        EXPECT_EQ(column(*p.CDS_Kh, "C_ID"), want) << t.toStdString();
    }
    // The last search text was "%", which would keep the list empty under any type chosen in the
    // tree.
    p.Edit1->clear();
    QTreeWidgetItem* root = p.RzTreeView1->topLevelItem(0);
    ASSERT_TRUE(root && root->childCount() == 1);
    // Emitting the signal runs the picker's own handler without a mouse event. The click alone
    // must refresh the list, as no Query() follows it.
    emit p.RzTreeView1->itemClicked(root->child(0), 0);
    EXPECT_EQ(column(*p.CDS_Kh, "C_ID"), QStringList{"K001"});
    emit p.RzTreeView1->itemClicked(root, 0);
    EXPECT_EQ(p.CDS_Kh->RecordCount(), 3);
    EXPECT_TRUE(rec.texts().isEmpty());
}

TEST_P(PartyPickers, EnterWithOneMatchChoosesAndAnEmptyListChoosesNothing)
{
    tp::MessageRecorder rec;
    TF_SelectKh p;
    p.Edit1->setText("没有这个客户");
    // Enter finds no row here, so Choose() is then called directly to show that an empty list
    // cannot end the dialog as accepted.
    QTest::keyClick(p.Edit1, Qt::Key_Return);
    p.Choose();
    EXPECT_NE(p.result(), QDialog::Accepted);
    p.Edit1->setText("客户二");
    // The text matches K002 alone, so the same key press both searches and accepts, and the list
    // stays on the chosen row for the caller to read.
    QTest::keyClick(p.Edit1, Qt::Key_Return);
    EXPECT_EQ(p.result(), QDialog::Accepted);
    EXPECT_EQ(p.CDS_Kh->FieldByName("C_ID").AsString(), "K002");

    TF_SelectGhs g;
    g.Query();
    EXPECT_EQ(column(*g.CDS_Ghs, "Provide_id"), (QStringList{"G001", "G003"}));
    g.Edit1->setText("二号");
    QTest::keyClick(g.Edit1, Qt::Key_Return);
    EXPECT_EQ(g.result(), QDialog::Accepted);
    EXPECT_EQ(g.CDS_Ghs->FieldByName("Provide_id").AsString(), "G003");
}

// The tool bar as it stands on the screen, left to right: each picker has its own order.
TEST_P(PartyPickers, TheToolBarsShowTheirButtonsInTheirOwnOrder)
{
    // Shows the dialog and lets events run first, because isVisible() is false and the layout's
    // positions are not settled before that. The shortcut is whatever follows the first full-width
    // colon of the tool tip, so a tip ending in "：F3" on the button 查询 gives "查询(F3)".
    auto shownOrder = [](QDialog& d) {
        d.show();
        QCoreApplication::processEvents();
        QList<QPushButton*> bar;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->objectName().startsWith("SpeedButton") && b->isVisible()) bar << b;
        // x() is relative to the parent widget, so the order is meaningful as long as the buttons
        // share one parent.
        std::sort(bar.begin(), bar.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        QStringList texts;
        for (QPushButton* b : bar) texts << b->text() + "(" + b->toolTip().section(u'：', 1) + ")";
        d.hide();
        return texts;
    };
    TF_SelectKh kh;
    EXPECT_EQ(shownOrder(kh), (QStringList{"查询(F3)", "选中(F4)", "新增(F5)", "修改(F6)", "退出(Esc)"}));
    TF_SelectGhs ghs;
    EXPECT_EQ(shownOrder(ghs), (QStringList{"选中(F4)", "新增(F5)", "退出(Esc)", "修改(F6)", "查询(F3)"}));
}

TEST_P(PartyPickers, ChangingFillsTheDialogAndLocksTheOpeningBalanceAfterBusiness)
{
    tp::MessageRecorder rec;
    TF_SelectKh p;
    // No record dialog is registered yet, so both buttons are off. After install() SpeedButton4 is
    // on in this same picker, which shows that its state follows the registry and is not fixed at
    // construction.
    EXPECT_FALSE(p.SpeedButton3->isEnabled());
    EXPECT_FALSE(p.SpeedButton4->isEnabled());
    QMap<QString, QString> got;
    // These start as the opposite of what the first Change() must report, so a dialog that never
    // opened fails the test.
    bool openingOpen = true, codeOpen = true, keepAdding = true;
    FakeDialog fake{tp::forms::TF_Set_CustomerAdd, [&](QDialog* d) {
                        for (const char* n : {"AdvEdit1", "AdvEdit2", "AdvEdit6", "AdvEdit8", "AdvEdit9", "AdvEditBtn1"}) got[n] = text(d, n);
                        got["LbID"] = d->property("LbID").toString();
                        got["Kh_name"] = d->property("Kh_name").toString();
                        got["caption"] = d->windowTitle();
                        got["person"] = d->findChild<QComboBox*>("AdvComboBox1")->currentText();
                        got["level"] = QString::number(d->findChild<QComboBox*>("AdvComboBox2")->currentIndex());
                        got["trees"] = QString::number(d->findChild<QTreeWidget*>()->topLevelItemCount());
                        openingOpen = d->findChild<QLineEdit*>("AdvEdit6")->isEnabled();
                        codeOpen = d->findChild<QLineEdit*>("AdvEdit1")->isEnabled();
                        // isHidden() tells whether the box itself was hidden, whatever the state
                        // of the dialog around it.
                        keepAdding = !d->findChild<QCheckBox*>("CheckBox3")->isHidden();
                        d->reject();
                    }};
    fake.install();
    EXPECT_TRUE(p.SpeedButton4->isEnabled());
    p.Query();
    ASSERT_TRUE(p.CDS_Kh->Locate("C_ID", "K001"));
    p.Change();
    EXPECT_EQ(got["AdvEdit1"], "K001");
    EXPECT_EQ(got["AdvEdit2"], "客户一");
    // The stored 0.95 must arrive with three decimals and the credit limit 5000 with two.
    EXPECT_EQ(got["AdvEdit8"], "0.950");
    EXPECT_EQ(got["AdvEdit9"], "5000.00");
    EXPECT_EQ(got["AdvEditBtn1"], "批发");
    // The edit shows the type's name while its code travels in the dialog's LbID property.
    EXPECT_EQ(got["LbID"], "00000002");
    EXPECT_EQ(got["Kh_name"], "客户一");
    EXPECT_EQ(got["caption"], "修改客户");
    EXPECT_EQ(got["person"], "张三");
    EXPECT_EQ(got["level"], "2");
    EXPECT_EQ(got["trees"], "1");
    EXPECT_FALSE(openingOpen); // a sale has moved the balance since the opening
    EXPECT_FALSE(codeOpen);
    EXPECT_FALSE(keepAdding);
    ASSERT_TRUE(p.CDS_Kh->Locate("C_ID", "K004"));
    p.Change();
    EXPECT_TRUE(openingOpen);
    EXPECT_EQ(got["AdvEdit6"], "200.00");

    TF_SelectGhs g;
    FakeDialog gfake{tp::forms::TF_Set_ProvideAdd, [&](QDialog* d) {
                         got["Ghs_name"] = d->property("Ghs_name").toString();
                         got["caption"] = d->windowTitle();
                         openingOpen = d->findChild<QLineEdit*>("AdvEdit6")->isEnabled();
                         d->reject();
                     }};
    gfake.install();
    g.Query();
    ASSERT_TRUE(g.CDS_Ghs->Locate("Provide_id", "G001"));
    g.Change();
    // openingOpen is still true from K004, so false here can only come from the supplier dialog.
    // G001's purchase has moved its balance; G003 stands at 300 against an opening of 300.
    EXPECT_FALSE(openingOpen);
    EXPECT_EQ(got["Ghs_name"], "供货商一");
    EXPECT_EQ(got["caption"], "修改供货商");
    ASSERT_TRUE(g.CDS_Ghs->Locate("Provide_id", "G003"));
    g.Change();
    EXPECT_TRUE(openingOpen);
}

TEST_P(PartyPickers, AddingRequeriesAndMovesToTheNewPartyWhenTheFiltersShowIt)
{
    tp::MessageRecorder rec;
    TF_SelectKh p;
    QString code = "K100";
    FakeDialog fake{tp::forms::TF_Set_CustomerAdd, [&](QDialog* d) {
                        // The spaces around the code check that the picker trims it before looking
                        // for the new row.
                        d->findChild<QLineEdit*>("AdvEdit1")->setText(" " + code + " ");
                        // the stand-in's save: the customer a real dialog would have added
                        shop->ts.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Stop, C_Money, Customer_Qcje, xszk) "
                                                     "values ('%1', '新客户%1', 0, 0, 0, 1)").arg(code));
                        d->accept();
                    }};
    fake.install();
    p.Query();
    // Starts on another row, so that ending on K100 proves the list moved. The count goes from
    // three to four.
    ASSERT_TRUE(p.CDS_Kh->Locate("C_ID", "K002"));
    p.Add();
    EXPECT_EQ(p.CDS_Kh->RecordCount(), 4);
    EXPECT_EQ(p.CDS_Kh->FieldByName("C_ID").AsString(), "K100");
    // hidden by the search text: saved, but the list stays where it was
    p.Edit1->setText("客户二");
    p.Query();
    // The dialog's handler holds code by reference, so the next Add() saves K101. Its name
    // "新客户K101" does not contain the search text "客户二", so the list keeps its one row.
    code = "K101";
    p.Add();
    EXPECT_EQ(p.CDS_Kh->RecordCount(), 1);
    EXPECT_EQ(p.CDS_Kh->FieldByName("C_ID").AsString(), "K002");
    // Read straight from the database, since the filtered list cannot show whether K101 was saved.
    EXPECT_EQ(shop->text("select C_Name from CustomerBasic where C_ID='K101'"), "新客户K101");
}

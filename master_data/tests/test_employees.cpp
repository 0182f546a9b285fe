// Employees and their commissions against a server in the test process: the docked list's query,
// deletion refused while the employee is named elsewhere, the disabled flip, the dialog's proposed
// id, and the commission modes with their tiers.
#include "master_test_support.h"

#include "F_Set_Personnel.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "master_data/Module.h"
#include "server_access/ClientDataSet.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace U_Public;
using shelltest::ModalScript;

namespace {

// Two employees that differ in what the cases need: Y01 is active, belongs to a branch and has
// commission mode 3 with 12.5; Y02 is disabled and has no commission.
class Employees : public mdtest::ServerForm {
protected:
    void seed() override
    {
        // The base rows go in first, so the categories exist here as well.
        ServerForm::seed();
        // The branch must exist as a row of its own, because the dialog cases look it up by name
        // in the branch box.
        ts->exec("insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('02','东门店',0)");
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_NameShort, Personnel_Section, Personnel_Stop, "
                 "Chain_Name, Personnel_Tc, Personnel_Tc_Je) values "
                 "('Y01','张三','zs','销售部',0,'东门店',3,12.5), ('Y02','李四','ls','',1,'东门店',0,0)");
    }
    // Reads the data set row by row, so the result follows its order and does not rely on what the
    // grid displays.
    QStringList names(TF_Set_Personnel& l)
    {
        QStringList out;
        tp::ClientDataSet& ds = *l.dataSet();
        for (int r = 0; r < ds.RecordCount(); ++r) out << ds.cellAt(r, ds.FieldIndex("Personnel_Name")).toString();
        return out;
    }
};
// Runs every case once for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, Employees, ::testing::ValuesIn(testkit::testEngines()));

// One list goes through all the steps, so each step starts from the filter and rows the one before
// it left behind.
TEST_P(Employees, ListQueriesFlipsAndRefusesToDeleteANamedEmployee)
{
    TF_Set_Personnel l;
    EXPECT_EQ(l.dataSet()->Active() ? l.dataSet()->RecordCount() : 0, 0); // opens empty
    EXPECT_TRUE(l.RzTreeView1->isHidden() || l.Panel_Type->isHidden());
    l.SpeedButton_Query->click();
    // Y02 is missing because disabled employees are left out until CheckBox1 is ticked.
    EXPECT_EQ(names(l), QStringList{"张三"});
    l.CheckBox1->click();
    // The click on the check box alone must refresh the list; the query button is not pressed in
    // between.
    EXPECT_EQ(names(l).size(), 2);
    // "ls" is the short name of Y02. It is found because CheckBox1 is still ticked.
    l.Edit1->setText("ls");
    l.SpeedButton_Query->click();
    EXPECT_EQ(names(l), QStringList{"李四"});
    l.Edit1->clear();
    l.SpeedButton_Query->click();

    // the flip: stored and shown, both ways
    ASSERT_TRUE(l.dataSet()->Locate("Personnel_id", "Y02"));
    // Y02 starts disabled, so the first flip enables it and the second disables it again. Table
    // and data set are both read each time, which catches a flip that reaches only one of them.
    l.N_Stop->trigger();
    EXPECT_EQ(number("select Personnel_Stop from PersonnelBasic where Personnel_id='Y02'"), 0);
    EXPECT_FALSE(l.dataSet()->FieldByName("Personnel_Stop").AsBoolean());
    l.N_Stop->trigger();
    EXPECT_NE(number("select Personnel_Stop from PersonnelBasic where Personnel_id='Y02'"), 0);
    EXPECT_TRUE(l.dataSet()->FieldByName("Personnel_Stop").AsBoolean());

    // named by an operator, a document or a money record: kept
    tp::MessageRecorder rec;
    // Each statement names the employee in a different table, by name and not by id.
    const QStringList uses{"insert into Users (id, U_Name, U_Pass, Ht_Myyg) values ('09','li','x','张三')",
                           "insert into StockChange (Personnel_Name) values ('张三')",
                           "insert into Xj_Yh_jl (Personnel_Name) values ('张三')",
                           "insert into CustomerBasic (C_ID, C_Name, C_Personnel_Name) values ('K9','客户','张三')"};
    // Paired with uses by index: undo[i] removes what uses[i] added, so each refusal is caused by
    // a single reference.
    const QStringList undo{"delete from Users where id='09'", "delete from StockChange", "delete from Xj_Yh_jl",
                           "delete from CustomerBasic where C_ID='K9'"};
    for (int i = 0; i < uses.size(); ++i) {
        ts->exec(uses[i]);
        ASSERT_TRUE(l.dataSet()->Locate("Personnel_id", "Y01"));
        rec.clear();
        l.BitBtn3->click();
        // The whole list is compared, so a confirmation question asked before the refusal would
        // fail here too.
        EXPECT_EQ(rec.texts(), QStringList{"该员工已经发生过业务，不能删除！"}) << uses[i].toStdString();
        ts->exec(undo[i]);
    }
    rec.clear();
    // The first answer keeps the row and the second deletes it. The recorder is not cleared
    // between them, which is why the question is expected twice.
    rec.answerNo();
    l.BitBtn3->click();
    EXPECT_EQ(number("select count(*) from PersonnelBasic where Personnel_id='Y01'"), 1);
    rec.answerYes();
    l.BitBtn3->click();
    EXPECT_EQ(rec.texts(), (QStringList{"是否要删除该员工信息吗?", "是否要删除该员工信息吗?"}));
    EXPECT_EQ(number("select count(*) from PersonnelBasic where Personnel_id='Y01'"), 0);
    EXPECT_FALSE(l.dataSet()->Locate("Personnel_id", "Y01"));
}

// Covers three ways into the dialog: adding with keep-adding, adding a single record without a
// branch, and changing a row from the list.
TEST_P(Employees, DialogProposesTheIdKeepsAddingAndAnEditKeepsTheCommission)
{
    tp::MessageRecorder rec;
    {
        TF_Set_PersonnelAdd d;
        // Remembered now, because a successful keep-adding save replaces the text with the next
        // proposal.
        const QString proposed = d.AdvEdit1->text();
        EXPECT_FALSE(proposed.isEmpty());
        // No branch is preselected, so the first Save() below has to be refused.
        EXPECT_EQ(d.ComboBox1->currentIndex(), -1);
        // Set explicitly so that the case does not depend on the stored setting.
        d.CheckBox3->setChecked(true);
        d.AdvEdit2->setText("王五");
        d.AdvEdit3->setText("维修部");
        d.Save();
        EXPECT_EQ(rec.texts(), QStringList{"所属分店不能为空，请重新输入！"});
        d.ComboBox1->setCurrentIndex(d.ComboBox1->findText("东门店"));
        d.AdvEdit4->setText("备注");
        d.Save();
        // ready for the next one: a new id, department and branch kept
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_NE(d.AdvEdit1->text(), proposed);
        EXPECT_TRUE(d.AdvEdit2->text().isEmpty() && d.AdvEdit4->text().isEmpty());
        EXPECT_EQ(d.AdvEdit3->text(), QString("维修部"));
        EXPECT_EQ(d.ComboBox1->currentText(), QString("东门店"));
        const tp::DataPacket e = ts->query("select * from PersonnelBasic where Personnel_id='" + proposed + "'");
        ASSERT_EQ(e.rowCount(), 1);
        EXPECT_EQ(e.value(0, "Personnel_Name").toString(), QString("王五"));
        // The case never enters a short name; it is expected to be derived from 王五. Lower-casing
        // accepts either letter case.
        EXPECT_EQ(e.value(0, "Personnel_NameShort").toString().toLower(), QString("ww"));
        EXPECT_EQ(e.value(0, "Chain_Name").toString(), QString("东门店"));
    }
    {
        // opened from a sales document: no branch box, stored without a branch
        TF_Set_PersonnelAdd d;
        // Hiding this box makes Save() close the dialog after one record; hiding the branch box
        // lifts the demand for a branch.
        d.CheckBox3->hide();
        d.ComboBox1->hide();
        d.AdvEdit2->setText("赵六");
        const QString id = d.AdvEdit1->text();
        d.Save();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(text("select Chain_Name from PersonnelBasic where Personnel_id='" + id + "'"), QString());
    }

    TF_Set_Personnel l;
    l.SpeedButton_Query->click();
    ASSERT_TRUE(l.dataSet()->Locate("Personnel_id", "Y01"));
    ModalScript script;
    // Queued before the click on BitBtn2, since a modal dialog holds up the code after that click
    // until it closes.
    script.then([](QWidget* w) {
        auto* d = qobject_cast<TF_Set_PersonnelAdd*>(w);
        if (!d) return false;
        EXPECT_FALSE(d->AdvEdit1->isEnabled());
        EXPECT_TRUE(d->CheckBox3->isHidden());
        EXPECT_EQ(d->windowTitle(), QString("修改员工"));
        EXPECT_EQ(d->ComboBox1->currentText(), QString("东门店"));
        d->AdvEdit2->setText("张三丰");
        ModalScript::click(d->BitBtn1);
        return true;
    });
    l.BitBtn2->click();
    EXPECT_EQ(l.dataSet()->FieldByName("Personnel_Name").AsString(), QString("张三丰"));
    const tp::DataPacket e = ts->query("select * from PersonnelBasic where Personnel_id='Y01'");
    // The dialog was given no commission, so 3 and 12.5 must still be the seeded values: a change
    // may not reset columns it does not show.
    EXPECT_EQ(e.value(0, "Personnel_Tc").toInt(), 3);
    EXPECT_DOUBLE_EQ(e.value(0, "Personnel_Tc_Je").value<tp::Currency>().toDouble(), 12.5);
    EXPECT_EQ(e.value(0, "Personnel_Section").toString(), QString("销售部"));
}

// Cancelling ends the dialog although two records were stored, so the list cannot go by the
// dialog's result alone.
TEST_P(Employees, EmployeesAddedUnderKeepAddingAreListedWhenTheDialogCloses)
{
    QWidget* opened = nullptr;
    FormRegistry::open(tp::forms::TF_Set_Personnel, [&](QWidget* w) { opened = w; });
    auto* l = qobject_cast<TF_Set_Personnel*>(opened);
    ASSERT_NE(l, nullptr);
    l->SpeedButton_Query->click();
    EXPECT_EQ(names(*l), QStringList{"张三"});
    QString last;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Set_PersonnelAdd*>(w);
        if (!d) return false;
        EXPECT_TRUE(d->CheckBox3->isChecked());
        d->ComboBox1->setCurrentIndex(d->ComboBox1->findText("东门店"));
        for (const char* name : {"王五", "赵六"}) {
            // Read before the save, which puts the next proposal into the box. After the loop it
            // holds the id of 赵六.
            last = d->AdvEdit1->text(); // the proposed id
            d->AdvEdit2->setText(name);
            d->BitBtn1->click(); // keep-adding: the dialog stays
        }
        EXPECT_TRUE(d->isVisible()) << "keep-adding keeps the dialog open";
        // Posted with a zero timer so that Escape arrives from the event loop after this step has
        // returned.
        QTimer::singleShot(0, d, [d] { QTest::keyClick(d, Qt::Key_Escape); });
        return true;
    });
    l->BitBtn1->click();
    // Shows that the scripted step really ran; otherwise its expectations would have been skipped
    // unnoticed.
    EXPECT_EQ(script.remaining(), 0);
    QStringList shown;
    for (int r = 0; r < l->DBGridEh1->model()->rowCount(); ++r) shown << l->DBGridEh1->cellText(r, "Personnel_Name");
    // Sorted because the order of rows is not the point here. Y02 stays out, being disabled.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"张三", "王五", "赵六"}));
    EXPECT_EQ(l->dataSet()->FieldByName("Personnel_id").AsString(), last); // the last one saved is current
    opened->close();
    settle();
}

// Follows tiers from entry to table and back, then checks that a mode without tiers removes them.
TEST_P(Employees, CommissionTiersRoundTripWithTheirKindAndText)
{
    tp::MessageRecorder rec;
    TF_Set_Personnel l;
    l.SpeedButton_Query->click();
    ASSERT_TRUE(l.dataSet()->Locate("Personnel_id", "Y01"));
    // from the list (F7): the row takes the stored mode
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* dp = qobject_cast<TF_ygtc*>(w);
        if (!dp) return false;
        TF_ygtc& d = *dp;
        EXPECT_EQ(d.mode(), 3);
        EXPECT_DOUBLE_EQ(d.AdvEdit1->value(), 12.5);
        EXPECT_EQ(d.Label_Name->text(), QString("张三"));
        d.setMode(2);
        EXPECT_EQ(d.GroupBox1->title(), QString("按销售额分等级百分比提成"));
        // Fills start, end and value of the open entry and confirms it with BitBtn9; an entry has
        // to be opened first with BitBtn3 or BitBtn4.
        auto tier = [&](double a, double b, double v) {
            d.AdvEdit2->setValue(a);
            d.AdvEdit3->setValue(b);
            d.AdvEdit4->setValue(v);
            d.BitBtn9->click();
        };
        d.BitBtn3->click();
        EXPECT_EQ(d.Label_Value->text(), QString("提成比例："));
        tier(0, 5000, 3);
        d.BitBtn3->click();
        // Cut to whole yuan both limits would be 1000 and the entry would pass, so this needs a
        // comparison with the decimals.
        tier(1000.5, 1000.2, 1); // a start above its end, even within one yuan
        EXPECT_EQ(rec.texts(), QStringList{"等级上限不能大于等级下限！"});
        // The refused entry is abandoned here before a new one is opened.
        d.BitBtn10->click();
        d.BitBtn3->click();
        // Starts one cent above the end of the first tier, so the two ranges do not overlap.
        tier(5000.01, 10000, 4);
        EXPECT_EQ(d.CDS_Tc0->RecordCount(), 2);
        // a change replaces the row
        d.CDS_Tc0->First();
        d.BitBtn4->click();
        EXPECT_DOUBLE_EQ(d.AdvEdit3->value(), 5000);
        tier(0, 5000, 3.5);
        // Still two: the rate went from 3 to 3.5 in the same row instead of adding a third.
        EXPECT_EQ(d.CDS_Tc0->RecordCount(), 2);
        ModalScript::click(d.BitBtn1);
        return true;
    });
    l.BitBtn6->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(l.dataSet()->FieldByName("Personnel_Tc").AsInteger(), 2);
    // Ordered by the start of the range, so row 0 is the tier from 0 and row 1 the one from
    // 5000.01.
    const tp::DataPacket t = ts->query("select Tc_SX, Tc_XX, Tc_zt, Tc_JE, Tc_bz from Personnel_Tc where Personnel_id='Y01' order by Tc_SX");
    ASSERT_EQ(t.rowCount(), 2);
    // The text carries the changed rate, and amounts and rate have two decimals: 3.5 becomes
    // 3.50%.
    EXPECT_EQ(t.value(0, "Tc_bz").toString(), QString("0.00至5000.00元提成3.50%"));
    EXPECT_EQ(t.value(1, "Tc_bz").toString(), QString("5000.01至10000.00元提成4.00%"));
    EXPECT_EQ(t.value(0, "Tc_zt").toInt(), 0);
    {
        // reopened: found again by their kind; mode 4 text ends in 元
        TF_ygtc d;
        // A fresh dialog filled from the list's current row, so the tiers must come from what was
        // stored, not from the dialog before.
        d.Prepare(*l.dataSet());
        EXPECT_EQ(d.mode(), 2);
        EXPECT_EQ(d.CDS_Tc0->RecordCount(), 2);
        for (int r = 0; r < 2; ++r) EXPECT_EQ(d.CDS_Tc0->cellAt(r, d.CDS_Tc0->FieldIndex("Tc_zt")).toInt(), 0);
        // Mode 4 keeps its tiers in CDS_Tc1 with kind 1, apart from the kind 0 rows of mode 2 in
        // CDS_Tc0.
        d.setMode(4);
        d.BitBtn6->click();
        EXPECT_EQ(d.Label_Unit->text(), QString("元"));
        d.AdvEdit2->setValue(0);
        d.AdvEdit3->setValue(800);
        d.AdvEdit4->setValue(20);
        d.BitBtn9->click();
        EXPECT_EQ(d.CDS_Tc1->FieldByName("Tc_bz").AsString(), QString("0.00至800.00元提成20.00元"));
        EXPECT_EQ(d.CDS_Tc1->FieldByName("Tc_zt").AsInteger(), 1);
        // switched to mode 3 before saving: no tiers go with it
        d.setMode(3);
        d.AdvEdit1->setValue(8);
        d.Save();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Both the two stored tiers of mode 2 and the unsaved one of mode 4 must be gone, leaving just
    // the mode and its amount of 8.
    EXPECT_EQ(number("select count(*) from Personnel_Tc where Personnel_id='Y01'"), 0);
    EXPECT_EQ(number("select Personnel_Tc from PersonnelBasic where Personnel_id='Y01'"), 3);
    EXPECT_DOUBLE_EQ(number("select Personnel_Tc_Je from PersonnelBasic where Personnel_id='Y01'"), 8);
}

} // namespace

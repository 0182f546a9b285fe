// The temporary-documents register: what each side lists, the lines of a document, deleting one
// (a refused deletion keeps its row), the chooser, and taking a document up in its form.
#include "sales_query_fixture.h"

#include "Module.h"
#include "TF_Temp_dj.h"

#include "client_shell/documents/DocumentFrame.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Reads one field down the visible rows as text. cellAt takes a view row, so the current record
// stays where it was and later clicks still act on the document the test selected.
QStringList column(tp::ClientDataSet& ds, const char* field)
{
    QStringList out;
    // A dataset that was never opened gives an empty list, so a failed query shows up as a failed
    // comparison.
    if (!ds.Active()) return out;
    for (int r = 0; r < ds.RecordCount(); ++r) out << ds.cellAt(r, ds.FieldIndex(QString::fromLatin1(field))).toString();
    return out;
}

} // namespace

// Puts four documents into TempSheet and opens the register on them for one value of zt. The tests
// rely on 7 listing the kinds 4 and 5 together and 6 listing kind 2, while 2, 4 or 5 lists that
// kind alone.
class TempRegister : public salestest::Shop {
protected:
    void seed() override
    {
        // The documents name their parties and goods by id only. The names the tests expect, such
        // as 客户一, come from the base rows, so those go in first.
        Shop::seed();
        // a sale of two lines (one of quantity 0), a return, a purchase receipt and a posted sale
        temp("T-S1", 4, "K001", "2024-03-05 10:00", 0, {{"P001", "CH9", 100, 2, 0.9}, {"P002", "", 30, 0, 1}});
        // Its id sorts before T-S1 but it is dated a day later and inserted after it, so a list
        // sorted by id would fail the expected order.
        temp("T-R1", 5, "K002", "2024-03-06 10:00", 0, {{"P002", "", 30, 1, 1}});
        temp("T-P1", 2, "G001", "2024-03-07 10:00", 0, {{"P002", "", 10, 5, 1}});
        // SaveZT 1 makes this the one posted document; it may appear only while CheckBox1 is
        // ticked.
        temp("T-S2", 4, "K002", "2024-03-08 10:00", 1, {{"P002", "", 30, 1, 1}});
    }
    // Writes one TempSheet row per line and repeats the document's own fields on each. Counting
    // rows by id therefore gives the number of lines: 2 for T-S1, 1 for the others.
    void temp(const char* id, int zt, const char* party, const char* date, int saved, const QList<salestest::Line>& lines)
    {
        // QString::arg replaces the lowest-numbered marker still left, so the calls below must
        // keep the order %1 to %10. %1 (the id) also ends the remark, and %5 fills both date
        // columns.
        for (const salestest::Line& l : lines)
            ts->exec(QStringLiteral("insert into TempSheet (id, zt, SaveZT, Provide_id, W_Name, Date_Time, Personnel_Name, Settlement, U_Name, "
                                    "Temp_DateTime, yfje, dj_bz, P_ID, dj, sl, dzl, bz, ch, ys, pz, T_P_Unit, T_P_Tm) values "
                                    "('%1', %2, %3, '%4', '仓库A', '%5', '张三', '现金', 'admin', '%5', 0, '备注%1', '%6', %7, %8, %9, '', "
                                    "'%10', '黑', '', '个', '')")
                         .arg(QString::fromLatin1(id))
                         .arg(zt)
                         .arg(saved)
                         .arg(QString::fromLatin1(party), QString::fromLatin1(date), l.pid)
                         .arg(l.dj)
                         .arg(l.sl)
                         .arg(l.dzl)
                         .arg(l.ch));
    }
    // The kind goes in as a property before show(), so the form has it when it first appears. The
    // caller owns the form, and a test may hold several at once.
    std::unique_ptr<TF_Temp_dj> open(int zt)
    {
        auto f = std::make_unique<TF_Temp_dj>();
        f->setProperty("zt", zt);
        f->show();
        return f;
    }
};

TEST_P(TempRegister, ListsTheKindsOfItsSideWithTheirLines)
{
    auto f = open(7);
    EXPECT_EQ(f->DateTimePicker1->date(), QDate(2000, 1, 1));
    EXPECT_EQ(f->CDS_Ddcx->Active() ? f->CDS_Ddcx->RecordCount() : 0, 0); // nothing before a query
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    // T-S1 has two rows in TempSheet but must be listed once, since the list holds documents and
    // not lines.
    EXPECT_EQ(column(*f->CDS_Ddcx, "id"), (QStringList{"T-S1", "T-R1"}));
    EXPECT_EQ(column(*f->CDS_Ddcx, "ztsm"), (QStringList{"商品销售", "销售退货"}));
    EXPECT_EQ(column(*f->CDS_Ddcx, "Provide_Name"), (QStringList{"客户一", "客户二"}));
    // 100 × 2 × 0.9 on the line list and in the document's total
    EXPECT_NEAR(f->CDS_Ddcx->FieldByName("zje").AsFloat(), 180, 1e-9);
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("Label_DBGridEh3"))->text(), QStringLiteral("T-S1"));
    // One value per line of the selected T-S1: 100 × 2 × 0.9 = 180, and 30 × 0 × 1 = 0. The line
    // of quantity 0 is still listed here.
    EXPECT_EQ(column(*f->CDS_Ddcx_mx, "zje"), (QStringList{"180", "0"}));
    // posted ones only when asked
    QTest::mouseClick(f->CheckBox1, Qt::LeftButton);
    EXPECT_EQ(column(*f->CDS_Ddcx, "id"), (QStringList{"T-S1", "T-R1", "T-S2"}));
    {
        // as the list shows them: the posting state as a box, ticked for the posted one; the total
        // with two decimals
        const QAbstractItemModel* m = f->grid(0)->model();
        // Columns are looked up by field name, so the checks don't depend on the order of the
        // grid's columns.
        const int zt = f->grid(0)->logicalColumn(QStringLiteral("SaveZT")), je = f->grid(0)->logicalColumn(QStringLiteral("zje"));
        // Row 0 is T-S1 and row 2 is T-S2, as the order checked just above fixes it.
        const QList<int> ticks{m->index(0, zt).data(Qt::CheckStateRole).toInt(), m->index(2, zt).data(Qt::CheckStateRole).toInt()};
        EXPECT_EQ(ticks, (QList<int>{Qt::Unchecked, Qt::Checked}));
        EXPECT_EQ(m->index(2, zt).data().toString(), QString()) << "no 0 or 1 beside the box";
        EXPECT_EQ(m->index(0, je).data().toString(), QStringLiteral("180.00"));
    }
    // the box acts on its state, however it changes (keyboard focus, assistive technology)
    f->CheckBox1->setChecked(false);
    // BitBtn1 is not clicked again: the change of state alone has to run the query.
    EXPECT_EQ(column(*f->CDS_Ddcx, "id"), (QStringList{"T-S1", "T-R1"}));
    // Ticked again so that the posted T-S2 can also meet the phone condition below.
    f->CheckBox1->setChecked(true);
    // a condition on the party's phone, anywhere in it
    f->AdvEdit_cx->setText(QStringLiteral("00002"));
    QTest::keyClick(f->AdvEdit_cx, Qt::Key_Return);
    // Both documents belong to K002; T-S1 of K001 drops out although it met the earlier query.
    EXPECT_EQ(column(*f->CDS_Ddcx, "id"), (QStringList{"T-R1", "T-S2"}));

    // the purchase side lists suppliers; a chooser of one kind only that kind
    for (const auto& [zt, ids] : QList<std::pair<int, QStringList>>{{6, {"T-P1"}}, {2, {"T-P1"}}, {5, {"T-R1"}}, {4, {"T-S1"}}}) {
        auto g = open(zt);
        QTest::mouseClick(g->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(column(*g->CDS_Ddcx, "id"), ids) << zt;
    }
    auto p = open(6);
    QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(column(*p->CDS_Ddcx, "Provide_Name"), QStringList{"供货商一"});
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('\n').toStdString();
}

TEST_P(TempRegister, DeletingAsksAndARefusalKeepsTheRow)
{
    auto f = open(7);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    boxes.answerNo();
    QTest::mouseClick(f->SpeedButton_Delete, Qt::LeftButton);
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("是否要删除该订单信息?"));
    // Answering no must leave both lines of the document in the table.
    EXPECT_EQ(count("TempSheet where id='T-S1'"), 2);

    // the server refuses: the document is still there, and so is its row
    if (GetParam() == "sqlite") {
        // The trigger makes the database itself reject the delete, so the test goes through the
        // real error path. SQLite can raise from the trigger body, while PostgreSQL needs a
        // function for the trigger to call.
        ts->execDirect("create trigger keep_temp before delete on TempSheet begin select raise(abort, '单据被锁定'); end");
    } else {
        ts->execDirect("create function keep_temp() returns trigger language plpgsql as $$ begin raise exception '单据被锁定'; end $$");
        ts->execDirect("create trigger keep_temp before delete on TempSheet for each row execute function keep_temp()");
    }
    boxes.answerYes();
    QTest::mouseClick(f->SpeedButton_Delete, Qt::LeftButton);
    // Only the start of the message is compared, as the rest may differ between the engines.
    EXPECT_TRUE(boxes.last().request.text.startsWith(QStringLiteral("服务器返回提示！"))) << boxes.last().request.text.toStdString();
    EXPECT_EQ(column(*f->CDS_Ddcx, "id"), (QStringList{"T-S1", "T-R1"}));
    EXPECT_EQ(count("TempSheet where id='T-S1'"), 2);

    // PostgreSQL's drop trigger has to name the table; SQLite's takes the trigger name alone.
    ts->execDirect("drop trigger keep_temp" + QString(GetParam() == "sqlite" ? "" : " on TempSheet"));
    boxes.answerYes();
    QTest::mouseClick(f->SpeedButton_Delete, Qt::LeftButton);
    EXPECT_EQ(count("TempSheet where id='T-S1'"), 0);
    EXPECT_EQ(column(*f->CDS_Ddcx, "id"), QStringList{"T-R1"});
    // With T-S1 gone the next document becomes current, and the caption above the lines has to
    // follow it.
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("Label_DBGridEh3"))->text(), QStringLiteral("T-R1"));
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(TempRegister, ChooserAnswersAnOpenDocumentOnly)
{
    auto f = open(4);
    // Without the posted documents on the list, T-S2 could not be located and its refusal could
    // not be tried.
    f->CheckBox1->setChecked(true);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(f->CDS_Ddcx->Locate(QStringLiteral("id"), QStringLiteral("T-S2")));
    QTest::mouseClick(f->SpeedButton_Post, Qt::LeftButton);
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("该单据已经过账，请重新选择！"));
    EXPECT_TRUE(f->isVisible());
    ASSERT_TRUE(f->CDS_Ddcx->Locate(QStringLiteral("id"), QStringLiteral("T-S1")));
    QTest::mouseClick(f->SpeedButton_Post, Qt::LeftButton);
    // For kind 4 the button closes the register with Accepted and opens no document form. The
    // caller then reads the choice from the current record of CDS_Ddcx, as the next check does.
    EXPECT_EQ(f->result(), int(QDialog::Accepted));
    EXPECT_EQ(f->CDS_Ddcx->FieldByName("Provide_id").AsString(), QStringLiteral("K001"));
}

TEST_P(TempRegister, ARowWhoseFormIsNotRegisteredIsNotTakenUp)
{
    auto f = open(6);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    // States the premise: if the purchase form were registered, the click below would not reach
    // the refusal.
    ASSERT_FALSE(FormRegistry::has(tp::forms::TF_P_Purchase));
    QTest::mouseClick(f->SpeedButton_Post, Qt::LeftButton);
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("该类单据的录入窗口不可用，不能过账！"));
    EXPECT_EQ(count("TempSheet where id='T-P1' and SaveZT=0"), 1);
}

// The register with the sales forms registered at start-up, as the program has them.
class DockedTempRegister : public TempRegister {
protected:
    void seed() override
    {
        TempRegister::seed();
        ts->exec("insert into WareBasic (W_Name) values ('旧仓库')");
        // T-S1 now names a handler other than the 张三 given by temp(), for the empty handler box
        // expected below.
        ts->exec("update TempSheet set Personnel_Name='离职员工' where id='T-S1'");
    }
    // With the sales forms registered, SpeedButton_Post can open the form of a sale, which the
    // plain TempRegister suite leaves out.
    void registerForms() override { registerSalesForms(); }
};

TEST_P(DockedTempRegister, TakesADocumentUpInItsForm)
{
    auto f = open(7);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(f->CDS_Ddcx->Locate(QStringLiteral("id"), QStringLiteral("T-S1")));
    QString seen;
    bool saved = false;
    // Runs on the modal form while the click that opened it is still waiting. It captures saved by
    // reference, so the same function rejects the form in the first round and accepts it in the
    // second.
    auto check = [&](QWidget* w) {
        auto* d = qobject_cast<TDocumentForm*>(w);
        if (!d) return false;
        // the customer, date, boxes and remark of the document, its lines of quantity not 0
        seen = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                   .arg(d->KhID, d->AdvEdit_khmc->text(), d->DateTimePicker_djrq->date().toString(QStringLiteral("yyyy-MM-dd")),
                        d->AdvComboBox_ck->currentText(), d->AdvComboBox_jbr->currentText(), d->AdvEdit_bz->text(), d->Temp_id)
                   .arg(d->lines().RecordCount());
        // The closing call is queued, so it runs from the form's event loop after this function
        // has returned.
        if (saved) QMetaObject::invokeMethod(d, [d] { d->done(QDialog::Accepted); }, Qt::QueuedConnection);
        else QMetaObject::invokeMethod(d, [d] { d->done(QDialog::Rejected); }, Qt::QueuedConnection);
        return true;
    };
    {
        // The script must be in place before the click, because the click doesn't return until the
        // form is closed.
        shelltest::ModalScript script;
        script.then(check);
        QTest::mouseClick(f->SpeedButton_Post, Qt::LeftButton);
        EXPECT_EQ(script.remaining(), 0);
    }
    // a handler no longer listed leaves the box without a choice
    EXPECT_EQ(seen, QStringLiteral("K001|客户一|2024-03-05|仓库A||备注T-S1|T-S1|1"));
    // the register queries again only when the form saved the document
    ts->exec("delete from TempSheet where id='T-R1'");
    // The row removed in the database is a marker: the list still shows two documents until a new
    // query runs.
    EXPECT_EQ(f->CDS_Ddcx->RecordCount(), 2);
    saved = true;
    {
        shelltest::ModalScript script;
        script.then(check);
        QTest::mouseClick(f->SpeedButton_Post, Qt::LeftButton);
    }
    // Accepting the form caused a new query, which no longer finds T-R1. T-S1 stays because the
    // test closes the form without really saving.
    EXPECT_EQ(column(*f->CDS_Ddcx, "id"), QStringList{"T-S1"});
}

INSTANTIATE_TEST_SUITE_P(Engines, TempRegister, ::testing::ValuesIn(testkit::testEngines()));
// GoogleTest ties a TEST_P to its own suite, so the tests of TempRegister are not run again for
// the derived fixtures; each suite needs its own line.
INSTANTIATE_TEST_SUITE_P(Engines, DockedTempRegister, ::testing::ValuesIn(testkit::testEngines()));

namespace {

namespace R = tp::Rights;

QString opOf(R::Item i) { return QStringLiteral("op%1_%2").arg(i.group).arg(i.item); }

class TempRegisterRights : public TempRegister {
protected:
    void seed() override
    {
        TempRegister::seed();
        // Makes one operator for each item, holding that item alone, so a deletion that succeeds
        // can be put down to it.
        for (R::Item i : {R::SalesOrderQuery, R::SalesOrderChange, R::SaleTempPick, R::PurchaseOrderQuery})
            addOperatorHolding(opOf(i), opOf(i), {i});
    }
};

} // namespace

// A kind is deleted under the items of the registers that list it: its document form's pick of
// temporary documents and its side's register; any other item is refused and the row stays.
TEST_P(TempRegisterRights, DeletingTakesTheItemOfTheKindsRegisters)
{
    const struct {
        int zt;
        R::Item holds;
        const char* id;
        bool taken;
    } cases[] = {
        {7, R::SalesOrderChange, "T-R1", false}, {7, R::SalesOrderQuery, "T-R1", true}, {4, R::SaleTempPick, "T-S1", true},
        {6, R::SaleTempPick, "T-P1", false},     {6, R::PurchaseOrderQuery, "T-P1", true},
    };
    // The cases share one database and their order counts: T-R1 and T-P1 are each refused first
    // and deleted afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(opOf(c.holds).toStdString() + " " + c.id);
        handOverTo(opOf(c.holds));
        auto f = open(c.zt);
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(f->CDS_Ddcx->Locate(QStringLiteral("id"), QString::fromLatin1(c.id)));
        const int before = count(QStringLiteral("TempSheet where id='%1'").arg(QLatin1String(c.id)));
        // Without any rows beforehand, the check for 0 after the deletion would prove nothing.
        ASSERT_GT(before, 0);
        // Drops the refusal messages of earlier cases, which would otherwise fail the check for no
        // errors.
        boxes.clear();
        boxes.answerYes();
        QTest::mouseClick(f->SpeedButton_Delete, Qt::LeftButton);
        if (c.taken) {
            EXPECT_TRUE(boxes.errors().isEmpty()) << boxes.texts().join(u'|').toStdString();
            EXPECT_EQ(count(QStringLiteral("TempSheet where id='%1'").arg(QLatin1String(c.id))), 0);
            EXPECT_FALSE(column(*f->CDS_Ddcx, "id").contains(QString::fromLatin1(c.id)));
        } else {
            EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("您没有权限操作该功能！"))) << boxes.texts().join(u'|').toStdString();
            EXPECT_EQ(count(QStringLiteral("TempSheet where id='%1'").arg(QLatin1String(c.id))), before);
            EXPECT_TRUE(column(*f->CDS_Ddcx, "id").contains(QString::fromLatin1(c.id)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TempRegisterRights, ::testing::ValuesIn(testkit::testEngines()));

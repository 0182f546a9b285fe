// The customer and supplier dialogs and the money box, against a server in the test process,
// driven by the controls' names: the checks, the packet stored, keep-adding, the salesperson list,
// and that a change never resets a balance.
#include "F_Set_Customer.h"
#include "F_Set_CustomerAdd.h"
#include "F_Set_Provide.h"
#include "F_Set_ProvideAdd.h"
#include "MoneyEdit.h"
#include "master_test_support.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_SelectGhs.h"
#include "client_shell/F_SelectKh.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"
#include "master_data/Module.h"
#include "protocol/PYIndexUnit.h"
#include "server_access/ClientDataSet.h"

#include <QCheckBox>
#include <QPalette>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace U_Public;
using shelltest::ModalScript;

namespace {

// The cases read what they store straight from the server through cust() and custNumber(), so a
// passing check speaks for the database row and not for what the dialog shows. The fixture is
// parameterised by engine, and every TEST_P below runs once per entry of testEngines().
class PartyDialogs : public mdtest::ServerForm {
protected:
    // A money column may arrive as tp::Currency, which is unpacked here by its own conversion; any
    // other numeric type goes through QVariant. Comparing through this keeps a case independent of
    // the column's type in the packet.
    static double num(const QVariant& v)
    {
        return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
    }
    // The dialogs on their own: a case registers what their buttons open.
    void registerForms() override {}
    // The rows here are what the cases count on by number and name: one type below the root for
    // each kind of party, and three employees of whom one is stopped.
    void seed() override
    {
        ServerForm::seed();
        // the clerk 小周, whose default handler is 李四
        addOperator(QStringLiteral("02"), QStringLiteral("小周"), {{QStringLiteral("Ht_Myyg"), QStringLiteral("李四")}});
        // clerks of the party lists and the documents whose pickers open the dialogs; one of them
        // may also set opening balances
        const QList<tp::Rights::Item> clerk{tp::Rights::Customers, tp::Rights::Suppliers, tp::Rights::SaleAdd, tp::Rights::ReceiptAdd};
        // The two operators differ in a single right, OpeningBalances, so whatever one may do and
        // the other may not in the opening balance case comes down to that item.
        addOperatorHolding(QStringLiteral("03"), QStringLiteral("录入员"), clerk);
        addOperatorHolding(QStringLiteral("04"), QStringLiteral("建账员"), clerk + QList<tp::Rights::Item>{tp::Rights::OpeningBalances});
        // The caption and the code of this row go together in customer(): 批发 is what the dialog
        // shows and 00000002 is what ends up in C_Type.
        ts->exec("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                 "('00000001', '00000002', '批发', 0, 0)");
        ts->exec("insert into Provide_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                 "('00000001', '00000002', '厂家', 0, 0)");
        // 老王 has Personnel_Stop 1. A new customer's salesperson list therefore holds a blank
        // entry, 张三 and 李四, while a customer who already has 老王 must keep him through a change.
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop, Chain_Name) values "
                 "('01', '张三', 0, '总店'), ('02', '李四', 0, '总店'), ('03', '老王', 1, '总店')");
    }
    // Builds a dialog filled in just far enough to pass the three checks, neither shown nor saved,
    // so a case can spoil or add to it first. The type needs both halves: the check looks at the
    // caption in AdvEditBtn1, and the code given to setLbID is what is stored.
    std::unique_ptr<TF_Set_CustomerAdd> customer(const QString& code = QStringLiteral("K01"))
    {
        auto d = std::make_unique<TF_Set_CustomerAdd>();
        d->AdvEdit1->setText(code);
        d->AdvEdit2->setText(QStringLiteral("甲公司"));
        d->AdvEditBtn1->setText(QStringLiteral("批发"));
        d->setLbID(QStringLiteral("00000002"));
        return d;
    }
    // Reads one column of the stored customer as text. Both arguments go into a single arg() call,
    // so a percent sign inside the first is not taken for a place marker of the second.
    QString cust(const char* column, const QString& code = QStringLiteral("K01"))
    {
        return text(QStringLiteral("select %1 from CustomerBasic where C_ID='%2'").arg(QLatin1String(column), code));
    }
    // The same lookup for money and rates, compared as numbers so that 5000 and 5000.00 count as
    // equal.
    double custNumber(const char* column, const QString& code = QStringLiteral("K01"))
    {
        return number(QStringLiteral("select %1 from CustomerBasic where C_ID='%2'").arg(QLatin1String(column), code));
    }
};

// The filter judges a character by the text it would produce. A sign fits only at the very front
// and only if there is none yet; a second point is refused, and so is whatever would leave more
// than two decimals. A point at 0 in "123" would leave three decimals, while at 1 it gives "1.23".
// In "12.34" a 9 at position 1 is fine, because the whole part may grow.
TEST(MoneyEdit, KeyFilter)
{
    // The position is the caret's, counted from 0 before the character goes in; taken is the
    // answer expected from accepts().
    struct Case {
        const char* text;
        int pos;
        char ch;
        bool taken;
    } cases[] = {
        {"", 0, '-', true},     {"", 0, '+', true},      {"12", 0, '-', true},    {"12", 1, '-', false},
        {"-12", 0, '+', false}, {"+1", 0, '-', false},   {"12", 2, '.', true},    {"1.2", 3, '.', false},
        {"-12", 0, '.', false}, {"123", 0, '.', false},  {"123", 1, '.', true},   {"12.34", 5, '5', false},
        {"12.3", 4, '4', true}, {"12.34", 1, '9', true}, {"", 0, 'a', false},     {"1", 1, ',', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyEdit::accepts(QString::fromLatin1(c.text), c.pos, QLatin1Char(c.ch)), c.taken)
            << c.text << " at " << c.pos << " + " << c.ch;

    // typed keys go through the same rule; editing keys pass
    MoneyEdit e;
    e.show();
    // Traced: "-", "1" and "2" go in, "a" is dropped, ".", "3" and "4" go in, "5" would be a third
    // decimal and "+" is not at the front. What is left is "-12.34".
    QTest::keyClicks(&e, "-12a.345+");
    EXPECT_EQ(e.text(), "-12.34");
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), "-12.3");
    e.clear();
    // A second field is needed to take the focus away, because the empty box is filled with 0.00
    // when it is left and not when it is cleared.
    QLineEdit other;
    other.show();
    e.setFocus();
    other.setFocus();
    // Showing windows and moving the focus post events; they have to be handled before the text is
    // read.
    QApplication::processEvents();
    EXPECT_EQ(e.text(), "0.00");
}

// Each of the first two cases blanks the field under test and also the next one to be checked.
// Save() must then report the earlier one alone, which is how the order is proved. Spaces count as
// empty in all three fields.
TEST_P(PartyDialogs, CustomerChecksInOrderWithTheirFocus)
{
    // spoil turns a valid dialog into a faulty one, and focus names the control the operator
    // should be put back into after the message.
    struct Case {
        std::function<void(TF_Set_CustomerAdd&)> spoil;
        QString message;
        std::function<QWidget*(TF_Set_CustomerAdd&)> focus;
    };
    const QList<Case> cases = {
        {[](TF_Set_CustomerAdd& d) { d.AdvEdit1->setText(" "); d.AdvEdit2->clear(); }, "客户编号不能为空，请重新输入！",
         [](TF_Set_CustomerAdd& d) -> QWidget* { return d.AdvEdit1; }},
        {[](TF_Set_CustomerAdd& d) { d.AdvEdit2->setText("  "); d.AdvEditBtn1->clear(); }, "客户名称不能为空，请重新输入！",
         [](TF_Set_CustomerAdd& d) -> QWidget* { return d.AdvEdit2; }},
        {[](TF_Set_CustomerAdd& d) { d.AdvEditBtn1->setText(" "); }, "客户类型不能为空，请重新输入！",
         [](TF_Set_CustomerAdd& d) -> QWidget* { return d.AdvEditBtn1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        auto d = customer();
        d->show();
        c.spoil(*d);
        // Emptied so that the count of 1 below means one message from this Save(): it stops at the
        // first failing check and does not go on to the next.
        boxes.clear();
        d->Save();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().request.text, c.message);
        EXPECT_EQ(boxes.last().request.caption, "系统信息");
        EXPECT_EQ(d->focusWidget(), c.focus(*d));
    }
    // Looked at once after the three refusals: a check that warned but still sent the packet would
    // leave a row here.
    EXPECT_EQ(text("select count(*) from CustomerBasic"), "0");
}

// Goes from the defaults of an untouched dialog, through a save for each kind of discount, to the
// opening balance. The columns that do not depend on the discount are read once after the loop.
TEST_P(PartyDialogs, CustomerPacketDiscountRuleAndEmptyOpening)
{
    // This dialog is never saved; it is there to show what a new customer starts with.
    TF_Set_CustomerAdd probe;
    EXPECT_EQ(probe.windowTitle(), "添加客户");
    EXPECT_FALSE(probe.AdvEdit1->text().isEmpty()); // proposed
    EXPECT_EQ(probe.AdvEdit8->text(), "1.000");
    EXPECT_EQ(probe.AdvComboBox1->itemText(0), "");
    EXPECT_EQ(probe.AdvComboBox1->count(), 3); // the disabled employee is not offered
    EXPECT_EQ(probe.AdvComboBox2->count(), 5);
    EXPECT_EQ(probe.AdvComboBox2->currentText(), "零售价");

    // A discount above 0 and up to 1 is stored as typed; anything outside becomes 1, meaning no
    // reduction. So 0, -1 and 1.5 all give 1, and 0.85 stays 0.85.
    const struct {
        const char* typed;
        double stored;
    } rates[] = {{"0", 1}, {"-1", 1}, {"1.5", 1}, {"0.85", 0.85}, {"1", 1}};
    int n = 0;
    for (const auto& r : rates) {
        SCOPED_TRACE(r.typed);
        // Gives K01 to K05, one code per rate, because the server refuses a code already on file.
        // K01 is also the default code of cust(), so the checks after the loop read the first
        // round's row.
        const QString code = QStringLiteral("K%1").arg(++n, 2, 10, QLatin1Char('0'));
        auto d = customer(code);
        // With keep-adding on, a successful save leaves the dialog open for the next customer. It
        // is switched off here so that the result becomes Accepted.
        d->CheckBox3->setChecked(false);
        d->AdvEdit8->setText(QString::fromLatin1(r.typed));
        // An empty opening box is not an error: the save goes through and both the balance and the
        // opening figure read as 0.
        d->AdvEdit6->clear();
        d->AdvEdit9->setText("5000");
        d->AdvComboBox1->setCurrentText("李四");
        // The price level is stored by its place in the list, not by its caption, so this choice
        // comes back as "4" in mrsj. Reordering the list's entries would change the meaning of
        // stored customers.
        d->AdvComboBox2->setCurrentIndex(4);
        d->CheckBox2->setChecked(true);
        d->AdvEdit4->setText(" 138 ");
        d->Save();
        // The messages are not cleared between rounds, so a box from any rate stops the case here,
        // with its text in the output.
        ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(custNumber("xszk", code), r.stored);
        EXPECT_DOUBLE_EQ(custNumber("C_Money", code), 0);
        EXPECT_DOUBLE_EQ(custNumber("Customer_Qcje", code), 0);
        EXPECT_DOUBLE_EQ(custNumber("C_Xyed", code), 5000);
    }
    EXPECT_EQ(cust("C_Type"), "00000002");
    EXPECT_EQ(cust("C_Personnel_Name"), "李四");
    EXPECT_EQ(cust("mrsj"), "4");
    EXPECT_EQ(cust("C_Tel"), " 138 "); // as typed
    // The expected short code comes from the same function the search cases use, which ties what
    // is stored to what a search by pinyin will look for.
    EXPECT_EQ(cust("C_NameShort"), PYIndexUnit::GetStrPYIndex("甲公司"));

    // an opening balance goes to both the balance and the opening figure
    auto d = customer("K09");
    d->CheckBox3->setChecked(false);
    // A negative opening is allowed, and its sign must reach both columns unchanged.
    d->AdvEdit6->setText("-80.5");
    d->Save();
    EXPECT_DOUBLE_EQ(custNumber("C_Money", "K09"), -80.5);
    EXPECT_DOUBLE_EQ(custNumber("Customer_Qcje", "K09"), -80.5);
}

// After a save the dialog splits its fields in two: those likely to be the same for the next
// customer stay, and those that belong to one customer are emptied. Both groups get values unlike
// their starting ones first, so that a field left alone and a field reset can be told apart.
TEST_P(PartyDialogs, CustomerKeepAddingKeepsTypeDiscountSalespersonAndLevel)
{
    // The operator is changed before the dialog is built, since his default handler is expected in
    // the salesperson box from the start.
    handOverTo(QStringLiteral("小周"));
    // A plain number as the code makes the next proposal predictable: after 00001 the dialog must
    // offer 00002.
    auto d = customer(QStringLiteral("00001"));
    EXPECT_EQ(d->AdvComboBox1->currentText(), "李四"); // the operator's default handler
    d->show();
    // The rest of the case depends on keep-adding being on by default, so it ends here if it is
    // not.
    ASSERT_TRUE(d->CheckBox3->isChecked());
    d->AdvEdit8->setText("0.9");
    d->AdvComboBox2->setCurrentIndex(2);
    for (QLineEdit* e : {d->AdvEdit3, d->AdvEdit4, d->AdvEdit5, d->AdvEdit7}) e->setText("x");
    d->AdvEdit6->setText("100");
    d->AdvEdit9->setText("300");
    d->CheckBox1->setChecked(true);
    d->CheckBox2->setChecked(true);
    // Stores the customer and then resets the form in place. The row has to be read back from the
    // server, because the dialog no longer holds the name.
    d->Save();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(cust("C_Name", "00001"), "甲公司");
    EXPECT_EQ(d->AdvEdit1->text(), "00002");
    EXPECT_EQ(d->focusWidget(), d->AdvEdit1);
    for (QLineEdit* e : {d->AdvEdit2, d->AdvEdit3, d->AdvEdit4, d->AdvEdit5, d->AdvEdit7}) EXPECT_TRUE(e->text().isEmpty());
    EXPECT_EQ(d->AdvEdit6->value(), 0);
    EXPECT_EQ(d->AdvEdit9->value(), 0);
    EXPECT_FALSE(d->CheckBox1->isChecked());
    EXPECT_FALSE(d->CheckBox2->isChecked());
    EXPECT_EQ(d->AdvEditBtn1->text(), "批发");
    // The code has to survive along with the caption. If the caption alone stayed, the next
    // customer would show 批发 and pass the check without that type's code.
    EXPECT_EQ(d->lbID(), "00000002");
    EXPECT_DOUBLE_EQ(d->AdvEdit8->value(), 0.9);
    EXPECT_EQ(d->AdvComboBox1->currentText(), "李四");
    EXPECT_EQ(d->AdvComboBox2->currentIndex(), 2);
}

// The plus button opens the employee dialog through the registry, so any modal form registered
// under that name will do. The one used here is a plain QDialog with two controls, which shows how
// much the opener depends on: their object names.
TEST_P(PartyDialogs, NewEmployeeFromThePlusButtonJoinsTheSalespersonList)
{
    auto d = customer();
    EXPECT_FALSE(d->Button_Personnel->isEnabled()); // until the employee dialog is registered
    bool keepHidden = false;
    // Registered after the customer dialog was built, and the button of that same dialog must
    // become usable; the state is not fixed at construction.
    FormRegistry::Register(tp::forms::TF_Set_PersonnelAdd, QStringLiteral("添加员工"), FormRegistry::modal([&] {
        auto* w = new QDialog;
        auto* keep = new QCheckBox(w);
        keep->setObjectName("CheckBox3");
        // Starts checked, so that the timer below can tell that the opener itself switched
        // keep-adding off and hid it. One employee is wanted here, not a series.
        keep->setChecked(true);
        auto* name = new QLineEdit(w);
        name->setObjectName("AdvEdit2");
        // A zero timer fires once the modal loop is running, which is after the opener has
        // prepared the dialog. Accepting it there also lets click() below return.
        QTimer::singleShot(0, w, [w, name, keep, &keepHidden] {
            keepHidden = keep->isHidden() && !keep->isChecked();
            name->setText(" 王五 ");
            w->accept();
        });
        return static_cast<QWidget*>(w);
    }));
    ASSERT_TRUE(d->Button_Personnel->isEnabled());
    d->Button_Personnel->click();
    EXPECT_TRUE(keepHidden);
    // No employee row was written, so the name can come only from the dialog's AdvEdit2, with its
    // surrounding spaces removed.
    EXPECT_EQ(d->AdvComboBox1->currentText(), "王五");
}

// A change sends a whole customer back, so columns without a control in the dialog are easily
// lost. The row is loaded by the list, handed to the dialog by fillDialog(), changed in the name
// alone and saved, and then the untouched columns are read again.
TEST_P(PartyDialogs, ChangingFromTheListKeepsWhatTheDialogDoesNotShow)
{
    // The balance is 120 and the opening figure 100 on purpose: if one were shown or written in
    // place of the other, the two would no longer match the checks.
    ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Stop, C_Money, Customer_Qcje, xszk, mrsj, C_Personnel_Name, "
             "C_Birthday, CarNO, C_ZT, C_Xyed) values ('K01', '甲', '00000002', 0, 120, 100, 0.95, 3, '老王', '05-01', '粤B', 'vip', 800)");
    TF_Set_Customer list;
    list.Query();
    // fillDialog() takes the list's current row, so the customer has to be located first and the
    // query must have run before that.
    ASSERT_TRUE(list.locate("K01"));
    TF_Set_CustomerAdd d;
    list.fillDialog(d);
    EXPECT_EQ(d.windowTitle(), "修改客户");
    EXPECT_TRUE(d.isEditMode());
    // The box shows the opening figure, 100.00, and not the balance of 120, and it is closed in a
    // change from the list.
    EXPECT_FALSE(d.AdvEdit6->isEnabled());
    EXPECT_TRUE(d.CheckBox3->isHidden());
    EXPECT_EQ(d.AdvEdit6->text(), "100.00");
    EXPECT_EQ(d.AdvEdit8->text(), "0.950");
    EXPECT_EQ(d.AdvComboBox1->currentText(), "老王"); // disabled since, still the customer's
    EXPECT_EQ(d.AdvComboBox2->currentIndex(), 3);
    EXPECT_EQ(d.AdvEditBtn1->text(), "批发");
    d.AdvEdit2->setText("甲改");
    d.Save();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(cust("C_Name"), "甲改");
    EXPECT_EQ(cust("C_Personnel_Name"), "老王");
    EXPECT_EQ(cust("C_Birthday"), "05-01");
    EXPECT_EQ(cust("CarNO"), "粤B");
    EXPECT_EQ(cust("C_ZT"), "vip");
    EXPECT_DOUBLE_EQ(custNumber("C_Money"), 120);
    EXPECT_DOUBLE_EQ(custNumber("Customer_Qcje"), 100);
    // The short code follows the new name; left as it was, a search by pinyin would still find the
    // old one.
    EXPECT_EQ(cust("C_NameShort"), PYIndexUnit::GetStrPYIndex("甲改"));
}

// One supplier goes in through the Enter key and the dialog then stays open for the next, so the
// storing, the reset and the checks are all tried on the same object.
TEST_P(PartyDialogs, SupplierTrimsSavesOnEnterInTheRemarkAndKeepsTheType)
{
    TF_Set_ProvideAdd d;
    EXPECT_EQ(d.windowTitle(), "添加供货商");
    d.show();
    d.AdvEdit1->setText("G01");
    d.AdvEdit2->setText(" 深圳供方 ");
    d.AdvEditBtn1->setText("厂家");
    // The type is given here as the picker would leave it, the caption in the box and the code
    // through setLbID; P_Type must receive the code.
    d.setLbID("00000002");
    d.AdvEdit3->setText(" 王 ");
    d.AdvEdit4->setText(" 0755 ");
    d.AdvEdit5->setText(" 深圳 ");
    d.AdvEdit6->setText("250");
    d.CheckBox2->setChecked(true);
    d.AdvEdit7->setText(" 备注 ");
    d.AdvEdit7->setFocus();
    QTest::keyClick(d.AdvEdit7, Qt::Key_Return);
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    // The spaces around name, contact, telephone and address are removed, while the remark is
    // stored with them. A customer's telephone differs: " 138 " is kept as typed.
    tp::DataPacket p = ts->query("select * from ProvideBasic where Provide_id='G01'");
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.value(0, "Provide_Name").toString(), "深圳供方");
    EXPECT_EQ(p.value(0, "Provide_Linkman").toString(), "王");
    EXPECT_EQ(p.value(0, "Provide_Tel").toString(), "0755");
    EXPECT_EQ(p.value(0, "Provide_Address").toString(), "深圳");
    EXPECT_EQ(p.value(0, "Provide_BZ").toString(), " 备注 ");
    EXPECT_EQ(p.value(0, "P_Type").toString(), "00000002");
    EXPECT_EQ(p.value(0, "Provide_NameShort").toString(), PYIndexUnit::GetStrPYIndex("深圳供方"));
    EXPECT_DOUBLE_EQ(num(p.value(0, "Provide_Money")), 250);
    EXPECT_DOUBLE_EQ(num(p.value(0, "Provide_Qcje")), 250);
    // keep-adding: a new code, the type stays, the rest is cleared
    EXPECT_TRUE(d.isVisible());
    // The new code is only required to differ from G01; the form of the proposal is left open.
    EXPECT_NE(d.AdvEdit1->text(), "G01");
    EXPECT_EQ(d.AdvEditBtn1->text(), "厂家");
    EXPECT_TRUE(d.AdvEdit2->text().isEmpty());
    EXPECT_EQ(d.AdvEdit6->value(), 0);
    EXPECT_FALSE(d.CheckBox2->isChecked());

    // the same three checks
    d.AdvEdit2->clear();
    // The proposed code already satisfies the first check, so the blank name is the first thing to
    // be refused.
    d.Save();
    EXPECT_EQ(boxes.last().request.text, "供货商名称不能为空，请重新输入！");
    d.AdvEdit2->setText("x");
    // Clearing the caption alone is enough to be refused; the check does not ask for the code
    // behind it.
    d.AdvEditBtn1->clear();
    d.Save();
    EXPECT_EQ(boxes.last().request.text, "供货商类型不能为空，请重新输入！");
    EXPECT_EQ(d.focusWidget(), d.AdvEditBtn1);
}

// The dialog's own checks pass here and the refusal comes from the server, because K01 is already
// on file. The message must carry the server's heading, and the dialog must neither close nor
// reset as it would after a success.
TEST_P(PartyDialogs, ServerRefusalKeepsTheDialogOpen)
{
    ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Type) values ('K01', '旧', '00000002')");
    auto d = customer();
    d->show();
    d->Save();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！"));
    EXPECT_TRUE(d->isVisible());
    // What was typed stays, so that the operator can choose another code and save again.
    EXPECT_EQ(d->AdvEdit2->text(), "甲公司");
}

// With the module's forms registered as the program registers them, so the pickers open the dialogs.
class PartyDialogsRegistered : public PartyDialogs {
protected:
    void registerForms() override { registerMasterDataForms(); }
};

// The opening balance is typed only by an operator who may open the books: for any other the box
// is read-only and looks so, in the list's dialogs and in the pickers' change dialogs alike, and
// the party is saved without one.
TEST_P(PartyDialogsRegistered, TheOpeningBalanceIsTypedOnlyUnderTheOpeningBalancesItem)
{
    // Neither party has documents and both figures are 0, the state in which the pickers leave the
    // opening box open.
    ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Stop, C_Money, Customer_Qcje, xszk) values "
             "('K050', '新客户', '00000002', 0, 0, 0, 1)");
    ts->exec("insert into ProvideBasic (Provide_id, Provide_Name, P_Type, Provide_Stop, Provide_Money, Provide_Qcje) values "
             "('G050', '新供方', '00000002', 0, 0, 0)");
    // The order matters for K050 and G050, which both rounds change. The clerk without the right
    // goes first and must leave them at 0; the second then sets 200.
    const struct {
        const char* op;
        bool may;
    } cases[] = {{"录入员", false}, {"建账员", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        handOverTo(QString::fromUtf8(c.op));
        // The first round types 100 and expects 0 to be stored; the second types 200 and expects
        // 200. Different figures keep one round's result from passing for the other's.
        const double typed = 100 * ++n;
        const double stored = c.may ? typed : 0;
        // what the operator sees of the box and what typing into it does
        auto tryBox = [&](QLineEdit* box, QLineEdit* other) {
            EXPECT_EQ(box->isReadOnly(), !c.may);
            // A neighbouring ordinary edit serves as the measure, so no colour is fixed here: the
            // backgrounds must match exactly when the operator may type.
            EXPECT_EQ(box->palette().color(QPalette::Base) == other->palette().color(QPalette::Base), c.may) << "looks so";
            EXPECT_EQ(box->toolTip().isEmpty(), c.may) << box->toolTip().toStdString();
            const QString before = box->text();
            box->setFocus();
            // The box already holds two decimals, so digits typed at its end would be refused by
            // the money filter. Selecting the text first makes the typed figure replace it.
            box->selectAll();
            QTest::keyClicks(box, QString::number(typed));
            EXPECT_EQ(box->text(), c.may ? QString::number(typed) : before);
        };
        boxes.clear();

        // Gives K11 and K12, and below G11 and G12, so that the second round does not meet the
        // codes of the first.
        const QString kCode = QStringLiteral("K1%1").arg(n);
        auto k = customer(kCode);
        k->CheckBox3->setChecked(false);
        k->show();
        tryBox(k->AdvEdit6, k->AdvEdit7);
        k->Save();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(custNumber("Customer_Qcje", kCode), stored);
        EXPECT_DOUBLE_EQ(custNumber("C_Money", kCode), stored);

        const QString gCode = QStringLiteral("G1%1").arg(n);
        TF_Set_ProvideAdd g;
        g.CheckBox3->setChecked(false);
        g.show();
        g.AdvEdit1->setText(gCode);
        g.AdvEdit2->setText(QStringLiteral("乙厂"));
        g.AdvEditBtn1->setText(QStringLiteral("厂家"));
        g.setLbID(QStringLiteral("00000002"));
        tryBox(g.AdvEdit6, g.AdvEdit7);
        g.Save();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select Provide_Qcje from ProvideBasic where Provide_id='%1'").arg(gCode)), stored);

        // the pickers open the box of a party without business since its opening
        auto changeInPicker = [&](TPartyPicker& picker, tp::ClientDataSet* ds, const char* field, const char* code) {
            // The script has to be in place before Change() is called, because that call does not
            // return until the dialog is closed.
            picker.Query();
            ModalScript script;
            script.then([&](QWidget* w) {
                // Both pickers open a dialog derived from TPartyDialog, which has the opening box,
                // its neighbour and the save button, so one script serves customers and suppliers.
                auto* d = qobject_cast<TPartyDialog*>(w);
                if (!d) return false;
                EXPECT_TRUE(d->AdvEdit6->isEnabled());
                tryBox(d->AdvEdit6, d->AdvEdit7);
                ModalScript::click(d->Button1);
                // a refused save leaves the dialog open: closed after a while, the checks below fail
                QTimer::singleShot(3000, d, &QDialog::reject);
                return true;
            });
            // Change() works on the picker's current row, so the party has to be made current
            // first.
            ASSERT_TRUE(ds->Locate(QString::fromLatin1(field), QString::fromLatin1(code)));
            picker.Change();
            EXPECT_EQ(script.remaining(), 0);
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        };
        TF_SelectKh kh;
        changeInPicker(kh, kh.CDS_Kh, "C_ID", "K050");
        // Without documents the opening figure is the whole balance, so both columns must hold the
        // same amount.
        EXPECT_DOUBLE_EQ(custNumber("Customer_Qcje", "K050"), stored);
        EXPECT_DOUBLE_EQ(custNumber("C_Money", "K050"), stored);
        TF_SelectGhs ghs;
        changeInPicker(ghs, ghs.CDS_Ghs, "Provide_id", "G050");
        EXPECT_DOUBLE_EQ(number("select Provide_Qcje from ProvideBasic where Provide_id='G050'"), stored);
        EXPECT_DOUBLE_EQ(number("select Provide_Money from ProvideBasic where Provide_id='G050'"), stored);
    }
}

// The place in the file does not matter: GoogleTest expands the suite when the program starts, so
// the PartyDialogs case further down runs on each engine too. The derived fixture is a suite of
// its own and needs its own line.
INSTANTIATE_TEST_SUITE_P(Engines, PartyDialogs, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, PartyDialogsRegistered, ::testing::ValuesIn(testkit::testEngines()));

// Changing a party that has business on file never moves its balance; a party with none takes a
// new opening balance.
TEST_P(PartyDialogs, ChangesKeepPostedBalances)
{
    // K001 and G001 get a document below and K002 gets none, which is the difference that decides
    // whether an opening figure is taken.
    ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Stop, C_Money, Customer_Qcje, xszk) values "
             "('K001', '客户一', '00000002', 0, 0, 0, 1), ('K002', '客户二', '00000002', 0, 0, 0, 1)");
    ts->exec("insert into ProvideBasic (Provide_id, Provide_Name, P_Type, Provide_Stop, Provide_Money, Provide_Qcje) values "
             "('G001', '供货商一', '00000002', 0, 0, 0)");
    // a sale and a receipt on account, posted since the opening
    ts->exec("insert into PJ_CK (id, Dj_zt, C_id, YS_je) values ('CK1', 1, 'K001', 100)");
    // The documents are written straight into the tables, so nothing posts them; the two updates
    // that follow bring the balances to 100 by hand.
    ts->exec("insert into PJ_RK (id, Dj_zt, Provide_id, YF_je) values ('RK1', 1, 'G001', 100)");
    ts->exec("update CustomerBasic set C_Money=100 where C_ID='K001'");
    ts->exec("update ProvideBasic set Provide_Money=100 where Provide_id='G001'");
    const double custBefore = custNumber("C_Money", "K001");
    const double suppBefore = number("select Provide_Money from ProvideBasic where Provide_id='G001'");
    {
        TF_Set_Customer list;
        list.Query();
        ASSERT_TRUE(list.locate("K001"));
        TF_Set_CustomerAdd d;
        list.fillDialog(d);
        // as a picker may: the opening box open, with another figure
        d.AdvEdit6->setEnabled(true);
        // The figure is dropped without a message: the save succeeds, the balance stays 100 and
        // the opening stays 0.
        d.AdvEdit6->setText("999");
        d.Save();
        ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    {
        TF_Set_Provide list;
        list.Query();
        ASSERT_TRUE(list.locate("G001"));
        TF_Set_ProvideAdd d;
        list.fillDialog(d);
        // The changed name is read back at the end. It shows that the save did reach the row, so
        // the unchanged balance is not just the result of nothing being written.
        d.AdvEdit2->setText("供货商一改");
        d.Save();
        ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    EXPECT_DOUBLE_EQ(custNumber("C_Money", "K001"), custBefore);
    EXPECT_DOUBLE_EQ(custNumber("Customer_Qcje", "K001"), 0);
    EXPECT_DOUBLE_EQ(number("select Provide_Money from ProvideBasic where Provide_id='G001'"), suppBefore);
    EXPECT_DOUBLE_EQ(number("select Provide_Qcje from ProvideBasic where Provide_id='G001'"), 0);
    EXPECT_EQ(text("select Provide_Name from ProvideBasic where Provide_id='G001'"), "供货商一改");

    // K002 has no documents: a new opening balance becomes its balance
    TF_Set_Customer list;
    list.Query();
    ASSERT_TRUE(list.locate("K002"));
    TF_Set_CustomerAdd d;
    list.fillDialog(d);
    // fillDialog() leaves the opening box closed, so it is opened here as for K001. The same steps
    // now move both figures to 300, because no document stands against it.
    d.AdvEdit6->setEnabled(true);
    d.AdvEdit6->setText("300");
    d.Save();
    EXPECT_DOUBLE_EQ(custNumber("C_Money", "K002"), 300);
    EXPECT_DOUBLE_EQ(custNumber("Customer_Qcje", "K002"), 300);
}


} // namespace

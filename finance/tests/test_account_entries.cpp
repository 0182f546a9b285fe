// The deposit and withdrawal dialog and the transfer dialog: what they show, their remembered
// choices, the checks in order, the entries booked (signs, texts, the change of an entry by its
// number) with the account balances after each, the server's refusals, the settlement-method list.
#include "finance_fixture.h"

#include "F_Money_Yh_Crk.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace fintest;

// Drives the two account dialogs against the seeded shop and compares three things after a step:
// what the dialog shows, the rows in Xj_Yh_jl and the balances in Settlement. The fill helpers
// enter a complete, valid entry, so a case spoils just what it is about. Message boxes are
// collected in boxes, which a case clears before the click or save it wants to judge. The expected
// balances build on the seeded 现金 1000 and 银行 500, so changing the seed means recalculating them.
class AccountEntries : public FinanceTest {
protected:
    // Ordering by je after T_ID makes row numbers dependable for a transfer: its two halves share
    // one number, so the negative, outgoing half comes as row 0 and the incoming half as row 1.
    tp::DataPacket journal()
    {
        return q("select T_ID, mc, je, rq, Personnel_Name, sm, bz, U_Name, dqje from Xj_Yh_jl order by T_ID, je");
    }
    // Every settlement method, as the boxes list them.
    QStringList accounts()
    {
        QStringList out;
        const tp::DataPacket p = q("select Settlement from Settlement");
        for (int i = 0; i < p.rowCount(); ++i) out << p.cell(i, 0).toString();
        return sorted(out);
    }
    // The settlement query has no order by, so the box and the table are compared as sorted lists;
    // only the content counts, not the order.
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    // The date is fixed so that the booked rq can be compared with a literal on whatever day the
    // test runs. The quote inside the remark checks that such text reaches the table unchanged
    // instead of breaking a statement.
    static void fill(TF_Money_Yh_Crk& d, const char* account, const char* amount)
    {
        d.AdvComboBox1->setCurrentText(QString::fromUtf8(account));
        d.AdvEdit1->setText(QString::fromLatin1(amount));
        d.AdvComboBox2->setCurrentText("李四");
        d.DateTimePicker1->setDate(QDate(2026, 3, 10));
        d.AdvEdit2->setText("备'注");
    }
    // Leaves the remark as the dialog set it. An empty from or to does not reliably clear a box
    // here, so a caller that needs no account must reset the index itself.
    static void fill(TF_Money_Yh_Zz& d, const char* from, const char* to, const char* amount)
    {
        d.AdvComboBox1->setCurrentText(QString::fromUtf8(from));
        d.AdvComboBox3->setCurrentText(QString::fromUtf8(to));
        d.AdvEdit1->setText(QString::fromLatin1(amount));
        d.AdvComboBox2->setCurrentText("王五");
        d.DateTimePicker1->setDate(QDate(2026, 3, 11));
    }
};

// Follows one entry through its life: booked as a withdrawal, joined by a deposit, then moved to
// another account under its own number. The balances at each stage show that a change first takes
// back the old amount and then applies the new one.
TEST_P(AccountEntries, DepositsAndWithdrawalsAreBookedWithTheirSignAndText)
{
    {
        TF_Money_Yh_Crk d;
        d.show();
        EXPECT_EQ(d.windowTitle(), "出款");
        EXPECT_EQ(d.GroupBox1->title(), "出款金额");
        EXPECT_TRUE(labels(&d).contains("出款金额："));
        EXPECT_TRUE(labels(&d).contains("账户名称："));
        EXPECT_EQ(sorted(items(d.AdvComboBox1)), accounts());
        // 赵六 is disabled in the seed and so must be missing from the handlers.
        EXPECT_EQ(items(d.AdvComboBox2), (QStringList{"李四", "王五"}));
        EXPECT_EQ(d.AdvComboBox1->currentIndex(), -1);
        EXPECT_EQ(d.AdvEdit1->text(), "0.00");
        EXPECT_EQ(d.DateTimePicker1->date(), QDate::currentDate());
        QTest::keyClicks(d.AdvEdit1, "-");
        EXPECT_EQ(d.AdvEdit1->text(), "0.00"); // never negative
        fill(d, "现金", "100");
        ASSERT_TRUE(d.save());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    {
        // The same class serves both directions: untouched it is a withdrawal, and showAsDeposit
        // turns it into a deposit. The amount is typed without a sign either way; the direction
        // decides the sign that is booked.
        TF_Money_Yh_Crk d;
        d.showAsDeposit();
        d.show();
        EXPECT_EQ(d.GroupBox1->title(), "入款金额");
        EXPECT_TRUE(labels(&d).contains("入款金额："));
        fill(d, "银行", "250.5");
        ASSERT_TRUE(d.save());
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    const tp::DataPacket j = journal();
    ASSERT_EQ(j.rowCount(), 2);
    struct Row {
        const char *mc, *je, *sm, *dqje;
    };
    // dqje is the balance of the row's own account after the entry: 1000 - 100 = 900 for 现金 and
    // 500 + 250.5 = 750.5 for 银行.
    const Row rows[] = {{"现金", "-100", "现金出款", "900"}, {"银行", "250.5", "银行入款", "750.5"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(j.value(i, "T_ID").toString().startsWith("CR"));
        EXPECT_EQ(j.value(i, "mc").toString(), QString::fromUtf8(rows[i].mc));
        EXPECT_EQ(j.value(i, "je").value<tp::Currency>(), *tp::Currency::parse(rows[i].je));
        EXPECT_EQ(j.value(i, "sm").toString(), QString::fromUtf8(rows[i].sm));
        EXPECT_EQ(j.value(i, "dqje").value<tp::Currency>(), *tp::Currency::parse(rows[i].dqje));
        EXPECT_EQ(j.value(i, "rq").toString(), "2026-03-10");
        EXPECT_EQ(j.value(i, "bz").toString(), "备'注");
        EXPECT_EQ(j.value(i, "U_Name").toString(), "admin");
    }
    EXPECT_EQ(balance("现金"), *tp::Currency::parse("900"));
    EXPECT_EQ(balance("银行"), *tp::Currency::parse("750.5"));

    // a change keeps the number; the dialog sends the old signed amount beside the new one
    const QString tid = j.value(0, "T_ID").toString();
    TF_Money_Yh_Crk change;
    // Hint carries the number of the entry to change and T_je its booked amount, sign included.
    // Both are set before the dialog is shown.
    change.Hint = tid;
    change.T_je = *tp::Currency::parse("-100");
    change.show();
    fill(change, "银行", "40");
    ASSERT_TRUE(change.save());
    EXPECT_EQ(one("select count(*) from Xj_Yh_jl").toInt(), 2);
    EXPECT_EQ(one("select mc from Xj_Yh_jl where T_ID='" + tid + "'").toString(), "银行");
    EXPECT_EQ(one("select je from Xj_Yh_jl where T_ID='" + tid + "'").value<tp::Currency>(), *tp::Currency::parse("-40"));
    // 现金 gets its 100 back, 900 + 100 = 1000, while 银行 bears the new withdrawal, 750.5 - 40 =
    // 710.5.
    EXPECT_EQ(balance("现金"), *tp::Currency::parse("1000"));
    EXPECT_EQ(balance("银行"), *tp::Currency::parse("710.5"));
}

// Order is proved by breaking several rules at once: only the message of the first broken rule may
// appear, and the focus must land on the field it names.
TEST_P(AccountEntries, TheChecksComeInOrderAndARefusalKeepsTheDialogOpen)
{
    struct Case {
        const char* what;
        std::function<void(TF_Money_Yh_Crk&)> spoil;
        QString message;
        // A function rather than a pointer, since a fresh dialog is made for each case and its
        // widgets do not exist when the table is built.
        std::function<QWidget*(TF_Money_Yh_Crk&)> focus;
    };
    const Case crk[] = {
        {"no account, no handler", [](TF_Money_Yh_Crk& d) { d.AdvComboBox1->setCurrentIndex(-1); d.AdvComboBox2->setCurrentIndex(-1); },
         "账户名称不能为空，请选择！", [](TF_Money_Yh_Crk& d) -> QWidget* { return d.AdvComboBox1; }},
        {"no handler", [](TF_Money_Yh_Crk& d) { d.AdvComboBox2->setCurrentIndex(-1); }, "经办人不能为空，请选择！",
         [](TF_Money_Yh_Crk& d) -> QWidget* { return d.AdvComboBox2; }},
    };
    for (const Case& c : crk) {
        SCOPED_TRACE(c.what);
        TF_Money_Yh_Crk d;
        d.show();
        // Focus is only dependable in an active window, so the dialog is activated before the
        // click whose focus change is checked.
        QApplication::setActiveWindow(&d);
        fill(d, "现金", "10");
        c.spoil(d);
        boxes.clear();
        d.Button1->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().request.text, c.message);
        EXPECT_EQ(boxes.last().request.caption, "系统信息");
        EXPECT_EQ(d.focusWidget(), c.focus(d));
        EXPECT_TRUE(d.isVisible());
    }
    struct ZzCase {
        const char *what, *from, *to;
        bool noHandler;
        QString message;
        int focus; // 1 out, 3 in, 2 handler
    };
    // The handler is empty in all four rows, so the first three also show that the account checks
    // come before the handler check.
    const ZzCase zz[] = {
        {"no out account", "", "银行", true, "出款账户不能为空，请选择！", 1},
        {"no in account", "现金", "", true, "入款账户不能为空，请选择！", 3},
        {"the same account", "现金", "现金", true, "出款账户与入款账户不能相同，请选择！", 1},
        {"no handler", "现金", "银行", true, "经办人不能为空，请选择！", 2},
    };
    for (const ZzCase& c : zz) {
        SCOPED_TRACE(c.what);
        TF_Money_Yh_Zz d;
        d.show();
        QApplication::setActiveWindow(&d);
        fill(d, c.from, c.to, "10");
        // Setting an empty text does not deselect in a box that cannot be edited, so the missing
        // account is made by index.
        if (!*c.from) d.AdvComboBox1->setCurrentIndex(-1);
        if (!*c.to) d.AdvComboBox3->setCurrentIndex(-1);
        if (c.noHandler) d.AdvComboBox2->setCurrentIndex(-1);
        boxes.clear();
        d.Button1->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().request.text, c.message);
        QWidget* focus = c.focus == 1 ? d.AdvComboBox1 : c.focus == 3 ? d.AdvComboBox3 : d.AdvComboBox2;
        EXPECT_EQ(d.focusWidget(), focus);
        EXPECT_TRUE(d.isVisible());
    }
    // None of the refused clicks above may have left an entry behind.
    EXPECT_EQ(one("select count(*) from Xj_Yh_jl").toInt(), 0);

    // the server refuses an account that is gone meanwhile: its message, the dialog stays open
    TF_Money_Yh_Crk d;
    d.show();
    fill(d, "银行", "10");
    // Deleted only after the dialog has listed and picked the account, so the dialog's own checks
    // pass and the refusal has to come from the server.
    ts->exec("delete from Settlement where Settlement='银行'");
    boxes.clear();
    EXPECT_FALSE(d.save());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().request.text, "服务器返回提示！账户[银行]不存在！");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.AdvEdit1->text(), "10");
    EXPECT_EQ(one("select count(*) from Xj_Yh_jl").toInt(), 0);
}

// A transfer is two journal rows under one number, and a change must replace both without adding
// any. The second pass also swaps the accounts, so a change that failed to undo the old halves
// would show in the balances.
TEST_P(AccountEntries, ATransferBooksBothHalvesAndAChangeRewritesThem)
{
    TF_Money_Yh_Zz d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "转账");
    EXPECT_EQ(sorted(items(d.AdvComboBox1)), accounts());
    EXPECT_EQ(sorted(items(d.AdvComboBox3)), accounts());
    fill(d, "现金", "银行", "50");
    ASSERT_TRUE(d.save());
    tp::DataPacket j = journal();
    ASSERT_EQ(j.rowCount(), 2);
    const QString tid = j.value(0, "T_ID").toString();
    EXPECT_TRUE(tid.startsWith("ZZ"));
    EXPECT_EQ(j.value(1, "T_ID").toString(), tid);
    EXPECT_EQ(j.value(0, "mc").toString(), "现金");
    EXPECT_EQ(j.value(0, "je").value<tp::Currency>(), *tp::Currency::parse("-50"));
    EXPECT_EQ(j.value(0, "sm").toString(), "现金转出");
    EXPECT_EQ(j.value(1, "je").value<tp::Currency>(), *tp::Currency::parse("50"));
    EXPECT_EQ(j.value(1, "sm").toString(), "银行转入");
    EXPECT_EQ(j.value(1, "Personnel_Name").toString(), "王五");
    EXPECT_EQ(balance("现金"), *tp::Currency::parse("950"));
    EXPECT_EQ(balance("银行"), *tp::Currency::parse("550"));

    TF_Money_Yh_Zz change;
    // Here the number alone is enough; no old amount is handed over as in the withdrawal dialog.
    change.Hint = tid;
    change.show();
    fill(change, "银行", "现金", "20");
    ASSERT_TRUE(change.save());
    EXPECT_EQ(one("select count(*) from Xj_Yh_jl where T_ID='" + tid + "'").toInt(), 2);
    EXPECT_EQ(one("select count(*) from Xj_Yh_jl").toInt(), 2);
    // Undoing the first transfer returns the accounts to 1000 and 500; moving 20 the other way
    // then gives 1020 and 480.
    EXPECT_EQ(balance("现金"), *tp::Currency::parse("1020"));
    EXPECT_EQ(balance("银行"), *tp::Currency::parse("480"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(AccountEntries, RemembersTheUsersPicksAndKeyEnterMovesAlong)
{
    // Written before either dialog is created, so that the choices are there when it opens.
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteString("F_Money_Yh_Crk", "AdvComboBox1", "银行");
    ini.WriteString("F_Money_Yh_Crk", "AdvComboBox2", "王五");
    ini.WriteString("F_Money_Yh_Zz", "AdvComboBox1", "银行"); // the transfer's accounts are not remembered
    ini.WriteString("F_Money_Yh_Zz", "AdvComboBox2", "王五");
    TF_Money_Yh_Crk d;
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(d.AdvComboBox1->currentText(), "银行");
    EXPECT_EQ(d.AdvComboBox2->currentText(), "王五");
    d.AdvComboBox1->setFocus();
    // Up moves to the previous entry as a user would, which requires that 银行 is not first in the
    // list.
    QTest::keyClick(d.AdvComboBox1, Qt::Key_Up);
    EXPECT_NE(d.AdvComboBox1->currentText(), "银行");
    // Read while the dialog is still open and unsaved: a pick is remembered at once, not when the
    // entry is booked.
    EXPECT_EQ(U_Public::SysSetupIni().ReadString("F_Money_Yh_Crk", "AdvComboBox1", ""), d.AdvComboBox1->currentText());
    // The date field is not part of the Enter path. Each key goes to whatever has the focus at
    // that moment, so one wrong hop also upsets the hops after it.
    const QList<QWidget*> chain{d.AdvComboBox1, d.AdvEdit1, d.AdvComboBox2, d.AdvEdit2, d.Button1};
    for (int i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), chain[i]) << i;
    }

    TF_Money_Yh_Zz z;
    z.show();
    QApplication::setActiveWindow(&z);
    EXPECT_EQ(z.AdvComboBox1->currentIndex(), -1);
    EXPECT_EQ(z.AdvComboBox2->currentText(), "王五");
    const QList<QWidget*> zchain{z.AdvComboBox1, z.AdvComboBox3, z.AdvEdit1, z.AdvComboBox2, z.AdvEdit2, z.Button1};
    z.AdvComboBox1->setFocus();
    for (int i = 1; i < zchain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), zchain[i]) << i;
    }
    QTest::keyClick(z.AdvEdit2, Qt::Key_Escape);
    EXPECT_FALSE(z.isVisible());
}

// The button beside the account box stays enabled without the right and asks for it when clicked.
// The same dialog object is used before and after the right is granted, which shows that the
// answer is not fixed at opening.
TEST_P(AccountEntries, TheSettlementMethodListAsksItsRightAndItsNewAccountIsListed)
{
    addOperator("09", "小王", {{"U_Money", "1111111111"}});
    ts->exec("update Users set U_Setup='11111111111111111111011' where U_Name='小王'"); // 1.21 refused
    handOverTo("小王", "1");
    int opened = 0;
    // Takes the place of the settings window: it counts its openings and adds an account, as a
    // user might there, so the list has something new to pick up on return.
    FormRegistry::Register(tp::forms::TF_Set_Settlement, "付款方式(现金银行)设置", [&](const FormRegistry::Prepare&) {
        ++opened;
        ts->exec("insert into Settlement (Settlement) values ('农行')");
    });
    TF_Money_Yh_Crk d;
    d.show();
    ASSERT_TRUE(d.SpeedButton1->isEnabled());
    QStringList dialogs;
    {
        ModalScript script;
        // Queued before the click, because the click does not return until the refusal dialog
        // closes. The reject is itself queued so that it runs after this step has finished, and
        // remaining() being 0 proves that the dialog really appeared.
        script.then([&](QWidget* w) {
            dialogs << QString::fromLatin1(w->metaObject()->className());
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            return true;
        });
        d.SpeedButton1->click();
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(dialogs, QStringList{"TF_Popedom"});
    EXPECT_EQ(opened, 0);

    ts->exec("update Users set U_Setup='11111111111111111111111' where U_Name='小王'");
    // The operator is handed over to again after the update, so that the session starts from the
    // changed rights.
    handOverTo("小王", "1");
    // Picked before the list is refilled, to check that the new account appears without losing the
    // user's choice.
    d.AdvComboBox1->setCurrentText("银行");
    d.SpeedButton1->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(sorted(items(d.AdvComboBox1)), accounts());
    EXPECT_TRUE(items(d.AdvComboBox1).contains("农行"));
    EXPECT_EQ(d.AdvComboBox1->currentText(), "银行");
}

// Runs the cases once per engine that testEngines() returns; the parameterised tests above get
// their engine from here.
INSTANTIATE_TEST_SUITE_P(Engines, AccountEntries, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// The expense and other-income record dialogs, opened through the form registry after the
// program's start-up against a server in the test process on each engine: what they show on
// opening, the remembered choices, the save checks, the record stored, a refusal, a resend after a
// lost answer, the change mode, the keys.
#include "finance_fixture.h"

#include "MoneyRecordDialog.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace fintest;

// Exercises the dialog that records one expense or one other income, from its opening state to the
// row it stores. dialog() shows it without blocking, so a test can call save(), press keys and
// inspect the widgets afterwards; FormRegistry::open() blocks until the dialog closes, so those
// tests queue a ModalScript step first. fill() sets the fields to known values and records() reads
// the table back. Together they show whether a save stored one row, changed one or left the table
// alone.
class MoneyRecord : public FinanceTest {
protected:
    // A dialog made through the registry and shown, as its list does.
    std::unique_ptr<TMoneyRecordDialog> dialog(const QString& name = tp::forms::TF_Money_OutAdd)
    {
        // The test owns the dialog, which is destroyed at the end of its scope. It has to be
        // shown, since several tests check visibility and keyboard focus.
        std::unique_ptr<TMoneyRecordDialog> d(qobject_cast<TMoneyRecordDialog*>(FormRegistry::make(name)));
        EXPECT_TRUE(d);
        if (d) d->show();
        return d;
    }
    // Handler, settlement method, date and remark are the same for each call; only name and amount
    // vary. The apostrophe in the remark must come back unchanged from the database, which would
    // fail if the text were put into a statement unquoted.
    static void fill(TMoneyRecordDialog& d, const char* name, const char* amount)
    {
        d.AdvComboBox1->setCurrentText(QString::fromUtf8(name));
        d.AdvEdit1->setText(QString::fromLatin1(amount));
        d.AdvComboBox2->setCurrentText(QStringLiteral("李四"));
        d.AdvComboBox3->setCurrentText(QStringLiteral("银行"));
        d.DateTimePicker1->setDate(QDate(2026, 3, 15));
        d.AdvEdit2->setText(QStringLiteral("三月'房租"));
    }
    // Ordered by id, so rows come back in the order they were saved and row i can be compared with
    // case i.
    tp::DataPacket records()
    {
        return ts->query("select mc, je, rq, Personnel_Name, Settlement, bz, zt, U_Name, Chain_name, id from Fy_Sr_jl order by id");
    }
};

TEST_P(MoneyRecord, OpensThroughTheRegistryAsItsKind)
{
    struct Case {
        QString name, caption, group, nameLabel, amountLabel, settlementLabel;
        QStringList names;
    };
    // The names offered depend on the kind: 房租 and 水电 for expenses, 返利 for income. The labels
    // differ as well, except 经办人：, which both share.
    const Case cases[] = {
        {tp::forms::TF_Money_OutAdd, "添加支出费用", "支出费用", "费用名称：", "付款金额：", "付款方式：", {"房租", "水电"}},
        {tp::forms::TF_Money_InAdd, "添加其它收入", "其它收入", "收入名称：", "收款金额：", "收款方式：", {"返利"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(FormRegistry::caption(c.name), c.caption);
        // Set inside the step, so the expectations in it cannot be skipped unnoticed if the dialog
        // never opens.
        bool seen = false;
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TMoneyRecordDialog*>(w);
            if (!d) return false;
            seen = true;
            EXPECT_EQ(d->windowTitle(), c.caption);
            EXPECT_EQ(d->GroupBox1->title(), c.group);
            const QStringList shown = labels(d);
            for (const QString& l : {c.nameLabel, c.amountLabel, c.settlementLabel, QStringLiteral("经办人：")})
                EXPECT_TRUE(shown.contains(l)) << l.toStdString();
            EXPECT_EQ(items(d->AdvComboBox1), c.names);
            // No pick has been remembered yet, so nothing is preselected and the user has to
            // choose a name.
            EXPECT_EQ(d->AdvComboBox1->currentIndex(), -1);
            EXPECT_EQ(items(d->AdvComboBox2), (QStringList{"李四", "王五"}));
            EXPECT_TRUE(items(d->AdvComboBox3).contains("银行"));
            EXPECT_EQ(d->AdvEdit1->text(), "0.00");
            EXPECT_EQ(d->DateTimePicker1->date(), QDate::currentDate());
            EXPECT_EQ(d->Button1->text(), "保存");
            EXPECT_EQ(d->Button2->text(), "退出");
            // the module registers the name setup with its dialogs
            EXPECT_TRUE(d->SpeedButton1->isEnabled());
            // Leaving through 退出 ends the modal call, and the check after the loop shows that it
            // stored nothing.
            ModalScript::click(d->Button2);
            return true;
        });
        ASSERT_TRUE(FormRegistry::open(c.name));
        EXPECT_TRUE(seen);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_TRUE(records().rowCount() == 0);
}

TEST_P(MoneyRecord, RemembersTheUsersPicksUnderItsFormName)
{
    // The section is the form's name without its leading T and the keys are the names of the
    // boxes. The values must be written before the dialog is made, because it reads them while
    // opening.
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteString("F_Money_OutAdd", "AdvComboBox1", "水电");
    ini.WriteString("F_Money_OutAdd", "AdvComboBox2", "王五");
    ini.WriteString("F_Money_OutAdd", "AdvComboBox3", "银行");
    ini.WriteString("F_Money_InAdd", "AdvComboBox1", "水电"); // not an income name: nothing chosen
    {
        auto d = dialog();
        EXPECT_EQ(d->AdvComboBox1->currentText(), "水电");
        EXPECT_EQ(d->AdvComboBox2->currentText(), "王五");
        EXPECT_EQ(d->AdvComboBox3->currentText(), "银行");
        // a pick by the user is written at once; a selection made by code (the list's change) is not
        d->AdvComboBox2->setFocus();
        // The handlers are listed as 李四, 王五, so Up moves from the remembered 王五 to 李四. A key press
        // counts as a pick by the user, unlike setCurrentText() below.
        QTest::keyClick(d->AdvComboBox2, Qt::Key_Up);
        EXPECT_EQ(d->AdvComboBox2->currentText(), "李四");
        EXPECT_EQ(U_Public::SysSetupIni().ReadString("F_Money_OutAdd", "AdvComboBox2", ""), "李四");
        d->AdvComboBox1->setCurrentText("房租");
        // The box now shows 房租 but the file still holds 水电. Otherwise opening an old record for a
        // change would replace the user's own remembered choice.
        EXPECT_EQ(U_Public::SysSetupIni().ReadString("F_Money_OutAdd", "AdvComboBox1", ""), "水电");
    }
    auto income = dialog(tp::forms::TF_Money_InAdd);
    // 水电 is remembered for this form, but the income names do not contain it, so the box stays
    // empty instead of showing a name of the wrong kind.
    EXPECT_EQ(income->AdvComboBox1->currentIndex(), -1);
}

// Each case breaks a complete dialog and expects exactly one message, the focus on the box at
// fault and nothing stored.
TEST_P(MoneyRecord, ChecksInOrderWithTheirMessagesAndFocus)
{
    struct Case {
        const char* what;
        QString form;
        std::function<void(TMoneyRecordDialog&)> spoil;
        QString message;
        // A function rather than a pointer, since the box exists only once the dialog of that case
        // has been made.
        std::function<QWidget*(TMoneyRecordDialog&)> focus;
    };
    // The first two cases leave two boxes empty to prove the order: name before handler, handler
    // before settlement method. The income cases check the same rules with that kind's wording.
    const Case cases[] = {
        {"no name, no handler", tp::forms::TF_Money_OutAdd,
         [](TMoneyRecordDialog& d) { d.AdvComboBox1->setCurrentIndex(-1); d.AdvComboBox2->setCurrentIndex(-1); },
         "费用名称不能为空，请选择！", [](TMoneyRecordDialog& d) -> QWidget* { return d.AdvComboBox1; }},
        {"no handler", tp::forms::TF_Money_OutAdd,
         [](TMoneyRecordDialog& d) { d.AdvComboBox2->setCurrentIndex(-1); d.AdvComboBox3->setCurrentIndex(-1); },
         "经办人不能为空，请选择！", [](TMoneyRecordDialog& d) -> QWidget* { return d.AdvComboBox2; }},
        {"no settlement method", tp::forms::TF_Money_OutAdd, [](TMoneyRecordDialog& d) { d.AdvComboBox3->setCurrentIndex(-1); },
         "付款方式不能为空，请选择！", [](TMoneyRecordDialog& d) -> QWidget* { return d.AdvComboBox3; }},
        {"income without a name", tp::forms::TF_Money_InAdd, [](TMoneyRecordDialog& d) { d.AdvComboBox1->setCurrentIndex(-1); },
         "收入名称不能为空，请选择！", [](TMoneyRecordDialog& d) -> QWidget* { return d.AdvComboBox1; }},
        {"income without a settlement method", tp::forms::TF_Money_InAdd,
         [](TMoneyRecordDialog& d) { d.AdvComboBox3->setCurrentIndex(-1); }, "收款方式不能为空，请选择！",
         [](TMoneyRecordDialog& d) -> QWidget* { return d.AdvComboBox3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = dialog(c.form);
        QApplication::setActiveWindow(d.get());
        // The amount is only blanks. It is expected to read "0" after the click even though the
        // save is then stopped by another field, so the amount is put right before the checks.
        fill(*d, c.form == tp::forms::TF_Money_InAdd ? "返利" : "房租", "  ");
        c.spoil(*d);
        boxes.clear();
        d->Button1->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().request.text, c.message);
        EXPECT_EQ(boxes.last().request.caption, "系统信息");
        EXPECT_EQ(boxes.last().request.icon, QMessageBox::Information);
        EXPECT_EQ(d->focusWidget(), c.focus(*d));
        EXPECT_EQ(d->AdvEdit1->text(), "0"); // an empty amount is set to 0 first
        EXPECT_TRUE(d->isVisible());
        // QDialog::Rejected is 0 too, so the result alone would not show that the dialog is still
        // open; the visibility check before it does that.
        EXPECT_EQ(d->result(), 0);
    }
    EXPECT_EQ(records().rowCount(), 0);
}

TEST_P(MoneyRecord, SavedThroughTheRegistryAsARecordOfItsKind)
{
    struct Case {
        QString form;
        const char* name;
        const char* amount;
        const char* stored;
        int zt;
    };
    // A blank amount is stored as 0 and a negative one is kept as it is. zt tells the kinds apart
    // in the table: 0 for an expense, 1 for income.
    const Case cases[] = {{tp::forms::TF_Money_OutAdd, "房租", "1200.5", "1200.5", 0},
                          {tp::forms::TF_Money_InAdd, "返利", "", "0", 1},
                          {tp::forms::TF_Money_OutAdd, "水电", "-30", "-30", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TMoneyRecordDialog*>(w);
            if (!d) return false;
            fill(*d, c.name, c.amount);
            ModalScript::click(d->Button1);
            return true;
        });
        ASSERT_TRUE(FormRegistry::open(c.form));
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    // The three saves ran in the order of cases, so row i belongs to cases[i].
    const tp::DataPacket r = records();
    ASSERT_EQ(r.rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.value(i, "mc").toString(), QString::fromUtf8(cases[i].name));
        // Compared as Currency, so 1200.5 matches by value and not by how an engine writes its
        // decimals.
        EXPECT_EQ(r.value(i, "je").value<tp::Currency>(), *tp::Currency::parse(QString::fromLatin1(cases[i].stored)));
        EXPECT_EQ(r.value(i, "rq").toString(), "2026-03-15");
        EXPECT_EQ(r.value(i, "Personnel_Name").toString(), "李四");
        EXPECT_EQ(r.value(i, "Settlement").toString(), "银行");
        EXPECT_EQ(r.value(i, "bz").toString(), "三月'房租");
        EXPECT_EQ(r.value(i, "zt").toInt(), cases[i].zt);
        // The operator and the shop are stored with the record although no field of the dialog was
        // filled with them.
        EXPECT_EQ(r.value(i, "U_Name").toString(), "admin");
        EXPECT_EQ(r.value(i, "Chain_name").toString(), "总店");
    }
}

TEST_P(MoneyRecord, ARefusalKeepsTheDialogOpenWithItsValues)
{
    auto d = dialog();
    fill(*d, "水电", "88.8");
    // The dialog loaded its names when it opened, so it still offers 水电 and its own checks pass.
    // The refusal comes from the server, as the start of the message shows.
    ts->exec("delete from Fy_Sr where mc='水电'"); // gone from the name list meanwhile
    EXPECT_FALSE(d->save());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！费用名称[水电]")) << boxes.last().request.text.toStdString();
    // Nothing may be cleared after a refusal: the user can correct one field and save again
    // without retyping the rest.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), 0);
    EXPECT_EQ(d->AdvComboBox1->currentText(), "水电");
    EXPECT_EQ(d->AdvEdit1->text(), "88.8");
    EXPECT_EQ(d->AdvComboBox3->currentText(), "银行");
    EXPECT_EQ(d->AdvEdit2->text(), "三月'房租");
    EXPECT_EQ(records().rowCount(), 0);
}

TEST_P(MoneyRecord, ASaveSentAgainAfterALostAnswerIsOneRecord)
{
    auto d = dialog();
    fill(*d, "房租", "500");
    {
        // One answer is lost, so the first save fails for the dialog although the server may
        // already have stored the record. The second save, from the same open dialog, gets its
        // answer and must not add another row.
        shelltest::LoseAnswers lose(1);
        EXPECT_FALSE(d->save());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().request.text, "本地提示：\r连接服务器失败！");
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->save());
    }
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // Still the one message from the lost answer: the repeated save succeeds silently.
    EXPECT_EQ(boxes.count(), 1);
    const tp::DataPacket r = records();
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "je").value<tp::Currency>(), tp::Currency::fromInt(500));
}

TEST_P(MoneyRecord, ChangesTheRecordItsTagNames)
{
    auto first = dialog();
    fill(*first, "房租", "100");
    ASSERT_TRUE(first->save());
    // The id the database gave the first record; the change below has to keep it.
    const qint64 id = records().value(0, "id").toLongLong();

    // as the list opens it for a change
    auto d = dialog();
    // Title and Tag are both set from outside, as the list does it, on a dialog that otherwise
    // opened for adding.
    d->setWindowTitle(d->kind().changeCaption);
    fill(*d, "水电", "120");
    d->setProperty("Tag", int(id));
    ASSERT_TRUE(d->save());
    const tp::DataPacket r = records();
    // One row with the same id and new values: the record was updated, neither added again nor
    // deleted and re-created.
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "id").toLongLong(), id);
    EXPECT_EQ(r.value(0, "mc").toString(), "水电");
    EXPECT_EQ(r.value(0, "je").value<tp::Currency>(), tp::Currency::fromInt(120));
}

TEST_P(MoneyRecord, EnterMovesAlongTheBoxesToSaveAndEscCloses)
{
    auto d = dialog();
    QApplication::setActiveWindow(d.get());
    fill(*d, "房租", "9");
    // The order Enter follows. The date box is not part of it: from the settlement method Enter
    // goes straight to the remark.
    const QList<QWidget*> chain{d->AdvComboBox1, d->AdvEdit1, d->AdvComboBox2, d->AdvComboBox3, d->AdvEdit2, d->Button1};
    d->AdvComboBox1->setFocus();
    for (int i = 1; i < chain.size(); ++i) {
        // The key goes to whatever has the focus, so press i starts from where the last one really
        // landed; a wrong jump shows up at its own index.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), chain[i]) << i;
    }
    EXPECT_EQ(records().rowCount(), 0); // only Enter on 保存 saves
    QTest::keyClick(d->Button1, Qt::Key_Return);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(records().rowCount(), 1);

    auto other = dialog();
    // Keyboard focus belongs to the active window, so the second dialog is activated before its
    // box is focused.
    QApplication::setActiveWindow(other.get());
    other->AdvEdit2->setFocus();
    QTest::keyClick(other->AdvEdit2, Qt::Key_Escape);
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(other->result(), QDialog::Rejected);
}

// Each case puts a text in the box, types at its end or over the whole selection, and compares
// what is left.
TEST_P(MoneyRecord, TheAmountBoxTakesANumberWithAtMostTwoDecimals)
{
    struct Case {
        const char* before;
        bool selectAll;
        const char* typed;
        const char* after;
    };
    // In the last case 4 turns 3.1 into 3.14, and the 5 is dropped because it would be a third
    // decimal. The cases with a selection show that the rules look at the text that remains after
    // replacing it: 1.25 is full, yet typing 3 over it gives 3.
    const Case cases[] = {
        {"", false, "12a3", "123"},        // letters are dropped
        {"", false, ".5", "5"},            // no point in an empty box
        {"1.5", false, ".", "1.5"},        // nor a second one
        {"", false, "-7", "-7"},           // a leading minus
        {"7", false, "-", "7"},            // not after a digit
        {"7", true, "-", "-"},             // but over a selection
        {"1.25", false, "9", "1.25"},      // two decimals at most
        {"1.25", true, "3", "3"},          // typing over the selection
        {"3.1", false, "45", "3.14"},
    };
    auto d = dialog();
    QApplication::setActiveWindow(d.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.typed);
        d->AdvEdit1->setText(QString::fromLatin1(c.before));
        d->AdvEdit1->setFocus();
        // Moves the cursor to the end without selecting, so the typed keys are appended unless the
        // case selects the text next.
        d->AdvEdit1->end(false);
        if (c.selectAll) d->AdvEdit1->selectAll();
        QTest::keyClicks(d->AdvEdit1, QString::fromLatin1(c.typed));
        EXPECT_EQ(d->AdvEdit1->text(), QString::fromLatin1(c.after));
    }
    // Backspace is taken even with two decimals, Enter moves to the handler
    d->AdvEdit1->setText("1.25");
    d->AdvEdit1->end(false);
    QTest::keyClick(d->AdvEdit1, Qt::Key_Backspace);
    EXPECT_EQ(d->AdvEdit1->text(), "1.2");
    QTest::keyClick(d->AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->AdvComboBox2);
}

TEST_P(MoneyRecord, TheNameSetupOpensForTheKindAndTheNamesAreReloaded)
{
    QString kind, caption;
    // Puts a small form of the test's own under the setup's registry name. When the button opens
    // it, it runs the dialog's prepare step on a plain widget, notes what that step set, and adds
    // an income name as a user might have done there.
    FormRegistry::Register(tp::forms::TF_Set_Fy_Sr, QStringLiteral("费用设置"), [&](const FormRegistry::Prepare& prepare) {
        QWidget list;
        // The title is set before prepare runs, so the test can tell whether the dialog replaced
        // it: it does for income and leaves it for expenses.
        list.setWindowTitle(QStringLiteral("费用设置"));
        prepare(&list);
        kind = list.property("zt").toString();
        caption = list.windowTitle();
        ts->exec("insert into Fy_Sr (mc, bz, zt) values ('佣金', '', '收入')");
    });
    auto d = dialog(tp::forms::TF_Money_InAdd);
    ASSERT_TRUE(d->SpeedButton1->isEnabled());
    d->AdvComboBox1->setCurrentText("返利");
    d->SpeedButton1->click();
    // The setup gets the kind as text, 收入 or 费用, as the zt column of Fy_Sr holds it, not as the 0
    // or 1 used in Fy_Sr_jl.
    EXPECT_EQ(kind, "收入");
    EXPECT_EQ(caption, "收入设置");
    // 佣金 was added while the setup was open, so the names were read again after it closed, and the
    // name chosen before survives the reload.
    EXPECT_EQ(items(d->AdvComboBox1), (QStringList{"返利", "佣金"}));
    EXPECT_EQ(d->AdvComboBox1->currentText(), "返利");

    auto expense = dialog();
    expense->SpeedButton1->click();
    EXPECT_EQ(kind, "费用");
    EXPECT_EQ(caption, "费用设置"); // the list keeps its own
}

// Runs each test of the suite once per engine that testEngines() returns; without this line the
// TEST_P bodies would have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Engines, MoneyRecord, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// The member dialog and its receipt of an opening stored value, made through the form registry
// after the real start-up: the save checks as one table, an add with an opening stored value, the
// keep-adding reset, a change that keeps the server's balances, the type button.
#include "member_test_support.h"

#include "MemberRecord.h"
#include "MemberTypes.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "protocol/PasswordHash.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

using namespace membertest;

// Fixture for the member dialog. It adds an opener and a form filler to the shared start-up, so a
// test works on a dialog the registry made and reads the outcome back from the database.
class MemberRecord : public MemberFormTest {
protected:
    // Hands the caller an owning pointer to a shown, active dialog. It is null when the registry
    // makes nothing or another class, so a caller has to assert on it before touching a box.
    std::unique_ptr<TF_MemberBasic> dialog()
    {
        std::unique_ptr<TF_MemberBasic> d(qobject_cast<TF_MemberBasic*>(FormRegistry::make(tp::forms::TF_MemberBasic)));
        EXPECT_TRUE(d);
        // EXPECT_TRUE records the failure and carries on, so this return keeps show() from being
        // called on null.
        if (!d) return d;
        d->show();
        d->activateWindow();
        // Qt reports a focus widget only for an active window. The focus checks and typed keys
        // below depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        return d;
    }
    // Enters the three texts shared by the adds here. The phone number is the same for each
    // member, and the save table reads it back from M_Tel.
    static void fill(TF_MemberBasic& d, const QString& number, const QString& name)
    {
        type(d.AdvEdit1, number);
        type(d.AdvEdit2, name);
        type(d.AdvEdit10, QStringLiteral("13900000001"));
    }
};
// Runs every TEST_P of this fixture once for each engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, MemberRecord, ::testing::ValuesIn(testkit::testEngines()));

// Each row gets a new dialog, is saved with F5, and is then judged by both the message box and the
// Member table. A refusal must leave no row behind, and a save must show no box.
TEST_P(MemberRecord, SaveChecksInTheirOrder)
{
    struct Case {
        const char *what, *number, *name;
        bool noType;
        const char *pass, *confirm, *month, *day;
        const char* message; // empty: saved
        const char* birthday;
        const char* focus; // the box the refusal puts the focus in
    };
    // Each refused row has one fault and is otherwise valid, so its message names the check that
    // stopped it. Month 2 with day 29 passes without a year and is stored as "02-29", while 4 with
    // 31 is refused. 0 with 0 means no birthday and is stored empty. "88" against " 88" counts as
    // the same password, so the blank in front does not matter.
    const Case cases[] = {
        {"empty number", " ", "张三", false, "", "", "0", "0", "会员编号不能为空，请重新输入！", "", "AdvEdit1"},
        {"empty name", "A01", " ", false, "", "", "0", "0", "会员姓名不能为空，请重新输入！", "", "AdvEdit2"},
        {"no type", "A02", "张三", true, "", "", "0", "0", "会员类型不能为空，请重新输入！", "", "ColumnComboBox1"},
        {"passwords differ", "A03", "张三", false, "123", "124", "0", "0", "两次输入的密码不相同，请重新输入！", "", "AdvEdit6"},
        {"13-01", "A04", "张三", false, "", "", "13", "1", "请输入正确的会员生日！", "", "AdvEdit8"},
        {"04-31", "A05", "张三", false, "", "", "4", "31", "请输入正确的会员生日！", "", "AdvEdit8"},
        {"02-29", "A06", "张三", false, "88", " 88", "2", "29", "", "02-29", ""},
        {"0/0", "A07", "李四", false, "", "", "0", "0", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up in the shared recorder. Without clearing it, the count of one below
        // would include earlier rows.
        boxes.clear();
        auto d = dialog();
        ASSERT_TRUE(d);
        // With this box ticked a save resets the dialog for another member and keeps it open, so
        // the Accepted result checked below needs it off.
        d->CheckBox3->setChecked(false);
        fill(*d, QString::fromUtf8(c.number), QString::fromUtf8(c.name));
        // Index -1 leaves the combo box without a choice. The other rows keep the type the dialog
        // opened with, which is stored as 普通会员.
        if (c.noType) d->ColumnComboBox1->setCurrentIndex(-1);
        type(d->AdvEdit6, QString::fromLatin1(c.pass));
        type(d->AdvEdit7, QString::fromLatin1(c.confirm));
        type(d->AdvEdit8, QString::fromLatin1(c.month));
        type(d->AdvEdit9, QString::fromLatin1(c.day));
        // The key is pressed in the day box, which no row expects as the final focus. A refusal
        // therefore has to move the focus itself to pass the check below.
        QTest::keyClick(d->AdvEdit9, Qt::Key_F5);
        // The number is trimmed for the lookup, so the row with a single blank searches for an
        // empty M_ID and has to find nothing.
        const tp::DataPacket stored = q(QStringLiteral("select M_Birthday, BirState, M_Type, M_Tel from Member where M_ID='%1'")
                                            .arg(QString::fromUtf8(c.number).trimmed()));
        // Looks at the first character of the literal. An empty message ends at once and selects
        // the saved branch.
        if (*c.message) {
            // Fatal on purpose, because last() needs an entry to read.
            ASSERT_EQ(boxes.count(), 1) << boxes.texts().join("|").toStdString();
            EXPECT_EQ(boxes.last().request.text, QString::fromUtf8(c.message));
            EXPECT_EQ(boxes.last().request.caption, "系统信息");
            // where the user goes on typing, the box's text ready to be typed over
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.focus));
            // The missing type puts the focus in a combo box, where the cast gives null and the
            // selection check is skipped. In a line edit the whole text must be selected, even
            // when that is just the typed blank.
            if (auto* box = qobject_cast<QLineEdit*>(focus)) EXPECT_EQ(box->selectedText(), box->text());
            EXPECT_EQ(stored.rowCount(), 0);
            EXPECT_TRUE(d->isVisible());
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
            ASSERT_EQ(stored.rowCount(), 1);
            EXPECT_EQ(stored.value(0, "M_Birthday").toString(), QString::fromLatin1(c.birthday));
            EXPECT_EQ(stored.value(0, "M_Type").toString(), "普通会员");
            EXPECT_EQ(stored.value(0, "M_Tel").toString(), "13900000001");
            EXPECT_EQ(d->result(), QDialog::Accepted);
        }
    }
    // the password travels as typed and is kept as a hash; no opening value books no top-up
    EXPECT_NE(storedPass("A06"), "88");
    // The stored text is checked through verify() and not against a fixed string. A06 is the saved
    // row that carried a password.
    EXPECT_TRUE(tp::PasswordHash::verify("88", storedPass("A06")));
    EXPECT_EQ(num("select count(*) from M_Money"), 0);
}

// Two passes over one dialog: the first receipt is cancelled and must leave the database
// untouched, the second is confirmed and books the value. The same input serves both, which also
// shows that cancelling loses nothing.
TEST_P(MemberRecord, OpeningStoredValueAsksWhatWasReceived)
{
    // Has to run before the dialog is opened, since the proposed number is already expected in the
    // box right after opening.
    ts->exec("update Sys_Setup set MemberID=1");
    auto d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->AdvEdit1->text(), "000001"); // the server's proposal
    EXPECT_EQ(d->windowTitle(), "添加会员信息");
    EXPECT_TRUE(d->CheckBox3->isChecked());
    d->CheckBox3->setChecked(false);
    fill(*d, QStringLiteral("000001"), QStringLiteral("张三"));
    // Entry 1 is 金卡会员, the name expected later both on the receipt and in the stored record.
    d->ColumnComboBox1->setCurrentIndex(1);
    // A value above zero is what brings up the receipt. The tests that leave this box at zero save
    // without one.
    type(d->AdvEdit4, QStringLiteral("100"));

    // cancelled: nothing sent, the dialog stays
    ModalScript cancel;
    // The step is queued before the click because the receipt is modal: the click does not return
    // until the receipt is closed. It answers false for a window that is not the receipt.
    cancel.then([](QWidget* w) {
        auto* m = qobject_cast<TF_M_BasicMoney*>(w);
        if (!m) return false;
        ModalScript::click(m->Button2);
        return true;
    });
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    // Nothing remaining proves that the receipt really appeared. Without this check, an empty
    // Member table could also mean that the click did nothing.
    EXPECT_EQ(cancel.remaining(), 0);
    EXPECT_EQ(num("select count(*) from Member"), 0);
    EXPECT_TRUE(d->isVisible());

    // Filled inside the step and compared afterwards. The step holds it by reference, which works
    // because the click ends before this scope does.
    QStringList shown;
    ModalScript received;
    received.then([&](QWidget* w) {
        auto* m = qobject_cast<TF_M_BasicMoney*>(w);
        if (!m) return false;
        // The texts are read before anything is changed, so the last one shows what the receipt
        // proposes by itself: the full 100.00.
        shown << m->windowTitle() << m->Label_hyid->text() << m->Label_hymc->text() << m->Label_hylx->text() << m->Label_je->text()
              << m->GroupBox2->title() << m->AdvEdit2->text();
        // Takes away whatever account is preselected, so the first click meets the refusal. The
        // receipt stays open after it and the same step goes on.
        m->AdvComboBox1->setCurrentIndex(-1);
        QTest::mouseClick(m->Button1, Qt::LeftButton); // no account: refused
        // 90 received for 100 stored. The member is credited with 100, the top-up is booked as 90
        // in M_M_Money and the remaining 10 in M_Yh_Money, and the account 银行 rises by the 90 that
        // came in.
        type(m->AdvEdit2, QStringLiteral("90"));
        m->AdvComboBox1->setCurrentText(QStringLiteral("银行"));
        ModalScript::click(m->Button1);
        return true;
    });
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    EXPECT_EQ(received.remaining(), 0);
    EXPECT_EQ(shown, (QStringList{"收费确认", "000001", "张三", "金卡会员", "100.00元", "实际存入100.00元，请输入实收金额和收款账户",
                                  "100.00"}));
    // A single message over both passes: cancelling the first receipt showed none, and the second
    // click on the receipt was accepted.
    EXPECT_EQ(boxes.texts(), QStringList{"请先选择收款帐户！"});
    EXPECT_EQ(d->result(), QDialog::Accepted);

    // The balance is the full opening value, not the amount received.
    EXPECT_EQ(num("select M_Money from Member where M_ID='000001'"), 100);
    EXPECT_EQ(text("select M_Type from Member where M_ID='000001'"), "金卡会员");
    const tp::DataPacket top = q("select M_M_Money, M_Yh_Money, Settlement from M_Money where M_ID='000001'");
    ASSERT_EQ(top.rowCount(), 1);
    EXPECT_EQ(top.value(0, "M_M_Money").value<tp::Currency>().toDouble(), 90);
    EXPECT_EQ(top.value(0, "M_Yh_Money").value<tp::Currency>().toDouble(), 10);
    EXPECT_EQ(top.value(0, "Settlement").toString(), "银行");
    EXPECT_EQ(num("select dqje from Settlement where Settlement='银行'"), 90);
    // the account chosen is remembered for the next receipt
    EXPECT_EQ(U_Public::SysSetupIni().ReadString("F_M_BasicMoney", "AdvComboBox1"), "银行");
}

// CheckBox3 stays as the dialog opens it, ticked. Almost every box is moved away from its starting
// value first, so a box the reset forgets shows up in the checks after the save.
TEST_P(MemberRecord, KeepAddingResetsForTheNextMember)
{
    ts->exec("update Sys_Setup set MemberID=1");
    auto d = dialog();
    ASSERT_TRUE(d);
    fill(*d, QStringLiteral("000001"), QStringLiteral("张三"));
    d->ColumnComboBox1->setCurrentIndex(1);
    // This is the box stored as M_Integral. The opening value is left at zero, so no receipt is
    // expected and no step is queued for one.
    type(d->AdvEdit3, QStringLiteral("30"));
    type(d->AdvEdit6, QStringLiteral("1"));
    type(d->AdvEdit7, QStringLiteral("1"));
    d->RadioButton2->setChecked(true);
    // Switches the end date on. No date is chosen, so the stored End_Data is the dialog's own
    // proposal, 365 days from today.
    d->CheckBox1->setChecked(true);
    d->CheckBox2->setChecked(true);
    d->AdvComboBox1->setCurrentIndex(1);
    d->AdvComboBox2->setCurrentIndex(1);
    // Month 5 and day 6 are stored padded to two digits each, as "05-06".
    type(d->AdvEdit8, QStringLiteral("5"));
    type(d->AdvEdit9, QStringLiteral("6"));
    type(d->AdvEdit11, QStringLiteral("110"));
    type(d->AdvEdit12, QStringLiteral("深圳"));
    d->Memo1->setPlainText(QStringLiteral("老客户"));
    // A chosen date, so that the stored and the kept value can be told from the one the dialog
    // opens with.
    const QDate joined(2026, 1, 2);
    d->DateTimePicker1->setDate(joined);
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();

    const tp::DataPacket m = q("select M_State, End_Data, BirState, M_Birthday, M_Integral, zdsj, M_Sex, Add_RQ from Member where M_ID='000001'");
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_TRUE(m.value(0, "M_State").toBool());
    EXPECT_EQ(m.value(0, "End_Data").toString(), QDate::currentDate().addDays(365).toString("yyyy-MM-dd"));
    EXPECT_EQ(m.value(0, "BirState").toInt(), 1);
    EXPECT_EQ(m.value(0, "M_Birthday").toString(), "05-06");
    EXPECT_EQ(m.value(0, "M_Integral").toInt(), 30);
    EXPECT_EQ(m.value(0, "M_Sex").toString(), "女");
    EXPECT_EQ(m.value(0, "Add_RQ").toString(), "2026-01-02");

    // still open, asked for the next number, the record's boxes emptied, type and date kept
    EXPECT_TRUE(d->isVisible());
    // 000001 has just been used, so a new proposal must have been fetched after the save.
    EXPECT_EQ(d->AdvEdit1->text(), "000002");
    for (QLineEdit* e : {d->AdvEdit2, d->AdvEdit6, d->AdvEdit7, d->AdvEdit10, d->AdvEdit11, d->AdvEdit12, d->AdvEdit_OpenID})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    // The number boxes go back to a written zero in their own format, not to an empty text: "0"
    // for the whole number and "0.00" for the amount.
    EXPECT_EQ(d->AdvEdit3->text(), "0");
    EXPECT_EQ(d->AdvEdit4->text(), "0.00");
    EXPECT_TRUE(d->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(d->RadioButton1->isChecked());
    EXPECT_FALSE(d->CheckBox1->isChecked());
    // Follows from clearing CheckBox1, which governs this picker.
    EXPECT_FALSE(d->DateTimePicker2->isEnabled());
    // Entry 1 was chosen before the save in both lists, so these texts show the return to the
    // first entry.
    EXPECT_EQ(d->AdvComboBox1->currentText(), "男");
    EXPECT_EQ(d->AdvComboBox2->currentText(), "公历");
    EXPECT_EQ(d->AdvEdit8->text(), "0");
    EXPECT_EQ(d->ColumnComboBox1->currentText(), "金卡会员");
    EXPECT_EQ(d->DateTimePicker1->date(), joined);
    EXPECT_TRUE(d->CheckBox2->isChecked());
    // Asks the dialog for its own focus child. The cursor must be in the number box, ready for the
    // next member.
    EXPECT_EQ(d->focusWidget(), d->AdvEdit1);
}

// The change starts from a row that is out of date on purpose. The row holds a balance of 0 while
// the server already holds 50, so a change that wrote the row's balance back would wipe out the
// top-up.
TEST_P(MemberRecord, AChangeKeepsTheBalancesTheServerHolds)
{
    auto add = dialog();
    ASSERT_TRUE(add);
    add->CheckBox3->setChecked(false);
    fill(*add, QStringLiteral("M1"), QStringLiteral("张三"));
    type(add->AdvEdit6, QStringLiteral("pw"));
    type(add->AdvEdit7, QStringLiteral("pw"));
    QTest::mouseClick(add->Button1, Qt::LeftButton);
    ASSERT_EQ(num("select count(*) from Member"), 1);

    // the list's row is read (without the password), then the member is topped up elsewhere
    const QString hash = storedPass("M1");
    // Without this, the comparison of the hashes at the end would also hold for two empty texts.
    ASSERT_FALSE(hash.isEmpty());
    tp::ClientDataSet row;
    // Has to come before the top-up. This is the copy that goes stale.
    ASSERT_TRUE(U_Public::Select_SQL("select * from Member where M_ID='M1'", row));
    QString msg, djid;
    tp::DataPacket top;
    // Builds the top-up packet by hand. The order of the fields here must be the order of the
    // values in the row appended below, and strings get a size of 20 while amounts get 0.
    for (auto [f, t] : {std::pair{"m_id", tp::FieldType::String}, std::pair{"ssje", tp::FieldType::Currency},
                        std::pair{"yhje", tp::FieldType::Currency}, std::pair{"u_name", tp::FieldType::String},
                        std::pair{"bz", tp::FieldType::String}, std::pair{"fkfs", tp::FieldType::String}, std::pair{"Chain_ID", tp::FieldType::String}})
        top.fields.append({QString::fromLatin1(f), t, t == tp::FieldType::String ? 20 : 0});
    // 50 received, nothing in yhje and an empty bz, paid into 现金 by admin.
    top.appendRow({QStringLiteral("M1"), QVariant::fromValue(tp::Currency::fromInt(50)), QVariant::fromValue(tp::Currency()),
                   QStringLiteral("admin"), QString(), QStringLiteral("现金"), QStringLiteral("01")});
    // Calls the server directly, past the dialog. A result of 0 means it was booked, and on any
    // other the server's message explains the failure.
    ASSERT_EQ(ts->proxy().hyxx_hycz(ts->account(), msg, djid, tp::OleVariant(top)), 0) << msg.toStdString();

    auto d = dialog();
    ASSERT_TRUE(d);
    // Turns the dialog from adding into changing. The number is locked because it identifies the
    // record, and the keep-adding box disappears.
    d->fillForChange(row);
    EXPECT_EQ(d->windowTitle(), "修改会员信息");
    EXPECT_FALSE(d->AdvEdit1->isEnabled());
    EXPECT_FALSE(d->CheckBox3->isVisible());
    EXPECT_TRUE(d->AdvEdit4->isReadOnly());
    // the password boxes hold a stand-in, never the hash
    EXPECT_EQ(d->AdvEdit6->text(), tp::PasswordHash::kept());
    EXPECT_EQ(d->AdvEdit7->text(), tp::PasswordHash::kept());
    // The old balance from the row, although the server holds 50 by now.
    EXPECT_EQ(d->AdvEdit4->text(), "0.00");
    // The member was saved without an end date, so the tick stays off, and End_Data must still be
    // empty after the change.
    EXPECT_FALSE(d->CheckBox1->isChecked());
    EXPECT_FALSE(d->DateTimePicker2->isEnabled());
    EXPECT_EQ(d->AdvEdit6->echoMode(), QLineEdit::Password);
    type(d->AdvEdit2, QStringLiteral("张三丰"));
    QTest::keyClick(d->AdvEdit2, Qt::Key_F5);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(text("select M_Name from Member where M_ID='M1'"), "张三丰");
    // Still 50: the 0.00 on display did not overwrite it.
    EXPECT_EQ(num("select M_Money from Member where M_ID='M1'"), 50);
    EXPECT_EQ(text("select End_Data from Member where M_ID='M1'"), "");
    EXPECT_EQ(text("select M_NameShort from Member where M_ID='M1'"), "zs"); // made on the add, kept
    // The one entry is the top-up made above, so the change itself booked nothing.
    EXPECT_EQ(num("select count(*) from M_Money where M_ID='M1'"), 1);
    // the stand-in went back unchanged, so the stored password still holds
    EXPECT_EQ(storedPass("M1"), hash);
}

// First adds a type from inside the member dialog, then lets the server refuse a duplicate number.
// The second half shows that a refusal costs the user no input.
TEST_P(MemberRecord, TheTypeButtonAddsATypeAndAServerRefusalKeepsTheInput)
{
    auto d = dialog();
    ASSERT_TRUE(d);
    QString added;
    // Records the name the signal carries, so that it can be compared with the type typed into the
    // inner dialog.
    QObject::connect(d.get(), &TF_MemberBasic::typeAdded, [&](const QString& n) { added = n; });
    ModalScript script;
    script.then([](QWidget* w) {
        auto* t = qobject_cast<TF_M_TypeBasic*>(w);
        if (!t) return false;
        t->AdvEdit1->setText(QStringLiteral("白金会员"));
        t->AdvEdit2->setText(QStringLiteral("0.85"));
        ModalScript::click(t->Button1);
        return true;
    });
    QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(added, "白金会员");
    EXPECT_EQ(d->ColumnComboBox1->currentText(), "白金会员");
    // The two types present from the start plus the new one, which is also selected at once.
    EXPECT_EQ(d->ColumnComboBox1->count(), 3);
    // The list has a second column with the rate. Row 2 is the third entry, so 0.85 appears there
    // as "0.85折".
    EXPECT_EQ(d->ColumnComboBox1->model()->index(2, 1).data().toString(), "0.85折");

    // a number already on file: the server's reason, the input stays
    ts->exec("insert into Member (M_ID, M_Name, M_Type, M_State) values ('X1', '王五', '普通会员', 0)");
    d->CheckBox3->setChecked(false);
    fill(*d, QStringLiteral("X1"), QStringLiteral("赵六"));
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    // Only the beginning is compared, because the server's own reason follows it.
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！")) << boxes.last().request.text.toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->AdvEdit2->text(), "赵六");
    // The record already on file keeps its name, so the refused add did not overwrite it.
    EXPECT_EQ(text("select M_Name from Member where M_ID='X1'"), "王五");
}

} // namespace

namespace {

// Follows a binding through its whole life: switched on, searched for, typed by hand, saved and
// cleared.
TEST_P(MemberRecord, TheWeChatBindingAndItsPicker)
{
    auto d = dialog();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->AdvEdit_OpenID->isEnabled());
    EXPECT_FALSE(d->SpeedButton_Wx->isEnabled());
    // click() goes the way of a user's click and also emits clicked(), which setChecked() does
    // not.
    d->CheckBox_Wx->click();
    EXPECT_TRUE(d->AdvEdit_OpenID->isEnabled());
    EXPECT_TRUE(d->SpeedButton_Wx->isEnabled());
    QTest::mouseClick(d->SpeedButton_Wx, Qt::LeftButton);
    EXPECT_TRUE(d->Panel1->isVisible());
    EXPECT_EQ(d->wxSelect, 0);
    // An empty search is refused and must not count, which the exact 1 after the real search
    // confirms.
    QTest::mouseClick(d->Button_WxSearch, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"查询条件不能为空，请重新输入！"});
    // the server's search answers (no linked account here: an empty list), the counter goes up
    boxes.clear();
    type(d->AdvEdit_WxSelect, QStringLiteral("abc"));
    QTest::keyClick(d->AdvEdit_WxSelect, Qt::Key_Return);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    // The list is empty whether or not a search ran, so the counter is the sign that an answer
    // came.
    EXPECT_EQ(d->wxSelect, 1);
    EXPECT_EQ(shownRows(*d->DBGridEh3), 0);
    QTest::mouseClick(d->Button_WxClose, Qt::LeftButton);
    EXPECT_FALSE(d->Panel1->isVisible());
    // a binding typed by hand travels; unticking clears it
    d->AdvEdit_OpenID->setText(QStringLiteral("oid-1"));
    d->AdvEdit_NickName->setText(QStringLiteral("nick"));
    // Also matters for the last check: a keep-adding save empties the OpenID box itself, and the
    // untick would then have nothing left to clear.
    d->CheckBox3->setChecked(false);
    fill(*d, QStringLiteral("W1"), QStringLiteral("微信会员"));
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    EXPECT_EQ(text("select OpenID from Member where M_ID='W1'"), "oid-1");
    EXPECT_EQ(text("select NickName from Member where M_ID='W1'"), "nick");
    // The dialog has been saved, but the object lives on until the test ends, so its boxes can
    // still be worked.
    d->CheckBox_Wx->click();
    EXPECT_TRUE(d->AdvEdit_OpenID->text().isEmpty());
}

} // namespace

// The document prompts: save prompt, delete reason, reverse-posting prompt.
#include "client_shell/F_Delete_dj.h"
#include "client_shell/F_Hint.h"
#include "client_shell/F_wx_fjz.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/IniFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the three dialogs with clicks and key presses and checks their result, texts and stored
// choice. They are shown with open, which returns at once, so the test can go on to operate them.
// Each test has its own temporary settings directory, so a remembered choice can't reach another
// test.
class Prompts : public ::testing::Test {
protected:
    void SetUp() override { qputenv("TP_SETTINGS_DIR", dir.path().toUtf8()); }
    void TearDown() override { qunsetenv("TP_SETTINGS_DIR"); }
    // A new reader for each call, so a check sees what the dialog has written by then.
    tp::IniFile sysSetup() const { return tp::IniFile(U_Public::SettingsPath("SysSetup.ini")); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Prompts, SavePromptRemembersTheOperatorsChoice)
{
    {
        // This dialog is destroyed before the next one is built, so the choice can only travel
        // through the settings file.
        TF_Hint h;
        EXPECT_EQ(h.windowTitle(), "保存单据提示");
        EXPECT_TRUE(h.RadioButton2->isChecked()); // first run: posting
        // The default selection alone writes nothing; the key appears after the first click.
        EXPECT_FALSE(sysSetup().ValueExists("F_Hint", "RadioButton1"));
        EXPECT_EQ(h.findChild<QLineEdit*>("AdvEdit4")->text(), "0.00");
        EXPECT_EQ(h.findChild<QLabel*>("Label5")->text(), "预付金额扣除：");
        h.RadioButton1->click();
        EXPECT_TRUE(sysSetup().ReadBool("F_Hint", "RadioButton1", false));
    }
    {
        TF_Hint h;
        EXPECT_TRUE(h.RadioButton1->isChecked());
        EXPECT_TRUE(h.temporarySave());
        // setChecked doesn't emit clicked, while click does. That difference separates a caller's
        // preset from the operator's choice.
        h.RadioButton2->setChecked(true); // set by a caller: not the operator's choice
        EXPECT_TRUE(sysSetup().ReadBool("F_Hint", "RadioButton1", false));
        h.RadioButton2->click();
        // The fallback is true, so a false result proves that a stored value was read.
        EXPECT_FALSE(sysSetup().ReadBool("F_Hint", "RadioButton1", true));
    }
}

TEST_F(Prompts, SavePromptKeysAndNoPostingRight)
{
    TF_Hint h;
    TF_Hint::setAmount(h.AdvEdit1, tp::Currency::fromDouble(1234.5));
    EXPECT_EQ(h.AdvEdit1->text(), "1234.50");
    // what a caller does when the operator may not post
    h.RadioButton2->setEnabled(false);
    h.RadioButton1->setChecked(true);
    h.open();
    // F5 accepts with the current selection, here the temporary save the caller preselected.
    QTest::keyClick(&h, Qt::Key_F5);
    EXPECT_EQ(h.result(), QDialog::Accepted);
    EXPECT_TRUE(h.temporarySave());

    TF_Hint c;
    c.open();
    QTest::keyClick(&c, Qt::Key_Escape);
    EXPECT_EQ(c.result(), QDialog::Rejected);
    // Rejected is 0, also the result of a dialog nobody has answered, so visibility is what shows
    // that Escape closed it.
    EXPECT_FALSE(c.isVisible());
}

TEST_F(Prompts, DeleteReasonIsRequired)
{
    tp::MessageRecorder rec;
    TF_Delete_dj d;
    EXPECT_EQ(d.windowTitle(), "删除单据");
    d.Label2->setText("CK20240301001");
    d.open();
    // Spaces and line breaks alone count as no reason.
    d.Memo1->setPlainText("   \n  ");
    // Focus is moved off the memo first, so that finding it there afterwards proves the refusal
    // put it back.
    d.BitBtn2->setFocus();
    ASSERT_EQ(d.focusWidget(), d.BitBtn2);
    d.BitBtn1->click();
    ASSERT_EQ(rec.count(), 1);
    EXPECT_EQ(rec.last().request.text, "请输入删除原因！");
    EXPECT_EQ(rec.last().request.caption, "系统信息");
    EXPECT_EQ(rec.last().request.icon, QMessageBox::Information);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), d.Memo1);

    d.Memo1->setPlainText("  录错了客户  ");
    d.BitBtn1->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The reason is returned without its surrounding spaces.
    EXPECT_EQ(d.reason(), "录错了客户");
    EXPECT_EQ(rec.count(), 1);

    TF_Delete_dj e;
    e.open();
    e.Memo1->setPlainText("原因");
    // Escape cancels even when a reason has been entered.
    QTest::keyClick(&e, Qt::Key_Escape);
    EXPECT_EQ(e.result(), QDialog::Rejected);
}

TEST_F(Prompts, ReversePostingConfirmsOnlyWithItsButton)
{
    TF_wx_fjz f;
    EXPECT_EQ(f.windowTitle(), "反结账");
    EXPECT_EQ(f.Label6->text(), "客户名称：");
    EXPECT_TRUE(f.Label6->alignment() & Qt::AlignRight);
    f.open();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.result(), QDialog::Rejected);

    TF_wx_fjz g;
    // The label is open to callers, which can reword it for a supplier document.
    g.Label6->setText("供货商名称：");
    g.open();
    g.findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_EQ(g.result(), QDialog::Rejected);
    // The same dialog is opened again after a cancel, and the earlier rejection must not carry
    // over.
    g.open();
    g.findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_EQ(g.result(), QDialog::Accepted);
    EXPECT_EQ(g.BitBtn1->text(), "反结账");
}

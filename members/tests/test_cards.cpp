// The card change and the card settings after the real start-up: a new number takes the member's
// history along and a number in use is refused; the card settings' checks per card type, what they
// write to Sys_Setup and to Sys_Setup.ini, and the frame's tile that opens them.
#include "member_test_support.h"

#include "Cards.h"

#include "client_shell/devices/DES.h"
#include "client_shell/FormNames.h"

#include <QCheckBox>
#include <QLabel>

namespace {

using namespace membertest;

// Exercises the card change dialog and the card settings once for each engine the test kit
// supplies, on a started client whose shop holds two members without balance or points. A dialog
// is made by its form name or opened from the frame's tile, filled through its widgets and
// confirmed. The outcome is then read back from the collected message boxes, from the tables and,
// for the settings, from the local ini file as well. The box list is cleared between steps so that
// each count belongs to one action.
class Cards : public MemberFormTest {
protected:
    void seed() override
    {
        MemberFormTest::seed();
        ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Money, M_Integral, M_State) values "
                 "('0001', '张三', '普通会员', 0, 0, 0), ('0002', '李四', '普通会员', 0, 0, 0)");
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, Cards, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(Cards, ANewCardTakesTheHistoryAlong)
{
    // The member row is seeded with 0 and 0, so the 110 and 30 expected under the new number match
    // these history rows: 100 paid plus 10 bonus, and 30 points.
    ts->exec("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement, M_M_bz, U_Name, Chain_ID, dqje) values "
             "('CZ1', '0001', 100, 10, '2026-03-01 10:00:00', '现金', '', 'admin', '01', 0)");
    ts->exec("insert into M_Integral (M_ID, Date_Time, Integral, U_Name, Integral_bz) values ('0001', '2026-03-01 10:00:00', 30, 'admin', '手工')");
    std::unique_ptr<TF_M_Change> d(qobject_cast<TF_M_Change*>(FormRegistry::make(tp::forms::TF_M_Change)));
    ASSERT_TRUE(d);
    d->setMember("0001", "张三", "110.00元", "30分");
    d->show();
    EXPECT_EQ(d->Label_ykh->text(), "0001");

    QTest::mouseClick(d->Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"更换的新卡号不能为空！"});
    // a number in use: the server's reason, the dialog stays
    boxes.clear();
    type(d->AdvEdit1, QStringLiteral("0002"));
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    // Only the lead-in is compared, because the text after it is the server's own reason.
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！"));
    EXPECT_TRUE(d->isVisible());

    boxes.clear();
    // The blanks around the number must be gone before it is stored, since the queries below look
    // for exactly '0009'.
    type(d->AdvEdit1, QStringLiteral(" 0009 "));
    type(d->AdvEdit2, QStringLiteral("lost"));
    QTest::keyClick(d->AdvEdit2, Qt::Key_Return); // Enter in the remark confirms
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(num("select M_Money from Member where M_ID='0009'"), 110);
    EXPECT_EQ(num("select M_Integral from Member where M_ID='0009'"), 30);
    EXPECT_EQ(num("select count(*) from M_Money where M_ID='0009'"), 1);
    EXPECT_EQ(num("select count(*) from M_Integral where M_ID='0009'"), 1);
    // The old number has to disappear: the member is renumbered, not copied.
    EXPECT_EQ(num("select count(*) from Member where M_ID='0001'"), 0);
    // The pattern leaves the start of the log entry open and pins its end: the new number in
    // brackets, then the remark.
    EXPECT_EQ(num("select count(*) from UseLog where U_Name='admin' and Content like '%→[0009];lost'"), 1);
}

TEST_P(Cards, SettingsCheckThePasswordPerCardType)
{
    struct Case {
        bool on;
        int kind;
        const char* code;
        const char* message; // empty: saved
    };
    // Kind 0 needs exactly 6 characters and kind 1 exactly 12, but only while cards are switched
    // on; with them off, "12" and even an empty code are saved.
    const Case cases[] = {
        {true, 0, "", "IC卡密码不能为空，请重新输入！"},
        {true, 0, "c4e1b", "IC卡密码必须是6位，请重新输入！"},
        {true, 0, "c4e1b70", "IC卡密码必须是6位，请重新输入！"},
        {true, 1, "c4e1b7", "IC卡密码必须是12位，请重新输入！"},
        {true, 1, "zzzzzzzzzzzz", ""}, // not tested for hexadecimal digits
        {true, 0, "c4e1b7", ""},
        {false, 0, "12", ""},
        {false, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " kind " + std::to_string(c.kind));
        boxes.clear();
        std::unique_ptr<TF_ic> d(qobject_cast<TF_ic*>(FormRegistry::make(tp::forms::TF_ic)));
        ASSERT_TRUE(d);
        d->show();
        d->CheckBox1->setChecked(c.on);
        d->ComboBox1->setCurrentIndex(c.kind);
        d->ComboBox2->setCurrentIndex(3);
        d->Edit1->setText(QString::fromLatin1(c.code));
        // Taken anew for each case, because the table keeps what an earlier saved case wrote; a
        // refused case must leave that value as it was.
        const QString before = text("select IC_MM from Sys_Setup");
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1);
        const tp::IniFile ini = U_Public::Sys_SetupIni();
        if (*c.message) {
            EXPECT_EQ(boxes.last().request.text, QString::fromUtf8(c.message));
            EXPECT_EQ(text("select IC_MM from Sys_Setup"), before);
            continue;
        }
        EXPECT_EQ(boxes.last().request.text, "保存完成！");
        EXPECT_TRUE(d->isVisible()); // the form stays open
        EXPECT_EQ(num("select IC from Sys_Setup") != 0, c.on);
        EXPECT_EQ(num("select IC_LX from Sys_Setup"), c.kind);
        EXPECT_EQ(num("select IC_DK from Sys_Setup"), 3);
        const QString stored = text("select IC_MM from Sys_Setup");
        EXPECT_FALSE(stored.isEmpty()); // also the scrambled empty text
        EXPECT_EQ(DES::UncrypStr(stored, DES::settingsKey()), QString::fromLatin1(c.code));
        // The defaults are values the test does not expect (the opposite switch here, -1 for the
        // numbers), so a key that was never written fails the check.
        EXPECT_EQ(ini.ReadBool("IC", "ICzt", !c.on), c.on);
        EXPECT_EQ(ini.ReadInteger("IC", "IClx", -1), c.kind);
        EXPECT_EQ(ini.ReadInteger("IC", "ICdk", -1), 3);
        const QString local = ini.ReadString("IC", "ICPWD");
        // The two stores differ for an empty code: the table holds its scrambled form, the ini an
        // empty text.
        if (*c.code) EXPECT_EQ(DES::UncrypStr(local, DES::settingsKey()), QString::fromLatin1(c.code));
        else EXPECT_TRUE(local.isEmpty());
    }
}

TEST_P(Cards, TheFrameOpensTheSettingsWithTheStoredTypesHint)
{
    // Only the ini is written here, and before the tile is clicked, so the hint, code and switch
    // seen in the dialog have to come from it.
    tp::IniFile ini = U_Public::Sys_SetupIni();
    ini.WriteBool("IC", "ICzt", true);
    ini.WriteInteger("IC", "IClx", 1);
    ini.WriteString("IC", "ICPWD", DES::EncrypStr("3b7d92e5a061", DES::settingsKey()));
    QString hint, code;
    bool checked = false;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_ic*>(w);
        if (!d) return false;
        hint = d->Label_hint->text();
        code = d->Edit1->text();
        checked = d->CheckBox1->isChecked();
        EXPECT_EQ(d->Edit1->echoMode(), QLineEdit::Password);
        // Choosing the other type in the open dialog must rewrite the hint at once, with the
        // 6-character code instead of the stored one of 12.
        d->ComboBox1->setCurrentIndex(0);
        EXPECT_EQ(d->Label_hint->text(), "原始密码为：c4e1b7，长度必须是6位。");
        ModalScript::click(d->Button2);
        return true;
    });
    clickFrame("AdvShapeButton3");
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(hint, "原始密码为：3b7d92e5a061，长度必须是12位。");
    EXPECT_EQ(code, "3b7d92e5a061");
    EXPECT_TRUE(checked);
}

} // namespace

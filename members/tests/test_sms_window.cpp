// The SMS window against a server in the test process on each engine, the gateway replaced by its
// double: the settings page (log-in codes, balance, switches, templates, password), the member and
// customer lists' collection of numbers, the number check, sending with its log row, the two
// imports, the send log and the hand-over of numbers by another form.
#include "TF_SMS.h"
#include "member_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/devices/SmsGateway.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_SMS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using shelltest::ModalScript;
using shelltest::shownCells;
using shelltest::shownFooters;
using shelltest::shownRows;

// Puts the gateway's double in place for a test and lets the test set its answers and read its
// calls through gw.
class SmsWindow : public membertest::MemberFormTest {
protected:
    // the customer types 批发 and its child 二批 (the start-up caches the tree); the gateway's
    // double and its address are in place before the start-up logs in to it
    void seed() override
    {
        // The second row's parent is the first row's own number, which makes it a child. The
        // customer list relies on this link when a type is chosen together with its children.
        ts->exec("insert into Customer_Type (Father_Num, Child_Num, NoteName) values ('00000001', '00000002', '批发'), "
                 "('00000002', '00000003', '二批')");
        // The plain pointer is taken before the ownership moves to the gateway holder, because the
        // unique_ptr is empty afterwards.
        auto d = std::make_unique<tp::SmsGatewayDouble>();
        gw = d.get();
        tp::setSmsGateway(std::move(d));
        U_Public::setDefaultSmsAddress(QStringLiteral("http://127.0.0.1:9"));
    }
    void TearDown() override
    {
        // The base class closes its side first, while the double still exists. Then the double is
        // removed so that it does not reach the next test, and gw must not be used any more.
        MemberFormTest::TearDown();
        tp::setSmsGateway(nullptr);
    }
    // The caller owns the window. It is made the active one because several tests check which box
    // has the focus.
    std::unique_ptr<TF_SMS> window()
    {
        std::unique_ptr<TF_SMS> w(qobject_cast<TF_SMS*>(FormRegistry::make(tp::forms::TF_SMS)));
        EXPECT_TRUE(w);
        if (w) {
            w->show();
            QApplication::setActiveWindow(w.get());
        }
        return w;
    }
    // Reads the newest message box, so it belongs after a step that must have raised one.
    QString lastText() const { return boxes.last().request.text; }

    // Does not own the double; it is valid from seed until TearDown takes the gateway away.
    tp::SmsGatewayDouble* gw = nullptr;
};

TEST_P(SmsWindow, OpensOnItsSettingsAsStoredAndWritesNothing)
{
    // The row is changed before the window opens, since the settings are read on opening. The
    // switches get mixed values so that a mix-up between the templates would show.
    ts->exec("update SMS_SYS set SMS_Name='shop', SMS_Pass='p1', net=1, Auto_dl=0, hysr=1, hysr_nr='生日快乐<会员姓名>', hyjf=0, "
             "hyxf=1, khxf=0, khxf_nr='谢谢惠顾'");
    EXPECT_EQ(FormRegistry::caption(tp::forms::TF_SMS), "短信群发");
    auto w = window();
    EXPECT_EQ(w->windowTitle(), "短信群发");
    QStringList pages;
    for (int i = 0; i < w->PageControl1->count(); ++i) pages << w->PageControl1->tabText(i);
    EXPECT_EQ(pages, (QStringList{"短信设置", "会员短信群发", "客户短信群发", "自定义短信群发", "短信发送查询"}));
    EXPECT_EQ(w->PageControl1->currentIndex(), TF_SMS::PageSetup);
    EXPECT_EQ(w->Edit_Name->text(), "shop");
    EXPECT_EQ(w->Edit_Pass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->ComboBox_Net->currentText(), "电信用户");
    // The balance starts at 0 and is not asked for on opening.
    EXPECT_EQ(w->Label_Balance->text(), "0条");
    // The templates stand in the order birthday, hyjf, hyxf and khxf, as the updates of their
    // columns further down show.
    EXPECT_TRUE(w->Templates[0].Switch->isChecked());
    EXPECT_FALSE(w->Templates[1].Switch->isChecked());
    EXPECT_TRUE(w->Templates[2].Switch->isChecked());
    EXPECT_EQ(w->Templates[0].Memo->toPlainText(), "生日快乐<会员姓名>");
    // The counter starts from 60. The stored text has 10 characters with its placeholder counted
    // as written, which leaves 50; the 4 characters of the last template leave 56.
    EXPECT_EQ(w->Templates[0].Counter->text(), "您还可以输入50个字");
    EXPECT_EQ(w->Templates[3].Counter->text(), "您还可以输入56个字");
    EXPECT_EQ(w->Label_TelCount->text(), "共有0个电话");
    EXPECT_EQ(w->ComboBox_hylx->itemText(0), "所有类型");
    EXPECT_EQ(w->Edit_khlx->text(), "所有客户");
    EXPECT_EQ(w->Date_From->date(), QDate::currentDate());
    // Filling the boxes must neither raise a message nor store anything, although it sets the same
    // switches that store when clicked.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(one("select hysr from SMS_SYS").toInt(), 1);

    // a click stores at once, in the row and in the senders' copy
    w->Templates[0].Switch->click();
    // The switch was loaded as on, so the first click turns it off. Both the table and the
    // variable in U_Public have to follow, because the senders read the variable.
    EXPECT_EQ(one("select hysr from SMS_SYS").toInt(), 0);
    EXPECT_FALSE(U_Public::hysr_SMS);
    w->Templates[0].Switch->click();
    EXPECT_EQ(one("select hysr from SMS_SYS").toInt(), 1);
    EXPECT_TRUE(U_Public::hysr_SMS);
    w->Templates[3].Switch->click();
    EXPECT_EQ(one("select khxf from SMS_SYS").toInt(), 1);
    EXPECT_TRUE(U_Public::khxf_sms);
    w->CheckBox_Auto->click();
    EXPECT_EQ(one("select Auto_dl from SMS_SYS").toInt(), 1);
}

TEST_P(SmsWindow, ASwitchWhoseStatementFailedKeepsItsStoredState)
{
    // The stored state is off, so the click tries to turn it on.
    ts->exec("update SMS_SYS set hyjf=0");
    auto w = window();
    // Renaming the table makes the update fail on the server. The window is already open, so its
    // own loading is not affected.
    ts->execDirect("alter table SMS_SYS rename to SMS_SYS_gone");
    w->Templates[1].Switch->click();
    // The table gets its name back before the assertions, since a failing ASSERT leaves the test
    // at once and the teardown would then find it missing.
    ts->execDirect("alter table SMS_SYS_gone rename to SMS_SYS");
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(lastText().startsWith("服务器返回提示！")) << lastText().toStdString();
    // The click has already ticked the box, so after the failure the window must untick it again.
    // The senders' variable must not have changed either.
    EXPECT_FALSE(w->Templates[1].Switch->isChecked());
    EXPECT_FALSE(U_Public::hyjf_SMS);
}

TEST_P(SmsWindow, LogInAnswersEachGatewayCode)
{
    // The two network choices have their own address entries. Logging in with index 1 has to copy
    // the text of Net1, with both of its addresses, to Net.
    U_Public::Sys_SetupIni().WriteString("SMS", "Net0", "https://wt.example:8443");
    U_Public::Sys_SetupIni().WriteString("SMS", "Net1", "https://dx1.example:8443;https://dx2.example:8443");
    struct Case {
        int code;
        const char* message;
        const char* focus;
    };
    // The failures come first and the success last. The checks that nothing was stored hold only
    // as long as no log-in has succeeded before them.
    const Case cases[] = {
        {7010, "用户名不存在或错误，请重新输入！", "Edit_Name"},
        {7011, "密码错误，请重新输入！", "Edit_Pass"},
        {-1, "登录出错,请检查网络！", "Edit_Name"},
        {0, "登录成功！", nullptr},
    };
    auto w = window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gw->loginCode = c.code;
        // The gateway counts points, and ten make one message. 1239 points are shown as 123, the
        // rest being dropped.
        gw->points = 1239;
        // The spaces around the name must be gone when it is stored.
        w->Edit_Name->setText(" shop ");
        w->Edit_Pass->setText("secret");
        w->ComboBox_Net->setCurrentIndex(1);
        boxes.clear();
        w->Btn_Login->click();
        ASSERT_GE(boxes.count(), 1);
        // The first box is compared, as more may follow it in the same click.
        EXPECT_EQ(boxes.entries().first().request.text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.entries().first().request.caption, "系统信息");
        if (c.focus) {
            EXPECT_EQ(w->focusWidget()->objectName(), c.focus);
            // nothing stored on a failure
            EXPECT_EQ(one("select SMS_Name from SMS_SYS").toString(), "");
            // The default "none" comes back as long as the key has not been written.
            EXPECT_EQ(U_Public::Sys_SetupIni().ReadString("SMS", "Net", "none"), "none");
            EXPECT_EQ(w->Label_Balance->text(), "0条");
        }
    }
    // After the successful case the last call is the balance query, so logging in refreshes the
    // balance without a click on its button.
    EXPECT_EQ(gw->calls().last().op, "balance");
    EXPECT_EQ(w->Label_Balance->text(), "123条");
    EXPECT_EQ(one("select SMS_Name from SMS_SYS").toString(), "shop");
    EXPECT_EQ(one("select SMS_Pass from SMS_SYS").toString(), "secret");
    EXPECT_EQ(one("select net from SMS_SYS").toInt(), 1);
    EXPECT_EQ(U_Public::SMS_Name, "shop");
    EXPECT_EQ(U_Public::SMS_Net, 1);
    EXPECT_EQ(U_Public::Sys_SetupIni().ReadString("SMS", "Net", ""), "https://dx1.example:8443;https://dx2.example:8443");

    // empty boxes are refused before the gateway is asked
    const int calls = int(gw->calls().size());
    // Spaces alone count as empty. The number of gateway calls is compared before and after to
    // show that the refusal comes before any call.
    w->Edit_Name->setText("  ");
    boxes.clear();
    w->Btn_Login->click();
    EXPECT_EQ(lastText(), "用户名称不能为空,请重新输入！");
    w->Edit_Name->setText("shop");
    w->Edit_Pass->setText(" ");
    w->Btn_Login->click();
    EXPECT_EQ(lastText(), "用户密码不能为空,请重新输入！");
    EXPECT_EQ(gw->calls().size(), calls);

    // balance when the gateway says not logged in
    gw->balanceCode = 10054;
    boxes.clear();
    w->Btn_Balance->click();
    EXPECT_EQ(lastText(), "用户未登录，请先登录！");
    // A failed query leaves the last known balance on the screen and does not reset it to 0.
    EXPECT_EQ(w->Label_Balance->text(), "123条");
    // and when it cannot be reached
    gw->balanceCode = -1;
    boxes.clear();
    w->Btn_Balance->click();
    EXPECT_EQ(boxes.texts(), QStringList{"查询余额出错,请检查网络！"});
    EXPECT_EQ(w->Label_Balance->text(), "123条");
}

TEST_P(SmsWindow, TemplatesRefuseTheirCharactersInOrder)
{
    auto w = window();
    struct Case {
        int group;
        QString text;
        QString message;
        int selectedAt;
    };
    // The last number is where the refused character must be selected, counted from 0. With "#"
    // twice, the first at 1 is taken. In the second text the "%" stands at 9, and the brackets
    // before it are not what is reported. Blank text has no place to select, hence -1.
    const QList<Case> cases = {
        {0, "祝#生日#快乐", "短信内容中存在非法字符“#”，请修改后再保存！", 1},
        {1, "[充值]成功100%", "短信内容中存在非法字符“%”，请修改后再保存！", 9},
        {3, "客户&消费", "短信内容中存在非法字符“&”，请修改后再保存！", 2},
        {2, "   ", "短信内容不能为空,请重新输入！", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A reference, so the test works on the window's own boxes and buttons.
        TF_SMS::Template& t = w->Templates[c.group];
        t.Memo->setPlainText(c.text);
        boxes.clear();
        t.Save->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(lastText(), c.message);
        EXPECT_EQ(w->focusWidget(), t.Memo);
        if (c.selectedAt >= 0) {
            EXPECT_EQ(t.Memo->textCursor().selectionStart(), c.selectedAt);
            EXPECT_EQ(t.Memo->textCursor().selectedText().size(), 1);
        }
    }
    // None of the refused texts may have reached the table.
    EXPECT_EQ(one("select hysr_nr from SMS_SYS").toString(), "");

    // 70 characters: the counter goes below zero and the text is stored, trimmed
    const QString seventy = QString(70, u'好');
    w->Templates[1].Memo->setPlainText("  " + seventy + "\n");
    // 60 less 70 gives -10, so the two spaces and the line break around the text are not counted.
    // The limit is a hint: the text can still be saved.
    EXPECT_EQ(w->Templates[1].Counter->text(), "您还可以输入-10个字");
    boxes.clear();
    w->Templates[1].Save->click();
    EXPECT_EQ(lastText(), "保存成功！");
    EXPECT_EQ(one("select hyjf_nr from SMS_SYS").toString(), seventy);
    EXPECT_EQ(U_Public::hyjf_nr, seventy);
    // Clear empties the box alone. The stored text stays until something is saved over it.
    w->Templates[1].Clear->click();
    EXPECT_EQ(w->Templates[1].Memo->toPlainText(), "");
    EXPECT_EQ(one("select hyjf_nr from SMS_SYS").toString(), seventy);
}

TEST_P(SmsWindow, PasswordChangesTwiceInARun)
{
    // The log-in comes first because it sets the password in U_Public that the dialog compares the
    // old one with.
    gw->loginCode = 0;
    auto w = window();
    w->Edit_Name->setText("shop");
    w->Edit_Pass->setText("p1");
    w->Btn_Login->click();
    ASSERT_EQ(U_Public::SMS_Pass, "p1");

    // Runs the password dialog once and returns the last message. The button click blocks while
    // the dialog is open, so the script that fills the boxes must be ready before it. The boxes
    // are cleared first, so an older message cannot be taken for the new one.
    auto change = [&](const char* old, const char* fresh, const char* again) {
        ModalScript script;
        script.then([&](QWidget* d) {
            auto* p = qobject_cast<TF_SMS_Pass*>(d);
            if (!p) return false;
            EXPECT_EQ(p->windowTitle(), "修改密码");
            p->Edit_Old->setText(QString::fromUtf8(old));
            p->Edit_New->setText(QString::fromUtf8(fresh));
            p->Edit_Confirm->setText(QString::fromUtf8(again));
            p->confirm();
            // A refusal leaves the dialog open for correction and it has to be closed here, while
            // a success closes it by itself.
            if (p->isVisible()) ModalScript::click(p->Btn_Exit);
            return true;
        });
        boxes.clear();
        w->Btn_Password->click();
        EXPECT_EQ(script.remaining(), 0);
        return lastText();
    };
    // The messages follow the order of the checks: old password empty, new one blank, the two new
    // ones different, old one wrong. The third call has the right old password, so only the
    // repetition can be at fault.
    EXPECT_EQ(change("", "a", "a"), "原始密码不能为空！");
    EXPECT_EQ(change("p1", " ", ""), "新密码不能为空，请重新输入！");
    EXPECT_EQ(change("p1", "p2", ""), "两次输入的密码不相同，请重新输入！");
    EXPECT_EQ(change("wrong", "p2", "p2"), "原始密码不能正确，请重新输入！");
    EXPECT_EQ(change("p1", "p2", "p2"), "修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！");
    EXPECT_EQ(one("select SMS_Pass from SMS_SYS").toString(), "p2");
    // the second change checks against the new password
    EXPECT_EQ(change("p2", "p3", "p3"), "修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！");
    EXPECT_EQ(one("select SMS_Pass from SMS_SYS").toString(), "p3");
    // With either gateway error the inputs themselves are valid, and the stored password must stay
    // p3. Code 10054 has a message of its own, while 5 gets the general one.
    gw->passwordCode = 10054;
    EXPECT_EQ(change("p3", "p4", "p4"), "用户还未登录，请先登录！");
    gw->passwordCode = 5;
    EXPECT_EQ(change("p3", "p4", "p4"), "出现异常！请查询网络！");
    EXPECT_EQ(one("select SMS_Pass from SMS_SYS").toString(), "p3");
}

TEST_P(SmsWindow, MemberAndCustomerListsCollectOnlyMobileNumbers)
{
    // The phones cover what the collection must sort out: H2 has spaces around it, H3 is one digit
    // short, H4 has 11 characters but a dash, and H5 is empty. H6 has a good number, but with
    // M_State 1 it must not be listed at all.
    ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Type, M_Tel, M_State, M_Money, M_Consume, M_Integral) values "
             "('H1', '甲', 'J', '金卡', '13800138000', 0, 10, 100, 1), ('H2', '乙', 'Y', '金卡', ' 13900139000 ', 0, 20, 200, 2), "
             "('H3', '丙', 'B', '银卡', '1380013800', 0, 0, 0, 0), ('H4', '丁', 'D', '银卡', '010-6255888', 0, 0, 0, 0), "
             "('H5', '戊', 'W', '银卡', '', 0, 0, 0, 0), ('H6', '己', 'J', '银卡', '13700137000', 1, 0, 0, 0)");
    auto w = window();
    w->PageControl1->setCurrentIndex(TF_SMS::PageMembers);
    // With no rows the button does nothing and the page does not change.
    w->Btn_hySend->click(); // empty list: nothing
    EXPECT_EQ(w->PageControl1->currentIndex(), TF_SMS::PageMembers);
    w->Btn_hyQuery->click();
    EXPECT_EQ(shownRows(*w->DBGridEh_hy), 5);
    // The footers add up the listed members: 10 + 20 = 30 and 100 + 200 = 300.
    EXPECT_EQ(shownFooters(*w->DBGridEh_hy, {"M_ID", "M_Name", "M_Money", "M_Consume"}), (QStringList{"记录数：", "5", "30.00", "300.00"}));
    // This menu entry hides the member without a phone, H5. H3 and H4 stay, because the filter
    // does not look at the form of the number.
    w->Menu_hy->actions().at(2)->trigger(); // phones only
    EXPECT_EQ(shownRows(*w->DBGridEh_hy), 4);
    w->Btn_hySend->click();
    EXPECT_EQ(w->PageControl1->currentIndex(), TF_SMS::PageCustom);
    // Collecting the whole list does check the form: H3 and H4 are dropped, and H2 comes without
    // its spaces.
    EXPECT_EQ(w->Memo_Tel->toPlainText(), "13800138000\n13900139000");
    EXPECT_EQ(w->Label_TelCount->text(), "共有2个电话");

    // one row: its phone as it is, trimmed, without a format check
    w->PageControl1->setCurrentIndex(TF_SMS::PageMembers);
    w->Edit_hy->setText("丁");
    QTest::keyClick(w->Edit_hy, Qt::Key_Return);
    ASSERT_EQ(shownRows(*w->DBGridEh_hy), 4 - 3);
    // The entry for a single row replaces the numbers collected before, so the memo holds this one
    // alone.
    w->Menu_hy->actions().at(0)->trigger();
    EXPECT_EQ(w->Memo_Tel->toPlainText(), "010-6255888");

    // customers by type, with the type tree's children
    ts->exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Type, C_Tel, C_Stop) values "
             "('K1', '甲店', 'JD', '00000003', '13600136000', 0), ('K2', '乙店', 'YD', '00000001', '13500135000', 0), "
             "('K3', '丙店', 'BD', '00000002', '13400134000', 1)");
    // A new window is opened for the customers, who were added after the first one.
    auto w2 = window();
    w2->PageControl1->setCurrentIndex(TF_SMS::PageCustomers);
    w2->Btn_khlx->click();
    ASSERT_TRUE(w2->Panel_khlx->isVisible());
    // The root stands for all customers and has no type to filter by; its first child is the type
    // 批发.
    QTreeWidgetItem* root = w2->TreeView_kh->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), "所有客户");
    ASSERT_GE(root->childCount(), 1);
    w2->TreeView_kh->setCurrentItem(root->child(0));
    w2->Btn_khlxOk->click();
    EXPECT_FALSE(w2->Panel_khlx->isVisible());
    EXPECT_EQ(w2->Edit_khlx->text(), "批发");
    // The chosen type brings in its child type, which is how K1 is found. K2 belongs to the number
    // above the chosen type, and K3 has the chosen type but is stopped.
    EXPECT_EQ(shownCells(*w2->DBGridEh_kh, {"C_ID", "NoteName"}), (QList<QStringList>{{"K1", "二批"}}));
    w2->Btn_khSend->click();
    EXPECT_EQ(w2->Memo_Tel->toPlainText(), "13600136000");
}

TEST_P(SmsWindow, TheNumberCheckNamesTheFirstIllegalLine)
{
    auto w = window();
    struct Case {
        QString lines;
        QString message;
        int selectedLine;
    };
    // A number passes with 11 characters starting with 1, or with 11 or 12 starting with 0. The
    // letters in the third case show that the characters after the first are not looked at. Empty
    // lines are skipped and spaces around a number are ignored. In the fourth case 13 characters
    // are too many, and the short "12" after it is not reported, since the check stops at the
    // first hit.
    const QList<Case> cases = {
        {"", "请输入发送短信手机号码！", -1},
        {"13800138000\n\n010625588888", "检查完成，所有手机号全部合法！", -1},
        {"1abcdefghij\n 02162558888 ", "检查完成，所有手机号全部合法！", -1},
        {"13800138000\n0106255888888\n12", "有非法的手机号[0106255888888]，请修改后再发送短信！", 1},
        {"23800138000", "有非法的手机号[23800138000]，请修改后再发送短信！", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        w->Memo_Tel->setPlainText(c.lines);
        boxes.clear();
        w->Btn_CheckTel->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(lastText(), c.message);
        // Lines are counted from 0 and the cursor must be on the one that is named.
        if (c.selectedLine >= 0) EXPECT_EQ(w->Memo_Tel->textCursor().blockNumber(), c.selectedLine);
    }
}

TEST_P(SmsWindow, SendsAfterItsChecksAndLogsTheBatch)
{
    auto w = window();
    w->PageControl1->setCurrentIndex(TF_SMS::PageCustom);
    boxes.clear();
    // Both boxes are empty here, and the numbers are checked first.
    w->Btn_Send->click();
    EXPECT_EQ(lastText(), "发送手机号不能为空,请重新输入！");
    w->Memo_Tel->setPlainText("13800138000\n13900139000\n");
    w->Btn_Send->click();
    EXPECT_EQ(lastText(), "短信内容不能为空,请重新输入！");
    EXPECT_EQ(w->focusWidget(), w->Memo_SMS);

    // 121 characters ask first; No sends nothing
    w->Memo_SMS->setPlainText(QString(121, u'a'));
    boxes.clear();
    // The answer must be set before the click, because the question is answered while the click is
    // still running.
    boxes.answerNo();
    w->Btn_Send->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(lastText(), "短信内容过长，可能会导致内容接收不全，是否继续?");
    EXPECT_EQ(boxes.last().request.caption, "系统提示");
    EXPECT_TRUE(gw->sends().isEmpty());

    // the gateway refuses the content: its text, the part in brackets selected
    w->Memo_SMS->setPlainText(QString(120, u'a').replace(10, 2, "发票"));
    gw->checkCode = 7035;
    gw->checkError = QStringLiteral("内容含有敏感词(发票)");
    boxes.clear();
    w->Btn_Send->click();
    ASSERT_EQ(boxes.count(), 1); // no length question at 120
    EXPECT_EQ(lastText(), "内容含有敏感词(发票)");
    // The word is taken from the brackets in the gateway's message and looked up in the text, so
    // the operator sees what to change.
    EXPECT_EQ(w->Memo_SMS->textCursor().selectedText(), "发票");
    EXPECT_TRUE(gw->sends().isEmpty());

    // The content now passes, but the sending reports one refused number. This outcome is shown on
    // the result page and not in a message box.
    gw->checkCode = 0;
    gw->sendCode = 7061;
    gw->failed = QStringLiteral("13900139000");
    boxes.clear();
    w->Btn_Send->click();
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(gw->sends().size(), 1);
    // The line break at the end of the list is not passed on as an empty number.
    EXPECT_EQ(gw->sends().first().a, "13800138000\n13900139000");
    EXPECT_EQ(w->Stack_Custom->currentIndex(), 1);
    EXPECT_EQ(w->Memo_Result->toPlainText(), "部分号码或全部号码群发被拒绝！\n发送失败的号码：\n13900139000");
    // The batch makes one row, however many numbers it has. The row keeps the same result text as
    // the screen, with the refused number, and a list typed by hand has no member name.
    const tp::DataPacket log = ts->query("select Tel, nr, M_Name, zt, U_Name, sl, bz from SMS_Record");
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.cell(0, 0).toString(), "13800138000\n13900139000");
    EXPECT_EQ(log.cell(0, 1).toString(), w->Memo_SMS->toPlainText());
    EXPECT_EQ(log.cell(0, 2).toString(), "");
    EXPECT_EQ(log.cell(0, 3).toString(), "部分号码或全部号码群发被拒绝！\n发送失败的号码：\n13900139000");
    EXPECT_EQ(log.cell(0, 4).toString(), "admin");
    EXPECT_EQ(log.cell(0, 5).toInt(), 1);
    EXPECT_EQ(log.cell(0, 6).toString(), "自定义发送");

    // back to the entry view with the list and text kept
    w->Btn_Back->click();
    EXPECT_EQ(w->Stack_Custom->currentIndex(), 0);
    // The list still has its last line break, so sending works on a cleaned copy and does not
    // alter what was typed.
    EXPECT_EQ(w->Memo_Tel->toPlainText(), "13800138000\n13900139000\n");

    // the content check alone
    boxes.clear();
    w->Btn_ContentCheck->click();
    EXPECT_EQ(lastText(), "检查完成，输入内容全部合法！");
    gw->checkCode = 10054;
    // The boxes need no clearing here, since the newest one is read.
    w->Btn_ContentCheck->click();
    EXPECT_EQ(lastText(), "用户未登录，请先登录！");
}

TEST_P(SmsWindow, ImportsSplitTextAndReadOneSpreadsheetColumn)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath("tel.txt");
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One line with both kinds of separator, so that splitting at one of them leaves the other
        // visible in the result.
        f.write("13800138000;13900139000,13700137000\n");
    }
    TF_SMS_Txt t;
    ASSERT_TRUE(t.loadFile(txt));
    // Radio 2 splits at the semicolon. The comma stays, which leaves two lines.
    t.Radio[2]->click();
    EXPECT_EQ(t.Memo1->toPlainText(), "13800138000\n13900139000,13700137000");
    t.Radio[1]->click(); // starts again from the loaded text
    // The semicolon is back, which shows that the split starts from the loaded text and not from
    // the previous result. The count goes by lines, so it says 2 although three numbers are in the
    // text.
    EXPECT_EQ(t.Memo1->toPlainText(), "13800138000;13900139000\n13700137000");
    EXPECT_EQ(t.Label_Count->text(), "共有2个电话");
    t.Radio[0]->click();
    EXPECT_EQ(t.Memo1->toPlainText(), "13800138000;13900139000,13700137000");
    t.Radio[4]->click();
    // The own separator may be longer than one character and is matched as a whole. "000;" occurs
    // once, at the end of the first number, so that number loses its last three digits; the "000,"
    // further on does not match.
    t.Edit_Other->setText("000;");
    // Called directly in place of moving the focus out of the box, which is when the separator is
    // applied.
    t.otherSeparatorLeft();
    EXPECT_EQ(t.Memo1->toPlainText(), "13800138\n13900139000,13700137000");

    const QString csv = dir.filePath("tel.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The second number has spaces around it and C has none, so the file tests both the
        // trimming and the end of the column.
        f.write("name,tel\nA,13800138000\nB, 13900139000 \nC,\nD,13700137000\n");
    }
    TF_SMS_Excel x;
    EXPECT_EQ(x.Edit_Column->text(), "1");
    ASSERT_TRUE(x.openFile(csv));
    EXPECT_EQ(x.Memo1->toPlainText(), "name\nA\nB\nC\nD");
    x.Edit_Column->setText("2");
    // Columns are counted from 1. Reading stops at the first empty cell, so the number of D after
    // the gap is not taken. The heading is read like any other cell.
    EXPECT_EQ(x.Memo1->toPlainText(), "tel\n13800138000\n13900139000");
    // There is no column 0, and the list read before stays as it is.
    x.Edit_Column->setText("0");
    EXPECT_EQ(x.Memo1->toPlainText(), "tel\n13800138000\n13900139000");
    boxes.clear();
    // A file that cannot be opened gives one message and false, and again leaves the earlier list
    // alone.
    EXPECT_FALSE(x.openFile(dir.filePath("missing.xlsx")));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(lastText().startsWith("打开EXCEL失败,错误信息:"));
    EXPECT_EQ(x.Memo1->toPlainText(), "tel\n13800138000\n13900139000");
}

TEST_P(SmsWindow, TheLogListsByPeriodAndClearsEveryKind)
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // Two messages are from the first and last part of today and one is years old. The one at
    // 23:59:59 shows whether the last day of the period is included to its end.
    ts->exec(QString("insert into SMS_Record (Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz) values "
                     "('%1 08:00:00', '13800138000', '生日快乐', '甲', '发送完成！', 'admin', 1, '生日提醒'), "
                     "('%1 23:59:59', '13900139000', '到店有礼', '', '发送完成！', 'admin', 1, '自定义发送'), "
                     "('2001-05-01 10:00:00', '13700137000', '老消息', '', '发送完成！', 'admin', 1, '会员交费')")
                 .arg(today));
    auto w = window();
    w->PageControl1->setCurrentIndex(TF_SMS::PageLog);
    w->Btn_LogQuery->click();
    // The period starts as today alone, and the newest message comes first.
    EXPECT_EQ(shownCells(*w->DBGridEh_log, {"Tel", "bz"}), (QList<QStringList>{{"13900139000", "自定义发送"}, {"13800138000", "生日提醒"}}));
    EXPECT_EQ(shownFooters(*w->DBGridEh_log, {"Tel"}), (QStringList{"2"}));
    // The entry moves the start back to 2000 and queries at once, so the old message appears
    // without another click.
    w->Menu_Period->actions().at(4)->trigger(); // 所有
    EXPECT_EQ(w->Date_From->date(), QDate(2000, 1, 1));
    EXPECT_EQ(shownRows(*w->DBGridEh_log), 3);
    w->Edit_Log->setText("老");
    // The search applies within the chosen period, which is still the long one; under today the
    // old message would not be found.
    QTest::keyClick(w->Edit_Log, Qt::Key_Return);
    EXPECT_EQ(shownCells(*w->DBGridEh_log, {"nr"}), (QList<QStringList>{{"老消息"}}));

    boxes.answerNo();
    // The search shows one row at this point, yet the question and the clearing concern the whole
    // table. After No all three rows must still be there.
    w->Btn_LogClear->click();
    EXPECT_EQ(lastText(), "是否要清除所有的短信记录?");
    EXPECT_EQ(one("select count(*) from SMS_Record").toInt(), 3);
    boxes.answerYes();
    w->Btn_LogClear->click();
    // Rows of three different kinds are gone, including the two that the search had hidden. The
    // list is refreshed as well.
    EXPECT_EQ(one("select count(*) from SMS_Record").toInt(), 0);
    EXPECT_EQ(shownRows(*w->DBGridEh_log), 0);
}

TEST_P(SmsWindow, AnotherFormHandsItsNumbersIn)
{
    bool seen = false;
    ModalScript script;
    // Registered before the call below, because that call opens the window modally and does not
    // return until it is closed.
    script.then([&](QWidget* d) {
        auto* w = qobject_cast<TF_SMS*>(d);
        if (!w) return false;
        seen = true;
        EXPECT_EQ(w->PageControl1->currentIndex(), TF_SMS::PageCustom);
        // The empty entry is left out. The repeated number and "138-abc" are taken over as they
        // are, so there is no check of the form and no removal of duplicates when another form
        // hands numbers in.
        EXPECT_EQ(w->Memo_Tel->toPlainText(), "13800138000\n13800138000\n138-abc");
        EXPECT_EQ(w->Label_TelCount->text(), "共有3个电话");
        ModalScript::click(w->Btn_Exit);
        return true;
    });
    U_Public::OpenSmsWithNumbers({"13800138000", "", "13800138000", "138-abc"});
    EXPECT_TRUE(seen);
}

// Runs the whole suite once for each engine under test.
INSTANTIATE_TEST_SUITE_P(Engines, SmsWindow, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

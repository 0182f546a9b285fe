// Start-up: the wizard's paths on-line (both engines) and off-line, its cancel, the installation
// types without off-line mode, the single-instance lock and the log-in of the next cashier.
#include "F_dl_zt.h"
#include "F_LineDialogs.h"
#include "pos_test_support.h"
#include "U_Pos_Post.h"
#include "Module.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/QtDialogsZh.h"
#include "client_shell/F_Account.h"
#include "client_shell/devices/SmsGateway.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/PasswordHash.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QDialog>

using namespace pos;
using postest::whenModal;

namespace {

// Sends F4 to the wizard itself, as a cashier would. The callers never run the wizard with exec(),
// so the outcome is read from result() and from the recorded messages.
void typeAndLogin(TF_dl_zt& w, const QString& name, const QString& pass)
{
    w.ComboBox_czy->setCurrentText(name);
    w.Edit_pass->setText(pass);
    QTest::keyClick(&w, Qt::Key_F4);
}

} // namespace

class StartupOnline : public ::testing::TestWithParam<std::string> {};

TEST_P(StartupOnline, OneAccountSetGoesStraightToTheLogInAndAdminGetsEveryRight)
{
    postest::ProgramFolder folder;
    testkit::TestServer ts(GetParam());
    serverStartWaitMs = 0;
    // SoftVer 2 is the installation that may choose off-line mode; 0 and 1 are tested further
    // down.
    folder.sysSetup().WriteInteger("user", "SoftVer", 2);
    folder.sysSetup().WriteString("user", "server_password", ts.settings().password);
    tp::MessageRecorder rec;
    TForm1 form;
    TF_dl_zt w(&form);
    EXPECT_TRUE(w.RadioButton_dw->isEnabled());
    w.Edit_server->setText("127.0.0.1");
    w.Edit_port->setText(QString::number(ts.port()));
    // F4 confirms the first page: it connects, takes the only account set, names it in the status
    // pane and saves the port.
    QTest::keyClick(&w, Qt::Key_F4);
    ASSERT_EQ(w.page(), TF_dl_zt::PageLogin) << rec.texts().join("|").toStdString();
    EXPECT_EQ(U_Public::Client_Database, ts.account());
    EXPECT_TRUE(form.statusPane(TForm1::PaneAccount).startsWith(QStringLiteral("当前账套：")));
    EXPECT_EQ(folder.sysSetup().ReadString("Server", "S_Port", ""), QString::number(ts.port()));
    EXPECT_EQ(Net_zt, Online);
    ASSERT_GE(w.ComboBox_czy->findText("admin"), 0);
    typeAndLogin(w, "admin", "wrong");
    EXPECT_TRUE(rec.last().request.text.startsWith(QStringLiteral("服务器返回提示！")));
    EXPECT_NE(w.result(), QDialog::Accepted);
    typeAndLogin(w, "nobody", "");
    EXPECT_EQ(rec.last().request.text, QStringLiteral("用户名不存在，请重新输入！"));
    rec.clear();
    typeAndLogin(w, "admin", "");
    EXPECT_EQ(w.result(), QDialog::Accepted) << rec.texts().join("|").toStdString();
    // For admin the whole string is ones, 62 of them, without any rights having been seeded.
    EXPECT_EQ(Posqx, QString(62, u'1'));
    EXPECT_EQ(U_Public::Uses_ID, "01");
    EXPECT_EQ(form.statusPane(TForm1::PaneNetwork), QStringLiteral("网络状态：联网"));
    EXPECT_EQ(form.statusPane(TForm1::PaneOperator), QStringLiteral("操作员：admin"));
    // A successful log-in sets DLsj, which the shift statistics use as the start of their period.
    EXPECT_FALSE(DLsj.isEmpty());
}

TEST_P(StartupOnline, NoConnectionKeepsTheFirstPage)
{
    postest::ProgramFolder folder;
    testkit::TestServer ts(GetParam());
    serverStartWaitMs = 0;
    folder.sysSetup().WriteInteger("user", "SoftVer", 2);
    tp::MessageRecorder rec;
    TForm1 form;
    TF_dl_zt w(&form);
    w.Edit_server->setText("127.0.0.1");
    w.Edit_port->setText("1"); // nothing listens there
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("连接服务器失败！"));
    EXPECT_EQ(w.page(), TF_dl_zt::PageNet);
    // An empty port is reported as such instead of ending in a failed connection.
    w.Edit_port->clear();
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("请输入端口号"));
}

TEST_P(StartupOnline, AccountSetForADownloadIsTakenOrChosen)
{
    postest::ProgramFolder folder;
    testkit::TestServer ts(GetParam());
    postest::connectTerminal(ts, folder);
    tp::MessageRecorder rec;
    TForm1 form;
    QString message;
    // the only account set is taken without asking
    U_Public::Client_Database = "other";
    // Client_Database holds a wrong value beforehand, so only a call that really stores the
    // account set can pass. No dialog handler is set here, because mode 0 must not ask.
    ASSERT_TRUE(Select_Account_Update(0, message, &form)) << message.toStdString();
    EXPECT_EQ(U_Public::Client_Database, ts.account());
    EXPECT_TRUE(form.statusPane(TForm1::PaneAccount).startsWith(QStringLiteral("当前账套：")));
    // any other mode always asks
    U_Public::Client_Database = "other";
    form.setStatusPane(TForm1::PaneAccount, QString());
    // The handler has to be set before the call, which blocks in the dialog until it is closed.
    whenModal<TF_Account>([](TF_Account* d) { d->Button1Click(); });
    ASSERT_TRUE(Select_Account_Update(1, message, &form)) << message.toStdString();
    EXPECT_EQ(U_Public::Client_Database, ts.account());
    EXPECT_TRUE(form.statusPane(TForm1::PaneAccount).startsWith(QStringLiteral("当前账套：")));
    // leaving the chooser stops only the download
    whenModal<TF_Account>([](TF_Account* d) { d->Button2Click(); });
    // Cancelling gives false and a reason in message; no error box appears, as the last check of
    // the test shows.
    EXPECT_FALSE(Select_Account_Update(2, message, &form));
    EXPECT_EQ(message, QStringLiteral("没有选择账套！"));
    // the download's connection from the saved settings
    QPlainTextEdit log;
    folder.sysSetup().WriteString("Server", "S_Name", "127.0.0.1");
    folder.sysSetup().WriteString("Server", "S_Port", QString::number(ts.port()));
    // Reads host and port from the settings on every call, so changing S_Port to 1 is enough to
    // make the next one fail.
    EXPECT_TRUE(Open_Server_Data(&log, &form));
    EXPECT_EQ(log.toPlainText().split('\n').last(), QStringLiteral("连接服务器成功！"));
    folder.sysSetup().WriteString("Server", "S_Port", "1");
    EXPECT_FALSE(Open_Server_Data(&log, &form));
    EXPECT_EQ(log.toPlainText().split('\n').last(), QStringLiteral("更新数据失败：连接服务器失败！"));
    EXPECT_TRUE(rec.errors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, StartupOnline, ::testing::ValuesIn(testkit::testEngines()));

TEST(Startup, OfflineLogInChecksTheLocalHashAndNeedsNoServer)
{
    postest::OfflineTerminal t; // seeds the local file
    // The wizard has to open the local file itself, so the connection left by the seeding is
    // closed. Net_zt is put to Online to show later that the wizard switched it.
    workingDb().close();
    Net_zt = Online;
    tp::MessageRecorder rec;
    TF_dl_zt w(t.form.get());
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_TRUE(w.RadioButton_dw->isChecked());
    // Off-line this name is not used for a connection; reaching the log-in page shows that no
    // server is needed.
    w.Edit_server->setText("unused");
    QTest::keyClick(&w, Qt::Key_F4);
    ASSERT_EQ(w.page(), TF_dl_zt::PageLogin) << rec.texts().join("|").toStdString();
    EXPECT_EQ(Net_zt, Offline);
    EXPECT_EQ(w.Label_status->text(), QStringLiteral("所属分店：一店"));
    typeAndLogin(w, QStringLiteral("张三"), "bad");
    EXPECT_EQ(rec.last().request.text, QStringLiteral("密码不正确，请重新输入！"));
    typeAndLogin(w, QStringLiteral("张三"), "pw");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // These values come from the rows seeded in the local file, not from a server; this cashier
    // has 9 flags, not admin's 62.
    EXPECT_EQ(Posqx, "111111111");
    EXPECT_EQ(U_Public::Uses_ID, "02");
    EXPECT_EQ(u_yhje, tp::Currency::fromInt(50));
    EXPECT_EQ(t.form->AdvComboBox_ck->currentText(), QStringLiteral("总仓"));
    EXPECT_EQ(t.form->ComboBox_jbr->itemText(1), QStringLiteral("李四"));
    EXPECT_EQ(t.form->statusPane(TForm1::PaneNetwork), QStringLiteral("网络状态：断网"));

}

TEST(Startup, InstallationsWithoutOfflineModeCannotChooseIt)
{
    // 0 takes the hosted name and port 8016 and leaves the server editable; 1 is fixed to this
    // machine at 8081. In both, F6 is ignored and the on-line button stays checked.
    for (int ver : {0, 1}) {
        postest::ProgramFolder folder;
        folder.sysSetup().WriteInteger("user", "SoftVer", ver);
        folder.sysSetup().WriteString("Server", "Hosted_Name", "pos.example.net");
        TF_dl_zt w(nullptr);
        EXPECT_FALSE(w.RadioButton_dw->isEnabled());
        QTest::keyClick(&w, Qt::Key_F6);
        EXPECT_TRUE(w.RadioButton_lw->isChecked()) << ver;
        // isHidden() rather than isVisible(): the wizard is never shown here, so isVisible() would
        // be false for all its widgets.
        EXPECT_FALSE(w.Label_note->isHidden());
        EXPECT_EQ(w.Edit_server->text(), ver == 1 ? QString("127.0.0.1") : QString("pos.example.net"));
        EXPECT_EQ(w.Edit_port->text(), ver == 1 ? QString("8081") : QString("8016"));
        EXPECT_EQ(w.Edit_server->isEnabled(), ver == 0);
    }
}

// The real program: its message boxes and Qt's own dialogs speak Chinese, cancelling the wizard
// ends it, and a second copy is refused.
TEST(Startup, TheProgramsBoxesAreChineseCancelEndsItAndASecondCopyIsRefused)
{
    // the single-copy lock lives in the user's runtime folder: a folder of this test's own, so that
    // a till run by another test program of the machine cannot hold it
    QTemporaryDir runtime;
    // Owner-only access is what the XDG convention requires of a runtime folder, and Qt checks it.
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Puts the variable back even when an ASSERT leaves the test early. It is declared after
    // runtime, so it runs before the folder is removed. An empty old value counts as unset.
    struct Restore {
        QByteArray old;
        ~Restore() { old.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", old); }
    } restore{oldRuntime};
    postest::ProgramFolder folder;
    folder.sysSetup().WriteInteger("user", "SoftVer", 2);
    int shown = 0;
    struct Seen {
        QString text;
        QStringList buttons;
    };
    QList<Seen> seen;
    // Records what a dialog shows, then rejects it so that the blocked call returns. Only message
    // boxes have their text read; buttons are collected from any dialog, visible ones only, and
    // sorted because their order depends on the platform.
    auto look = [&seen](QDialog* d) {
        Seen s;
        if (auto* box = qobject_cast<QMessageBox*>(d)) s.text = box->text();
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            if (b->isVisible()) s.buttons << b->text();
        s.buttons.sort();
        seen << s;
        d->reject();
    };
    // Replaces the wizard's modal run inside runPosTerminal(). It raises three dialogs in turn,
    // with the handler set anew before each: the wizard's own message, a three-button question and
    // the password prompt. Escape then cancels the wizard, and its result goes back to the
    // program.
    TForm1::runWizard = [&](TF_dl_zt& w) {
        ++shown;
        w.Edit_server->clear();
        whenModal<QMessageBox>(look);
        QTest::keyClick(&w, Qt::Key_F4); // no server name: the real box says so
        whenModal<QMessageBox>(look);
        tp::Msg::Box(QStringLiteral("继续吗？"), tp::Msg::CaptionQuestion, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                     QMessageBox::Question, QMessageBox::No);
        whenModal<QDialog>(look);
        QString typed;
        askServerPassword(QStringLiteral("张三"), typed); // the password prompt of the switch to on-line
        QTest::keyClick(&w, Qt::Key_Escape);
        return w.result();
    };
    // Cancelling is an ordinary end, hence exit code 0; shown counts how often the wizard was
    // reached.
    EXPECT_EQ(runPosTerminal(), 0);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].text, QStringLiteral("请输入服务器名称"));
    EXPECT_EQ(seen[0].buttons, QStringList{QStringLiteral("确定")});
    QStringList yesNoCancel{QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")};
    yesNoCancel.sort();
    EXPECT_EQ(seen[1].buttons, yesNoCancel);
    QStringList okCancel{QStringLiteral("确定"), QStringLiteral("取消")};
    okCancel.sort();
    EXPECT_EQ(seen[2].buttons, okCancel);
    // Translators belong to the application, which outlives this test, so this one is taken out
    // again.
    QCoreApplication::removeTranslator(U_Public::QtDialogsTranslator());
    // Created only now: the recorder would have caught the messages that the first run needed as
    // real boxes.
    tp::MessageRecorder rec;
    EXPECT_EQ(runPosTerminal(), 0); // the lock is held
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("程序已经运行！"));
    EXPECT_EQ(rec.last().request.caption, QStringLiteral("提示信息"));
    // The replacement refers to locals of this test, so the modal run is put back.
    TForm1::runWizard = [](TF_dl_zt& w) { return w.exec(); };
}

TEST(Startup, NextCashiersLogInKeepsTheWarehouseWhenAllowed)
{
    postest::OfflineTerminal t;
    workingDb().exec("insert into WareBasic (W_Name) values ('分仓')");
    // This cashier belongs to another branch and has a single 0 as rights, so the values checked
    // after the log-in differ from those of the first cashier.
    workingDb().exec("insert into Users (id, U_Name, U_Pass, U_Qt, U_POS, Chain_ID, Chain_Name) values ('03', '赵六', ?, 1, '0', 'C2', '二店')",
                     {tp::PasswordHash::make("", 1000)});
    // Both warehouses are allowed and 分仓 comes first; the till must nevertheless stay at 总仓, which
    // was already selected.
    workingDb().exec("insert into U_Ware (U_Name, w_name) values ('赵六', '分仓'), ('赵六', '总仓')");
    // The list was filled when the terminal started, before this cashier was added, so it is
    // loaded again.
    Load_Czy(nullptr); // the list loaded at start-up
    tp::MessageRecorder rec;
    TF_Login d(t.form.get());
    d.ComboBox_czy->setCurrentIndex(d.ComboBox_czy->findText(QStringLiteral("赵六")));
    EXPECT_EQ(d.Label_status->text(), QStringLiteral("所属分店：二店"));
    QTest::keyClick(d.ComboBox_czy, Qt::Key_Return);
    QTest::keyClick(d.Edit_pass, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted) << rec.texts().join("|").toStdString();
    EXPECT_EQ(U_Public::U_Name, QStringLiteral("赵六"));
    EXPECT_EQ(Posqx, "0");
    EXPECT_EQ(U_Public::Chain_Name, QStringLiteral("二店"));
    EXPECT_EQ(t.form->AdvComboBox_ck->currentText(), QStringLiteral("总仓"));
}

TEST(Startup, TheAccountSetTakenWithoutAsking)
{
    // Rows count from 1. A single set is taken even when its db_zt is 0; of several, the first
    // marked one is taken, so 0, 1, 1 gives 2. Several without a mark, or none at all, give -1.
    struct Case { QStringList marks; int row; } cases[] = {
        {{"0"}, 1}, {{"0", "1", "1"}, 2}, {{"0", "0"}, -1}, {{}, -1},
    };
    for (const Case& c : cases) {
        tp::ClientDataSet ds;
        ds.addFieldDef("S_Name", tp::FieldType::String, 20);
        ds.addFieldDef("db_zt", tp::FieldType::String, 1);
        ds.CreateDataSet();
        for (const QString& m : c.marks) {
            ds.Append();
            ds.FieldByName("S_Name").setAsString("a" + m);
            ds.FieldByName("db_zt").setAsString(m);
            ds.Post();
        }
        EXPECT_EQ(defaultAccountRow(ds), c.row) << c.marks.join(",").toStdString();
    }
}

TEST(Startup, SmsGatewayLogInShowsItsResultInTheSaleWindow)
{
    postest::OfflineTerminal t; // the routed query reads SMS_SYS from the local file
    registerPosTerminalForms();
    auto owned = std::make_unique<tp::SmsGatewayDouble>();
    // Ownership moves to the global gateway slot on the next line; this pointer is kept to steer
    // and inspect the double while it stays there.
    tp::SmsGatewayDouble* gw = owned.get();
    tp::setSmsGateway(std::move(owned));
    U_Public::Sys_SetupIni().WriteString("SMS", "Net", "https://sms.example:8443");
    workingDb().exec("insert into SMS_SYS (SMS_Name, SMS_Pass, Auto_dl, hyxf, hyxf_nr) values ('shop01', 'secret', 1, 1, '<会员姓名>消费')");
    // Each code has its own text in the label: 0 is success, 7010 an unknown user, 7011 a wrong
    // password and -1 a network error.
    struct Case {
        int code;
        const char* label;
    } cases[] = {{0, "短信账号登录成功；短信余额：123"}, {7010, "短信账号登录失败：用户不存在！"}, {7011, "短信账号登录失败：密码错误！"}, {-1, "短信账号登录失败：网络错误！"}};
    for (const Case& c : cases) {
        gw->loginCode = c.code;
        // The balance shown is the points divided by ten, as a whole number: 1234 gives 123.
        gw->points = 1234;
        SMS_dl(t.form.get());
        EXPECT_EQ(t.form->Label_SMS->text(), QString::fromUtf8(c.label));
    }
    EXPECT_TRUE(U_Public::hyxf_SMS);
    EXPECT_EQ(U_Public::hyxf_nr, QStringLiteral("<会员姓名>消费"));
    // The loop checks every log-in call but would pass with none at all; found rules that out.
    bool found = false;
    for (const auto& call : gw->calls())
        if (call.op == "login") {
            found = true;
            EXPECT_EQ(call.a, "https://sms.example:8443");
            EXPECT_EQ(call.b, "shop01");
            EXPECT_EQ(call.c, "secret");
        }
    EXPECT_TRUE(found);
    // without automatic log-in the settings are read and the gateway is left alone
    workingDb().exec("update SMS_SYS set Auto_dl=0");
    // Counted before and compared after, with the label emptied, since both still hold traces of
    // the log-ins above.
    const int before = gw->calls().size();
    t.form->Label_SMS->clear();
    SMS_dl(t.form.get());
    EXPECT_EQ(gw->calls().size(), before);
    EXPECT_TRUE(t.form->Label_SMS->text().isEmpty());
    // The slot is global, and the double must not serve the next test.
    tp::setSmsGateway(nullptr);
}

// The terminal proposes the server the back office uses unless it was pointed elsewhere, and the
// server's own port when nothing names one.
TEST(Startup, TheWizardProposesTheBackOfficesServer)
{
    struct Case {
        int ver;
        const char *userName, *userPort, *sName, *sPort;
        const char *server, *port;
    } cases[] = {
        {2, "", "", "", "", "", "8081"},
        {2, "10.0.0.5", "9000", "", "", "10.0.0.5", "9000"},
        {2, "10.0.0.5", "9000", "pos-srv", "7000", "pos-srv", "7000"},
        {1, "", "", "", "", "127.0.0.1", "8081"},
        {1, "127.0.0.1", "9001", "", "", "127.0.0.1", "9001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.userName) + ":" + c.userPort + " / " + c.sName + ":" + c.sPort);
        postest::ProgramFolder folder;
        tp::IniFile ini = folder.sysSetup();
        ini.WriteInteger("user", "SoftVer", c.ver);
        // An empty entry in the table means that the key is not written at all, which is not the
        // same as a key with an empty value.
        if (*c.userName) ini.WriteString("user", "server_name", c.userName);
        if (*c.userPort) ini.WriteString("user", "server_port", c.userPort);
        if (*c.sName) ini.WriteString("Server", "S_Name", c.sName);
        if (*c.sPort) ini.WriteString("Server", "S_Port", c.sPort);
        TF_dl_zt w(nullptr);
        EXPECT_EQ(w.Edit_server->text(), QString::fromLatin1(c.server));
        EXPECT_EQ(w.Edit_port->text(), QString::fromLatin1(c.port));
    }
}

// A member is opened at the till after the real start-up, off-line and on-line: found by phone,
// shown in the member panel, and the line repriced at the member price.
TEST(Startup, AMemberOpensAtTheTillOffline)
{
    postest::OfflineTerminal t; // started through the wizard
    tp::MessageRecorder rec;
    t.scan("A1");
    ASSERT_EQ(t.form->DBGridEh_ls->cellText(0, "zhj").toDouble(), 100.00) << rec.texts().join("|").toStdString();
    t.form->Edit_hy->setText("13800000001");
    QTest::keyClick(t.form->Edit_hy, Qt::Key_Return);
    EXPECT_EQ(rec.texts(), QStringList());
    EXPECT_EQ(t.form->Label_hybh->text(), QStringLiteral("M1"));
    EXPECT_EQ(t.form->Edit_hymc->text(), QStringLiteral("王五"));
    EXPECT_EQ(t.form->DBGridEh_ls->cellText(0, "zhj").toDouble(), 81.00); // member price at the type's rate
}

class StartupMember : public postest::OnlineTerminal {
protected:
    void seed() override
    {
        ts->exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx) values ('金卡', 1, 10, 0, 1000)");
        ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_Tel, M_State) values "
                 "('M7', '赵钱', '金卡', 0, 0, 0, '13900000007', 0)");
    }
};

TEST_P(StartupMember, AMemberOpensAtTheTillOnline)
{
    tp::MessageRecorder rec;
    scan("N1");
    ASSERT_EQ(form->DBGridEh_ls->cellText(0, "zhj").toDouble(), 20.00) << rec.texts().join("|").toStdString();
    form->Edit_hy->setText("13900000007");
    QTest::keyClick(form->Edit_hy, Qt::Key_Return);
    EXPECT_EQ(rec.texts(), QStringList());
    EXPECT_EQ(form->Label_hybh->text(), QStringLiteral("M7"));
    EXPECT_EQ(form->Edit_hymc->text(), QStringLiteral("赵钱"));
    // The line stood at 20.00 before the member was opened; the type's Dzl of 1 takes nothing
    // further off the member price.
    EXPECT_EQ(form->DBGridEh_ls->cellText(0, "zhj").toDouble(), 18.00);
}

// On-line the member's password is checked by the server: the till never reads its hash, and a
// member with one still has to give it.
TEST_P(StartupMember, AMemberWithAPasswordOpensOnlyWithItOnline)
{
    // The password is added here and not in seed(), so the test above opens the same member
    // without a prompt.
    ts->exec(QStringLiteral("update Member set M_Pass='%1' where M_ID='M7'").arg(tp::PasswordHash::make("1234", 1000)));
    tp::MessageRecorder rec;
    int asked = 0;
    // Runs once for one dialog: the wrong password leaves it open and gives the message, and the
    // second confirm in the same dialog lets the member in. Hence asked is 1 and one text is
    // recorded.
    whenModal<TF_hymm>([&](TF_hymm* d) {
        ++asked;
        d->Edit->setText("0000");
        d->confirm();
        d->Edit->setText("1234");
        d->confirm();
    });
    form->Edit_hy->setText("M7");
    QTest::keyClick(form->Edit_hy, Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rec.texts(), (QStringList{QStringLiteral("密码不正确，请重新输入！")}));
    EXPECT_EQ(form->Label_hybh->text(), QStringLiteral("M7"));
    // cancelled, the member stays out
    form->ClearMember();
    rec.clear();
    whenModal<TF_hymm>([&](TF_hymm* d) { d->reject(); });
    form->Edit_hy->setText("M7");
    QTest::keyClick(form->Edit_hy, Qt::Key_Return);
    // The member from the first part was cleared before, so this shows that the cancel let nobody
    // in; the field is emptied as well.
    EXPECT_TRUE(form->memberId().isEmpty());
    EXPECT_TRUE(form->Edit_hy->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, StartupMember, ::testing::ValuesIn(testkit::testEngines()));

// A fresh terminal follows the wizard: on-line with the refresh, log-in; the next start off-line
// logs the cashier in with the password and sells.
class StartupRoad : public ::testing::TestWithParam<std::string> {};

// The second start can succeed only with what the first one downloaded: the local file is deleted
// at the beginning, and the test seeds nothing into it.
TEST_P(StartupRoad, FromAFreshTerminalToAnOfflineSale)
{
    postest::ProgramFolder folder;
    testkit::TestServer ts(GetParam());
    serverStartWaitMs = 0;
    registerPosTerminalForms();
    folder.sysSetup().WriteInteger("user", "SoftVer", 2);
    folder.sysSetup().WriteString("user", "server_password", ts.settings().password);
    // Makes the wizard stop at the refresh page after connecting instead of going on to the
    // log-in.
    folder.sysSetup().WriteBool("POS", "Update", true);
    ts.exec("insert into WareBasic (W_Name) values ('总仓')");
    ts.exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt, U_POS, Chain_ID, Chain_Name) values ('02', '张三', '%1', 0, 1, '%2', '01', '总店')")
                .arg(tp::PasswordHash::make("pw", 1000), QString(62, u'1')));
    ts.exec("insert into U_Ware (U_Name, w_name) values ('张三', '总仓')");
    ts.exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP) values ('N1', '贴膜服务', '次', 20, 18, 1)");
    QFile::remove(localDbPath());
    tp::MessageRecorder rec;
    {
        TForm1 form;
        ASSERT_TRUE(postest::startUp(form, [&](TF_dl_zt& w) {
            w.Edit_server->setText("127.0.0.1");
            w.Edit_port->setText(QString::number(ts.port()));
            QTest::keyClick(&w, Qt::Key_F4);
            ASSERT_EQ(w.page(), TF_dl_zt::PageRefresh) << rec.texts().join("|").toStdString();
            // the download asked for before anyone has logged in: the server hands its tables to a
            // logged-in operator only, so it runs once the log-in has passed
            QTest::keyClick(&w, Qt::Key_F5);
            EXPECT_EQ(w.page(), TF_dl_zt::PageLogin);
            EXPECT_TRUE(w.Memo_log->toPlainText().contains(QStringLiteral("将在操作员登录后更新数据。")));
            EXPECT_EQ(rec.count(), 0) << rec.texts().join("|").toStdString();
            // The postponed download runs within this log-in, so its completion message is already
            // recorded when the call returns.
            postest::logIn(w, QStringLiteral("张三"), QStringLiteral("pw"));
            EXPECT_TRUE(rec.texts().contains(QStringLiteral("更新完成！"))) << w.Memo_log->toPlainText().toStdString();
        })) << rec.texts().join("|").toStdString();
        EXPECT_EQ(Net_zt, Online);
    }
    // Both connections of the first run are closed, so that the next start has to open its own.
    workingDb().close();
    U_Public::Con1().close();
    rec.clear();
    TForm1 till;
    ASSERT_TRUE(postest::startUp(till, [&](TF_dl_zt& w) {
        QTest::keyClick(&w, Qt::Key_F6);
        QTest::keyClick(&w, Qt::Key_F4);
        postest::logIn(w, QStringLiteral("张三"), QStringLiteral("wrong"));
        EXPECT_EQ(rec.last().request.text, QStringLiteral("密码不正确，请重新输入！"));
        postest::logIn(w, QStringLiteral("张三"), QStringLiteral("pw"));
    })) << rec.texts().join("|").toStdString();
    EXPECT_EQ(Net_zt, Offline);
    till.show();
    till.Edit_sm->setText("N1");
    QTest::keyClick(till.Edit_sm, Qt::Key_Return);
    ASSERT_EQ(till.DBGridEh_ls->cellText(0, "zje").toDouble(), 20.00) << rec.texts().join("|").toStdString();
    TJZ r;
    // All amounts equal the sale total of 20: a sale paid in full in cash.
    r.ysje = r.ssje = r.xj = r.zl = till.saleTotal();
    r.Fkfs = QStringLiteral("现金");
    ASSERT_TRUE(SaveXS_Client(till, r)) << rec.texts().join("|").toStdString();
    // Saving empties the sale list and leaves one local head with POSXS_ZT 0, which waits for the
    // upload.
    EXPECT_EQ(till.CDS_Ls.RecordCount(), 0);
    EXPECT_EQ(workingDb().scalar("select count(*) from PJ_CK where POSXS_ZT=0").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, StartupRoad, ::testing::ValuesIn(testkit::testEngines()));

// Start-up: the wizard's paths on-line (both engines) and off-line, its cancel, the installation
// types without off-line mode, the single-instance lock and the log-in of the next cashier.
#include "F_dl_zt.h"
#include "pos_test_support.h"
#include "Module.h"
#include "client_shell/F_Account.h"
#include "client_shell/SmsGateway.h"
#include "client_shell/U_Public_Setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace pos;
using postest::whenModal;

namespace {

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
    folder.sysSetup().WriteInteger("user", "SoftVer", 2);
    folder.sysSetup().WriteString("user", "server_password", ts.settings().password);
    tp::MessageRecorder rec;
    TForm1 form;
    TF_dl_zt w(&form);
    EXPECT_TRUE(w.RadioButton_dw->isEnabled());
    w.Edit_server->setText("127.0.0.1");
    w.Edit_port->setText(QString::number(ts.port()));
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
    EXPECT_EQ(Posqx, QString(62, u'1'));
    EXPECT_EQ(U_Public::Uses_ID, "01");
    EXPECT_EQ(form.statusPane(TForm1::PaneNetwork), QStringLiteral("网络状态：联网"));
    EXPECT_EQ(form.statusPane(TForm1::PaneOperator), QStringLiteral("操作员：admin"));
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
    ASSERT_TRUE(Select_Account_Update(0, message, &form)) << message.toStdString();
    EXPECT_EQ(U_Public::Client_Database, ts.account());
    EXPECT_TRUE(form.statusPane(TForm1::PaneAccount).startsWith(QStringLiteral("当前账套：")));
    // any other mode always asks
    U_Public::Client_Database = "other";
    form.setStatusPane(TForm1::PaneAccount, QString());
    whenModal<TF_Account>([](TF_Account* d) { d->Button1Click(); });
    ASSERT_TRUE(Select_Account_Update(1, message, &form)) << message.toStdString();
    EXPECT_EQ(U_Public::Client_Database, ts.account());
    EXPECT_TRUE(form.statusPane(TForm1::PaneAccount).startsWith(QStringLiteral("当前账套：")));
    // leaving the chooser stops only the download
    whenModal<TF_Account>([](TF_Account* d) { d->Button2Click(); });
    EXPECT_FALSE(Select_Account_Update(2, message, &form));
    EXPECT_EQ(message, QStringLiteral("没有选择账套！"));
    // the download's connection from the saved settings
    QPlainTextEdit log;
    folder.sysSetup().WriteString("Server", "S_Name", "127.0.0.1");
    folder.sysSetup().WriteString("Server", "S_Port", QString::number(ts.port()));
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
    workingDb().close();
    Net_zt = Online;
    tp::MessageRecorder rec;
    TF_dl_zt w(t.form.get());
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_TRUE(w.RadioButton_dw->isChecked());
    w.Edit_server->setText("unused");
    QTest::keyClick(&w, Qt::Key_F4);
    ASSERT_EQ(w.page(), TF_dl_zt::PageLogin) << rec.texts().join("|").toStdString();
    EXPECT_EQ(Net_zt, Offline);
    EXPECT_EQ(w.Label_status->text(), QStringLiteral("所属分店：一店"));
    typeAndLogin(w, QStringLiteral("张三"), "bad");
    EXPECT_EQ(rec.last().request.text, QStringLiteral("密码不正确，请重新输入！"));
    typeAndLogin(w, QStringLiteral("张三"), "pw");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Posqx, "111111111");
    EXPECT_EQ(U_Public::Uses_ID, "02");
    EXPECT_EQ(u_yhje, tp::Currency::fromInt(50));
    EXPECT_EQ(t.form->AdvComboBox_ck->currentText(), QStringLiteral("总仓"));
    EXPECT_EQ(t.form->ComboBox_jbr->itemText(1), QStringLiteral("李四"));
    EXPECT_EQ(t.form->statusPane(TForm1::PaneNetwork), QStringLiteral("网络状态：断网"));

}

TEST(Startup, InstallationsWithoutOfflineModeCannotChooseIt)
{
    for (int ver : {0, 1}) {
        postest::ProgramFolder folder;
        folder.sysSetup().WriteInteger("user", "SoftVer", ver);
        folder.sysSetup().WriteString("Server", "Hosted_Name", "pos.example.net");
        TF_dl_zt w(nullptr);
        EXPECT_FALSE(w.RadioButton_dw->isEnabled());
        QTest::keyClick(&w, Qt::Key_F6);
        EXPECT_TRUE(w.RadioButton_lw->isChecked()) << ver;
        EXPECT_FALSE(w.Label_note->isHidden());
        EXPECT_EQ(w.Edit_server->text(), ver == 1 ? QString("127.0.0.1") : QString("pos.example.net"));
        EXPECT_EQ(w.Edit_port->text(), ver == 1 ? QString("8080") : QString("8016"));
        EXPECT_EQ(w.Edit_server->isEnabled(), ver == 0);
    }
}

TEST(Startup, CancellingTheWizardEndsTheProgramAndASecondCopyIsRefused)
{
    postest::ProgramFolder folder;
    tp::MessageRecorder rec;
    int shown = 0;
    TForm1::runWizard = [&](TF_dl_zt& w) {
        ++shown;
        QTest::keyClick(&w, Qt::Key_Escape);
        return w.result();
    };
    EXPECT_EQ(runPosTerminal(), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(runPosTerminal(), 0); // the lock is held
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("程序已经运行！"));
    EXPECT_EQ(rec.last().request.caption, QStringLiteral("提示信息"));
    TForm1::runWizard = [](TF_dl_zt& w) { return w.exec(); };
}

TEST(Startup, NextCashiersLogInKeepsTheWarehouseWhenAllowed)
{
    postest::OfflineTerminal t;
    workingDb().exec("insert into WareBasic (W_Name) values ('分仓')");
    workingDb().exec("insert into Users (id, U_Name, U_Pass, U_Qt, U_POS, Chain_ID, Chain_Name) values ('03', '赵六', ?, 1, '0', 'C2', '二店')",
                     {tp::PasswordHash::make("", 1000)});
    workingDb().exec("insert into U_Ware (U_Name, w_name) values ('赵六', '分仓'), ('赵六', '总仓')");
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
    tp::SmsGatewayDouble* gw = owned.get();
    tp::setSmsGateway(std::move(owned));
    U_Public::Sys_SetupIni().WriteString("SMS", "Net", "https://sms.example:8443");
    workingDb().exec("insert into SMS_SYS (SMS_Name, SMS_Pass, Auto_dl, hyxf, hyxf_nr) values ('shop01', 'secret', 1, 1, '<会员姓名>消费')");
    struct Case {
        int code;
        const char* label;
    } cases[] = {{0, "短信账号登录成功；短信余额：123"}, {7010, "短信账号登录失败：用户不存在！"}, {7011, "短信账号登录失败：密码错误！"}, {-1, "短信账号登录失败：网络错误！"}};
    for (const Case& c : cases) {
        gw->loginCode = c.code;
        gw->points = 1234;
        SMS_dl(t.form.get());
        EXPECT_EQ(t.form->Label_SMS->text(), QString::fromUtf8(c.label));
    }
    EXPECT_TRUE(U_Public::hyxf_SMS);
    EXPECT_EQ(U_Public::hyxf_nr, QStringLiteral("<会员姓名>消费"));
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
    const int before = gw->calls().size();
    t.form->Label_SMS->clear();
    SMS_dl(t.form.get());
    EXPECT_EQ(gw->calls().size(), before);
    EXPECT_TRUE(t.form->Label_SMS->text().isEmpty());
    tp::setSmsGateway(nullptr);
}

// The server-address dialog and the start-up connect loop, driven through the controls' names.
#include "server_access/F_Set_Data.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/IniFile.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ostream>

// Sits in the global namespace because gtest finds PrintTo through the argument's own namespace.
// With it, a failed comparison prints the Chinese text as readable UTF-8.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace U_Public;

namespace {

// A port on which nothing listens.
quint16 deadPort()
{
    // Port 0 lets the system pick a free port. The number is read before the destructor closes the
    // listener, so a later connect to it is refused.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Shares one test server across the suite, while each test gets a new fixture object and so its
// own settings directory and exit list. Con1() and _Server are globals that outlive a test, so
// SetUp resets them.
class SetData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ts = new testkit::TestServer; }
    static void TearDownTestSuite()
    {
        // The client side goes first, while the server it may be connected to still exists.
        Con1().close();
        delete s_ts;
        s_ts = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against an unusable
        // directory.
        ASSERT_TRUE(m_settings.isValid());
        qputenv("TP_SETTINGS_DIR", m_settings.path().toLocal8Bit());
        // Exit codes are collected instead of ending the test process, which lets a test check
        // both that an exit was requested and how often. The lambda holds this, so TearDown must
        // replace it before the fixture is destroyed.
        setExitHook([this](int code) { m_exits.push_back(code); });
        Con1().close();
        _Server = nullptr;
        GetGUID();
    }
    void TearDown() override
    {
        setExitHook({});
        Con1().close();
        qunsetenv("TP_SETTINGS_DIR");
    }
    tp::IniFile sysSetup() { return tp::IniFile(SettingsPath(QStringLiteral("SysSetup.ini"))); }
    QString goodPort() const { return QString::number(s_ts->port()); }

    // Finds a control at any depth by object name. ASSERT_NE cannot be used in a function that
    // returns a value, so a missing control is recorded with its name and null is returned.
    template <class T> static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Fills the boxes and presses a button, as the user would.
    static void type(QWidget* dlg, const char* edit, const QString& text)
    {
        // Clearing first makes the text replace the old content; keyClicks alone would add to it.
        // Real key events are sent, so blanks arrive as typed.
        auto* e = child<QLineEdit>(dlg, edit);
        e->clear();
        QTest::keyClicks(e, text);
    }
    // The click is delivered synchronously, so its handler has finished when this returns. On a
    // disabled button it has no effect.
    static void press(QWidget* dlg, const char* button) { QTest::mouseClick(child<QPushButton>(dlg, button), Qt::LeftButton); }

    static testkit::TestServer* s_ts;
    QTemporaryDir m_settings;
    std::vector<int> m_exits;
};
testkit::TestServer* SetData::s_ts = nullptr;

TEST_F(SetData, OpensWithItsCaptionsAndSaveDisabled)
{
    TF_Set_Data dlg;
    // The global pointer refers to the dialog from construction on; onDialog relies on this to
    // reach a dialog that LinkData creates itself.
    EXPECT_EQ(F_Set_Data, &dlg);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("F_Set_Data"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("数据库设置"));
    EXPECT_EQ(child<QLabel>(&dlg, "Label1")->text(), QStringLiteral("服务器地址："));
    EXPECT_EQ(child<QLabel>(&dlg, "Label2")->text(), QStringLiteral("端口号："));
    EXPECT_EQ(child<QPushButton>(&dlg, "Button1")->text(), QStringLiteral("测试"));
    EXPECT_EQ(child<QPushButton>(&dlg, "Button2")->text(), QStringLiteral("保存"));
    EXPECT_EQ(child<QPushButton>(&dlg, "Button3")->text(), QStringLiteral("退出"));
    EXPECT_FALSE(child<QPushButton>(&dlg, "Button2")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(&dlg, "Edit1")->text().isEmpty());
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(SetData, ASuccessfulTestEnablesSaveWhichWritesTheTrimmedBoxes)
{
    // Declared before the dialog, so it is destroyed after it and covers the dialog's whole life.
    tp::MessageRecorder rec;
    TF_Set_Data dlg;
    type(&dlg, "Edit1", QStringLiteral(" 127.0.0.1 "));
    type(&dlg, "Edit2", goodPort() + QStringLiteral("  "));
    press(&dlg, "Button1");
    // Comparing the whole list also proves that one test press gives exactly one message.
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("连接服务器成功！")});
    EXPECT_EQ(rec.last().request.caption, QStringLiteral("系统信息"));
    EXPECT_EQ(rec.last().request.icon, QMessageBox::Information);
    EXPECT_TRUE(dlg.Button2->isEnabled());
    EXPECT_TRUE(Con1().connected());
    EXPECT_NE(_Server, nullptr);
    EXPECT_FALSE(sysSetup().ValueExists(QStringLiteral("user"), QStringLiteral("server_name"))); // only saving writes

    press(&dlg, "Button2");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(sysSetup().ReadString(QStringLiteral("user"), QStringLiteral("server_name")), QStringLiteral("127.0.0.1"));
    // Read with upper-case names on purpose: section and key lookup must ignore case.
    EXPECT_EQ(sysSetup().ReadString(QStringLiteral("USER"), QStringLiteral("SERVER_PORT")), goodPort());
    EXPECT_TRUE(m_exits.empty());
    EXPECT_EQ(rec.count(), 1);
}

TEST_F(SetData, AFailedTestKeepsSaveDisabled)
{
    tp::MessageRecorder rec;
    TF_Set_Data dlg;
    type(&dlg, "Edit1", QStringLiteral("127.0.0.1"));
    type(&dlg, "Edit2", QString::number(deadPort()));
    press(&dlg, "Button1");
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("连接服务器失败！")});
    EXPECT_EQ(rec.last().request.icon, QMessageBox::Information);
    EXPECT_FALSE(dlg.Button2->isEnabled());

    // a success, then a failure: the connection is gone, so saving is refused again
    type(&dlg, "Edit2", goodPort());
    press(&dlg, "Button1");
    EXPECT_TRUE(dlg.Button2->isEnabled());
    type(&dlg, "Edit2", QString::number(deadPort()));
    press(&dlg, "Button1");
    EXPECT_FALSE(dlg.Button2->isEnabled());
    EXPECT_FALSE(Con1().connected());
}

TEST_F(SetData, SaveNeedsAnAddressAndAPortEvenAfterASuccessfulTest)
{
    // In the second row both boxes are blank, yet only the address is reported, so the address is
    // checked first. Blanks count as empty: three spaces give the address message, two spaces in
    // the port box give the port message.
    const struct { QString host, port, message; const char* focus; } cases[] = {
        {QString(), QStringLiteral("8081"), QStringLiteral("服务器地址不能为空！"), "Edit1"},
        {QStringLiteral("   "), QString(), QStringLiteral("服务器地址不能为空！"), "Edit1"},
        {QStringLiteral("127.0.0.1"), QStringLiteral("  "), QStringLiteral("端口号不能为空！"), "Edit2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " / " + c.host.toStdString());
        tp::MessageRecorder rec;
        TF_Set_Data dlg;
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus check below needs an active dialog.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        type(&dlg, "Edit1", QStringLiteral("127.0.0.1"));
        type(&dlg, "Edit2", goodPort());
        press(&dlg, "Button1");
        ASSERT_TRUE(dlg.Button2->isEnabled());
        // Drops the success message of the test press, leaving only what saving reports.
        rec.clear();
        // Changing the boxes after a successful test must leave Save enabled; otherwise the press
        // below would do nothing and no message would be recorded.
        dlg.Edit1->setText(c.host);
        dlg.Edit2->setText(c.port);
        // Focus starts away from both edits, so finding it on one of them proves that the refused
        // save moved it there.
        dlg.Button3->setFocus();
        press(&dlg, "Button2");
        EXPECT_EQ(rec.texts(), QStringList{c.message});
        EXPECT_EQ(rec.last().request.caption, QStringLiteral("系统信息"));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&dlg, c.focus));
        EXPECT_FALSE(sysSetup().SectionExists(QStringLiteral("user")));
        // Hidden rather than closed, because close() would request an exit and break the check
        // after the loop.
        dlg.hide();
    }
    EXPECT_TRUE(m_exits.empty());
}

TEST_F(SetData, EnterMovesToThePortAndThenTests)
{
    tp::MessageRecorder rec;
    TF_Set_Data dlg;
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.Edit1->setFocus();
    QTest::keyClicks(dlg.Edit1, QStringLiteral("127.0.0.1"));
    QTest::keyClick(dlg.Edit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dlg.Edit2);
    // Return in the address box only moves the focus; a connection test would have left a message.
    EXPECT_EQ(rec.count(), 0);
    QTest::keyClicks(dlg.Edit2, goodPort());
    QTest::keyClick(dlg.Edit2, Qt::Key_Return);
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("连接服务器成功！")});
    EXPECT_TRUE(dlg.isVisible()); // Enter does not save
    EXPECT_TRUE(m_exits.empty());
}

TEST_F(SetData, EveryCloseButOkEndsTheProgramWithCodeZero)
{
    // The key press goes to the edit, which does not use Escape and passes it up to the dialog.
    const std::function<void(TF_Set_Data&)> closes[] = {
        [](TF_Set_Data& d) { QTest::mouseClick(d.Button3, Qt::LeftButton); },
        [](TF_Set_Data& d) { QTest::keyClick(d.Edit1, Qt::Key_Escape); },
        [](TF_Set_Data& d) { d.close(); },
    };
    int i = 0;
    for (const auto& close : closes) {
        SCOPED_TRACE(i++);
        // Cleared for each way of closing, so the comparison with {0} demands exactly one exit
        // request; a path that asked twice would give {0, 0}.
        m_exits.clear();
        TF_Set_Data dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        close(dlg);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(m_exits, std::vector<int>{0});
    }
}

// ---------------------------------------------------------------------------------------------
// The connect loop

// Runs `act` on the server-address dialog as soon as the loop shows it.
void onDialog(std::function<void(TF_Set_Data&)> act, int* shown)
{
    // Must be called before LinkData, which blocks while its dialog is open: the zero timer fires
    // once the event loop runs. It fires a single time, so act has to close the dialog or LinkData
    // does not return. Locals that act captures by reference must live until then.
    QTimer::singleShot(0, [act, shown] {
        // Turns a missing dialog into a test failure instead of a null dereference.
        if (!F_Set_Data) {
            ADD_FAILURE() << "the dialog is not shown";
            return;
        }
        ++*shown;
        act(*F_Set_Data);
    });
}

TEST_F(SetData, WithoutAnAddressTheLoopShowsTheEmptyDialogAndReturnsConnectedAfterSaving)
{
    tp::MessageRecorder rec;
    int shown = 0;
    QString edit1, edit2;
    onDialog([&](TF_Set_Data& d) {
        // The texts are copied before typing, since the dialog no longer exists when they are
        // checked after LinkData.
        edit1 = d.Edit1->text();
        edit2 = d.Edit2->text();
        type(&d, "Edit1", QStringLiteral("127.0.0.1"));
        type(&d, "Edit2", goodPort());
        press(&d, "Button1");
        press(&d, "Button2");
    }, &shown);
    // Emptied although SetUp called GetGUID(), so the checks below prove that LinkData fills it
    // again and hands the same value to the connection.
    sGUID.clear();
    LinkData();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(edit1.isEmpty());
    EXPECT_TRUE(edit2.isEmpty());
    EXPECT_EQ(sGUID.size(), 39);
    EXPECT_EQ(Con1().param(QStringLiteral("DSAuthenticationUser")), sGUID);
    EXPECT_TRUE(Con1().connected());
    ASSERT_NE(_Server, nullptr);
    EXPECT_TRUE(Test_Net());
    EXPECT_EQ(sysSetup().ReadString(QStringLiteral("user"), QStringLiteral("server_port")), goodPort());
    EXPECT_EQ(F_Set_Data, nullptr);
    EXPECT_TRUE(m_exits.empty());
}

TEST_F(SetData, AfterAFailedConnectTheLoopShowsTheConfiguredAddressAndTriesTheSavedOne)
{
    sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_name"), QStringLiteral("127.0.0.1"));
    // An address is present but its port refuses, so the loop fails to connect before it shows the
    // dialog.
    sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_port"), QString::number(deadPort()));
    tp::MessageRecorder rec;
    int shown = 0;
    QString edit1, edit2;
    onDialog([&](TF_Set_Data& d) {
        edit1 = d.Edit1->text();
        edit2 = d.Edit2->text();
        // Only the port is retyped; the host stays as the loop filled it in from the settings.
        type(&d, "Edit2", goodPort());
        press(&d, "Button1");
        press(&d, "Button2");
    }, &shown);
    LinkData();
    EXPECT_EQ(shown, 1);
    // before the dialog: why the configured address failed
    ASSERT_GE(rec.count(), 1);
    // The first entry is taken because the dialog's own test press adds a success message after
    // it.
    const QString why = rec.entries().first().request.text;
    // Only the start is compared, since the text continues after the colon with parts that vary.
    // QChar(13) is the carriage return between headline and reason.
    EXPECT_TRUE(why.startsWith(QStringLiteral("连接服务器失败！") + QChar(13) + QStringLiteral("无法连接服务器 127.0.0.1:")))
        << why.toStdString();
    EXPECT_EQ(edit1, QStringLiteral("127.0.0.1"));
    // toUShort() gives 0 for text that is not a port number, so this and the next check show that
    // the box held a number other than the working port.
    EXPECT_EQ(edit2.toUShort() != 0, true);
    EXPECT_NE(edit2, goodPort());
    EXPECT_TRUE(Con1().connected());
    // The loop's final connection must use the port just saved, not the one it started with.
    EXPECT_EQ(Con1().param(QStringLiteral("Port")), goodPort());
    EXPECT_TRUE(m_exits.empty());
}

TEST_F(SetData, AWorkingAddressConnectsWithoutTheDialog)
{
    sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_name"), QStringLiteral("127.0.0.1"));
    sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_port"), goodPort());
    tp::MessageRecorder rec;
    int shown = 0;
    QTimer guard;
    // Fires on every pass of the event loop. Should a dialog appear, it is counted and rejected,
    // so the test fails instead of hanging in a modal dialog.
    QObject::connect(&guard, &QTimer::timeout, [&] { if (F_Set_Data) { ++shown; F_Set_Data->reject(); } });
    guard.start(0);
    LinkData();
    guard.stop();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(Con1().connected());
    EXPECT_NE(_Server, nullptr);
    EXPECT_EQ(rec.count(), 0);
}

TEST_F(SetData, LeavingTheDialogOfTheLoopEndsTheProgram)
{
    tp::MessageRecorder rec;
    int shown = 0;
    // No address is configured here, so this leaves the dialog that comes up without a connect
    // attempt. The exit hook lets LinkData return.
    onDialog([](TF_Set_Data& d) { QTest::mouseClick(d.Button3, Qt::LeftButton); }, &shown);
    LinkData();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m_exits, std::vector<int>{0});

    // The second round takes the other way in, a failed connect, and leaves through the window's
    // close instead of the button.
    sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_name"), QStringLiteral("127.0.0.1"));
    sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_port"), QString::number(deadPort()));
    m_exits.clear();
    onDialog([](TF_Set_Data& d) { d.close(); }, &shown);
    LinkData();
    // The counter carries on from the first round: 1 became 2, so the dialog came up once more.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(m_exits, std::vector<int>{0});
}

} // namespace

// The start-up against a real server: its order, its exit rules, the login, the change of account
// set from the status bar, and a server that goes away.
#include "test_shell_support.h"
#include "client_shell/DockForm.h"
#include "client_shell/F_Account.h"
#include "client_shell/F_Login.h"
#include "client_shell/F_SelectKh.h"
#include "client_shell/F_Splash.h"
#include "client_shell/Frames.h"
#include "support/TestServer.h"
#include "server_access/MsgService.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace shelltest;

namespace {

// The smallest form that can be docked; it gives the account change test a second page to keep
// open.
class TF_Dummy : public TDockForm {
public:
    TF_Dummy() { setWindowTitle(QStringLiteral("测试窗口")); }
};

// Gives each test its own server, data module and main window, built in that order and taken down
// in reverse. FormCreate is left to the tests, because the script that answers its dialogs has to
// be queued first.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSession();
        clearRegistry();
        // Both waits are static settings of the splash window; at zero the start-up does not pause
        // in each test.
        TF_Welcome::SplashDelayMs = 0;
        TF_Welcome::ServerWaitMs = 0;
        // The server comes first because its port is known only once it exists, and the settings
        // below need that port.
        ts = std::make_unique<testkit::TestServer>();
        tp::IniFile ini = U_Public::SysSetupIni();
        ini.WriteString(QStringLiteral("user"), QStringLiteral("server_name"), QStringLiteral("127.0.0.1"));
        // The address is written before the data module and the main window are made, so anything
        // they read from the settings already points at this server.
        ini.WriteString(QStringLiteral("user"), QStringLiteral("server_port"), QString::number(ts->port()));
        dm = std::make_unique<TDM>();
        form = std::make_unique<TForm1>();
    }
    void TearDown() override
    {
        // The main window goes before the data module and the server last, so nothing outlives
        // what it may still use.
        form.reset();
        dm.reset();
        clearRegistry();
        ts.reset();
        // Objects released with deleteLater wait for an event loop that does not run between
        // tests; sending the posted deletions here keeps them from reaching into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A second account set; the first loses its default mark unless asked to keep it.
    QString addAccount(const QString& sName, const QString& dbName, int dbZt, bool keepFirstDefault)
    {
        // dbZt is the default mark of the new set. With 0 and keepFirstDefault false no set is the
        // default and start-up shows the chooser; with 1 and false the new set is taken without
        // asking; with 0 and true the first set stays the default.
        srv::AccountInfo a;
        a.sName = sName;
        a.dbName = dbName;
        a.rq = QStringLiteral("2030-01-01");
        a.dbZt = dbZt;
        ts->server().context().accounts->create(a);
        // Works on the server's registry directly, so the client learns of the change only when it
        // next asks for the list.
        if (!keepFirstDefault)
            ts->server().context().engine->openRegistry()->exec(QStringLiteral("update Accounts set db_zt=0 where S_Name=?"), {ts->account()});
        return sName;
    }

    // Logs in on the login dialog with the name and password; checks what it lists first.
    static ModalScript::Step login(const QString& name, const QString& password, QStringList* listed = nullptr)
    {
        // Name and password are captured by copy because the step runs later, when the dialog
        // appears. The listed pointer is copied as a pointer, so the list it points to must live
        // until then.
        return [=](QWidget* w) {
            auto* dlg = qobject_cast<TF_Login*>(w);
            if (!dlg) return false;
            if (listed) {
                // The names are read before the edit text is changed, so the list is the one the
                // dialog offered on opening.
                listed->clear();
                for (int i = 0; i < dlg->AdvComboBox1->count(); ++i) *listed << dlg->AdvComboBox1->itemText(i);
            }
            dlg->AdvComboBox1->setEditText(name);
            dlg->AdvEdit1->setText(password);
            ModalScript::click(dlg->AdvShapeButton1);
            return true;
        };
    }
    // Makes a step that rejects the dialog of exactly this class and leaves other windows alone.
    static ModalScript::Step cancel(const char* className)
    {
        // The name is copied into a QByteArray, as the step outlives this call and a bare pointer
        // might not.
        const QByteArray cls(className);
        return [cls](QWidget* w) {
            if (cls != w->metaObject()->className()) return false;
            // The rejection is queued, so the step returns first and the dialog then closes from
            // its own event loop.
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            return true;
        };
    }

    // The order of these members matches the order of creation, so even without TearDown the form
    // would be destroyed before the data module and the server.
    std::unique_ptr<testkit::TestServer> ts;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TForm1> form;
    tp::MessageRecorder boxes;
};

TEST_F(Startup, RunsTheStepsInOrderAndEndsWithTheLogin)
{
    // what the sequence has done by the time the login dialog comes up
    QString accountAtLogin, reportAtLogin, treeAtLogin, dateFormatAtLogin;
    bool splashGone = false;
    ModalScript script;
    // The values are taken inside the step, while the login dialog is open. After FormCreate
    // returns, the same checks would no longer prove that the account, options, trees and formats
    // were ready before the login.
    script.then([&](QWidget* w) {
        if (!qobject_cast<TF_Login*>(w)) return false;
        accountAtLogin = U_Public::Client_Database;
        reportAtLogin = U_Public::CgjhReportName;
        // An empty tree gives an empty text here, since topLevelItem(0) would be null and could
        // not be read.
        treeAtLogin = form->RzTreeView1->topLevelItemCount() ? form->RzTreeView1->topLevelItem(0)->text(0) : QString();
        dateFormatAtLogin = U_Public::FormatSettings().ShortDateFormat;
        // Either way of ending the splash counts: the form is no longer found, or it is found but
        // hidden.
        splashGone = !U_Public::FindForm(QStringLiteral("F_Welcome")) || !U_Public::FindFormWidget(QStringLiteral("F_Welcome"))->isVisible();
        // login() only builds a step; the second pair of brackets runs it at once on the same
        // dialog.
        return login(QStringLiteral("admin"), QString())(w);
    });
    // Runs the whole start-up, including the modal login, and returns when that is over. The
    // script must therefore be complete before this line.
    form->FormCreate();

    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(script.seen, QStringList({QStringLiteral("TF_Login")})); // one account set: no chooser
    EXPECT_TRUE(exits().isEmpty());
    EXPECT_EQ(accountAtLogin, ts->account());
    EXPECT_EQ(reportAtLogin, QStringLiteral("rkd.tpr"));
    EXPECT_EQ(treeAtLogin, QStringLiteral("所有类型"));
    EXPECT_EQ(form->RzTreeView2->topLevelItem(0)->text(0), QStringLiteral("所有客户"));
    EXPECT_EQ(form->RzTreeView3->topLevelItem(0)->text(0), QStringLiteral("所有供货商"));
    EXPECT_EQ(dateFormatAtLogin, QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(U_Public::FormatSettings().TimeFormat, QStringLiteral("HH:mm:ss"));
    EXPECT_TRUE(splashGone);

    EXPECT_EQ(U_Public::U_Name, QStringLiteral("admin"));
    EXPECT_EQ(U_Public::Qx[3], QString(65, u'1'));
    EXPECT_EQ(U_Public::Uses_ID, QStringLiteral("01"));
    // The login time depends on the run, so the test checks that it parses in this format and not
    // what it says.
    EXPECT_TRUE(QDateTime::fromString(U_Public::Dl_Date, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    EXPECT_EQ(form->RzStatusPane1->text(), QStringLiteral("当前操作员：admin"));
    EXPECT_EQ(form->RzStatusPane2->text(), QStringLiteral("当前账套：我的账套"));
    EXPECT_EQ(form->RzStatusPane4->text(), QStringLiteral("所属分店：总店"));
    EXPECT_EQ(form->windowTitle(), U_Public::ProductTitle);
    EXPECT_EQ(form->frontFrame(), static_cast<QWidget*>(form->F_Purchase1));
    EXPECT_EQ(U_Public::ys[0], QColor(Qt::red));
    EXPECT_EQ(U_Public::ys[5], QColor(Qt::blue));
    EXPECT_FALSE(form->Timer5->isActive()); // birthday SMS off
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

// The main window's trees and status line serve only while it lives: afterwards a picker loads its
// own tree and a login writes no status pane.
TEST_F(Startup, PickersShowTheMainWindowsCachedTreeAndLoadTheirOwnOnceItIsGone)
{
    // Needs a full start-up, because the tree that the pickers borrow is filled during it.
    ModalScript script;
    script.then(login(QStringLiteral("admin"), QString()));
    form->FormCreate();
    ASSERT_EQ(script.remaining(), 0);
    // added after start-up: not in the main window's cached tree
    ts->exec("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) "
             "values ('00000001', '00000077', '批发', 1, 0)");
    // Builds a new picker on each call, so the two calls below compare how the tree is filled with
    // and without the main window.
    const auto typesShown = [] {
        TF_SelectKh picker;
        QStringList shown;
        // Visits nested items too; the new type may sit below the root and a loop over the top
        // level would miss it.
        for (QTreeWidgetItemIterator it(picker.RzTreeView1); *it; ++it) shown << (*it)->text(0);
        return shown;
    };
    // The new type is already in the database but not shown, which proves that the picker used the
    // cached tree and did not query the server.
    EXPECT_EQ(typesShown(), QStringList{QStringLiteral("所有客户")});
    // From here on there is no main window. The picker must load for itself and then finds both
    // entries.
    form.reset();
    EXPECT_EQ(typesShown(), (QStringList{QStringLiteral("所有客户"), QStringLiteral("批发")}));
    ModalScript again;
    again.then(login(QStringLiteral("admin"), QString()));
    // With the main window gone there are no status panes to write, and the login must still
    // complete and set the operator.
    U_Public::U_Login(0);
    EXPECT_EQ(again.remaining(), 0);
    EXPECT_EQ(U_Public::U_Name, QStringLiteral("admin"));
}

TEST_F(Startup, CancellingTheChooserEndsTheProgramWithExitCodeZero)
{
    // Neither set is the default now, so the start-up has to ask.
    addAccount(QStringLiteral("Second_Set"), QStringLiteral("第二套"), 0, false);
    ModalScript script;
    QStringList rows;
    script.then([&](QWidget* w) {
        auto* chooser = qobject_cast<TF_Account*>(w);
        if (!chooser) return false;
        // The rows are read while the chooser is open, because the dataset belongs to it.
        for (chooser->ClientDataSet1->First(); !chooser->ClientDataSet1->Eof(); chooser->ClientDataSet1->Next())
            rows << chooser->ClientDataSet1->FieldByName(QStringLiteral("S_Name")).AsString();
        return cancel("TF_Account")(w);
    });
    form->FormCreate();
    // The exit request is recorded and not carried out, so the test can go on. The list must hold
    // exactly one entry, code 0.
    EXPECT_EQ(exits(), QList<int>{0});
    EXPECT_EQ(rows, QStringList({ts->account(), QStringLiteral("Second_Set")}));
    EXPECT_EQ(script.seen, QStringList({QStringLiteral("TF_Account")})); // no login after it
    EXPECT_TRUE(U_Public::Client_Database.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// A server without any account set it can open (the first one could not be made) is not shown as
// an empty chooser: the user reads why, and the program ends.
TEST_F(Startup, NoAccountSetOnTheServerSaysWhyInsteadOfAnEmptyChooser)
{
    // Removes every account set from the registry; the file has to be blocked as well, or the
    // default set could simply be made anew.
    ts->server().context().engine->openRegistry()->exec(QStringLiteral("delete from Accounts"));
    // the default account set cannot be made again where its file would go
    const QDir data(ts->dataDir());
    // The database file goes together with its -wal and -shm companions, so that its name is free
    // for the directory made next.
    for (const char* ext : {"", "-wal", "-shm"}) QFile::remove(data.filePath(ts->account() + QStringLiteral(".sqlite") + QLatin1String(ext)));
    // A directory under the file's own name keeps SQLite from creating a database there. mkdir
    // fails if the file could not be removed, and the test then stops.
    ASSERT_TRUE(data.mkdir(ts->account() + QStringLiteral(".sqlite")));
    ModalScript script;
    // This step is not expected to run. It is there so that a chooser shown by mistake is closed
    // and reported through script.seen, and does not block the test.
    script.then(cancel("TF_Account"));
    form->FormCreate();
    EXPECT_TRUE(script.seen.isEmpty()) << script.seen.join(u',').toStdString();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("服务器上没有可用的账套"))) << boxes.texts().first().toStdString();
    EXPECT_EQ(exits(), QList<int>{0});
    EXPECT_TRUE(U_Public::Client_Database.isEmpty());
}

TEST_F(Startup, ChooserOkAtOnceTakesTheFirstRow)
{
    addAccount(QStringLiteral("Second_Set"), QStringLiteral("第二套"), 0, false);
    ModalScript script;
    // Confirms without moving the cursor, so the result shows which row is current when the
    // chooser opens.
    script.then([](QWidget* w) {
        auto* chooser = qobject_cast<TF_Account*>(w);
        if (!chooser) return false;
        ModalScript::click(chooser->Button1);
        return true;
    });
    script.then(login(QStringLiteral("admin"), QString()));
    form->FormCreate();
    EXPECT_TRUE(exits().isEmpty());
    EXPECT_EQ(U_Public::Client_Database, ts->account());
}

TEST_F(Startup, TheDefaultAccountSetIsTakenWithoutTheChooser)
{
    // The mark moves to the second set, so taking the first row by habit would give the wrong
    // database below.
    const QString second = addAccount(QStringLiteral("Second_Set"), QStringLiteral("第二套"), 1, false);
    ModalScript script;
    script.then(login(QStringLiteral("admin"), QString()));
    form->FormCreate();
    EXPECT_EQ(script.seen, QStringList({QStringLiteral("TF_Login")}));
    EXPECT_EQ(U_Public::Client_Database, second);
    EXPECT_EQ(form->RzStatusPane2->text(), QStringLiteral("当前账套：第二套"));
}

TEST_F(Startup, CancellingTheLoginEndsTheProgram)
{
    ModalScript script;
    script.then(cancel("TF_Login"));
    form->FormCreate();
    EXPECT_EQ(exits(), QList<int>{0});
    EXPECT_TRUE(U_Public::U_Name.isEmpty());
    // The pane keeps its label with nothing after the colon, as no operator was ever set.
    EXPECT_EQ(form->RzStatusPane1->text(), QStringLiteral("当前操作员："));
}

TEST_F(Startup, AWrongPasswordShowsTheServersMessageAndKeepsTheDialog)
{
    // The doubled quote is SQL for a single one, so the stored name is li'si. The password is
    // empty and the sales rights are "10".
    ts->exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt, Chain_ID, Chain_Name, U_Sale) "
                            "values ('05', 'li''si', '', 1, 0, '02', '东门店', '10')"));
    ModalScript script;
    bool stillOpen = false;
    QString branch;
    script.then([&](QWidget* w) {
        auto* dlg = qobject_cast<TF_Login*>(w);
        if (!dlg) return false;
        dlg->AdvComboBox1->setEditText(QStringLiteral("admin"));
        dlg->AdvEdit1->setText(QStringLiteral("wrong"));
        // Called directly and not by a click, so the refusal has already happened when the next
        // line looks at the dialog.
        dlg->Button1Click(); // the message is recorded, the dialog stays
        stillOpen = dlg->isVisible();
        // the second operator, whose name holds a quote; its row shows its branch
        dlg->AdvComboBox1->setEditText(QStringLiteral("li'si"));
        branch = dlg->Label4->text();
        // The wrong password of the first attempt must go, since this operator's password is
        // empty.
        dlg->AdvEdit1->clear();
        ModalScript::click(dlg->AdvShapeButton1);
        return true;
    });
    form->FormCreate();
    EXPECT_TRUE(stillOpen);
    ASSERT_GE(boxes.count(), 1);
    // The first box is the refusal of admin. Only the beginning is compared, because the rest is
    // the server's own text.
    EXPECT_TRUE(boxes.entries().first().request.text.startsWith(QStringLiteral("服务器返回信息！"))) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(branch, QStringLiteral("所属分店：东门店"));
    EXPECT_EQ(U_Public::U_Name, QStringLiteral("li'si"));
    // The second character of "10" is '0', and that is what refuses the sale price right checked
    // next.
    EXPECT_EQ(U_Public::Qx[3], QStringLiteral("10"));
    EXPECT_FALSE(U_Public::HasRight(tp::Rights::SalePrice));
    EXPECT_EQ(U_Public::Uses_ID, QStringLiteral("05"));
    EXPECT_EQ(U_Public::Chain_Name, QStringLiteral("东门店"));
    EXPECT_TRUE(exits().isEmpty());
}

TEST_F(Startup, ALoginTypedInAnotherLetterCaseIsAnUnknownName)
{
    ts->exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt, Chain_ID, Chain_Name) "
                            "values ('06', 'clerk', '', 1, 0, '01', '总店')"));
    ModalScript script;
    QStringList refused;
    QString nameAfterRefusal = QStringLiteral("unset");
    // Types a name as a user would: the first Return leaves the name field, the second, in the
    // empty password field, confirms. Setting the text directly would skip the editing that this
    // test is about.
    auto typeAndEnter = [](TF_Login* dlg, const QString& name) {
        // focus moves as on a desktop: leaving the name field finishes its editing
        dlg->activateWindow();
        // ASSERT leaves the lambda only, not the whole test. Key events need an active window,
        // hence the wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        QLineEdit* edit = dlg->AdvComboBox1->lineEdit();
        edit->setFocus();
        // The name of the previous attempt is selected and deleted first; otherwise "CLERK" would
        // be added to "Admin".
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return); // on to the password
        QTest::keyClick(dlg->AdvEdit1, Qt::Key_Return);
    };
    script.then([&](QWidget* w) {
        auto* dlg = qobject_cast<TF_Login*>(w);
        if (!dlg) return false;
        for (const char* typed : {"Admin", "CLERK"}) {
            typeAndEnter(dlg, QString::fromLatin1(typed));
            // Collects the messages of one attempt and clears the recorder, so each entry of
            // refused belongs to one name.
            refused << boxes.texts().join(u'|');
            boxes.clear();
        }
        nameAfterRefusal = U_Public::U_Name;
        // The valid login is posted to the dialog's event loop, so this step has returned before
        // the dialog closes. With dlg as the context the call is dropped if the dialog is gone.
        QTimer::singleShot(0, dlg, [=] { typeAndEnter(dlg, QStringLiteral("clerk")); });
        return true;
    });
    form->FormCreate();
    EXPECT_EQ(refused, QStringList({QStringLiteral("用户名不存在，请重新输入！"), QStringLiteral("用户名不存在，请重新输入！")}));
    EXPECT_TRUE(nameAfterRefusal.isEmpty());
    EXPECT_EQ(U_Public::U_Name, QStringLiteral("clerk"));
    EXPECT_EQ(U_Public::Uses_ID, QStringLiteral("06")); // an ordinary operator, not admin's rights
    EXPECT_TRUE(exits().isEmpty());
}

TEST_F(Startup, LoginDialogRefusesEmptyAndUnknownNames)
{
    ModalScript script;
    QStringList texts;
    script.then([&](QWidget* w) {
        auto* dlg = qobject_cast<TF_Login*>(w);
        if (!dlg) return false;
        // An empty name and an unknown one are told apart, so each has its own message; the order
        // of the two attempts is the order of the texts compared below.
        dlg->AdvComboBox1->setEditText(QString());
        dlg->Button1Click();
        dlg->AdvComboBox1->setEditText(QStringLiteral("nobody"));
        dlg->Button1Click();
        // Copied before the valid login, so that any later message cannot mix with these two.
        texts = boxes.texts();
        return login(QStringLiteral("admin"), QString())(w);
    });
    form->FormCreate();
    EXPECT_EQ(texts, QStringList({QStringLiteral("请选择要登录的操作员！"), QStringLiteral("用户名不存在，请重新输入！")}));
    EXPECT_EQ(U_Public::U_Name, QStringLiteral("admin"));
}

TEST_F(Startup, ChangingTheAccountSetReloadsAndAsksForANewLoginWhileDockedFormsStayOpen)
{
    ModalScript first;
    first.then(login(QStringLiteral("admin"), QString()));
    form->FormCreate();
    ASSERT_EQ(U_Public::U_Name, QStringLiteral("admin"));
    EXPECT_EQ(U_Public::CgjhReportName, QStringLiteral("rkd.tpr"));
    form->show();

    FormRegistry::Register(QStringLiteral("TF_Dummy"), QStringLiteral("测试"), FormRegistry::docked<TF_Dummy>(QStringLiteral("F_Dummy")));
    FormRegistry::open(QStringLiteral("TF_Dummy"));
    // Confirms that the docked form really added a page; the same count is checked again after the
    // change of account set.
    ASSERT_EQ(form->AdvPageControl1->count(), 2);

    // The first set stays the default here, yet the chooser must open, because the user asks for a
    // change.
    const QString second = addAccount(QStringLiteral("Second_Set"), QStringLiteral("第二套"), 0, true);
    {
        // written straight into the second set: nobody is logged in there yet
        auto db = ts->server().context().accounts->open(second);
        // Both options are 1 in the second set and give the _wch reports, while the first set gave
        // the plain ones, so the names show whose options are loaded.
        db->exec(QStringLiteral("update Sys_Setup set Setup_JhdPrint=1, Setup_XsdPrint=1"));
        db->exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, Chain_ID, Chain_Name) "
                                "values ('09', 'wangwu', '', 1, '01', '总店')"));
    }

    // the link from the status bar: cancelling the chooser changes nothing
    ModalScript cancelled;
    cancelled.then(cancel("TF_Account"));
    form->Label1Click();
    EXPECT_TRUE(exits().isEmpty());
    // Client_Database must still name the first set: it may change only after the chooser is
    // confirmed.
    EXPECT_EQ(U_Public::Client_Database, ts->account());

    QStringList listed;
    ModalScript change;
    change.then([&](QWidget* w) {
        auto* chooser = qobject_cast<TF_Account*>(w);
        if (!chooser) return false;
        // Tag is 1 for a chooser opened from the running program through the status bar.
        EXPECT_EQ(chooser->Tag, 1);
        // Moves to the second set before confirming; left alone, the chooser would start on the
        // first row.
        chooser->ClientDataSet1->Locate(QStringLiteral("S_Name"), second);
        ModalScript::click(chooser->Button1);
        return true;
    });
    // wangwu exists in the second set only, so finding the name in the list proves that the
    // operators were loaded again. The list is read as the login dialog opens.
    change.then(login(QStringLiteral("wangwu"), QString(), &listed));
    form->Label1Click();

    // Order matters: the set is chosen first, and the login then runs against its operators.
    EXPECT_EQ(change.seen, QStringList({QStringLiteral("TF_Account"), QStringLiteral("TF_Login")}));
    EXPECT_EQ(U_Public::Client_Database, second);
    EXPECT_EQ(form->RzStatusPane2->text(), QStringLiteral("当前账套：第二套"));
    EXPECT_TRUE(listed.contains(QStringLiteral("wangwu"))); // the operators of the new account set
    EXPECT_EQ(U_Public::U_Name, QStringLiteral("wangwu"));
    EXPECT_EQ(form->RzStatusPane1->text(), QStringLiteral("当前操作员：wangwu"));
    EXPECT_EQ(U_Public::CgjhReportName, QStringLiteral("rkd_wch.tpr"));
    EXPECT_EQ(U_Public::PfxsReportName, QStringLiteral("xsd_wch.tpr"));
    EXPECT_EQ(form->AdvPageControl1->count(), 2); // the docked form is still open
    EXPECT_TRUE(U_Public::FindForm(QStringLiteral("F_Dummy")));
    EXPECT_TRUE(exits().isEmpty());
}

TEST_F(Startup, ShiftHandoverCancelKeepsThePreviousOperator)
{
    ModalScript first;
    first.then(login(QStringLiteral("admin"), QString()));
    form->FormCreate();
    ModalScript handover;
    handover.then(cancel("TF_Login"));
    // With 1 a cancelled login returns to the operator at work. In the start-up the same cancel
    // asks the program to end.
    U_Public::U_Login(1);
    EXPECT_TRUE(exits().isEmpty());
    EXPECT_EQ(U_Public::U_Name, QStringLiteral("admin"));
    EXPECT_EQ(form->RzStatusPane1->text(), QStringLiteral("当前操作员：admin"));
}

TEST_F(Startup, AServerThatGoesAwayFailsTheNextActionAndTheOneAfterTriesAgain)
{
    ModalScript first;
    first.then(login(QStringLiteral("admin"), QString()));
    form->FormCreate();
    ASSERT_EQ(U_Public::U_Name, QStringLiteral("admin"));
    // Drops whatever the start-up may have recorded, so the counts below belong to the lost
    // connection alone.
    boxes.clear();

    // The client is not told; it finds out with its next request, which is the one made by
    // Label1Click.
    ts->server().stop();
    form->Label1Click();
    ASSERT_EQ(boxes.count(), 1);
    // The two parts of the message are joined by a carriage return, character 13, and not by a
    // line feed.
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("本地提示：") + QChar(13) + QStringLiteral("连接服务器失败！"));
    EXPECT_TRUE(exits().isEmpty());
    // The failed attempt leaves the current account set in place, so the session can continue when
    // the server is back.
    EXPECT_EQ(U_Public::Client_Database, ts->account());

    // The settings are not written again, so the server has to come back at the address the client
    // already knows.
    ts->restart();
    ModalScript again;
    again.then(cancel("TF_Account"));
    form->Label1Click();
    EXPECT_EQ(again.seen, QStringList({QStringLiteral("TF_Account")}));
    // Still the one box from the failed attempt: the second call connected again and showed the
    // chooser without a message.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(exits().isEmpty());
}

} // namespace

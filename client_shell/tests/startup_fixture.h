#pragma once
// Shared by the form tests: the client started as the program starts, against a server in the test
// process (per engine). In order: the test's shop is seeded on the server (master data written
// straight in, documents posted through the server's own methods), the client's settings point at
// the server with the welcome delays off, the forms are registered, then the data module and the
// main window are made and the start-up runs with the operator logging in on the login dialog. So
// every session state (operator, rights, branch, warehouses, colours, cached trees and lists) is
// what the start-up leaves, and whatever the start-up caches already holds the shop.
#include "client_shell/F_Login.h"
#include "client_shell/F_Main.h"
#include "client_shell/F_Set_BarCode.h"
#include "client_shell/F_Splash.h"
#include "client_shell/TDM.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_SMS.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/tests/test_shell_support.h"
#include "protocol/IniFile.h"
#include "protocol/PasswordHash.h"
#include "protocol/Rights.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPair>
#include <QTimer>
#include <memory>
#include <string>
#include <tuple>

namespace shelltest {

// The engine of a case's parameter: the parameter itself, or the first of a tuple.
inline const std::string& engineOf(const std::string& p) { return p; }
template <class... T>
const std::string& engineOf(const std::tuple<std::string, T...>& p)
{
    return std::get<0>(p);
}

template <class Param>
class StartupFixtureOf : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        resetSession();
        clearRegistry();
        TF_Welcome::SplashDelayMs = 0;
        TF_Welcome::ServerWaitMs = 0;
        if (!programFolder.isEmpty()) U_Public::setProgramFolder(programFolder);
        ts = std::make_unique<testkit::TestServer>(engineOf(this->GetParam()));
        seed();
        if (::testing::Test::HasFatalFailure()) return;
        tp::IniFile ini = U_Public::SysSetupIni();
        ini.WriteString(QStringLiteral("user"), QStringLiteral("server_name"), QStringLiteral("127.0.0.1"));
        ini.WriteString(QStringLiteral("user"), QStringLiteral("server_port"), QString::number(ts->port()));
        ini.WriteString(QStringLiteral("user"), QStringLiteral("server_password"), ts->settings().password);
        // the operator's own choice on the reminders window: shown a second after the main window,
        // it would come up modal in the middle of whatever a case is doing by then
        ini.WriteBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), remindersAtStart());
        // the shell's own, which the client's module list registers first: the SMS routines the
        // start-up reads its SMS settings with, and the print forms
        U_Public::registerSmsActions();
        registerPrintForms();
        registerForms();
        const auto [user, password] = startUser();
        startAs(user, password);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(boxes.texts().isEmpty()) << "at start-up: " << boxes.texts().join(u'|').toStdString();
    }
    void TearDown() override
    {
        settle();
        main.reset();
        dm.reset();
        clearRegistry();
        settle();
        ts.reset();
        U_Public::setProgramFolder(QString());
        resetSession();
    }

    // The shop, written on the server before the client starts.
    virtual void seed() {}
    // What the client's main registers after the shell's own, before it makes the main window (the
    // module under test and whatever else its forms open).
    virtual void registerForms() {}
    // Whether the reminders window comes up a second after the start ("系统启动时显示该窗口").
    virtual bool remindersAtStart() const { return false; }
    // The operator who logs in at start-up, and the password.
    virtual QPair<QString, QString> startUser() const { return {QStringLiteral("admin"), QString()}; }

    // The shift handover: the operator logs in again, and the rights and warehouses are read afresh.
    void handOverTo(const QString& user, const QString& password = QStringLiteral("1"))
    {
        ModalScript script;
        script.then(login(user, password));
        U_Public::U_Login(1);
        ASSERT_EQ(script.remaining(), 0);
        ASSERT_EQ(U_Public::U_Name, user);
    }
    static ModalScript::Step login(const QString& user, const QString& password)
    {
        return [=](QWidget* w) {
            auto* dlg = qobject_cast<TF_Login*>(w);
            if (!dlg) return false;
            dlg->AdvComboBox1->setEditText(user);
            dlg->AdvEdit1->setText(password);
            ModalScript::click(dlg->AdvShapeButton1);
            // a refused login leaves the dialog open: closed after a while, the caller's check fails
            QTimer::singleShot(5000, dlg, &QDialog::reject);
            return true;
        };
    }

    // A back-office operator of the branch 总店 with the password "1"; `columns` gives further
    // columns of Users their texts (the rights strings U_Purchase, U_Sale, ..., U_Qt).
    void addOperator(const QString& id, const QString& name, const QList<QPair<QString, QString>>& columns = {})
    {
        QString names = QStringLiteral("id, U_Name, U_Pass, U_Ht, Chain_ID, Chain_Name");
        QString values = QStringLiteral("'%1', '%2', '%3', 1, '01', '总店'").arg(id, name, tp::PasswordHash::make(QStringLiteral("1"), 1));
        for (const auto& [column, text] : columns) {
            names += QStringLiteral(", ") + column;
            values += QStringLiteral(", '") + text + u'\'';
        }
        ts->exec(QStringLiteral("insert into Users (%1) values (%2)").arg(names, values));
    }
    // An operator as addOperator makes, holding every item of the eight back-office groups but what
    // `rights` (column, string) replaces, and working in the warehouses given.
    void addClerk(const QString& id, const QString& name, const QList<QPair<QString, QString>>& rights, const QStringList& warehouses)
    {
        QList<QPair<QString, QString>> columns;
        for (const char* c : {"U_Setup", "U_Purchase", "U_Sale", "U_Kc", "U_Money", "U_Other", "U_Member", "U_Wx"}) {
            const QString column = QString::fromLatin1(c);
            QString text = refusing({});
            for (const auto& [k, v] : rights)
                if (k == column) text = v;
            columns.append({column, text});
        }
        addOperator(id, name, columns);
        for (const QString& w : warehouses) ts->exec(QStringLiteral("insert into U_Ware (U_Name, w_name) values ('%1', '%2')").arg(name, w));
    }
    // An operator as addOperator makes, holding exactly `items` of the back-office groups: every
    // group's string written in full, every other item refused.
    void addOperatorHolding(const QString& id, const QString& name, const QList<tp::Rights::Item>& items)
    {
        QList<QPair<QString, QString>> columns;
        for (const tp::Rights::Group& g : tp::Rights::groups(tp::Rights::Family::BackOffice)) {
            QString text = tp::Rights::none(g);
            for (const tp::Rights::Item& i : items)
                if (i.group == g.qxEntry && i.item >= 1 && i.item <= text.size()) text[i.item - 1] = u'1';
            columns.append({QString(g.column), text});
        }
        addOperator(id, name, columns);
    }
    // A rights string (one Users rights column) granting every item but the items given (1-based).
    static QString refusing(std::initializer_list<int> items)
    {
        QString rights(65, u'1');
        for (int n : items) rights[n - 1] = u'0';
        return rights;
    }
    // The operator fields of a header posted while seeding: the operator named, of the branch and
    // with the operator id given (admin: 01 of 总店).
    static tp::doc::Operator poster(const QString& name = QStringLiteral("admin"), const QString& chainId = QStringLiteral("01"),
                                    const QString& id = QStringLiteral("01"))
    {
        return {name, chainId, id};
    }

    // The first cell of a query on the server; null without rows.
    QVariant one(const QString& sql)
    {
        const tp::DataPacket p = ts->query(sql);
        return p.rowCount() ? p.cell(0, 0) : QVariant();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Closes every shown window but the main window (menus stay), then settles: a walk over the
    // forms starts each one with nothing of the last left open.
    void closeOtherWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible() && !w->inherits("QMenu")) w->close();
        settle();
    }

    // The folder the program runs from, when not the test's own (the build's bin folder holds the
    // print templates); a fixture sets it in its constructor.
    QString programFolder;
    std::unique_ptr<testkit::TestServer> ts;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TForm1> main;
    tp::MessageRecorder boxes;

private:
    // The program's start-up: the data module, the main window, its start-up sequence with the
    // operator logging in, then the window shown.
    void startAs(const QString& user, const QString& password)
    {
        dm = std::make_unique<TDM>();
        main = std::make_unique<TForm1>();
        ModalScript script;
        script.then(login(user, password));
        main->FormCreate();
        ASSERT_EQ(script.remaining(), 0) << "no login dialog";
        ASSERT_FALSE(U_Public::ProgramEnding());
        ASSERT_EQ(U_Public::U_Name, user);
        main->show();
    }
};

// The form tests' fixture, parameterised by the engine.
using StartupFixture = StartupFixtureOf<std::string>;

} // namespace shelltest

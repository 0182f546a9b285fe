#pragma once
// Shared by the finance form tests: the client started for real against a server in the test
// process (per engine): the finance forms registered, the main window made, its start-up run and
// an operator logged in on the login dialog, so the session is what the program leaves in it.
// The shop: handlers 李四 and 王五 (赵六 disabled), accounts 现金 (opening 1000) and 银行 (500),
// expense names 房租 and 水电, the income name 返利.
#include "client_shell/F_Login.h"
#include "client_shell/F_Main.h"
#include "client_shell/F_Splash.h"
#include "client_shell/Frames.h"
#include "client_shell/TDM.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/test_shell_support.h"
#include "finance/Module.h"
#include "protocol/PasswordHash.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <memory>

namespace fintest {

using shelltest::ModalScript;

inline QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

inline QStringList labels(const QWidget* w)
{
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>()) out << l->text();
    return out;
}

// A key typed into the widget from the event loop (so a dialog it opens runs outside the step).
inline void keyLater(QWidget* w, int key)
{
    QTimer::singleShot(0, w, [w, key] { QTest::keyClick(w, Qt::Key(key)); });
}

class FinanceTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        shelltest::resetSession();
        shelltest::clearRegistry();
        TF_Welcome::SplashDelayMs = 0;
        TF_Welcome::ServerWaitMs = 0;
        ts = std::make_unique<testkit::TestServer>(GetParam());
        tp::IniFile ini = U_Public::SysSetupIni();
        ini.WriteString("user", "server_name", "127.0.0.1");
        ini.WriteString("user", "server_port", QString::number(ts->port()));
        ini.WriteString("user", "server_password", ts->settings().password);
        ts->exec("insert into Fy_Sr (mc, bz, zt) values ('房租', '', '费用'), ('水电', '', '费用'), ('返利', '', '收入')");
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '李四', 0), "
                 "('Y2', '王五', 0), ('Y3', '赵六', 1)");
        // the server keeps dqje in step with the opening balance
        ts->exec("update Settlement set S_Money=1000 where Settlement='现金'");
        ts->exec("insert into Settlement (Settlement, S_Money) values ('银行', 500)");
        registerFinanceForms();
    }
    void TearDown() override
    {
        main.reset();
        dm.reset();
        shelltest::clearRegistry();
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        shelltest::resetSession();
    }
    // The program's start-up with the operator logging in.
    void startAs(const QString& user = QStringLiteral("admin"), const QString& password = QString())
    {
        dm = std::make_unique<TDM>();
        main = std::make_unique<TForm1>();
        ModalScript script;
        script.then(login(user, password));
        main->FormCreate();
        ASSERT_EQ(script.remaining(), 0);
        ASSERT_EQ(U_Public::U_Name, user);
        main->show(); // as the program shows its window after the start-up
    }
    // The shift handover: the operator logs in again (the rights are read afresh).
    void handOverTo(const QString& user, const QString& password = QString())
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
            return true;
        };
    }
    // A back-office operator of 总店 with password "1" and the money rights string given.
    void addOperator(const QString& name, const QString& moneyRights)
    {
        ts->exec("insert into Users (id, U_Name, U_Pass, U_Ht, Chain_ID, Chain_Name, U_Money) values ('09', '" + name + "', '" +
                 tp::PasswordHash::make("1", 1) + "', 1, '01', '总店', '" + moneyRights + "')");
    }
    // A tile of the finance frame, clicked as the user does.
    QAbstractButton* tile(const char* name) const { return main->F_Money1->findChild<QAbstractButton*>(QString::fromLatin1(name)); }

    tp::DataPacket q(const QString& sql) { return ts->query(sql); }
    QVariant one(const QString& sql)
    {
        const tp::DataPacket p = ts->query(sql);
        return p.rowCount() ? p.cell(0, 0) : QVariant();
    }
    tp::Currency balance(const QString& account)
    {
        return one("select dqje from Settlement where Settlement='" + account + "'").value<tp::Currency>();
    }

    std::unique_ptr<testkit::TestServer> ts;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TForm1> main;
    tp::MessageRecorder boxes;
};

} // namespace fintest

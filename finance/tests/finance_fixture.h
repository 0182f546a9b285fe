#pragma once
// Shared by the finance form tests: the client started for real against a server in the test
// process (per engine), as the shared start-up fixture starts it with admin logging in and the
// finance forms registered, so the session is what the program leaves in it.
// The shop: handlers 李四 and 王五 (赵六 disabled), accounts 现金 (opening 1000) and 银行 (500),
// expense names 房租 and 水电, the income name 返利.
#include "client_shell/F_Main.h"
#include "client_shell/Frames.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/startup_fixture.h"
#include "finance/Module.h"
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

class FinanceTest : public shelltest::StartupFixture {
protected:
    void seed() override
    {
        ts->exec("insert into Fy_Sr (mc, bz, zt) values ('房租', '', '费用'), ('水电', '', '费用'), ('返利', '', '收入')");
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '李四', 0), "
                 "('Y2', '王五', 0), ('Y3', '赵六', 1)");
        // the server keeps dqje in step with the opening balance
        ts->exec("update Settlement set S_Money=1000 where Settlement='现金'");
        ts->exec("insert into Settlement (Settlement, S_Money) values ('银行', 500)");
    }
    void registerForms() override { registerFinanceForms(); }

    // A tile of the finance frame, clicked as the user does.
    QAbstractButton* tile(const char* name) const { return main->F_Money1->findChild<QAbstractButton*>(QString::fromLatin1(name)); }

    tp::DataPacket q(const QString& sql) { return ts->query(sql); }
    tp::Currency balance(const QString& account)
    {
        return one("select dqje from Settlement where Settlement='" + account + "'").value<tp::Currency>();
    }
};

} // namespace fintest

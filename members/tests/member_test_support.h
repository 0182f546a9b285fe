#pragma once
// Shared by the member form tests: a server in the test process per engine, the client started as
// the program starts (TDM, the main window, its start-up sequence with admin logging in on the
// login dialog) with the members module registered, and the forms opened from the member frame.
#include "Module.h"

#include "client_shell/DockForm.h"

#include "client_shell/F_Login.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/F_Set_BarCode.h"
#include "client_shell/U_SMS.h"
#include "client_shell/Frames.h"
#include "client_shell/F_Splash.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/startup_fixture.h"
#include "server_access/MsgService.h"
#include "support/TestServer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace membertest {

using shelltest::ModalScript;
using shelltest::shownCells;
using shelltest::shownFooters;
using shelltest::shownRows;

class MemberFormTest : public shelltest::StartupFixture {
protected:
    void SetUp() override
    {
        shelltest::StartupFixture::SetUp();
        form = main.get();
    }
    void registerForms() override { registerMembersForms(); }

    // The shop: member types 普通会员 and 金卡会员, the account 银行 beside 现金.
    void seed() override
    {
        ts->exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values "
                 "('普通会员', 1, 10, 0, 0, '无'), ('金卡会员', 0.9, 5, 1000, 5000, '升级区间为：1000.00元至5000.00元')");
        ts->exec("insert into Settlement (Settlement) values ('银行')");
    }

    // Clicks a tile or link of the member frame.
    void clickFrame(const char* control)
    {
        auto* b = form->F_hygl1->findChild<QAbstractButton*>(QString::fromLatin1(control));
        ASSERT_TRUE(b) << control;
        ASSERT_TRUE(b->isEnabled()) << control;
        b->click();
    }
    // The docked form of that name, once opened.
    template <class F>
    F* docked(const char* name)
    {
        return qobject_cast<F*>(U_Public::FindFormWidget(QString::fromLatin1(name)));
    }

    tp::DataPacket q(const QString& sql) { return ts->query(sql); }
    QString text(const QString& sql)
    {
        const tp::DataPacket p = ts->query(sql);
        return p.rowCount() ? p.cell(0, 0).toString() : QString();
    }
    // A member's stored password hash, which the generic query never shows.
    QString storedPass(const QString& mid)
    {
        const tp::DataPacket p = ts->queryDirect(QStringLiteral("select M_Pass from Member where M_ID='%1'").arg(mid));
        return p.rowCount() ? p.cell(0, 0).toString() : QString();
    }
    double num(const QString& sql)
    {
        const tp::DataPacket p = ts->query(sql);
        if (!p.rowCount()) return -1;
        const QVariant v = p.cell(0, 0);
        return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
    }

    TForm1* form = nullptr; // the main window
};

// Types into a box as the operator does (the old text replaced).
inline void type(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    // key events carry ASCII only; other letters arrive as an input method would put them
    if (ascii) QTest::keyClicks(e, text);
    else e->insert(text);
}

// A step that closes the no-permission notice.
inline ModalScript::Step noPermission(bool* seen)
{
    return [seen](QWidget* w) {
        auto* p = qobject_cast<TF_Popedom*>(w);
        if (p) {
            *seen = true;
            ModalScript::click(p->Button1);
        }
        return p != nullptr;
    };
}

} // namespace membertest

#pragma once
// What the terminal's tests share: a program folder of their own with its settings, a local file in
// it, and a connection of U_Public to a server in the test process with the operator logged in.
#include "LocalDb.h"
#include "U_Pos_Login.h"
#include "U_Pos_Sale.h"
#include "U_Pos.h"
#include "protocol/IniFile.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace postest {

class ProgramFolder {
public:
    ProgramFolder()
    {
        U_Public::setProgramFolder(dir.path());
        qputenv("TP_SETTINGS_DIR", dir.path().toUtf8());
    }
    ~ProgramFolder()
    {
        pos::workingDb().close();
        U_Public::setProgramFolder(QString());
        qunsetenv("TP_SETTINGS_DIR");
    }
    tp::IniFile sysSetup() const { return tp::IniFile(U_Public::SettingsPath(QStringLiteral("SysSetup.ini"))); }
    QTemporaryDir dir;
};

// Connects U_Public to the server and logs "admin" in, as the wizard does.
inline void connectTerminal(testkit::TestServer& ts, const ProgramFolder& folder)
{
    folder.sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_password"), ts.settings().password);
    ASSERT_TRUE(U_Public::Load_Server(QStringLiteral("127.0.0.1"), QString::number(ts.port())));
    U_Public::Client_Database = ts.account();
    QString msg;
    tp::OleVariant v0;
    ASSERT_EQ(U_Public::_Server->Yz_use(ts.account(), QStringLiteral("admin"), QString(), msg, v0), 0) << msg.toStdString();
    ASSERT_EQ(U_Public::_Server->czydl(ts.account(), msg, QStringLiteral("admin"), U_Public::sGUID, 51), 0) << msg.toStdString();
}

inline void openLocal()
{
    QString result;
    ASSERT_TRUE(pos::Conn_ClientADO(result)) << result.toStdString();
}

} // namespace postest

#include "F_Form1.h"
#include "F_dl_zt.h"
#include "protocol/PasswordHash.h"
#include "server_access/MsgService.h"
#include "client_shell/U_Public_Session.h"
#include <QApplication>
#include <QTimer>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>

namespace postest {

// Runs fn on the next modal widget of type T once it shows (the caller then runs the code that
// opens it). The widget is left to fn to close.
template <class T>
void whenModal(std::function<void(T*)> fn)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}

// The terminal's real start-up on form: FormCreate shows the wizard, which drive fills in and
// confirms as a cashier would. True when the wizard ended with OK.
inline bool startUp(pos::TForm1& form, const std::function<void(pos::TF_dl_zt&)>& drive)
{
    const auto keep = pos::TForm1::runWizard;
    pos::TForm1::runWizard = [&](pos::TF_dl_zt& w) {
        drive(w);
        return w.result();
    };
    const bool ok = form.FormCreate();
    pos::TForm1::runWizard = keep;
    return ok;
}

// The wizard's log-in page: operator and password, then F4. From the refresh page it goes on first.
inline void logIn(pos::TF_dl_zt& w, const QString& name, const QString& pass)
{
    if (w.page() == pos::TF_dl_zt::PageRefresh) QTest::keyClick(&w, Qt::Key_F4);
    w.ComboBox_czy->setCurrentText(name);
    w.Edit_pass->setText(pass);
    QTest::keyClick(&w, Qt::Key_F4);
}

// Off-line: F6, a server name when the box is empty (the page asks for one), F4, then the log-in.
inline std::function<void(pos::TF_dl_zt&)> offlineStart(const QString& name, const QString& pass)
{
    return [=](pos::TF_dl_zt& w) {
        QTest::keyClick(&w, Qt::Key_F6);
        if (w.Edit_server->text().trimmed().isEmpty()) w.Edit_server->setText(QStringLiteral("127.0.0.1"));
        QTest::keyClick(&w, Qt::Key_F4);
        logIn(w, name, pass);
    };
}

// On-line to the server at 127.0.0.1:port, then the log-in.
inline std::function<void(pos::TF_dl_zt&)> onlineStart(quint16 port, const QString& name, const QString& pass)
{
    return [=](pos::TF_dl_zt& w) {
        w.Edit_server->setText(QStringLiteral("127.0.0.1"));
        w.Edit_port->setText(QString::number(port));
        QTest::keyClick(&w, Qt::Key_F4);
        logIn(w, name, pass);
    };
}

// A terminal off-line on a seeded local file: warehouse "总仓", cashier "张三" (password "pw"),
// goods A1 (stock goods, 5 in stock, retail 100, member 90), N1 (non-stock), S1 (serial goods with
// units 35800001 and 99800001), a member M1 of type "金卡" (rate 0.9); 张三 logged in through the
// start-up wizard.
struct OfflineTerminal {
    ProgramFolder folder;
    std::unique_ptr<pos::TForm1> form;

    OfflineTerminal()
    {
        tp::MessageRecorder rec;
        folder.sysSetup().WriteInteger("user", "SoftVer", 2);
        openLocal();
        const pos::LocalDb& db = pos::workingDb();
        db.exec("insert into WareBasic (W_Name) values ('总仓')");
        db.exec("insert into Users (id, U_Name, U_Pass, U_Qt, U_POS, Chain_ID, Chain_Name, yhje) values ('02', '张三', ?, 1, '111111111', 'C1', '一店', 50)",
                {tp::PasswordHash::make("pw", 1000)});
        db.exec("insert into U_Ware (U_Name, w_name) values ('张三', '总仓')");
        db.exec("insert into Sys_Setup (POSws, POSws_zt, xjyh) values (2, 0, '')");
        db.exec("insert into Member_JF (jf_zt, jf_je, jf_jf, jfxf) values (0, 10, 1, 100)");
        db.exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Chain_Name) values ('P1', '李四', '一店')");
        db.exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, P_MinimumPrice, Kc_SP, P_Tm) values "
                "('A1', '手机壳', '个', 100, 90, 60, 0, '6900001'), ('N1', '贴膜服务', '次', 20, 18, 0, 1, ''), "
                "('S1', '手机', '台', 1999, 1899, 1500, 0, ''), ('G1', '赠品耳机', '个', 30, 30, 0, 0, '')");
        db.exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('A1', '总仓', 5, 40), ('S1', '总仓', 2, 1200), ('G1', '总仓', 9, 5)");
        db.exec("insert into StockChange (id, zt, P_ID, dj, sl, T_SL, ch, ys, pz, W_Name) values "
                "('RK1', 1, 'S1', 1200, 1, 1, '35800001', '黑', '8G', '总仓'), ('RK1', 1, 'S1', 1200, 1, 1, '99800001', '白', '16G', '总仓')");
        db.exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx) values ('金卡', 0.9, 10, 0, 1000), ('白金', 0.8, 10, 1000, 5000)");
        db.exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_Tel, M_State, zdsj) values "
                "('M1', '王五', '金卡', 1000, 300, 900, '13800000001', 0, 1)");
        form = std::make_unique<pos::TForm1>();
        EXPECT_TRUE(startUp(*form, offlineStart(QStringLiteral("张三"), QStringLiteral("pw"))));
        form->show();
        EXPECT_EQ(rec.count(), 0) << rec.texts().join("|").toStdString();
    }
    ~OfflineTerminal() { form.reset(); }

    void scan(const QString& text)
    {
        form->Edit_sm->setFocus();
        form->Edit_sm->setText(text);
        QTest::keyClick(form->Edit_sm, Qt::Key_Return);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(form->Edit_sm, Qt::Key(k), m); }
    QStringList column(const char* field)
    {
        QStringList out;
        tp::ClientDataSet& ls = form->CDS_Ls;
        const int keep = ls.RecNo();
        for (ls.First(); !ls.Eof(); ls.Next()) out << ls.FieldByName(QString::fromLatin1(field)).AsString();
        if (keep > 0) ls.setRecNo(keep);
        return out;
    }
};

// A terminal on-line against the server in the test process (per engine): warehouse "总仓", the
// non-stock goods N1 at 20 (member 18), "admin" logged in through the start-up wizard.
class OnlineTerminal : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        folder.sysSetup().WriteInteger(QStringLiteral("user"), QStringLiteral("SoftVer"), 2);
        folder.sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_password"), ts->settings().password);
        pos::serverStartWaitMs = 0;
        ts->exec("insert into WareBasic (W_Name) values ('总仓')");
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '总仓')");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP) values ('N1', '贴膜服务', '次', 20, 18, 1)");
        seed();
        form = std::make_unique<pos::TForm1>();
        tp::MessageRecorder rec;
        ASSERT_TRUE(startUp(*form, onlineStart(ts->port(), QStringLiteral("admin"), QString()))) << rec.texts().join("|").toStdString();
        form->show();
    }
    // The shop's data beyond the fixture's, written before the terminal starts.
    virtual void seed() {}
    void TearDown() override
    {
        form.reset();
        pos::Net_zt = pos::Online;
    }
    void scan(const QString& s)
    {
        form->Edit_sm->setText(s);
        QTest::keyClick(form->Edit_sm, Qt::Key_Return);
    }
    ProgramFolder folder;
    std::unique_ptr<testkit::TestServer> ts;
    std::unique_ptr<pos::TForm1> form;
};

} // namespace postest

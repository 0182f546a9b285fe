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

// A terminal off-line on a seeded local file: warehouse "总仓", cashier "张三" (password "pw"),
// goods A1 (stock goods, 5 in stock, retail 100, member 90), N1 (non-stock), S1 (serial goods with
// units 35800001 and 99800001), a member M1 of type "金卡" (rate 0.9).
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
        pos::Net_zt = pos::Offline;
        U_Public::U_Name = "张三";
        U_Public::Fkc = false;
        pos::SelectMH = false;
        form = std::make_unique<pos::TForm1>();
        pos::DM().CDS_Czy.Close();
        pos::Load_Czy(nullptr);
        pos::locateOperator("张三");
        pos::Set_Czy_Qx();
        pos::Get_Ware(form->AdvComboBox_ck);
        pos::Load_Sys(form.get());
        form->memberQuery = pos::memberQueryText();
        form->AdvComboBox_ck->setCurrentIndex(0);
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
// non-stock goods N1 at 20 (member 18), "admin" logged in.
class OnlineTerminal : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        connectTerminal(*ts, folder);
        ts->exec("insert into WareBasic (W_Name) values ('总仓')");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP) values ('N1', '贴膜服务', '次', 20, 18, 1)");
        pos::Net_zt = pos::Online;
        U_Public::U_Name = "admin";
        U_Public::Uses_ID = "01";
        form = std::make_unique<pos::TForm1>();
        form->AdvComboBox_ck->addItem(QStringLiteral("总仓"));
        form->memberQuery = pos::memberQueryText();
        form->show();
    }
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

/*
 * Fills the till's lists and globals around log-in and checks passwords, asking the server or the
 * local copy depending on the network state. Operators and account sets stay in the datasets of
 * DM(), whose current record these functions move and read, so the cursor is shared state.
 * Set_Czy_Qx works from U_Public::U_Name and sets the operator id and branch, Load_Sys reads the
 * switches, and Load_Ygxx depends on both, so it belongs after them. For a transfer,
 * Open_Server_Data goes through address, connection and account set in that order and stops at the
 * first that fails.
 */
#include "U_Pos_Login.h"
#include "F_Form1.h"
#include "F_xp.h"
#include "U_PrintSet.h"
#include "U_Pos.h"
#include "U_Pos_Sale.h"
#include "U_Update_Client.h"
#include "LocalDb.h"
#include "client_shell/F_Account.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_SMS.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/Exception.h"
#include "protocol/IniFile.h"
#include "protocol/Wire.h"
#include "protocol/PasswordHash.h"
#include "protocol/Rights.h"
#include "protocol/StatementsLogin.h"
#include "server_access/ServerCall.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

namespace pos {

int serverStartWaitMs = 1500;

PosData& DM()
{
    // Built at the first call and kept until the program ends, so each caller works on the same
    // datasets and the same cursors.
    static PosData dm;
    return dm;
}


// Walks the dataset from first to last and leaves the cursor behind the last row, so a caller that
// needs a current record must position it again. A closed dataset or a missing field gives an
// empty list, which fill then shows as an empty box.
static QStringList column(tp::ClientDataSet& ds, const QString& field)
{
    QStringList out;
    if (!ds.Active() || ds.FindField(field).isValid() == false) return out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.append(ds.FieldByName(field).AsString());
    return out;
}

// A null box is accepted, so the loaders can be called for their dataset alone.
static void fill(QComboBox* box, const QStringList& items)
{
    if (!box) return;
    box->clear();
    box->addItems(items);
}

// When the query fails the box keeps its old entries, because fill is reached only after a
// successful read.
bool Load_Czy(QComboBox* box)
{
    tp::ClientDataSet& czy = DM().CDS_Czy;
    // the names and branches: before log-in the server answers no more
    if (!Select_SQL(tp::Statements::login::text(tp::Statements::login::tillOperators()), czy)) return false;
    fill(box, column(czy, QStringLiteral("U_Name")));
    // column() has run the cursor to the end; without this step a reader of CDS_Czy would find no
    // current record.
    czy.First();
    return true;
}

// On success the cursor stays on the operator's row, so the caller can read his fields from
// CDS_Czy directly. After a miss it stands behind the last row.
bool locateOperator(const QString& name)
{
    tp::ClientDataSet& czy = DM().CDS_Czy;
    if (!czy.Active()) return false;
    for (czy.First(); !czy.Eof(); czy.Next())
        if (czy.FieldByName(QStringLiteral("U_Name")).AsString() == name) return true;
    return false;
}

// U_Public::U_Name must be set before the call. The id stored in Uses_ID also becomes part of the
// local bill numbers built by GetXSid, and Chain_Name is the branch filter of Load_Ygxx.
void Set_Czy_Qx()
{
    // the operator's own row, read once he has logged in (the log-in list carries no rights);
    // off-line from the local copy
    tp::ClientDataSet czy;
    // The name is quoted because it is placed in the SQL text itself. A failed query and an empty
    // result both leave row false and are treated alike below.
    const bool row = Select_SQL(QStringLiteral("select * from Users where U_Name=%1").arg(U_Public::QuotedStr(U_Public::U_Name)), czy) && !czy.IsEmpty();
    if (row) czy.First();
    // Gives empty text when there is no row or the column is absent, so the assignments below need
    // no checks of their own.
    auto f = [&](const char* n) { return row && czy.FindField(QString::fromLatin1(n)).isValid() ? czy.FieldByName(QString::fromLatin1(n)).AsString() : QString(); };
    // The rights, id and limit of this name are fixed here and do not depend on a row. The branch
    // is still taken from the row further down and is empty when none was read.
    if (U_Public::U_Name == QLatin1String("admin")) {
        Posqx = QString(62, u'1');
        U_Public::Uses_ID = QStringLiteral("01");
        u_mryg.clear();
        u_yhje = tp::Currency::fromInt(1000000);
    } else {
        // no row read holds no right (an empty string would grant every item)
        Posqx = row ? f("U_POS") : tp::Rights::none(tp::Rights::groups(tp::Rights::Family::Terminal).first());
        U_Public::Uses_ID = f("id");
        u_mryg = f("mryg");
        // Without a row or a yhje column the limit is zero, not unlimited.
        u_yhje = row && czy.FindField(QStringLiteral("yhje")).isValid() ? czy.FieldByName(QStringLiteral("yhje")).AsCurrency().rounded(4) : tp::Currency();
    }
    U_Public::Chain_ID = f("Chain_ID");
    U_Public::Chain_Name = f("Chain_Name");
}

bool Get_Ware(QComboBox* box)
{
    tp::ClientDataSet ds;
    if (!Select_SQL(QStringLiteral("select w_name from U_Ware where U_Name=%1 order by w_name").arg(U_Public::QuotedStr(U_Public::U_Name)), ds))
        return false;
    fill(box, column(ds, QStringLiteral("w_name")));
    return true;
}

// Setup_ygxx is set by Load_Sys and Chain_Name by Set_Czy_Qx; called before them, the list would
// be filtered by whatever values those globals held earlier.
bool Load_Ygxx(QComboBox* box)
{
    tp::BusyCursor busy;
    QString sql = QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_Stop=0");
    if (U_Public::Setup_ygxx) sql += QStringLiteral(" and Chain_Name=%1").arg(U_Public::QuotedStr(U_Public::Chain_Name));
    tp::ClientDataSet ds;
    if (!Select_SQL(sql + QStringLiteral(" order by Personnel_id"), ds)) return false;
    fill(box, column(ds, QStringLiteral("Personnel_Name")));
    return true;
}

// A null form is allowed: the globals are still loaded and the steps that touch the window are
// skipped.
void Load_Sys(TForm1* form)
{
    tp::IniFile ini = U_Public::SysSetupIni();
    if (form) {
        form->memberQuery = memberQueryText();
        const int ck = ini.ReadInteger(QStringLiteral("Form1"), QStringLiteral("AdvComboBox_ck"), -1);
        // The file holds a position, not a name, so the box must be filled before this runs. With
        // three warehouses 0 to 2 are accepted; 3, or the default -1, leaves the selection as it
        // is.
        if (ck >= 0 && ck < form->AdvComboBox_ck->count()) form->AdvComboBox_ck->setCurrentIndex(ck);
        openDisplayFromSettings();
        if (softVer() < 2) form->setStatusPane(TForm1::PaneHint, QString());
    }
    ClearJbr = ini.ReadBool(QStringLiteral("F_xp"), QStringLiteral("CheckBox_ClearJbr"), false);
    Jbrjz = ini.ReadBool(QStringLiteral("F_xp"), QStringLiteral("CheckBox_Jbrjz"), false);
    U_PrintSet::DefaultPrintSet();

    tp::ClientDataSet ds;
    // If the query fails or the table is empty, the globals set in this block keep their previous
    // values; the defaults below apply to single missing columns.
    if (Select_SQL(QStringLiteral("select * from Sys_Setup"), ds) && !ds.IsEmpty()) {
        ds.First();
        auto has = [&](const char* n) { return ds.FindField(QString::fromLatin1(n)).isValid(); };
        auto b = [&](const char* n, bool d) { return has(n) ? ds.FieldByName(QString::fromLatin1(n)).AsBoolean() : d; };
        auto i = [&](const char* n, int d) { return has(n) ? ds.FieldByName(QString::fromLatin1(n)).AsInteger() : d; };
        auto s = [&](const char* n) { return has(n) ? ds.FieldByName(QString::fromLatin1(n)).AsString() : QString(); };
        POSws = i("POSws", 2);
        POSws_zt = b("POSws_zt", false);
        xjyh = s("xjyh");
        // The cash label must not be blank, so a missing or empty column falls back to the
        // standard word.
        if (xjyh.trimmed().isEmpty()) xjyh = QStringLiteral("现金");
        U_Public::P_MinimumPrice_TS = b("P_MinimumPrice_TS", false);
        SelectMH = b("SelectMH", false);
        U_Public::Fkc = b("Fkc", false);
        U_Public::Setup_ygxx = b("Setup_ygxx", false);
        // The card reader settings are copied into Sys_SetupIni(), which is a different call from
        // the SysSetupIni() read at the top.
        tp::IniFile card = U_Public::Sys_SetupIni();
        const bool ic = b("IC", false);
        card.WriteBool(QStringLiteral("IC"), QStringLiteral("ICzt"), ic);
        card.WriteInteger(QStringLiteral("IC"), QStringLiteral("IClx"), i("IC_LX", 0));
        card.WriteInteger(QStringLiteral("IC"), QStringLiteral("ICdk"), i("IC_DK", 0));
        card.WriteString(QStringLiteral("IC"), QStringLiteral("ICPWD"), s("IC_MM"));
        if (form && ic) form->setMemberTitle(QStringLiteral("会员信息(按F12读卡)"));
    }
    tp::ClientDataSet jf;
    if (Select_SQL(QStringLiteral("select jfxf from Member_JF"), jf) && !jf.IsEmpty()) {
        jf.First();
        // Points per unit of money paid with points; SaveXS_Client uses it to work out how many
        // points a sale consumes. It keeps its old value when no row is read.
        xfjf = jf.FieldByName(QStringLiteral("jfxf")).AsInteger();
    }
    DLsj = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (form) {
        form->setStatusPane(TForm1::PaneOperator, QStringLiteral("操作员：") + U_Public::U_Name);
        form->setStatusPane(TForm1::PaneNetwork, Net_zt == Offline ? QStringLiteral("网络状态：断网") : QStringLiteral("网络状态：联网"));
        form->setStatusPane(TForm1::PaneBranch, QStringLiteral("分店名称：") + U_Public::Chain_Name);
    }
}

// The result tells OK from cancel, not whether something was typed: an empty entry confirmed with
// OK returns true and goes on to the server check.
std::function<bool(const QString& name, QString& password)> askServerPassword = [](const QString& name, QString& password) {
    bool ok = false;
    password = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("系统提示"),
                                     QStringLiteral("请输入操作员[") + name + QStringLiteral("]的密码："), QLineEdit::Password, QString(), &ok);
    return ok;
};

// Steps run in a fixed order: prompt, connection test, password check if asked for, then the
// log-in itself. Each refusal leaves its reason in message; a failed connection test is thrown and
// turned into text by the handler below.
bool serverLogin(QString& message, bool provePassword)
{
    message.clear();
    bool ok = false;
    QString password;
    // the server logs an operator in only after it has checked the password on this client
    if (provePassword && !askServerPassword(U_Public::U_Name, password)) {
        message = QStringLiteral("没有输入操作员密码，不能登录服务器！");
        return false;
    }
    try {
        // Taken after the prompt, so the lock is not held while the cashier types. It spans both
        // server calls because iRet and Result_Str are shared and must still belong to this
        // exchange when they are read.
        QMutexLocker lock(&U_Public::ServerLock());
        if (!U_Public::Test_Net()) throw tp::Exception(QStringLiteral("连接服务器失败！"));
        if (provePassword) {
            tp::OleVariant v0;
            U_Public::iRet = U_Public::Send(*U_Public::_Server, &TServerMethods1Client::Yz_use, U_Public::U_Name, password, v0);
            if (U_Public::iRet != 0) {
                message = U_Public::ServerPrefix + U_Public::Result_Str;
                return false;
            }
        }
        U_Public::iRet = U_Public::Send(*U_Public::_Server, &TServerMethods1Client::czydl, U_Public::U_Name, U_Public::sGUID, 51);
        // 0 is a plain success and 5 a success with a notice, so a filled message does not mean
        // failure. For 2 the installation decides: softVer() 1 gives true with no message,
        // softVer() 2 gives false with the server's text.
        switch (U_Public::iRet) {
        case 0: ok = true; break;
        case 5: ok = true; message = U_Public::ServerPrefix + U_Public::Result_Str; break;
        case 2:
            // a second log-in of the name: the hosted and single-machine installations accept it
            if (softVer() < 2) ok = true;
            else message = U_Public::ServerPrefix + U_Public::Result_Str;
            break;
        default: message = U_Public::ServerPrefix + U_Public::Result_Str;
        }
    } catch (const tp::Exception& e) {
        message = kLocalPrefix + e.message();
    }
    return ok;
}

bool Czy_dl()
{
    if (Net_zt == Offline) return true;
    tp::BusyCursor busy;
    QString message;
    const bool ok = serverLogin(message, false);
    // logged in: the operators' hashes for a later off-line log-in
    if (ok) Store_CzyPass();
    // The wait cursor goes before the message box opens, or it would stay up while the user has to
    // answer.
    busy.restore();
    if (!message.isEmpty()) tp::Msg::Info(message);
    return ok;
}

// If the settings cannot be loaded there is no log-in attempt and the label keeps its text.
void SMS_dl(TForm1* form)
{
    // the shared settings (of the row's switches the terminal sends only the member purchase SMS)
    if (!U_Public::Load_SMS_Settings()) return;
    tp::BusyCursor busy;
    const QString status = U_Public::SmsLogin(U_Public::SMS_Name, U_Public::SMS_Pass, U_Public::Net_Str);
    if (form) form->Label_SMS->setText(status);
}

// Off-line checks of operators and members both end here, so a change to the accepted format
// affects the two alike.
bool matchesStoredHash(const QString& typed, const QString& stored)
{
    return tp::PasswordHash::isHash(stored) && tp::PasswordHash::verify(typed, stored);
}

// localVerifier counts only off-line; in each other network state it is ignored and the server is
// asked.
bool memberHasPassword(const QString& mid, const QString& localVerifier)
{
    if (Net_zt == Offline) return !localVerifier.isEmpty();
    return U_Public::MemberHasPassword(mid);
}

bool verifyMemberPassword(const QString& mid, const QString& localVerifier, const QString& typed)
{
    if (Net_zt != Offline) {
        int status = 0;
        QString local, message;
        if (U_Public::ServerCallQuiet(status, local, message, &TServerMethods1Client::Yz_hymm, mid, typed)) return true;
        // A filled local text means the failure was reported on this side and takes precedence;
        // otherwise the server's own message is shown.
        tp::Msg::Info(local.isEmpty() ? message : kLocalPrefix + local);
        return false;
    }
    if (matchesStoredHash(typed, localVerifier)) return true;
    tp::Msg::Info(QStringLiteral("密码不正确，请重新输入！"));
    return false;
}

bool verifyOperatorPassword(const QString& name, const QString& typed)
{
    if (Net_zt != Offline) {
        tp::OleVariant v0;
        return U_Public::ServerCall(&TServerMethods1Client::Yz_use, name, typed, v0);
    }
    QString stored;
    // A local database that cannot be read counts as a refusal, with its error shown in place of
    // the wrong-password text.
    try {
        stored = workingDb().scalar(QStringLiteral("select U_Pass from Users where U_Name=?"), {name}).toString();
    } catch (const tp::Exception& e) {
        tp::Msg::Info(kLocalPrefix + e.message());
        return false;
    }
    if (matchesStoredHash(typed, stored)) return true;
    tp::Msg::Info(QStringLiteral("密码不正确，请重新输入！"));
    return false;
}

bool Select_Account(tp::ClientDataSet& ds)
{
    // The dataset is replaced only on status 0, so after a failed call it still holds the earlier
    // list. The index is cleared first so that an old sort order is not carried over to the new
    // rows.
    return U_Public::ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) {
        tp::OleVariant v;
        const int status = U_Public::Send(s, &TServerMethods1Client::Get_Account, v);
        if (status == 0) {
            ds.setIndexName(QString());
            ds.setData(v);
        }
        return status;
    });
}

// Positions count from 1, which lets the caller test for a value above 0. A single row is taken
// even without the db_zt column; with three rows marked 0, 1, 1 the result is 2. The scan moves
// the cursor.
int defaultAccountRow(tp::ClientDataSet& ds)
{
    if (!ds.Active() || ds.IsEmpty()) return -1;
    if (ds.RecordCount() == 1) return 1;
    if (!ds.FindField(QStringLiteral("db_zt")).isValid()) return -1;
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName(QStringLiteral("db_zt")).AsString().trimmed() == QLatin1String("1")) return ds.RecNo();
    return -1;
}

bool Select_Account_Update(int mode, QString& message, TForm1* form, const QString& preferred)
{
    tp::BusyCursor busy;
    message.clear();
    tp::ClientDataSet& list = DM().CDS_Account;
    int status = 0;
    QString local, serverText;
    const bool ok = U_Public::ServerCallQuiet(status, local, [&](TServerMethods1Client& s) {
        tp::OleVariant v;
        const int st = s.Get_Account(serverText, v);
        if (st == 0) {
            list.setIndexName(QString());
            list.setData(v);
        }
        return st;
    });
    if (!ok) {
        message = local.isEmpty() ? U_Public::ServerPrefix + serverText : QStringLiteral("本地提示：") + local;
        return false;
    }
    // Reads the current record of the list, so the cursor must already be on the chosen row:
    // Locate does this for a preferred set, setRecNo for a default one.
    auto take = [&] {
        U_Public::Client_Database = list.FieldByName(QStringLiteral("S_Name")).AsString();
        if (form) form->setStatusPane(TForm1::PaneAccount, QStringLiteral("当前账套：") + list.FieldByName(QStringLiteral("DB_Name")).AsString());
    };
    if (!preferred.isEmpty()) {
        // the account set is fixed by the caller: taken when listed, never another in its place
        if (!list.Locate(QStringLiteral("S_Name"), preferred)) {
            message = QStringLiteral("账套[") + preferred + QStringLiteral("]不存在！");
            return false;
        }
        take();
        return true;
    }
    if (mode == 0) {
        const int row = defaultAccountRow(list);
        if (row > 0) {
            list.setRecNo(row);
            take();
            return true;
        }
    }
    // From here the user has to choose, so the wait cursor is removed before the dialog opens.
    busy.restore();
    TF_Account chooser(form ? static_cast<QWidget*>(form) : QApplication::activeWindow());
    if (list.Active()) chooser.ClientDataSet1->CopyDataSet(list);
    // Tag 0 would end the program on cancel, as at the back office's start; here a cancel only
    // stops the download or upload
    chooser.Tag = mode == 0 ? 1 : mode;
    chooser.FormShow();
    if (chooser.exec() != QDialog::Accepted) {
        message = QStringLiteral("没有选择账套！");
        return false;
    }
    if (form) form->setStatusPane(TForm1::PaneAccount, QStringLiteral("当前账套：") + chooser.ClientDataSet1->FieldByName(QStringLiteral("DB_Name")).AsString());
    return true;
}

bool Open_Server_Data(QPlainTextEdit* log, TForm1* form, const QString& preferred)
{
    auto say = [log](const QString& t) { if (log) log->appendPlainText(t); };
    QString server, port;
    configuredServer(server, port);
    // configuredServer always supplies a port, if need be the default one, so in practice this
    // stops on a missing server name.
    if (server.isEmpty() || port.isEmpty()) { say(QStringLiteral("更新数据失败：服务器地址或端口不正确！")); return false; }
    if (!U_Public::Load_Server(server, port)) { say(QStringLiteral("更新数据失败：连接服务器失败！")); return false; }
    QString message;
    if (!Select_Account_Update(0, message, form, preferred)) { say(QStringLiteral("取账套记录失败：") + message); return false; }
    say(QStringLiteral("连接服务器成功！"));
    return true;
}

QString hostedServer()
{
    return U_Public::SysSetupIni().ReadString(QStringLiteral("Server"), QStringLiteral("Hosted_Name"), QString()).trimmed();
}

void startLocalServer(const QString& server, const QString& port)
{
    // Nothing is waited for when no server was started. A wait of 0 or less also skips
    // WaitForServer, not just the pause.
    if (!U_Public::Open_Server(server, port) || serverStartWaitMs <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(serverStartWaitMs, &loop, &QEventLoop::quit);
    // The window goes on repainting during the pause, while clicks and keys are held back so that
    // no second action starts in the middle of it.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // a server started just now may take longer to open its account sets
    U_Public::WaitForServer(server, port, 15000);
}

// Name and port fall back separately: a stored S_Name with an empty S_Port is combined with the
// back office's port. Values are trimmed first, so one made of blanks counts as missing.
void configuredServer(QString& server, QString& port)
{
    const tp::IniFile ini = U_Public::SysSetupIni();
    QString backOfficeServer, backOfficePort;
    U_Public::GetServer(backOfficeServer, backOfficePort);
    server = ini.ReadString(QStringLiteral("Server"), QStringLiteral("S_Name"), QString()).trimmed();
    if (server.isEmpty()) server = backOfficeServer.trimmed();
    port = ini.ReadString(QStringLiteral("Server"), QStringLiteral("S_Port"), QString()).trimmed();
    if (port.isEmpty()) port = backOfficePort.trimmed();
    if (port.isEmpty()) port = QString::number(tp::kDefaultServerPort);
}

} // namespace pos

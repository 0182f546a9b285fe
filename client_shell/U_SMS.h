#pragma once
#include "protocol/Statements.h"
// Text messages: the gateway routines (U_SMS), the SMS settings and login, the send log, the
// filling of templates, the background senders and the members' birthday run (U_Public).
//
// Threads: the background senders and the birthday run call only the gateway themselves (one call
// at a time under SmsGatewayLock). Every server call and every step on the user interface (the
// settings reload, the status pane, the busy cursor, the log row, message boxes, the dialog) is
// handed to the user-interface thread, which takes the server-call lock itself; a background
// thread holds no lock while it waits for the user-interface thread.
#include "protocol/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace tp {
class ClientDataSet;
}

// A template message and the values of its placeholders.
struct Thyxx_SMS {
    QString hykh, hymc, lxdh;             // member number, name, phone
    tp::Currency jfje, xfje, knje, ljxf;  // paid in, spent, card balance, total spend
    int bcjf = 0, dqjf = 0;               // points of this sale, current points
    QString hysr;                         // birthday text
    int dhjf = 0;                         // points redeemed
    QString khmc;                         // customer name
    tp::Currency ysje, ssje, yhje, qkje;  // due, paid, discount, arrears
    QString SMS_nr, Sms_lx;               // the template, the SMS kind
    tp::Currency zsje;                    // bonus
    bool Send_zt = false;                 // true: show the dialog before sending
};

// One row of the send log SMS_Record.
struct TUpdate_SMS {
    QString Tel, nr, M_Name, zt;
    int sl = 0;
    QString bz;
};

namespace U_SMS {

// Logs out, then logs in; the gateway's code (0, 7010, 7011, other: network).
int SMS_dl(const QString& SMS_AUser, const QString& SMS_APass, const QString& SMS_AHost);
// The account's points (the balance in messages is points div 10).
int SMS_Cxye(int& AFreePoints);
#ifndef TP_POS_BUILD
int SMS_Xgmm(const QString& ANewPwd);
#endif
// Reloads the SMS settings and logs in again (U_Public::SMS_dl), then checks the text: 0
// accepted, 10054 not logged in, otherwise AErrorText says why.
int SMS_CheckContent(const QString& AMsg, QString& AErrorText);
// Sends one text to the numbers; the gateway's code, the numbers that failed and the result text
// of the code (a code without a text of its own gives "发送失败，错误代码：" and the code).
int SMS_Send(const QString& ATel, const QString& AMsg, QString& Fail_Tel, QString& SMS_Result_Str);
QString SMS_ResultText(int code);

// The template with every placeholder replaced, as SMS_Send_ts sends it.
QString FillTemplate(const Thyxx_SMS& r, const QDateTime& now = QDateTime::currentDateTime());
// Fills the template and hands it to the single-SMS dialog: sent at once when SysSetup.ini [SMS]
// SMS_Send is true or Send_zt is false, else shown to the operator. An empty template does
// nothing at all. Any thread (the dialog is made on the user-interface thread).
void SMS_Send_ts(const Thyxx_SMS& r);

// Starts a background sender with captured values: checks and sends the trimmed text to the
// trimmed phone, then logs the result (M_Name empty, sl 1, bz the kind).
void StartSender(const QString& phone, const QString& text, const QString& kind);

} // namespace U_SMS

namespace U_Public {

// SMS_SYS into the session globals, the gateway address from Sys_Setup.ini [SMS] Net (or the
// built-in default), and, when an account is set and Auto_dl is on, the gateway login with its
// result in the main window's third status pane. Any thread.
void SMS_dl();
// Its steps. SMS_SYS and the gateway address into the session globals; true when an account is
// set and Auto_dl is on (user-interface thread). The gateway login with the status text of its
// result, the balance after a success (any thread).
bool Load_SMS_Settings();
QString SmsLogin(const QString& account, const QString& password, const QString& address);
// Writes one SMS_Record row (busy cursor; every text quoted). User-interface thread.
void Update_SMS(const TUpdate_SMS& r);

// The generic query and statement the SMS routines use: the back office's (registerSmsActions)
// or the terminal's own, which routes them on-line and off-line. Until set, the settings are not
// loaded and nothing is logged.
struct SmsSql {
    std::function<bool(const QString& sql, tp::ClientDataSet& ds)> select;
    std::function<bool(const tp::Statements::Statement& statement, const QList<QVariant>& values)> exec;
};
void setSmsSql(SmsSql routines);

// ---- back office only (U_SMS_Client.cpp) ----

// Installs the back office's query and statement for the SMS routines, and registers Send_Hysr
// under its name, which the main window's birthday timer opens.
void registerSmsActions();
// Opens the SMS window (by its name) on its page "自定义短信群发" with each non-empty phone as one
// line of its number list, duplicates kept; nothing when the window is not registered.
void OpenSmsWithNumbers(const QStringList& phones);
// The same with the trimmed non-empty phones of a list's rows, in their order (the current row
// stays); nothing for an empty list.
void OpenSmsWithNumbersOf(tp::ClientDataSet& ds, const QString& phoneField);
// The business-report phone number: Yybb_Tel := Sys_Setup.tel.
void Load_Sms();
// The birthday run on a background thread of its own (started once by the main window).
void Send_Hysr();
// Its body for a given day, on the calling thread (which must not be the user-interface thread
// when a QApplication runs).
void Send_Hysr_Run(const QDate& today);
// The pause after each birthday message (5 s; tests shorten it).
void setBirthdayPause(int ms);

// The gateway address used when Sys_Setup.ini has no [SMS] Net: empty unless set.
QString defaultSmsAddress();
void setDefaultSmsAddress(const QString& address);

// The status texts of the login (0 shows the balance after it).
QString SmsLoginText(int code, int points = 0);

// Runs fn on the user-interface thread and waits for it (at once when already there, or when no
// application object exists). The caller must hold no lock that fn needs.
void RunOnUiThread(const std::function<void()>& fn);
// Background senders and birthday runs that have not finished (tests wait for 0).
int SmsWorkRunning();
// Runs body on a thread of its own, counted by SmsWorkRunning until it ends.
void startSmsBackground(const QString& name, std::function<void()> body);

} // namespace U_Public

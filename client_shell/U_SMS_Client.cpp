/*
 * Connects the text-message routines to the back office's own database access and runs the
 * birthday greetings. Registration installs the query and statement and puts the birthday run
 * under a form name, so opening that name starts a thread instead of a window. The run selects the
 * day's members, then for each one fills the template, sends, pauses and marks the member with the
 * year. That mark is what later runs filter on.
 */
#include "U_SMS.h"

#include "FormNames.h"
#include "FormRegistry.h"
#include "U_Public_Session.h"
#include "protocol/Calendar.h"
#include "protocol/StatementsShell.h"
#include "protocol/StatementsLogin.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QAtomicInt>
#include <QThread>
#include <QWidget>

// The back office's side of the SMS routines: its generic query and statement, the business-report
// phone number, and the members' birthday run.
namespace U_Public {

namespace {
// Atomic because the birthday thread reads it while another thread may set it.
QAtomicInt g_pauseMs = 5000;
}

void setBirthdayPause(int ms) { g_pauseMs.storeRelease(ms); }

void registerSmsActions()
{
    setSmsSql({[](const QString& sql, tp::ClientDataSet& ds) { return Select_SQL(sql, ds); },
               [](const tp::Statements::Statement& st, const QList<QVariant>& values) { return Exec_SQL(st, values); }});
    FormRegistry::Register(tp::forms::Send_Hysr, QStringLiteral("会员生日短信"), [](const FormRegistry::Prepare&) { Send_Hysr(); });
}

void OpenSmsWithNumbers(const QStringList& phones)
{
    FormRegistry::open(tp::forms::TF_SMS, [phones](QWidget* form) {
        // Called by name, so the form must expose an invokable handNumbers taking a QStringList;
        // its class need not be known here.
        QMetaObject::invokeMethod(form, "handNumbers", Q_ARG(QStringList, phones));
    });
}

void OpenSmsWithNumbersOf(tp::ClientDataSet& ds, const QString& phoneField)
{
    if (!ds.Active() || ds.IsEmpty()) return;
    QStringList phones;
    {
        tp::BusyCursor busy;
        // Cells are read by row and column index, which leaves the dataset's cursor, and any grid
        // showing it, where it was.
        const int f = ds.FieldIndex(phoneField);
        for (int r = 0; r < ds.RecordCount(); ++r) {
            const QString tel = ds.cellAt(r, f).toString().trimmed();
            if (!tel.isEmpty()) phones << tel;
        }
    }
    OpenSmsWithNumbers(phones);
}

// A failed query or an empty answer leaves the earlier number in place.
void Load_Sms()
{
    tp::ClientDataSet ds;
    if (Select_SQL(tp::Statements::login::text(tp::Statements::login::reportPhone()), ds) && !ds.IsEmpty())
        Yybb_Tel = ds.FieldByName(QStringLiteral("tel")).AsString();
}

void Send_Hysr()
{
    // The date is fixed before the thread starts, so a run that passes midnight still greets the
    // members of the day it began.
    const QDate today = QDate::currentDate();
    startSmsBackground(QStringLiteral("sms-birthdays"), [today] { Send_Hysr_Run(today); });
}

void Send_Hysr_Run(const QDate& today)
{
    const QString solar = today.toString(QStringLiteral("MM-dd"));
    const QString year = today.toString(QStringLiteral("yyyy"));
    const QString lunar = Calendar::FormatDate(today, 1);
    // Birthdays are compared as month-day text: for 5 March 2024 the solar part looks for '03-05'
    // and the year mark is '2024'. BirState picks the calendar, 0 solar and 1 lunar. The null test
    // is needed because a comparison with null is never true and would skip members not marked
    // before.
    const QString sql =
        QStringLiteral(" select M_ID,M_Name,M_Tel,'生日提醒' as lx,'公历'||M_Birthday as Remind_bz,M_Money,M_Consume,M_Integral"
                       " from Member where BirState=0 and M_Birthday<>'' and M_Birthday>=%1 and M_Birthday<=%1"
                       " and (SrSMS_ZT<>%3 or SrSMS_ZT is null)"
                       " union all"
                       " select M_ID,M_Name,M_Tel,'生日提醒' as lx,'农历'||M_Birthday as Remind_bz,M_Money,M_Consume,M_Integral"
                       " from Member where BirState=1 and M_Birthday<>'' and M_Birthday>=%2 and M_Birthday<=%2"
                       " and (SrSMS_ZT<>%3 or SrSMS_ZT is null)")
            .arg(QuotedStr(solar), QuotedStr(lunar), QuotedStr(year));

    // the query goes straight to the server: a failure ends the run without a word
    tp::ClientDataSet members;
    {
        int status = -1;
        QString localError;
        QString message;
        tp::OleVariant answer;
        const bool ok = ServerCallQuiet(status, localError, message, &TServerMethods1Client::GetSearchData, sql, answer);
        if (!ok) return;
        try {
            members.setData(answer);
        } catch (const std::exception&) {
            return;
        }
    }

    for (members.First(); !members.Eof(); members.Next()) {
        const QString phone = members.FieldByName(QStringLiteral("M_Tel")).AsString();
        if (phone.trimmed().isEmpty()) continue;
        Thyxx_SMS r;
        bool accountSet = false;
        // Read again for each member, so an account or template changed during the run counts from
        // the next message on.
        RunOnUiThread([&] {
            accountSet = !SMS_Name.isEmpty() && !SMS_Pass.isEmpty();
            r.SMS_nr = hysr_nr;
        });
        // Without an account the whole run ends; the remaining members stay unmarked and a later
        // run that day can still find them.
        if (!accountSet) break;
        const QString id = members.FieldByName(QStringLiteral("M_ID")).AsString();
        r.hykh = id;
        r.hymc = members.FieldByName(QStringLiteral("M_Name")).AsString();
        r.lxdh = phone;
        r.ljxf = members.FieldByName(QStringLiteral("M_Consume")).AsCurrency();
        r.dqjf = members.FieldByName(QStringLiteral("M_Integral")).AsInteger();
        // the card balance is in the answer: a birthday text may name it
        r.knje = members.FieldByName(QStringLiteral("M_Money")).AsCurrency();
        r.hysr = members.FieldByName(QStringLiteral("Remind_bz")).AsString();
        r.Sms_lx = QStringLiteral("生日提醒");
        r.Send_zt = false;
        U_SMS::SMS_Send_ts(r);
        // The pause is taken on this thread, outside the hand-over, so the user interface stays
        // responsive.
        QThread::msleep(ulong(g_pauseMs.loadAcquire()));
        // marked whether or not the gateway took it: nobody gets two greetings in a year
        RunOnUiThread([&] {
            Exec_SQL(tp::Statements::shell::birthdayMark, {year, id});
        });
    }
}

} // namespace U_Public

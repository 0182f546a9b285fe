// STAND-IN until the SMS module exists (see the header).
#include "U_Public_Sms_Stub.h"
#include "F_Main.h"
#include "U_Public_Session.h"
#include "U_Public_Setup.h"

#include <QLabel>

namespace U_Public {

void Load_Sms()
{
    tp::ClientDataSet ds;
    // A failed query or an empty table leaves the number loaded earlier.
    if (Select_SQL(QStringLiteral("select tel from Sys_Setup"), ds) && !ds.IsEmpty())
        Yybb_Tel = ds.FieldByName(QStringLiteral("tel")).AsString();
}

void SMS_dl()
{
    tp::ClientDataSet ds;
    // A failed query leaves all SMS settings alone, Net_Str included.
    if (!Select_SQL(QStringLiteral("select * from SMS_SYS"), ds)) return;
    bool autoLogin = false;
    // With an empty table the name, password, switches and templates keep their earlier values;
    // autoLogin stays false, so the function ends without a login message.
    if (!ds.IsEmpty()) {
        // A column the answer lacks reads as an empty text here and as false in flag below, so the
        // remaining settings still load.
        auto text = [&ds](const char* f) {
            const tp::Field fld = ds.FindField(QString::fromLatin1(f));
            return fld ? fld.AsString() : QString();
        };
        auto flag = [&ds](const char* f) {
            const tp::Field fld = ds.FindField(QString::fromLatin1(f));
            return fld ? fld.AsBoolean() : false;
        };
        SMS_Name = text("SMS_Name");
        SMS_Pass = text("SMS_Pass");
        const tp::Field net = ds.FindField(QStringLiteral("net"));
        SMS_Net = net ? net.AsInteger() : 0;
        autoLogin = flag("Auto_dl");
        hysr_SMS = flag("hysr");
        hyxf_SMS = flag("hyxf");
        hyjf_SMS = flag("hyjf");
        dhjf_SMS = flag("dhjf");
        khxf_sms = flag("khxf");
        khwx_SMS = flag("khwx");
        hysr_nr = text("hysr_nr");
        hyxf_nr = text("hyxf_nr");
        hyjf_nr = text("hyjf_nr");
        dhjf_nr = text("dhjf_nr");
        khxf_nr = text("khxf_nr");
        khwx_nr = text("khwx_nr");
    }
    Net_Str = Sys_SetupIni().ReadString(QStringLiteral("SMS"), QStringLiteral("Net"));
    if (SMS_Name.isEmpty() || !autoLogin) return;
    // Form1 may still be null when this is called, so the message is shown only if the main window
    // exists.
    if (Form1) Form1->RzStatusPane3->setText(QStringLiteral("短信账号登录失败：未配置短信网关！"));
}

} // namespace U_Public

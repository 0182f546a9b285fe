#pragma once
// The session globals of the back-office client and the rights test.
//
// They live for the whole run and are written on the user-interface thread only (the birthday-SMS
// worker reads U_Name and the SMS settings). The connection globals (_Server, sGUID,
// Client_Database, Result_Str, iRet) are declared with the connection routines in U_Public_Net.h.
#include "server_access/U_Public_Net.h"
#include "protocol/Currency.h"
#include "protocol/Rights.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class QWidget;

namespace U_Public {

// ---- operator (filled at login) ----
extern QString U_Name;     // login name
extern QString Uses_ID;    // Users.id; "01" for admin
extern QString Ht_Myyg;    // the operator's default handler; empty for admin
extern QString Chain_ID;   // the operator's branch
extern QString Chain_Name;
// Rights strings: entries 1..8 are the back-office groups (system settings, purchasing, sales,
// inventory, money, other, members, repair); 0 and 9 stay empty.
extern std::array<QString, 10> Qx;
extern QStringList Ware_Name; // the operator's warehouses, in the server's order
extern QString Dl_Date;       // login time "yyyy-mm-dd hh:mm:ss"

// ---- company record ----
extern QString C_Name, C_Address, C_PostalCode, C_Fax, C_Tel, C_Net;
extern QImage C_Jpg; // the logo; a null image when there is none

// ---- server-side options (Sys_Setup) ----
extern tp::Currency PurchasePrice_TS;
extern bool Fkc, CK_TS, SMS_TX, MemberID, P_MinimumPrice_TS, Setup_ygxx, Setup_Kcdb, Setup_Kcdb_Cbj, Setup_Mrkh;
extern int Tm_lx, Setup_Xyed, Setup_JhdPrint, Setup_XsdPrint, SPidws;
// template file names of purchase receipts, purchase returns, sales, sales returns
extern QString CgjhReportName, CgthReportName, PfxsReportName, XsthReportName;

// ---- SMS settings and templates ----
extern QString SMS_Name, SMS_Pass;
extern QString Net_Str; // SMS service address
extern int SMS_Net;
// switches: birthday, top-up, member purchase, customer purchase, points redemption, repair notice
extern bool hysr_SMS, hyjf_SMS, hyxf_SMS, khxf_sms, dhjf_SMS, khwx_SMS;
extern QString hysr_nr, hyjf_nr, hyxf_nr, khxf_nr, dhjf_nr, khwx_nr;
extern QString Yybb_Tel; // phone number of the business-report SMS

// ---- display ----
extern std::array<QColor, 9> ys; // chart series colours
extern QWidget* Adv_Ts;          // the tab sheet made last for a docked form

// ---- barcode labels ----
struct TM_Record {
    QString spid, spmc, tm, xsdj, hydj, dw, gg, xh, sccs, lx, p_pz;
};
// The labels of the last print run, in print order (one entry per label, no upper limit).
extern QList<TM_Record> TM_String;

// ---- rights ----
// Item n of group g is granted unless character n of Qx[g] is '0'; a position beyond the end of the
// string (an empty string too) grants. The operator "admin" (exactly so written) holds every item.
bool HasRight(int g, int n);
// The same test; a refusal shows the no-permission notice TF_Popedom. True when granted.
bool CheckRight(int g, int n);
// The same for a back-office item by its name in the rights catalogue (tp::Rights::SaleAdd, ...).
bool HasRight(tp::Rights::Item item);
bool CheckRight(tp::Rights::Item item);

} // namespace U_Public

/*
 * Holds the session globals and answers the rights questions asked of them. Both tests end in the
 * integer HasRight, which looks at U_Name and the strings in Qx, so its answers reflect the
 * operator once login has filled those two. The item overloads unpack a catalogue entry into its
 * group and position and pass them on.
 */
#include "U_Public_Session.h"
#include "F_Popedom.h"
#include "protocol/Rights.h"

namespace U_Public {

QString U_Name;
QString Uses_ID;
QString Ht_Myyg;
QString Chain_ID;
QString Chain_Name;
std::array<QString, 10> Qx;
QStringList Ware_Name;
QString Dl_Date;

QString C_Name, C_Address, C_PostalCode, C_Fax, C_Tel, C_Net;
QImage C_Jpg;

tp::Currency PurchasePrice_TS;
bool Fkc = false, CK_TS = false, SMS_TX = false, MemberID = false, P_MinimumPrice_TS = false, Setup_ygxx = false,
     Setup_Kcdb = false, Setup_Kcdb_Cbj = false, Setup_Mrkh = false;
int Tm_lx = 0, Setup_Xyed = 0, Setup_JhdPrint = 0, Setup_XsdPrint = 0, SPidws = 0;
QString CgjhReportName, CgthReportName, PfxsReportName, XsthReportName;

QString SMS_Name, SMS_Pass;
QString Net_Str;
int SMS_Net = 0;
bool hysr_SMS = false, hyjf_SMS = false, hyxf_SMS = false, khxf_sms = false, dhjf_SMS = false, khwx_SMS = false;
QString hysr_nr, hyjf_nr, hyxf_nr, khxf_nr, dhjf_nr, khwx_nr;
QString Yybb_Tel;

std::array<QColor, 9> ys;
QWidget* Adv_Ts = nullptr;

QList<TM_Record> TM_String;

bool HasRight(int g, int n)
{
    // A group outside 0 to 9 has no rights string and counts as granted; testing it first keeps Qx
    // from being indexed out of range.
    if (g < 0 || g >= int(Qx.size())) return true;
    return tp::Rights::holds(U_Name, Qx[size_t(g)], n);
}

bool CheckRight(int g, int n)
{
    if (HasRight(g, n)) return true;
    TF_Popedom notice;
    notice.exec();
    return false;
}

bool HasRight(tp::Rights::Item item) { return HasRight(item.group, item.item); }

bool CheckRight(tp::Rights::Item item) { return CheckRight(item.group, item.item); }

} // namespace U_Public

/*
 * Sets four fields of a fresh record, leaves the rest at their defaults and hands it over.
 */
#include "RepairSms.h"

#include "client_shell/U_Public_Session.h"
#include "client_shell/U_SMS.h"

namespace repair {

void sendRepairSms(const QString& phone)
{
    Thyxx_SMS r;
    r.lxdh = phone;
    r.SMS_nr = U_Public::khwx_nr;
    r.Sms_lx = QStringLiteral("客户维修");
    r.Send_zt = true;
    U_SMS::SMS_Send_ts(r);
}

} // namespace repair

#pragma once
// The repair SMS: the template khwx_nr to the order's phone, kind "客户维修", through the
// single-message dialog (names empty, every amount 0, so only the date and time carry values).
#include <QString>

namespace repair {

void sendRepairSms(const QString& phone);

} // namespace repair

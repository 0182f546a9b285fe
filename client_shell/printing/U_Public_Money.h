#pragma once
// Amounts in Chinese capital figures, as printed on receipts and documents.
#include "protocol/Currency.h"

#include <QString>

namespace U_Public {

// Every digit of the amount rounded to fen, with its unit, zeros included and nothing collapsed,
// "负" in front of a negative amount, "整" at the end: 100.5 gives 壹佰零拾零元伍角零分整.
QString UpperMoney(tp::Currency x);
QString UpperMoney(double x);

} // namespace U_Public

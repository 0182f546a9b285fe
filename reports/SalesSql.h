#pragma once
// What the sales reports share beyond the purchase side's statement parts: the kind box of sales and
// returns, the names shown for a movement without party or handler, and the signed fold of sales.
#include "client_shell/QueryForm.h"

#include <QString>

namespace reports {

// Movement kinds of the sales side as a "单据类型：" box chooses them: item 0 sales and returns,
// item n kind n + 3.
QString salesKindFilter(int item);
// The party name of a movement as the sales reports show it: "无卡会员" for a walk-in sale.
QString partyShown(const QString& column);
// The handler as the sales reports show it: "无经办人" for a movement without one.
QString handlerShown(const QString& column);
inline constexpr char kNoHandler[] = "无经办人";

// The signed fold of the sales summaries by category, party and employee: source fields sl, je, cb
// and lr carry their sign (returns negative), so the net sums simply add while the return columns
// take the sizes: kind 4 adds to xssl/xsje, kind 5 subtracts from thsl/thje.
TQueryForm::FoldRule signedSalesRule(const QString& key, const QString& targetKey);

} // namespace reports

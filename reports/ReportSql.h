#pragma once
// Statement parts the purchase reports share: the movement rows joined to their goods, and the
// detail columns of a movement list.
#include "client_shell/queries/QueryForm.h"

#include <QString>

namespace reports {

// "from StockChange join PartBasic ... where 1=1": the movements with their goods; withCategory
// adds the goods' category (goods without one keep their rows).
QString movementsFrom(bool withCategory = false);
// The columns of a movement detail list (zje the line amount, with the discount where asked).
QString detailColumns(bool withDiscount = false);
// The order of a movement list read a page at a time: newest first, the later row of a moment first.
QueryPageOrder newestMovementsFirst();
// Movement kinds of the purchase side as the "单据类型：" box chooses them: item 0 receipts and
// returns, item n kind n + 1.
QString purchaseKindFilter(int item, const QString& column = QStringLiteral("StockChange.zt"));

} // namespace reports

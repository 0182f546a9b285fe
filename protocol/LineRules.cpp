#include "LineRules.h"

namespace tp {

QString negativePriceRefusal(const QString& goods) { return QStringLiteral("商品[%1]的单价不能小于0！").arg(goods); }

QString quantityRefusal(const QString& goods) { return QStringLiteral("商品[%1]的数量必须大于0！").arg(goods); }

} // namespace tp

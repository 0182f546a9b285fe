#include "LineRules.h"
#include <cfloat>
#include <cmath>

namespace tp {

QString negativePriceRefusal(const QString& goods) { return QStringLiteral("商品[%1]的单价不能小于0！").arg(goods); }

QString quantityRefusal(const QString& goods) { return QStringLiteral("商品[%1]的数量必须大于0！").arg(goods); }

bool quantityKept(double quantity)
{
    if (!std::isfinite(quantity)) return false;
    const double scaled = quantity * std::pow(10.0, kQuantityDecimals);
    // what a double carries of a quantity typed with four decimals is within a few of its last bits
    return std::fabs(scaled - std::nearbyint(scaled)) <= std::fabs(scaled) * 8 * DBL_EPSILON + 1e-6;
}

QString quantityDecimalsRefusal(const QString& goods)
{
    return QStringLiteral("商品[%1]的数量最多保留%2位小数！").arg(goods).arg(kQuantityDecimals);
}

} // namespace tp

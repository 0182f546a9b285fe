#pragma once
// What no document line may carry, as one text for the client's checks and the server's refusals:
// a negative unit price, a quantity that is not above 0, a quantity with more decimals than the
// system keeps.
#include <QString>

namespace tp {

// The decimals a quantity keeps, as an amount does: the quantity boxes take fewer.
inline constexpr int kQuantityDecimals = 4;
// A finite quantity with no more than kQuantityDecimals decimals.
bool quantityKept(double quantity);
QString quantityDecimalsRefusal(const QString& goods); // 商品[…]的数量最多保留4位小数！

QString negativePriceRefusal(const QString& goods); // 商品[…]的单价不能小于0！
QString quantityRefusal(const QString& goods);      // 商品[…]的数量必须大于0！

} // namespace tp

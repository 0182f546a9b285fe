#pragma once
// What no document line may carry, as one text for the client's checks and the server's refusals:
// a negative unit price, a quantity that is not above 0.
#include <QString>

namespace tp {

QString negativePriceRefusal(const QString& goods); // 商品[…]的单价不能小于0！
QString quantityRefusal(const QString& goods);      // 商品[…]的数量必须大于0！

} // namespace tp

/*
 * Guards that a posting calls on its date, lines, party and warehouse. Each one returns silently
 * when the value passes and otherwise hands its message to refuse, so the first failure decides
 * what the user sees. Lines are checked in document order, and the goods cache is asked only for
 * the name a refusal quotes.
 */
#include "PostingChecks.h"
#include "app_server/methods/Clock.h"
#include "protocol/Calendar.h"
#include "protocol/InputLimits.h"
#include "protocol/LineRules.h"
#include <cmath>

namespace srv::ledger {

void requireDate(const QString& text, const QString& caption, bool optional)
{
    if (optional && text.isEmpty()) return;
    if (!Calendar::IsMachineDate(text)) refuse(QStringLiteral("%1[%2]不正确！").arg(caption, text), 1);
}

void requireShopDate(const QString& text, const QString& caption, bool optional)
{
    requireDate(text, caption, optional);
    // Empty text gets this far only when optional, and it has no day to compare with the server's
    // date.
    if (text.isEmpty()) return;
    const QDate today = clock::date();
    if (!Calendar::IsShopDate(text, today)) refuse(Calendar::ShopDateRefusal(caption, text, today), 1);
}

void requireLines(const std::vector<DocLine>& lines)
{
    if (lines.empty()) refuse(QStringLiteral("请选择商品信息！"), 1);
}

void requirePriceAndRate(const std::vector<DocLine>& lines, GoodsCache& goods)
{
    for (const DocLine& l : lines) {
        if (l.dj < tp::Currency()) refuse(tp::negativePriceRefusal(goods.get(l.pid).name), 1);
        // what the line dialogs take (their price and quantity boxes refuse more)
        if (!tp::entryFits(l.dj)) refuse(QStringLiteral("商品[%1]的单价金额过大，请重新输入！").arg(goods.get(l.pid).name), 1);
        if (!tp::entryFits(l.sl)) refuse(QStringLiteral("商品[%1]的数量过大，请重新输入！").arg(goods.get(l.pid).name), 1);
        // Only the upper bound is checked here; requireRates refuses a rate that is not above 0.
        if (l.dzl > 1) refuse(QStringLiteral("商品[%1]的折扣率不能大于1！").arg(goods.get(l.pid).name), 1);
    }
}

void requireParty(const QString& partyId, Side side)
{
    if (partyId.isEmpty()) refuse(side == Side::Customer ? QStringLiteral("请选择客户！") : QStringLiteral("请选择供货商！"), 1);
}

void requireWarehouse(Database& db, const QString& w)
{
    if (w.isEmpty() || !warehouseExists(db, w)) refuse(QStringLiteral("仓库[%1]不存在！").arg(w), 1);
}

} // namespace srv::ledger

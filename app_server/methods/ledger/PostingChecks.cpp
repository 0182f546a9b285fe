#include "PostingChecks.h"
#include "protocol/Calendar.h"
#include <cmath>

namespace srv::ledger {

void requireDate(const QString& text, const QString& caption, bool optional)
{
    if (optional && text.isEmpty()) return;
    if (!Calendar::IsMachineDate(text)) refuse(QStringLiteral("%1[%2]不正确！").arg(caption, text));
}

Row singleHeaderRow(const tp::DataPacket& p)
{
    if (p.rowCount() > 1) refuse(QStringLiteral("单据表头只能有一行！"));
    return headerRow(p);
}

void requireLines(const std::vector<DocLine>& lines)
{
    if (lines.empty()) refuse(QStringLiteral("请选择商品信息！"));
}

void requirePriceAndRate(const std::vector<DocLine>& lines, GoodsCache& goods)
{
    for (const DocLine& l : lines) {
        if (l.dj < tp::Currency()) refuse(QStringLiteral("商品[%1]的单价不能小于0！").arg(goods.get(l.pid).name));
        if (l.dzl > 1) refuse(QStringLiteral("商品[%1]的折扣率不能大于1！").arg(goods.get(l.pid).name));
    }
}

double checkedLineAmounts(const tp::DataPacket& p, const std::vector<DocLine>& lines, GoodsCache& goods)
{
    const cells::Field zje = cells::field(p, "zje");
    double sum = 0;
    for (const DocLine& l : lines) {
        const double product = l.dj.toDouble() * l.sl * l.dzl;
        const Row x(p, l.row);
        if (x.isNull(zje)) {
            sum += product;
            continue;
        }
        const double amount = x.number(zje);
        // half a unit of the fourth decimal for the rounding, and the product's own binary error
        if (!(std::fabs(amount - product) <= 0.00005 + 1e-12 * std::fabs(product) + 1e-9))
            refuse(QStringLiteral("商品[%1]的金额%2与单价×数量×折扣率%3不符！")
                       .arg(goods.get(l.pid).name, QString::number(amount, 'f', 4), QString::number(product, 'f', 4)));
        sum += amount;
    }
    return sum;
}

double checkedAmounts(const tp::DataPacket& p, const std::vector<DocLine>& lines, GoodsCache& goods)
{
    requireLines(lines);
    requirePriceAndRate(lines, goods);
    return checkedLineAmounts(p, lines, goods);
}

void requireDue(const Row& header, double lineSum, const char* field)
{
    const double due = header.number(field);
    // the forms round the footer sum to four decimals (the exchange each of its two totals)
    if (!(std::fabs(due - lineSum) <= 0.0001 + 1e-12 * std::fabs(lineSum) + 1e-9))
        refuse(QStringLiteral("应收金额%1元与商品金额合计%2元不符！").arg(QString::number(due, 'f', 2), QString::number(lineSum, 'f', 2)));
}

void requireNoNegativeArrears(const Row& h)
{
    if (h.money("yfje") - h.money("sfje") - h.money("yhje") - h.money("yfk") < tp::Currency())
        refuse(QStringLiteral("欠款金额不能为负数，请调整后再保存！"));
}

void requireParty(const QString& partyId, Side side)
{
    if (partyId.isEmpty()) refuse(side == Side::Customer ? QStringLiteral("请选择客户！") : QStringLiteral("请选择供货商！"));
}

void requireWarehouse(Database& db, const QString& w)
{
    if (w.isEmpty() || !warehouseExists(db, w)) refuse(QStringLiteral("仓库[%1]不存在！").arg(w));
}

} // namespace srv::ledger

/*
 * Answers questions about movement kinds from one fixed table and turns its columns into SQL text.
 * A single kind is found by its position, while the SQL builders walk the table in order and pick
 * kinds by their inStock, flow or stockSign. A change to one row therefore alters the lists and
 * conditions built here, including the wording the in-stock indexes depend on.
 */
#include "MovementKinds.h"
#include <QStringList>

namespace tp {

const std::vector<MoveKindInfo>& moveKinds()
{
    // signs: kinds 2 and 4 are stored positive and their returns 3 and 5 negative, so that a kind
    // and its return add up to the net figure; a sale and a sales return move stock against their sign
    static const std::vector<MoveKindInfo> k = {
        {1, "期初建账", Flow::In, +1, true},   {2, "采购入库", Flow::In, +1, true},   {3, "采购退货", Flow::Out, +1, false},
        {4, "商品销售", Flow::Out, -1, false}, {5, "销售退货", Flow::In, -1, true},   {6, "", Flow::None, +1, false},
        {7, "调拔出库", Flow::Out, +1, false}, {8, "调拔入库", Flow::In, +1, true},   {9, "商品报损", Flow::Out, +1, false},
        {10, "商品报溢", Flow::In, +1, true},  {11, "", Flow::Out, +1, false},         {12, "", Flow::In, +1, true},
        {13, "", Flow::In, +1, false},          {14, "", Flow::Out, +1, false},         {15, "客户借货", Flow::Out, +1, false},
        {16, "客户还货", Flow::In, +1, true},  {17, "维修出库", Flow::Out, +1, false},
    };
    return k;
}

const MoveKindInfo* moveKind(int zt)
{
    const auto& k = moveKinds();
    // The lookup is by position, so the table must run from 1 without gaps: dropping unused kind 6
    // would shift the later ones. Kind 22 lies past the end and gives nullptr, which
    // moveKindText() turns into an empty string.
    return zt >= 1 && zt <= int(k.size()) ? &k[size_t(zt - 1)] : nullptr;
}

QString moveKindText(MoveKind k)
{
    const MoveKindInfo* i = moveKind(zt(k));
    return i ? QString::fromUtf8(i->text) : QString();
}

bool isInStockKind(int zt)
{
    const MoveKindInfo* k = moveKind(zt);
    return k && k->inStock;
}

const QString& inStockKindList()
{
    static const QString list = [] {
        QStringList z;
        for (const MoveKindInfo& k : moveKinds())
            if (k.inStock) z << QString::number(k.zt);
        return z.join(u',');
    }();
    return list;
}

// The name and the kind go in by separate arg() calls, so `row` must not contain a % placeholder
// here.
QString inStockKindTest(const QString& row)
{
    const QString r = row.isEmpty() ? QString() : row + u'.';
    QStringList z;
    for (const MoveKindInfo& k : moveKinds())
        if (k.inStock) z << QStringLiteral("%1zt + 0 = %2").arg(r).arg(k.zt);
    return u'(' + z.join(QStringLiteral(" or ")) + u')';
}

QString inStockUnitTest(const QString& row)
{
    const QString r = row.isEmpty() ? QString() : row + u'.';
    return QStringLiteral("%1ch <> '' and %1T_SL > 0 and %2").arg(r, inStockKindTest(row));
}

QString inStockUnitsMatching(const QString& pattern, const QString& warehouse)
{
    // One arg() call fills all three places, so a pattern such as '%12%' is not itself searched
    // for placeholders.
    return QStringLiteral("where %1 and a.ch like %2 and a.W_Name = %3 order by +a.Auto_ID")
        .arg(inStockUnitTest(QStringLiteral("a")), pattern, warehouse);
}

// For example, Flow::Out without Sale gives "3,7,9,11,14,15,17".
QString kindList(Flow flow, std::initializer_list<MoveKind> except)
{
    QStringList z;
    for (const MoveKindInfo& k : moveKinds()) {
        bool skip = k.flow != flow;
        for (MoveKind e : except) skip = skip || int(e) == k.zt;
        if (!skip) z << QString::number(k.zt);
    }
    return z.join(u',');
}

// A sale stored as 5 yields -5, a purchase return stored as -3 yields -3. The loan-to-sale test
// must stay first: such a row is also of kind 4 and would otherwise be subtracted.
QString stockEffectSql(const QString& row)
{
    const QString p = row.isEmpty() ? QString() : row + u'.';
    QStringList plus, minus;
    for (const MoveKindInfo& k : moveKinds()) {
        if (k.stockSign > 0) plus << QString::number(k.zt);
        if (k.stockSign < 0) minus << QString::number(k.zt);
    }
    // one pass of arg(): `row` may itself be a placeholder ("%1") for the caller to fill
    return QStringLiteral("(case when %1zt = %2 and %1ztsm = '%3' then 0 when %1zt in (%4) then -coalesce(%1sl, 0)"
                          " when %1zt in (%5) then coalesce(%1sl, 0) else 0 end)")
        .arg(p, QString::number(zt(MoveKind::Sale)), loanToSaleText(), minus.join(u','), plus.join(u','));
}

} // namespace tp

/*
 * Builds SQL text for movement lists and runs nothing itself. The parts fit together as
 * detailColumns, then movementsFrom, then filters such as purchaseKindFilter, each starting with a
 * space.
 */
#include "ReportSql.h"

namespace reports {

QString movementsFrom(bool withCategory)
{
    QString s = QStringLiteral(" from StockChange join PartBasic on StockChange.P_ID=PartBasic.P_ID");
    // A left join, since an inner one would drop goods whose category has no match.
    if (withCategory) s += QStringLiteral(" left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications");
    return s + QStringLiteral(" where 1=1");
}

QString detailColumns(bool withDiscount)
{
    return QStringLiteral("select StockChange.Auto_ID,StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,"
                          "PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj,%1StockChange.sl,StockChange.dj*StockChange.sl%2 as zje,"
                          "StockChange.Date_Time,StockChange.U_Name,StockChange.W_Name,StockChange.DW_Name,"
                          "StockChange.Personnel_Name,StockChange.Compare_ZW,StockChange.ch,StockChange.ys")
        .arg(withDiscount ? QStringLiteral("StockChange.dzl,") : QString(),
             withDiscount ? QStringLiteral("*StockChange.dzl") : QString());
}

QueryPageOrder newestMovementsFirst()
{
    return {{QStringLiteral("StockChange.Date_Time"), QStringLiteral("StockChange.Auto_ID")}, true};
}

QString purchaseKindFilter(int item, const QString& column)
{
    if (item <= 0) return QStringLiteral(" and %1 in (2,3)").arg(column);
    // Item 1 gives kind 2 and item 2 gives kind 3.
    return QStringLiteral(" and %1=%2").arg(column).arg(item + 1);
}

} // namespace reports

/*
 * Builds SQL text and runs none of it. summaryRows yields a derived table s, goodsGroups wraps
 * that in a second s grouped by goods, and the remaining functions give expressions and conditions
 * to put in beside them. Arguments go in as raw SQL, so callers must hand over finished columns,
 * keys and conditions.
 */
#include "SummarySql.h"

#include <QRegularExpression>

namespace summaries {

bool readSummaries = true;

QString summaryRows(Level level, QDate from, QDate to, bool byDay)
{
    // In the order of the enum Level, whose value is the index.
    static const char* const names[] = {"Goods", "Party", "Staff", "Head"};
    const QString stem = QStringLiteral("Sum_") + QLatin1String(names[int(level)]);
    const auto text = [](QDate d) { return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\''); };
    const QDate after = to.addDays(1);
    const bool months = !byDay && (level == Level::Goods || level == Level::Party);
    // the whole months inside the period: [m1, m2)
    const QDate m1 = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    const QDate m2 = QDate(after.year(), after.month(), 1);
    // 2024-01-15 to 2024-03-10 gives m1 = 02-01 and m2 = 03-01: February from the month rows, the
    // rest from day rows. 01-15 to 01-20 gives m1 = 02-01 and m2 = 01-01, so day rows alone serve.
    if (!months || m1 >= m2)
        return QStringLiteral("(select * from %1_Day where Sum_Day>=%2 and Sum_Day<%3) s").arg(stem, text(from), text(after));
    return QStringLiteral("(select * from %1_Month where Sum_Day>=%2 and Sum_Day<%3 union all select * from %1_Day where "
                          "(Sum_Day>=%4 and Sum_Day<%2) or (Sum_Day>=%3 and Sum_Day<%5)) s")
        .arg(stem, text(m1), text(m2), text(from), text(after));
}

QString summaryMoney(const QString& columns)
{
    static const QRegularExpression name(QStringLiteral("([A-Za-z_][A-Za-z_0-9]*)"));
    QString sums = columns;
    // Each identifier is wrapped, so a function name or keyword in `columns` would be wrapped too.
    sums.replace(name, QStringLiteral("sum(s.\\1)"));
    return QStringLiteral("(%1)/10000.0").arg(sums);
}

QString goodsColumn(const QString& column, const QString& key)
{
    return QStringLiteral("(select PartBasic.%1 from PartBasic where PartBasic.P_ID=%2)").arg(column, key);
}

QString goodsCategoryName(const QString& key)
{
    // min: one name where the category's number was given twice
    return QStringLiteral("(select min(Part_Class.NoteName) from PartBasic join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications "
                          "where PartBasic.P_ID=%1)")
        .arg(key);
}

QString goodsKept(const QString& conditions, const QString& key)
{
    return QStringLiteral("exists (select 1 from PartBasic where PartBasic.P_ID=%1%2)").arg(key, conditions);
}

QString goodsGroups(const QString& rows, const QString& where, const QString& keys, const QString& columns, const QString& goodsConditions)
{
    return QStringLiteral("(select s.P_ID%1,%2 from %3 where 1=1%4 group by s.P_ID%1 having %5) s")
        .arg(keys, columns, rows, where, goodsKept(goodsConditions));
}

} // namespace summaries

/*
 * Helpers for sales reports in two groups: the first returns SQL expressions and a fold rule for a
 * query to use, the second works on fetched values, reading cells, indexing rows and computing
 * commissions and turnover rates. None keeps state between calls. Commission amounts all pass
 * through roundMoneyEven, so they round alike.
 */
#include "SalesSql.h"

namespace reports {

QString salesKindFilter(int item, const QString& column)
{
    if (item <= 0) return QStringLiteral(" and %1 in (4,5)").arg(column);
    // Item 1 gives kind 4 and item 2 gives kind 5.
    return QStringLiteral(" and %1=%2").arg(column).arg(item + 3);
}

// Only an empty text is replaced; a null fails the comparison and stays null.
QString partyShown(const QString& column)
{
    return QStringLiteral("case when %1='' then '无卡会员' else %1 end").arg(column);
}

QString handlerShown(const QString& column)
{
    return QStringLiteral("case when %1='' then '%2' else %1 end").arg(column, QString::fromUtf8(kNoHandler));
}

TQueryForm::FoldRule signedSalesRule(const QString& key, const QString& targetKey)
{
    TQueryForm::FoldRule r;
    r.key = key;
    r.kind = QStringLiteral("zt");
    r.targetKey = targetKey;
    const QList<TQueryForm::FoldTerm> net{{"zsl", "sl"}, {"zje", "je"}, {"cb", "cb"}, {"lr", "lr"}};
    r.terms[4] = QList<TQueryForm::FoldTerm>{{"xssl", "sl"}, {"xsje", "je"}} + net;
    // The factor -1 turns the negative return values into sizes: a return with sl -2 adds 2 to
    // thsl, while the net zsl still goes down by 2.
    r.terms[5] = QList<TQueryForm::FoldTerm>{{"thsl", "sl", -1}, {"thje", "je", -1}} + net;
    return r;
}

} // namespace reports

#include "server_access/ClientDataSet.h"

#include <cmath>

namespace reports {

double cellNumber(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>().toDouble();
    return v.toDouble();
}

QHash<QString, int> rowsBy(tp::ClientDataSet& ds, const QString& field)
{
    QHash<QString, int> out;
    if (!ds.Active()) return out;
    const int k = ds.FieldIndex(field);
    // If a text occurs twice, insert replaces the earlier entry and the last row wins. The row
    // numbers hold only while the dataset is unchanged.
    for (int r = 0; r < ds.RecordCount(); ++r) out.insert(ds.cellAt(r, k).toString(), r);
    return out;
}

double roundMoneyEven(double v)
{
    // the binary error of the product first (a decimal half stays a half), then to even
    const double scaled = std::round(v * 1e10) / 1e6;
    // Ties go to even under the default rounding mode: 0.00125 scales to 12.5 and becomes 0.0012,
    // 0.00135 scales to 13.5 and becomes 0.0014.
    return std::nearbyint(scaled) / 1e4;
}

Commission commission(int mode, double sales, double profit, double profitPercent, double goodsCommission,
                      const QList<CommissionTier>& tiers)
{
    Commission c;
    auto tier = [&]() -> const CommissionTier* {
        // Both bounds count and the first match wins: sales of 1000 with tiers 0–1000 and
        // 1000–2000 take the first, so the list order matters.
        for (const CommissionTier& t : tiers)
            if (t.sx <= sales && sales <= t.xx) return &t;
        return nullptr;
    };
    switch (mode) {
    case 1:
        c.tcms = QStringLiteral("按商品销售提成");
        c.tcje = roundMoneyEven(goodsCommission);
        break;
    case 2:
    case 4: {
        c.tcms = mode == 2 ? QStringLiteral("按销售额分等级百分比提成") : QStringLiteral("按销售额分等级固定金额提成");
        const CommissionTier* t = tier();
        // Sales outside all tiers, or an empty list, leave the amount at 0 and say so in bz.
        if (!t) {
            c.bz = QStringLiteral("销售金额不在提成等级中");
            break;
        }
        // With sales of 20000 and je 1.5, mode 2 gives 300, while mode 4 pays je itself.
        c.tcje = roundMoneyEven(mode == 2 ? sales * t->je / 100 : t->je);
        c.bz = t->bz;
        break;
    }
    case 3:
        c.tcms = QStringLiteral("按销售利润百分比提成");
        c.tcje = roundMoneyEven(profit * profitPercent / 100);
        c.bz = QStringLiteral("按销售利润的") + QString::number(profitPercent) + QStringLiteral("%提成");
        break;
    default: c.tcms = QStringLiteral("不提成"); break;
    }
    return c;
}

} // namespace reports

namespace reports {

QString turnoverRate(double sold, double takenIn)
{
    // in decimals, never an integer division (which gave "0%" for every part)
    if (takenIn == 0) return QStringLiteral("0%");
    // The fixed two decimals guarantee a point, which stops the zero stripping: 2 of 4 goes from
    // "50.00" to "50." to "50", and 100 keeps its zeros.
    QString t = QString::number(std::round(sold / takenIn * 10000) / 100, 'f', 2);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    // A tiny negative ratio rounds to "-0.00" and would otherwise show a minus sign.
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t + QLatin1Char('%');
}

} // namespace reports

#include "SalesSql.h"

namespace reports {

QString salesKindFilter(int item)
{
    if (item <= 0) return QStringLiteral(" and StockChange.zt in (4,5)");
    return QStringLiteral(" and StockChange.zt=%1").arg(item + 3);
}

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
    r.terms[5] = QList<TQueryForm::FoldTerm>{{"thsl", "sl", -1}, {"thje", "je", -1}} + net;
    return r;
}

} // namespace reports

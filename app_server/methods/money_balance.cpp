/*
 * Works out the balance of a settlement method from its opening amount and the rows booked to it,
 * in one SQL expression shared by the plain read and the stored updates. Because they share the
 * text, a balance that is read and one that is stored follow the same rules. A statement that uses
 * it must have the Settlement table in scope under that name.
 */
#include "money_balance.h"
#include "money_common.h"
#include <QSet>

namespace srv::money {

// Correlated by the name of the Settlement row in scope; the same text serves the select of one
// method and the update of one or all.
const QString& balanceExpression()
{
    // The sum of no rows is null in SQL, and one null term would make the whole balance null,
    // hence the coalesce around each. An opening 100 with 50 received and an expense of 30 gives
    // 120.
    static const QString e = QStringLiteral(
        "round(coalesce(Settlement.S_Money,0)"
        " + coalesce((select sum(je) from Xj_Yh_jl where Xj_Yh_jl.mc=Settlement.Settlement),0)"
        " - coalesce((select sum(SF) from PJ_RK where PJ_RK.Settlement=Settlement.Settlement),0)"
        " + coalesce((select sum(SS) from PJ_CK where PJ_CK.Settlement=Settlement.Settlement),0)"
        " + coalesce((select sum(case when zt=1 then je when zt=0 then -je else 0 end) from Fy_Sr_jl"
        " where Fy_Sr_jl.Settlement=Settlement.Settlement),0)"
        " + coalesce((select sum(M_M_Money) from M_Money where M_Money.Settlement=Settlement.Settlement),0)"
        " + coalesce((select sum(Wxjl_Qj_je) from Wxjl where Wxjl_Khwxzt=3"
        " and Wxjl.Wxjl_Qj_Fkfs=Settlement.Settlement),0), 4)");
    return e;
}

tp::Currency balanceFromSources(Database& db, const QString& settlement)
{
    return mm::moneyOf(db.scalar(QStringLiteral("select ") + balanceExpression() +
                                     QStringLiteral(" from Settlement where Settlement=?"),
                                 {settlement}));
}

tp::Currency recomputeBalance(Database& db, const QString& settlement)
{
    if (settlement.isEmpty()) return {};
    db.exec(QStringLiteral("update Settlement set dqje=") + balanceExpression() + QStringLiteral(" where Settlement=?"),
            {settlement});
    return mm::moneyOf(db.scalar(QStringLiteral("select dqje from Settlement where Settlement=?"), {settlement}));
}

void recomputeBalances(Database& db, const QStringList& settlements)
{
    QSet<QString> done;
    for (const QString& s : settlements) {
        // An account named twice is recomputed once.
        if (s.isEmpty() || done.contains(s)) continue;
        done.insert(s);
        recomputeBalance(db, s);
    }
}

void recomputeAllBalances(Database& db) { db.exec(QStringLiteral("update Settlement set dqje=") + balanceExpression()); }

} // namespace srv::money

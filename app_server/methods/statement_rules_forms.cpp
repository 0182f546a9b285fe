// The rules of the members', money and repair forms' statements beyond their slots: what the
// forms' boxes and checks hold before they send them, held again here since the server trusts no
// client.
#include "app_server/Call.h"
#include "app_server/StatementGate.h"
#include "protocol/Currency.h"
#include "protocol/StatementsFinance.h"
#include "protocol/StatementsMembers.h"
#include "protocol/StatementsRepair.h"
#include <QSqlQuery>

namespace srv::StatementGate {

namespace {

namespace st = tp::Statements;

// The value of the slot stored in `column` ("Table.Column"); invalid when the statement has none.
QVariant valueOf(const st::Statement& s, const QList<QVariant>& v, const char* column)
{
    for (qsizetype i = 0; i < s.fields.size(); ++i)
        if (qstrcmp(s.fields.at(i).column, column) == 0) return v.value(i);
    return QVariant();
}

tp::Currency moneyOf(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<tp::Currency>()) return v.value<tp::Currency>();
    return tp::Currency::parse(v.toString()).value_or(tp::Currency());
}

// The points scheme's factors: two decimals, as the scheme's boxes take them (a category at 0.0001
// yuan a point would give 10,000 points a yuan).
QString pointsFactor(Call&, const st::Statement& s, const QList<QVariant>& v)
{
    for (qsizetype i = 0; i < s.fields.size(); ++i) {
        const st::Slot& slot = s.fields.at(i);
        if (slot.kind != st::Kind::Money || v.value(i).isNull()) continue;
        if (moneyOf(v.value(i)).raw() % 100 != 0)
            return QStringLiteral("%1最多保留2位小数！").arg(slot.caption ? QString::fromUtf8(slot.caption) : QStringLiteral("输入的值"));
    }
    return QString();
}

// An expense or income name is deleted only while no money record carries it.
QString nameUnused(Call& c, const st::Statement&, const QList<QVariant>& v)
{
    QSqlQuery q = c.db().exec(QStringLiteral("select mc, zt from Fy_Sr where id=?"), {v.value(0).toLongLong()});
    if (!q.next()) return QString();
    const QString name = q.value(0).toString(), kind = q.value(1).toString();
    if (!c.db().exec(QStringLiteral("select 1 from Fy_Sr_jl where mc=? limit 1"), {name}).next()) return QString();
    return kind + QStringLiteral("已经在使用，不能删除！");
}

// A settlement with an amount is paid into an account that exists; one of 0 may name none.
QString pickupAccount(Call& c, const st::Statement& s, const QList<QVariant>& v)
{
    if (moneyOf(valueOf(s, v, "Wxjl.Wxjl_Qj_je")).isZero()) return QString();
    const QString account = valueOf(s, v, "Wxjl.Wxjl_Qj_Fkfs").toString();
    if (account.trimmed().isEmpty()) return QStringLiteral("付款方式不能为空，请选择！");
    if (!c.db().exec(QStringLiteral("select 1 from Settlement where Settlement=? limit 1"), {account}).next())
        return QStringLiteral("结算的付款方式不存在！");
    return QString();
}

} // namespace

void addFormRules(Rules& r)
{
    r.add(st::members::kPointsFactorRule, pointsFactor);
    r.add(st::finance::kNameUnusedRule, nameUnused);
    r.add(st::repair::kPickupAccountRule, pickupAccount);
}

} // namespace srv::StatementGate

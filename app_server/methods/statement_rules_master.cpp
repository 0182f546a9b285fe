// The rules of the master forms' statements beyond their slots: the same the forms test before they
// send them, held again here since the server trusts no client.
#include "app_server/Call.h"
#include "app_server/StatementGate.h"
#include "app_server/methods/ledger/Ledger.h"
#include "protocol/InputLimits.h"
#include "protocol/StatementsMaster.h"
#include <QSqlQuery>

namespace srv::StatementGate {

namespace {

namespace m = tp::Statements::master;

bool inUse(Database& db, const QList<m::Reference>& refs, const QString& value)
{
    for (const m::Reference& r : refs)
        if (db.exec(QStringLiteral("select 1 from %1 where %2=? limit 1").arg(QLatin1String(r.table), QLatin1String(r.column)), {value}).next())
            return true;
    return false;
}

QString named(Call&, const tp::Statements::Statement&, const QList<QVariant>& v)
{
    return v.value(0).toString().trimmed().isEmpty() ? QStringLiteral("请输入要保存的内容！") : QString();
}

QString settlementUnused(Call& c, const tp::Statements::Statement&, const QList<QVariant>& v)
{
    return inUse(c.db(), m::settlementRefs(), v.value(0).toString()) ? QStringLiteral("该付款方式已经在使用，不能删除！") : QString();
}

QString employeeUnused(Call& c, const tp::Statements::Statement&, const QList<QVariant>& v)
{
    // the documents name an employee by name
    QSqlQuery q = c.db().exec(QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_id=?"), {v.value(0).toString()});
    if (!q.next()) return QString();
    return inUse(c.db(), m::employeeRefs(), q.value(0).toString()) ? QStringLiteral("该员工已经发生过业务，不能删除！") : QString();
}

QString branchDeletable(Call& c, const tp::Statements::Statement&, const QList<QVariant>& v)
{
    const QString id = v.value(0).toString();
    if (id == QLatin1String(m::kHeadOffice)) return QStringLiteral("该分店为系统默认不能被删除！");
    QSqlQuery q = c.db().exec(QStringLiteral("select Chain_Name from Chain where Chain_ID=?"), {id});
    const QString name = q.next() ? q.value(0).toString() : QString();
    if (inUse(c.db(), m::branchIdRefs(), id) || (!name.isEmpty() && inUse(c.db(), m::branchNameRefs(), name)))
        return QStringLiteral("该分店已经在使用不能被删除！");
    return QString();
}

// "update PartBasic set T=S op ? where P_ID in ?": every listed goods' new price within what a
// goods' price box takes, as the goods' own method holds it.
QString batchPrice(Call& c, const tp::Statements::Statement& s, const QList<QVariant>& v)
{
    const QString shape = QString::fromUtf8(s.shape);
    const qsizetype eq = shape.indexOf(u'='), where = shape.indexOf(QLatin1String(" where "));
    const QString formula = shape.mid(eq + 1, where - eq - 1);
    QVariantList binds, codes; // in the order of the statement's `?`: the codes, the value, the bound
    for (const QVariant& code : v.value(1).toList()) codes << code.toString();
    const QString in = ledger::inList(codes, binds);
    binds << bound(s.fields.at(0), v.value(0)) << tp::kLargestEntry;
    const QVariant over = c.db().scalar(QStringLiteral("select count(*) from PartBasic where P_ID in (%1) and not ((%2) between 0 and ?)").arg(in, formula),
                                        binds);
    return over.toLongLong() > 0 ? QStringLiteral("调价后的价格不能小于0，也不能大于%1！").arg(tp::kLargestEntryUnits) : QString();
}

} // namespace

void addMasterRules(Rules& r)
{
    r.add("master.named", named);
    r.add("settlements.unused", settlementUnused);
    r.add("employees.unused", employeeUnused);
    r.add("branches.deletable", branchDeletable);
    r.add("goods.batchPrice", batchPrice);
}

} // namespace srv::StatementGate

// The rules of the shell's, the stock forms' and the sales forms' statements beyond their slots:
// what their forms test before they send them, held again here since the server trusts no client.
#include "app_server/Call.h"
#include "app_server/StatementGate.h"
#include "app_server/methods/Clock.h"
#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>

namespace srv::StatementGate {

namespace {

using tp::Statements::Statement;

// The category table a statement writes ("Part_Class", "Customer_Type", "Provide_Type").
QString categoryTable(const Statement& s) { return targetOf(s).table; }

// The records of each category table that name a category by its code.
QString categoryUser(const QString& table, QString* column)
{
    if (table.compare(QLatin1String("Part_Class"), Qt::CaseInsensitive) == 0) { *column = QStringLiteral("P_Specifications"); return QStringLiteral("PartBasic"); }
    if (table.compare(QLatin1String("Customer_Type"), Qt::CaseInsensitive) == 0) { *column = QStringLiteral("C_Type"); return QStringLiteral("CustomerBasic"); }
    *column = QStringLiteral("P_Type");
    return QStringLiteral("ProvideBasic");
}

const QString kTopCategory = QStringLiteral("00000001");

// values: Father_Num, Child_Num
QString categoryNewCode(Call& c, const Statement& s, const QList<QVariant>& v)
{
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    const QString code = v.value(1).toString();
    if (!eightDigits.match(code).hasMatch()) return QStringLiteral("类别编号无效！");
    if (c.db().exec(QStringLiteral("select 1 from %1 where Child_Num=? limit 1").arg(categoryTable(s)), {code}).next())
        return QStringLiteral("类别编号已经存在，请重新添加！");
    return QString();
}

QString categoryCode(Call& c, const Statement& s, const QVariant& id)
{
    QSqlQuery q = c.db().exec(QStringLiteral("select Child_Num from %1 where id=?").arg(categoryTable(s)), {id});
    return q.next() ? q.value(0).toString() : QString();
}

// values: NoteName, id
QString categoryNotTop(Call& c, const Statement& s, const QList<QVariant>& v)
{
    if (v.value(0).toString().trimmed().isEmpty()) return QStringLiteral("请输入类别名称！");
    return categoryCode(c, s, v.value(1)) == kTopCategory ? QStringLiteral("顶级类别不能修改！") : QString();
}

// values: id
QString categoryDeletable(Call& c, const Statement& s, const QList<QVariant>& v)
{
    const QString code = categoryCode(c, s, v.value(0));
    if (code == kTopCategory) return QStringLiteral("顶级类别不能删除！");
    const QString table = categoryTable(s);
    if (c.db().exec(QStringLiteral("select 1 from %1 where Father_Num=? limit 1").arg(table), {code}).next())
        return QStringLiteral("该类别下还有子类别，不能删除！");
    QString column;
    const QString users = categoryUser(table, &column);
    if (c.db().exec(QStringLiteral("select 1 from %1 where %2=? limit 1").arg(users, column), {code}).next())
        return QStringLiteral("该类别已经在使用，不能删除！");
    return QString();
}

// values: Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz
QString smsSender(Call& c, const Statement&, const QList<QVariant>& v)
{
    return v.value(5).toString() == c.loggedInOperator() ? QString() : QStringLiteral("短信记录的操作员不是当前操作员！");
}

// values: SrSMS_ZT, M_ID: the year of the greeting is this year, or last year's for a run begun
// before midnight
QString smsBirthdayYear(Call&, const Statement&, const QList<QVariant>& v)
{
    const QDate today = clock::date();
    const QString year = v.value(0).toString();
    return year == QString::number(today.year()) || year == QString::number(today.addDays(-1).year()) ? QString()
                                                                                                        : QStringLiteral("生日短信的年份无效！");
}

// values: rq, P_ID, ch1, ch2, ys, u_name, bz, dj_bz
QString serialChangeRecord(Call& c, const Statement&, const QList<QVariant>& v)
{
    const QString goods = v.value(1).toString(), from = v.value(2).toString().trimmed(), to = v.value(3).toString().trimmed();
    if (v.value(5).toString() != c.loggedInOperator()) return QStringLiteral("串号变更的操作员不是当前操作员！");
    if (from.isEmpty() || to.isEmpty()) return QStringLiteral("请输入串号！");
    if (from == to) return QStringLiteral("新串号与原串号相同！");
    if (!c.db().exec(QStringLiteral("select 1 from StockChange where ch=? and P_ID=? limit 1"), {from, goods}).next())
        return QStringLiteral("串号[%1]不存在！").arg(from);
    if (c.db().exec(QStringLiteral("select 1 from StockChange where ch=? limit 1"), {to}).next()) return QStringLiteral("串号[%1]已经存在！").arg(to);
    return QString();
}

// values: new, old: the replacement of a serial whose change is recorded, into one nobody has
QString serialChangeApply(Call& c, const Statement&, const QList<QVariant>& v)
{
    const QString to = v.value(0).toString().trimmed(), from = v.value(1).toString().trimmed();
    if (from.isEmpty() || to.isEmpty()) return QStringLiteral("请输入串号！");
    if (from == to) return QStringLiteral("新串号与原串号相同！");
    if (c.db().exec(QStringLiteral("select 1 from StockChange where ch=? limit 1"), {to}).next()) return QStringLiteral("串号[%1]已经存在！").arg(to);
    if (!c.db().exec(QStringLiteral("select 1 from chbg where ch1=? and ch2=? limit 1"), {from, to}).next())
        return QStringLiteral("没有该串号的变更记录！");
    return QString();
}

} // namespace

void addShellRules(Rules& r)
{
    r.add("category.newCode", categoryNewCode);
    r.add("category.notTop", categoryNotTop);
    r.add("category.deletable", categoryDeletable);
    r.add("sms.sender", smsSender);
    r.add("sms.birthdayYear", smsBirthdayYear);
    r.add("serialChange.record", serialChangeRecord);
    r.add("serialChange.apply", serialChangeApply);
}

} // namespace srv::StatementGate

#include "money_common.h"
#include "ledger/Ledger.h"
#include "protocol/Rights.h"
#include <QDateTime>

namespace srv::mm {

QString now() { return ledger::now(); }
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

bool carried(const tp::DataPacket& p, int row, const char* field)
{
    const int i = p.indexOf(QLatin1String(field));
    return i >= 0 && row < p.rowCount() && p.cell(row, i).isValid() && !p.cell(row, i).isNull();
}

QString text(const tp::DataPacket& p, int row, const char* field)
{
    if (!carried(p, row, field)) return QString();
    const QVariant v = p.value(row, QLatin1String(field));
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>().toString(4);
    return v.toString();
}

bool flag(const tp::DataPacket& p, int row, const char* field)
{
    if (!carried(p, row, field)) return false;
    const QVariant v = p.value(row, QLatin1String(field));
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return !v.value<tp::Currency>().isZero();
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return !(s.isEmpty() || s == u"0" || s == u"false");
    }
    return v.toDouble() != 0 || v.toBool();
}

double number(const tp::DataPacket& p, int row, const char* field, double dflt)
{
    if (!carried(p, row, field)) return dflt;
    const QVariant v = p.value(row, QLatin1String(field));
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>().toDouble();
    if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    if (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty()) return dflt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : dflt;
}

qint64 integer(const tp::DataPacket& p, int row, const char* field, qint64 dflt)
{
    if (!carried(p, row, field)) return dflt;
    const QVariant v = p.value(row, QLatin1String(field));
    if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int) return v.toLongLong();
    return qRound64(number(p, row, field, double(dflt)));
}

tp::Currency amount(const tp::DataPacket& p, int row, const char* field)
{
    if (!carried(p, row, field)) return {};
    const QVariant v = p.value(row, QLatin1String(field));
    if (v.metaType() == QMetaType::fromType<tp::Currency>()) return v.value<tp::Currency>();
    if (v.metaType().id() == QMetaType::QString) return tp::Currency::parse(v.toString()).value_or(tp::Currency());
    return tp::Currency::fromDouble(v.toDouble());
}

void needRecord(const tp::DataPacket& p, const QString& what)
{
    if (p.rowCount() < 1) refuse(what + QStringLiteral("为空！"));
}

tp::Currency moneyOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QString) return tp::Currency::parse(v.toString()).value_or(tp::Currency());
    return tp::Currency::fromDouble(v.toDouble());
}

QString settlementName(Database& db, const QString& name)
{
    if (name.isEmpty()) return QString();
    const QVariant exact = db.scalar(QStringLiteral("select Settlement from Settlement where Settlement=?"), {name});
    if (exact.isValid()) return exact.toString();
    if (name.size() != 20) return QString();
    QSqlQuery q = db.exec(QStringLiteral("select Settlement from Settlement where substr(Settlement,1,20)=?"), {name});
    QString found;
    int n = 0;
    while (q.next()) {
        found = q.value(0).toString();
        ++n;
    }
    return n == 1 ? found : QString();
}

QString branchIdOf(Database& db, const QString& user)
{
    return db.scalar(QStringLiteral("select Chain_ID from Users where U_Name=?"), {user}).toString();
}

QString branchNameOf(Database& db, const QString& user)
{
    return db.scalar(QStringLiteral("select Chain_Name from Users where U_Name=?"), {user}).toString();
}

bool hasRight(Database& db, const QString& user, const char* group, int item)
{
    if (tp::Rights::isAdmin(user)) return true;
    if (user.isEmpty() || item < 1) return false;
    QSqlQuery q = db.exec(QStringLiteral("select %1 from Users where U_Name=?").arg(QLatin1String(group)), {user});
    if (!q.next()) return false;
    return tp::Rights::granted(q.value(0).toString(), item);
}

void writeLog(Database& db, const QString& user, const QString& content) { ledger::useLog(db, user, content); }

} // namespace srv::mm

/*
 * Checks and lookups shared by the member and money methods: empty packets are refused, names are
 * resolved against Settlement and Users, and log entries are handed on to the ledger.
 */
#include "money_common.h"
#include "ledger/Ledger.h"
#include "protocol/InputLimits.h"
#include <QDateTime>

namespace srv::mm {

void needRecord(const tp::DataPacket& p, const QString& what)
{
    if (p.rowCount() < 1) refuse(what + QStringLiteral("为空！"));
}


QString settlementName(Database& db, const QString& name)
{
    if (name.isEmpty()) return QString();
    const QVariant exact = db.scalar(QStringLiteral("select Settlement from Settlement where Settlement=?"), {name});
    if (exact.isValid()) return exact.toString();
    // The exact match has come first, so a full name of 20 characters wins over longer ones that
    // begin with it.
    if (name.size() != 20) return QString();
    QSqlQuery q = db.exec(QStringLiteral("select Settlement from Settlement where substr(Settlement,1,20)=?"), {name});
    QString found;
    int n = 0;
    while (q.next()) {
        found = q.value(0).toString();
        ++n;
    }
    // Two methods with the same first 20 characters give an empty name, since a pick could book to
    // the wrong account.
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

void writeLog(Database& db, const QString& user, const QString& content) { ledger::useLog(db, user, content); }

} // namespace srv::mm

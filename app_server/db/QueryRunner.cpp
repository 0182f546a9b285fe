/*
 * Lets through only text whose first keyword is select or with, then leaves the query and its
 * packet to the connection's dialect.
 */
#include "QueryRunner.h"
#include "ResultColumns.h"
#include "SqlText.h"
#include "protocol/Exception.h"
#include "protocol/Wire.h"
#include <QSqlQuery>

namespace srv::QueryRunner {

void setResultLimit(qint64 bytes) { ResultColumns::setLimit(bytes); }

QString firstKeyword(const QString& sql) { return SqlText::firstKeyword(sql); }

QByteArray selectPacket(Database& db, const QString& sql, const QStringList& binds)
{
    const QString kw = firstKeyword(sql);
    // The comparison is exact and relies on firstKeyword giving lower case, so "SELECT 1" passes
    // as select.
    if (kw != u"select" && kw != u"with") throw tp::Exception(ResultColumns::onlySelect());
    return db.dialect().selectPacket(db, sql, binds);
}

tp::DataPacket select(Database& db, const QString& sql, const QStringList& binds)
{
    tp::DataPacket p;
    QString err;
    // Decodes the bytes selectPacket built, so both entry points share one keyword check;
    // undecodable bytes raise the decoder's own message.
    if (!tp::decodePacket(selectPacket(db, sql, binds), &p, &err)) throw tp::Exception(err);
    return p;
}


QByteArray genericSelect(Database& db, const QString& sql, const QString& operatorName)
{
    const QString kw = firstKeyword(sql);
    if (kw != u"select" && kw != u"with") throw tp::Exception(ResultColumns::onlySelect());
    // The dialect learns only whether a name was given, not which.
    return db.dialect().genericSelect(db, sql, !operatorName.isEmpty());
}

} // namespace srv::QueryRunner

#include "QueryRunner.h"
#include "ResultColumns.h"
#include "SqlText.h"
#include "protocol/Exception.h"
#include "protocol/Wire.h"

namespace srv::QueryRunner {

void setResultLimit(qint64 bytes) { ResultColumns::setLimit(bytes); }

QString firstKeyword(const QString& sql) { return SqlText::firstKeyword(sql); }

QByteArray selectPacket(Database& db, const QString& sql, const QStringList& binds)
{
    const QString kw = firstKeyword(sql);
    if (kw != u"select" && kw != u"with") throw tp::Exception(ResultColumns::onlySelect());
    return db.dialect().selectPacket(db, sql, binds);
}

tp::DataPacket select(Database& db, const QString& sql, const QStringList& binds)
{
    tp::DataPacket p;
    QString err;
    if (!tp::decodePacket(selectPacket(db, sql, binds), &p, &err)) throw tp::Exception(err);
    return p;
}

int execute(Database& db, const QString& sql)
{
    const QString kw = firstKeyword(sql);
    if (kw != u"insert" && kw != u"update" && kw != u"delete") throw tp::Exception(ResultColumns::onlyWrite());
    db.checkMayRun(sql);
    return db.dialect().execute(db, sql);
}

} // namespace srv::QueryRunner

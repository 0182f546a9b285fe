#include "QueryRunner.h"
#include "ResultColumns.h"
#include "SqlText.h"
#include "protocol/Exception.h"

namespace srv::QueryRunner {

void setResultLimit(qint64 bytes) { ResultColumns::setLimit(bytes); }

QString firstKeyword(const QString& sql) { return SqlText::firstKeyword(sql); }

tp::DataPacket select(Database& db, const QString& sql, const QStringList& binds)
{
    const QString kw = firstKeyword(sql);
    if (kw != u"select" && kw != u"with") throw tp::Exception(ResultColumns::onlySelect());
    return db.dialect().select(db, sql, binds);
}

int execute(Database& db, const QString& sql)
{
    const QString kw = firstKeyword(sql);
    if (kw != u"insert" && kw != u"update" && kw != u"delete") throw tp::Exception(ResultColumns::onlyWrite());
    db.checkMayRun(sql);
    return db.dialect().execute(db, sql);
}

} // namespace srv::QueryRunner

#include "QueryRunner.h"
#include "ResultColumns.h"
#include "Schema.h"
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

QByteArray genericSelect(Database& db, const QString& sql, const QString& operatorName)
{
    const QString kw = firstKeyword(sql);
    if (kw != u"select" && kw != u"with") throw tp::Exception(ResultColumns::onlySelect());
    return db.dialect().genericSelect(db, sql, !operatorName.isEmpty());
}

namespace {

// The operators' rows as the generic statement must leave them (also through a trigger a client made).
QString operatorRows(Database& db)
{
    QString out;
    QSqlQuery q = db.exec(QStringLiteral("select id, U_Name, U_Pass from Users order by id, U_Name"));
    while (q.next()) out += q.value(0).toString() + u'\t' + q.value(1).toString() + u'\t' + q.value(2).toString() + u'\n';
    return out;
}

} // namespace

int genericExecute(Database& db, const QString& sql, const QString& operatorName)
{
    const QString kw = firstKeyword(sql);
    if (kw != u"insert" && kw != u"update" && kw != u"delete") throw tp::Exception(ResultColumns::onlyWrite());
    db.checkMayRun(sql);
    // the engine's connection for generic calls is not in the method's transaction: one of its own
    const bool own = !db.inTransaction();
    if (own) db.exec(QStringLiteral("BEGIN"));
    try {
        const QString before = operatorRows(db);
        const int n = db.dialect().genericExecute(db, sql);
        if (operatorRows(db) != before)
            throw tp::Exception(usersRefusal());
        if (own) db.exec(QStringLiteral("COMMIT"));
        return n;
    } catch (...) {
        if (own) { try { db.exec(QStringLiteral("ROLLBACK")); } catch (...) {} }
        throw;
    }
}

} // namespace srv::QueryRunner

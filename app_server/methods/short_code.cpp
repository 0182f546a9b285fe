/*
 * Fills in a record's missing pinyin short code after a save. One select reads the name and the
 * code on file, and the update follows only when the code is blank and the name is not.
 */
#include "short_code.h"
#include "app_server/db/Schema.h"
#include "protocol/PYIndexUnit.h"
#include <QSqlQuery>

namespace srv {

void fillShortCode(Database& db, const char* table, const char* keyColumn, const QString& key, const char* nameColumn,
                   const char* shortColumn)
{
    const QString t = QLatin1String(table), k = QLatin1String(keyColumn), n = QLatin1String(nameColumn),
                  s = QLatin1String(shortColumn);
    // Table and column names go into the text itself, so callers must pass fixed names; only the
    // key is bound.
    QSqlQuery q = db.exec(QStringLiteral("select %1, %2 from %3 where %4=?").arg(n, s, t, k), {key});
    if (!q.next()) return;
    const QString name = q.value(0).toString();
    const bool empty = q.value(1).toString().trimmed().isEmpty();
    q.finish();
    if (!empty || name.isEmpty()) return;
    db.exec(QStringLiteral("update %1 set %2=? where %3=?").arg(t, s, k), {shortCodeOf(table, shortColumn, name), key});
}

QString shortCodeOf(const char* table, const char* shortColumn, const QString& name)
{
    QString code = PYIndexUnit::GetStrPYIndex(name);
    const TableDef* td = findTable(QLatin1String(table));
    const ColumnDef* col = td ? findColumn(*td, QLatin1String(shortColumn)) : nullptr;
    // A table or column the schema does not know, or a size of 0, leaves the code uncut.
    if (col && col->size > 0 && code.size() > col->size) code.truncate(col->size);
    return code;
}

} // namespace srv

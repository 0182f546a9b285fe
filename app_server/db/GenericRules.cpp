/*
 * Answers which tables and columns a client's generic SQL may not touch, matching names without
 * regard to case. The protected columns are gathered once from the cache definitions and the
 * password columns, each entry with its refusal text, and updateRefusal searches that list.
 */
#include "GenericRules.h"
#include "Caches.h"
#include "Schema.h"

namespace srv::GenericRules {

const QStringList& hiddenColumns() { return passwordColumns(); }

bool isMachineTable(const QString& table)
{
    // the attached files and the directories SQLite writes to; the page statistics and raw pages
    static const QStringList t{QStringLiteral("pragma_database_list"), QStringLiteral("pragma_temp_store_directory"),
                               QStringLiteral("pragma_data_store_directory"), QStringLiteral("dbstat"), QStringLiteral("sqlite_dbpage")};
    return t.contains(table.toLower());
}

QString machineRefusal() { return QStringLiteral("不能查询数据库文件。"); }

const std::vector<Kept>& keptColumns()
{
    static const std::vector<Kept> k = [] {
        std::vector<Kept> out;
        for (const Caches::Cache& c : Caches::caches()) {
            const QString table = QString::fromLatin1(c.table);
            auto it = std::find_if(out.begin(), out.end(), [&](const Kept& x) { return x.table == table; });
            // Caches of one table share an entry; insert gives back a valid iterator even when the
            // vector has moved its storage.
            if (it == out.end()) it = out.insert(out.end(), Kept{table, {}, false, {}});
            it->columns << QString::fromLatin1(c.column);
        }
        // Runs after the grouping, since the text names all of a table's cached columns.
        for (Kept& x : out)
            x.refusal = QStringLiteral("%1.%2由单据自动计算，不能用通用语句修改（请用数据维护修复）。").arg(x.table, x.columns.join(u'、'));
        // Users is not written at all (usersRefusal)
        for (const QString& col : passwordColumns()) {
            const QString table = col.section(u'.', 0, 0);
            if (table == u"users") continue;
            const TableDef* t = findTable(table);
            const ColumnDef* c = t ? findColumn(*t, col.section(u'.', 1)) : nullptr;
            // A password column the schema does not declare gets no entry.
            if (!c) continue;
            out.push_back({QString::fromLatin1(t->name), {QString::fromLatin1(c->name)}, true,
                           QStringLiteral("通用语句不能修改%1.%2，密码请在资料中修改。").arg(QLatin1String(t->name), QLatin1String(c->name))});
        }
        return out;
    }();
    return k;
}

QString updateRefusal(const QString& table, const QString& column)
{
    // A table may have several entries, one for its caches and one per password column, so a table
    // match without the column keeps searching.
    for (const Kept& k : keptColumns())
        if (k.table.compare(table, Qt::CaseInsensitive) == 0)
            for (const QString& c : k.columns)
                if (c.compare(column, Qt::CaseInsensitive) == 0) return k.refusal;
    return {};
}

} // namespace srv::GenericRules

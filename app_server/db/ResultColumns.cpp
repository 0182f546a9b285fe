#include "ResultColumns.h"
#include "protocol/Exception.h"
#include <atomic>

namespace srv::ResultColumns {

static std::atomic<qint64> g_limit{qint64(64) * 1024 * 1024};

void setLimit(qint64 bytes) { g_limit = bytes; }

void checkSize(qint64 bytes)
{
    if (bytes > g_limit)
        throw tp::Exception(QStringLiteral("查询结果超过 %1 MB，请缩小查询范围！").arg(g_limit / (1024 * 1024)));
}

namespace {

tp::FieldDef fieldOf(const Column& c)
{
    tp::FieldDef f;
    f.name = c.name;
    if (c.def) {
        f.type = packetType(*c.def);
        f.size = (f.type == tp::FieldType::String) ? c.def->size : 0;
        return f;
    }
    if (c.sawText || (c.sawBlob && (c.sawInt || c.sawFloat))) {
        f.type = tp::FieldType::String;
        f.size = std::max(c.maxLen, 1);
    } else if (c.sawBlob) {
        f.type = tp::FieldType::Blob;
    } else if (c.sawFloat) {
        f.type = tp::FieldType::Float;
    } else if (c.sawInt) {
        f.type = tp::FieldType::Integer;
    } else {
        f.type = tp::FieldType::String;
        f.size = 1;
    }
    return f;
}

} // namespace

const ColumnDef* knownColumn(const QString& resultName, const QString& originTable, const QString& originColumn, QString* spelling)
{
    if (!originTable.isEmpty() && !originColumn.isEmpty()) {
        if (const TableDef* t = findTable(originTable)) {
            if (const ColumnDef* c = findColumn(*t, originColumn)) {
                if (resultName.compare(originColumn, Qt::CaseInsensitive) == 0) *spelling = QLatin1String(c->name);
                return c;
            }
        }
    }
    if (const ColumnDef* c = findAnyColumn(resultName)) {
        *spelling = QLatin1String(c->name);
        return c;
    }
    return nullptr;
}

void finish(tp::DataPacket& p, QList<Column>& cols, QList<QVariant>& cells)
{
    for (const Column& c : cols) p.fields.append(fieldOf(c));
    const int n = int(cols.size());
    for (int c = 0; c < n; ++c) {
        if (cols[c].typedAsRead) continue;
        const tp::FieldType t = p.fields[c].type;
        for (qsizetype i = c; i < cells.size(); i += n) {
            QVariant& v = cells[i];
            if (v.isValid() && !tp::DataPacket::normalizeCell(t, v)) v = QVariant();
        }
    }
    p.appendCells(cells);
}

} // namespace srv::ResultColumns

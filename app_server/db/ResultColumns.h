#pragma once
// The packet fields of a generic query's result columns, shared by the engines' select paths:
// schema spelling, type and size where the column is known, else from the values read.
#include "Schema.h"
#include "protocol/DataPacket.h"
#include <QList>

namespace srv::ResultColumns {

struct Column {
    QString name;
    const ColumnDef* def = nullptr;
    bool sawInt = false, sawFloat = false, sawText = false, sawBlob = false;
    int maxLen = 0;
    bool typedAsRead = false; // every cell was stored in its field's type while reading
};

// The schema's column for a result column: its origin where the engine tells it, else a column of
// that name known in exactly one spelling; `spelling` gets the schema's name when it applies.
const ColumnDef* knownColumn(const QString& resultName, const QString& originTable, const QString& originColumn, QString* spelling);
// Adds the fields and converts the cells not already stored in their field's type.
void finish(tp::DataPacket& p, QList<Column>& cols, QList<QVariant>& cells);
// Refuses an answer that would outgrow the limit before it can exhaust the server.
void checkSize(qint64 bytes);
void setLimit(qint64 bytes);

inline const QString& onlySelect()
{
    static const QString s = QStringLiteral("只能执行一条查询语句（SELECT）！");
    return s;
}
inline const QString& onlyWrite()
{
    static const QString s = QStringLiteral("只能执行一条 INSERT、UPDATE 或 DELETE 语句！");
    return s;
}

} // namespace srv::ResultColumns

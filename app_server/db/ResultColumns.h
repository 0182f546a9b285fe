#pragma once
// The answer of a generic query, shared by the engines' select paths: the packet written as the rows
// are read, its fields with the schema's spelling, type and size where the column is known, else
// typed from the values read.
#include "Schema.h"
#include "protocol/DataPacket.h"
#include "protocol/PacketStream.h"
#include <QList>
#include <vector>

namespace srv::ResultColumns {

struct Column {
    QString name;
    const ColumnDef* def = nullptr;
    // def was found by the result's name alone (an expression, a union): only a hint of its type
    bool byName = false;
    bool sawInt = false, sawFloat = false, sawText = false, sawBlob = false;
    int maxLen = 0;
};

// The schema's column for a result column: its origin where the engine tells it, else a column of
// that name known in exactly one spelling (`byName` set); `spelling` gets the schema's name when it
// applies.
const ColumnDef* knownColumn(const QString& resultName, const QString& originTable, const QString& originColumn, QString* spelling,
                             bool* byName = nullptr);
void setLimit(qint64 bytes);

// A packet written cell by cell as the engine gives them, row after row: a cell of a column the
// schema knows goes in its field's type (null when it cannot be read as one), any other as it
// comes, and those columns are typed from all their values at the end. A column known by its name
// alone is an amount or a number when the schema's is (as it comes, an amount summed from REALs);
// of another type, it takes that type only when its values fit it: a sum named like a text or a
// whole-number column is still a number with its decimals. The packet and the rest of
// its answer stay within the limit; a row beyond it throws tp::Exception with the message for the user.
class Writer {
public:
    explicit Writer(QList<Column> cols);

    void beginRow() { m_stream.beginRow(); }
    void endRow() { m_stream.endRow(); }
    void null() { m_stream.null(); }
    // One cell of column i, in the form the engine stored it.
    void integer(int i, qint64 v);
    void real(int i, double v);
    void decimal(int i, tp::Currency v);
    void text(int i, const char* utf8, qsizetype n);
    void bytes(int i, const char* p, qsizetype n);

    // The packet's CBOR item.
    QByteArray finish();

private:
    static constexpr int kTypedAtEnd = -1;
    int type(int i) const { return m_types[size_t(i)]; }

    QList<Column> m_cols;
    std::vector<int> m_types; // the field type of a known column, else kTypedAtEnd
    tp::PacketStream m_stream;
};

inline const QString& onlySelect()
{
    static const QString s = QStringLiteral("只能执行一条查询语句（SELECT）！");
    return s;
}

} // namespace srv::ResultColumns

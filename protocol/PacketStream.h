#pragma once
// A dataset packet written as its rows come, cell after cell, straight into CBOR: what the server
// does with a query's rows while it steps through them. The fields may be settled only at the end
// (types found from the values); cells written in another form than their field's final type are
// brought to it then.
#include "Cbor.h"
#include "DataPacket.h"

#include <QByteArray>
#include <QList>

namespace tp {

class PacketStream {
public:
    // `limit`: the most bytes the whole packet may take, `headBytes` (see headSize) the most its
    // fields will take; a row that would take the packet past the limit throws
    // tp::Exception(overLimit).
    PacketStream(int columns, qint64 limit, qint64 headBytes, QString overLimit);
    PacketStream(const PacketStream&) = delete;
    PacketStream& operator=(const PacketStream&) = delete;

    // One row: beginRow, one call per column in column order, endRow.
    void beginRow();
    void null();
    void integer(qint64 v);
    void boolean(bool v);
    void real(double v);
    void decimal(Currency v);
    // UTF-8 text; malformed bytes are replaced as QString does.
    void text(const char* utf8, qsizetype n);
    void bytes(const char* p, qsizetype n);
    // Any value, brought to the field type first (null when it cannot be).
    void cell(FieldType type, const QVariant& v);
    void endRow();

    int rows() const { return m_rows; }
    // The whole packet. `rewrite`: some cells were written in another form than their field's type.
    QByteArray finish(const QList<FieldDef>& fields, bool rewrite);

    // The bytes of a packet's map up to its rows, with these fields.
    static qint64 headSize(const QList<FieldDef>& fields);
    // Length in UTF-16 units of UTF-8 text (what QString::size() gives for it).
    static int utf16Length(const char* utf8, qsizetype n);

private:
    // The rows are written after room for the packet's head, which goes in front of them at the
    // end: a packet of many megabytes is never copied to put its head before it.
    QByteArray m_rowsBytes;
    cbor::Writer m_w{&m_rowsBytes};
    qsizetype m_front = 0;
    int m_columns;
    int m_rows = 0;
    qint64 m_limit;
    qint64 m_headBytes;
    QString m_overLimit;
};

} // namespace tp

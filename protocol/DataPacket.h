#pragma once
// The dataset packet as it travels: field definitions and rows of cells, kept column by column
// (see PacketColumn).
#include "Currency.h"
#include "PacketColumn.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace tp {

QString fieldTypeName(FieldType t);
const char* fieldTypeLatin1(FieldType t);
bool fieldTypeFromName(const QString& name, FieldType* out);

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // string length; 0 where it has no meaning
    bool operator==(const FieldDef&) const = default;
};

// A cell reads as a QVariant holding: QString (string, memo, date "yyyy-mm-dd", datetime
// "yyyy-mm-dd hh:mm:ss"), qint64 (integer, largeint), bool, tp::Currency, double, QByteArray (blob),
// or an invalid QVariant for null. Values given to a packet are brought to their field's type as
// they are stored; one that cannot be is kept as given (and travels as null).
//
// The columns follow `fields`: a field added, removed or retyped while rows exist gives a column of
// nulls, drops the column, or converts its cells at the next change of the rows.
class DataPacket {
public:
    QList<FieldDef> fields;

    int fieldCount() const { return int(fields.size()); }
    int rowCount() const { return fields.isEmpty() ? 0 : m_rows; }
    // Case-insensitive field look-up; -1 when absent.
    int indexOf(const QString& name) const;
    int indexOf(QLatin1StringView name) const;

    // const, so that assigning to a cell is a compile error rather than a lost write: use setCell
    const QVariant cell(int row, int col) const;
    bool isNull(int row, int col) const;
    void setCell(int row, int col, const QVariant& v);
    QVariant value(int row, const QString& field) const;

    // Appends a row; a shorter list is padded with nulls, extra values are dropped.
    void appendRow(const QList<QVariant>& row);
    // Appends rows given cell after cell, row after row (a last incomplete row is padded with nulls).
    void appendCells(const QList<QVariant>& rowMajor);
    // Appends every row of a packet with as many fields.
    void appendRows(const DataPacket& other);
    void insertRow(int at, const QList<QVariant>& row);
    void removeRow(int row);
    void reserveRows(int n);
    void clearRows();

    // The column of a field, in the field's type (the packet's columns are brought up to its fields).
    const PacketColumn& column(int col) const { return m_cols[col]; }
    PacketColumn& column(int col) { syncColumns(); return m_cols[col]; }
    // Brings the columns up to `fields` (see the class comment).
    void syncColumns();
    // True when some cell holds a value its field's type could not take.
    bool hasLooseCells() const;
    // True when every field has its column in its type.
    bool columnsMatchFields() const;
    // Rows appended straight into the columns (the decoder): the count to record afterwards.
    void setRowCountAfterFill(int rows) { m_rows = rows; }

    bool operator==(const DataPacket& o) const;

    // Brings a cell to the canonical representation of its field type (see class comment);
    // false when the value cannot be represented.
    static bool normalizeCell(FieldType t, QVariant& v);

private:
    QList<PacketColumn> m_cols;
    int m_rows = 0;
};

// The OleVariant kind: unassigned, a byte array, or a dataset packet.
class OleVariant {
public:
    enum class Kind { Unassigned, Bytes, Packet };
    OleVariant() = default;
    OleVariant(const DataPacket& p) : m_kind(Kind::Packet), m_packet(p) {}
    OleVariant(DataPacket&& p) : m_kind(Kind::Packet), m_packet(std::move(p)) {}
    static OleVariant fromBytes(const QByteArray& b) { OleVariant v; v.m_kind = Kind::Bytes; v.m_bytes = b; return v; }
    // A packet already written as its CBOR item (a query answer written as its rows were read):
    // it travels as it is, and is decoded only when read as a packet.
    static OleVariant fromEncodedPacket(QByteArray cbor);

    Kind kind() const { return m_kind; }
    bool isUnassigned() const { return m_kind == Kind::Unassigned; }
    bool isPacket() const { return m_kind == Kind::Packet; }
    bool isBytes() const { return m_kind == Kind::Bytes; }
    const DataPacket& packet() const { if (!m_encoded.isEmpty()) decodeEncoded(); return m_packet; }
    DataPacket& packet() { if (!m_encoded.isEmpty()) decodeEncoded(); return m_packet; }
    const QByteArray& bytes() const { return m_bytes; }
    // The packet's CBOR while it has not been decoded; empty otherwise.
    const QByteArray& encodedPacket() const { return m_encoded; }
    // Moves the packet's CBOR out (empty once decoded); the variant is left unassigned.
    QByteArray takeEncodedPacket()
    {
        m_kind = Kind::Unassigned;
        m_packet = DataPacket();
        return std::exchange(m_encoded, QByteArray());
    }

    bool operator==(const OleVariant& o) const
    {
        return m_kind == o.m_kind && m_bytes == o.m_bytes && (m_kind != Kind::Packet || packet() == o.packet());
    }

private:
    void decodeEncoded() const;

    Kind m_kind = Kind::Unassigned;
    mutable DataPacket m_packet;
    mutable QByteArray m_encoded;
    QByteArray m_bytes;
};

} // namespace tp

#pragma once
// The dataset packet as it travels: field definitions and rows of cells.
#include "Currency.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace tp {

enum class FieldType { String, Memo, Integer, LargeInt, Boolean, Currency, Float, Date, DateTime, Blob };

QString fieldTypeName(FieldType t);
bool fieldTypeFromName(const QString& name, FieldType* out);

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // string length; 0 where it has no meaning
    bool operator==(const FieldDef&) const = default;
};

// A cell is a QVariant holding: QString (string, memo, date "yyyy-mm-dd", datetime
// "yyyy-mm-dd hh:mm:ss"), qint64 (integer, largeint), bool, tp::Currency, double, QByteArray (blob),
// or an invalid QVariant for null.
class DataPacket {
public:
    QList<FieldDef> fields;

    int fieldCount() const { return int(fields.size()); }
    int rowCount() const { return fields.isEmpty() ? 0 : int(m_cells.size() / fields.size()); }
    // Case-insensitive field look-up; -1 when absent.
    int indexOf(const QString& name) const;

    const QVariant& cell(int row, int col) const { return m_cells[qsizetype(row) * fields.size() + col]; }
    QVariant& cell(int row, int col) { return m_cells[qsizetype(row) * fields.size() + col]; }
    QVariant value(int row, const QString& field) const;

    // Appends a row; a shorter list is padded with nulls, extra values are dropped.
    void appendRow(const QList<QVariant>& row);
    void reserveRows(int n) { m_cells.reserve(qsizetype(n) * fields.size()); }
    void clearRows() { m_cells.clear(); }
    QList<QVariant>& cells() { return m_cells; }
    const QList<QVariant>& cells() const { return m_cells; }

    bool operator==(const DataPacket& o) const { return fields == o.fields && m_cells == o.m_cells; }

    // Brings a cell to the canonical representation of its field type (see class comment);
    // false when the value cannot be represented.
    static bool normalizeCell(FieldType t, QVariant& v);

private:
    QList<QVariant> m_cells; // row-major
};

// The OleVariant kind: unassigned, a byte array, or a dataset packet.
class OleVariant {
public:
    enum class Kind { Unassigned, Bytes, Packet };
    OleVariant() = default;
    OleVariant(const DataPacket& p) : m_kind(Kind::Packet), m_packet(p) {}
    OleVariant(DataPacket&& p) : m_kind(Kind::Packet), m_packet(std::move(p)) {}
    static OleVariant fromBytes(const QByteArray& b) { OleVariant v; v.m_kind = Kind::Bytes; v.m_bytes = b; return v; }

    Kind kind() const { return m_kind; }
    bool isUnassigned() const { return m_kind == Kind::Unassigned; }
    bool isPacket() const { return m_kind == Kind::Packet; }
    bool isBytes() const { return m_kind == Kind::Bytes; }
    const DataPacket& packet() const { return m_packet; }
    DataPacket& packet() { return m_packet; }
    const QByteArray& bytes() const { return m_bytes; }

    bool operator==(const OleVariant& o) const
    {
        return m_kind == o.m_kind && m_bytes == o.m_bytes && (m_kind != Kind::Packet || m_packet == o.m_packet);
    }

private:
    Kind m_kind = Kind::Unassigned;
    DataPacket m_packet;
    QByteArray m_bytes;
};

} // namespace tp

/*
 * Keeps a packet's rows column by column: m_cols holds a PacketColumn for each entry of fields,
 * and m_rows counts the rows. The field list can change apart from the columns, so the editing
 * methods call syncColumns to bring them back into line, while cell and isNull read whatever
 * columns are there. normalizeCell works on a single value, turning it into the form a field type
 * takes or reporting that it has none.
 */
#include "DataPacket.h"
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {

// The order must follow the numeric values of FieldType: names are picked by int(t), and
// fieldTypeFromName casts the index back. A new type needs an entry here and a higher loop bound
// there.
static const char* const kTypeNames[] = {"string", "memo", "integer", "largeint", "boolean",
                                         "currency", "float", "date", "datetime", "blob"};

QString fieldTypeName(FieldType t) { return QString::fromLatin1(kTypeNames[int(t)]); }
const char* fieldTypeLatin1(FieldType t) { return kTypeNames[int(t)]; }

// The match is exact, case included; an unknown name leaves *out alone.
bool fieldTypeFromName(const QString& name, FieldType* out)
{
    for (int i = 0; i < 10; ++i)
        if (name == QLatin1String(kTypeNames[i])) { *out = FieldType(i); return true; }
    return false;
}

namespace {

// Case folding keeps each UTF-16 unit one unit, so names of other lengths never match.
template <typename Name>
int fieldIndex(const QList<FieldDef>& fields, Name name)
{
    // When two fields share a name, the first one wins. The length test spares names of another
    // length the slower case-insensitive comparison.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.size() == name.size() && fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace

int DataPacket::indexOf(const QString& name) const { return fieldIndex(fields, QStringView(name)); }
int DataPacket::indexOf(QLatin1StringView name) const { return fieldIndex(fields, name); }

// Compares count and types by position; names play no part, so renaming a field leaves its column
// valid.
bool DataPacket::columnsMatchFields() const
{
    if (m_cols.size() != fields.size()) return false;
    for (qsizetype c = 0; c < fields.size(); ++c)
        if (m_cols[c].type() != fields[c].type) return false;
    return true;
}

void DataPacket::syncColumns()
{
    if (columnsMatchFields()) return;
    // A packet without fields cannot hold rows, so the count is reset with the columns.
    if (fields.isEmpty()) { m_cols.clear(); m_rows = 0; return; }
    QList<PacketColumn> cols;
    cols.reserve(fields.size());
    for (qsizetype c = 0; c < fields.size(); ++c) {
        const FieldType t = fields[c].type;
        // Columns are matched by position, not by name. One whose type and length still fit is
        // taken over as it is, and columns beyond the last field are dropped.
        if (c < m_cols.size() && m_cols[c].type() == t && m_cols[c].size() == m_rows) {
            cols.append(m_cols[c]);
            continue;
        }
        PacketColumn col(t);
        col.reserve(m_rows);
        // Old values are carried into the new type only if the old column has exactly m_rows
        // cells; otherwise the new column is filled with empty values, so that all columns end up
        // equally long.
        const bool old = c < m_cols.size() && m_cols[c].size() == m_rows;
        for (int r = 0; r < m_rows; ++r) col.append(old ? m_cols[c].value(r) : QVariant());
        cols.append(col);
    }
    m_cols = std::move(cols);
}

bool DataPacket::hasLooseCells() const
{
    for (const PacketColumn& c : m_cols)
        if (c.hasLoose()) return true;
    return false;
}

// The const return type makes an assignment to cell(r, c) a compile error instead of a write to a
// temporary. Positions outside the columns give an invalid QVariant.
const QVariant DataPacket::cell(int row, int col) const
{
    if (col < 0 || col >= m_cols.size() || row < 0 || row >= m_cols[col].size()) return QVariant();
    return m_cols[col].value(row);
}

bool DataPacket::isNull(int row, int col) const
{
    if (col < 0 || col >= m_cols.size() || row < 0 || row >= m_cols[col].size()) return true;
    // A row can be marked null in the column and still have an entry among its loose values; such
    // a cell does not count as null.
    return m_cols[col].isNull(row) && !m_cols[col].loose().contains(row);
}

void DataPacket::setCell(int row, int col, const QVariant& v)
{
    syncColumns();
    // Writes outside the table are ignored; setCell never adds a row.
    if (col < 0 || col >= m_cols.size() || row < 0 || row >= m_rows) return;
    m_cols[col].set(row, v);
}

QVariant DataPacket::value(int row, const QString& field) const
{
    const int c = indexOf(field);
    if (c < 0 || row < 0 || row >= rowCount()) return {};
    return cell(row, c);
}

// A short row is filled up with empty values, and values beyond the last column are ignored.
// Without fields nothing is added.
void DataPacket::appendRow(const QList<QVariant>& row)
{
    syncColumns();
    const qsizetype n = m_cols.size();
    if (n == 0) return;
    for (qsizetype i = 0; i < n; ++i) m_cols[i].append(i < row.size() ? row[i] : QVariant());
    ++m_rows;
}

void DataPacket::appendCells(const QList<QVariant>& cells)
{
    syncColumns();
    const qsizetype n = m_cols.size();
    if (n == 0) return;
    // The flat list runs row by row, and the division rounds up so that a partial last row counts.
    // Seven cells in three columns make (7 + 2) / 3 = 3 rows, the last with two empty cells; row
    // 1, column 2 reads index 5.
    const qsizetype rows = (cells.size() + n - 1) / n;
    for (qsizetype c = 0; c < n; ++c) {
        PacketColumn& col = m_cols[c];
        col.reserve(m_rows + rows);
        for (qsizetype r = 0; r < rows; ++r) {
            const qsizetype i = r * n + c;
            col.append(i < cells.size() ? cells[i] : QVariant());
        }
    }
    m_rows += int(rows);
}

void DataPacket::appendRows(const DataPacket& other)
{
    syncColumns();
    const qsizetype n = m_cols.size();
    if (n == 0 || other.rowCount() == 0) return;
    // Syncing may rebuild columns, so it is done on a copy and the caller's packet stays as it
    // was. Columns pair up by position: surplus ones in the copy are ignored, missing ones are
    // filled with empty values.
    DataPacket o = other;
    o.syncColumns();
    for (qsizetype c = 0; c < n; ++c) {
        if (c < o.m_cols.size()) {
            m_cols[c].appendColumn(o.m_cols[c]);
        } else {
            for (int r = 0; r < o.m_rows; ++r) m_cols[c].append(QVariant());
        }
    }
    m_rows += o.m_rows;
}

void DataPacket::insertRow(int at, const QList<QVariant>& row)
{
    syncColumns();
    const qsizetype n = m_cols.size();
    if (n == 0) return;
    // A negative position inserts at the front, and one past the end appends.
    at = std::clamp(at, 0, m_rows);
    for (qsizetype i = 0; i < n; ++i) m_cols[i].insert(at, i < row.size() ? row[i] : QVariant());
    ++m_rows;
}

void DataPacket::removeRow(int row)
{
    syncColumns();
    if (row < 0 || row >= m_rows) return;
    // All columns must lose the same row together with the count, since syncColumns trusts a
    // column only when its size equals m_rows.
    for (PacketColumn& c : m_cols) c.remove(row);
    --m_rows;
}

void DataPacket::reserveRows(int n)
{
    syncColumns();
    for (PacketColumn& c : m_cols) c.reserve(n);
}

void DataPacket::clearRows()
{
    // Emptied before syncing, so that a column of changed type is rebuilt without converting cells
    // that are about to go.
    for (PacketColumn& c : m_cols) c.clear();
    m_rows = 0;
    syncColumns();
}

bool DataPacket::operator==(const DataPacket& o) const
{
    if (fields != o.fields || rowCount() != o.rowCount()) return false;
    // Without rows the field lists alone decide, even if one side's columns are out of step with
    // them.
    if (rowCount() == 0) return true;
    if (columnsMatchFields() && o.columnsMatchFields()) {
        for (qsizetype c = 0; c < m_cols.size(); ++c)
            if (!(m_cols[c] == o.m_cols[c])) return false;
        return true;
    }
    // Reached when either side's columns do not match its fields; comparing through cell copes
    // with missing columns, which read as invalid values.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < fieldCount(); ++c)
            if (cell(r, c) != o.cell(r, c)) return false;
    return true;
}

// Returns false when the value has no form in type t, and then leaves v unchanged. Null values of
// any type pass and become an invalid QVariant.
bool DataPacket::normalizeCell(FieldType t, QVariant& v)
{
    if (!v.isValid() || v.isNull()) { v = QVariant(); return true; }
    const int id = v.metaType().id();
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        if (id == QMetaType::QString) return true;
        // Four decimals keep the whole amount: 12.5 becomes "12.5000".
        if (id == qMetaTypeId<Currency>()) { v = v.value<Currency>().toString(4); return true; }
        v = v.toString();
        return true;
    case FieldType::Date:
    case FieldType::DateTime:
        if (id == QMetaType::QDate) { v = v.toDate().toString(QStringLiteral("yyyy-MM-dd")); return true; }
        if (id == QMetaType::QDateTime) {
            v = v.toDateTime().toString(t == FieldType::Date ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            return true;
        }
        v = v.toString();
        return true;
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (id == QMetaType::LongLong) return true;
        // Money rounds half away from zero to whole units, so 2.5 becomes 3.
        if (id == qMetaTypeId<Currency>()) { v = qint64(v.value<Currency>().rounded(0).raw() / Currency::Scale); return true; }
        bool ok = false;
        qint64 x = 0;
        // a double at or beyond 2^63 has no integer to become
        const bool real = id == QMetaType::Double || id == QMetaType::Float;
        if (real && !(std::fabs(v.toDouble()) < 9223372036854775808.0)) return false;
        x = v.toLongLong(&ok);
        // Text with a decimal point fails as an integer and is read as a double, then cut towards
        // zero: "12.7" gives 12.
        if (!ok) {
            const double d = v.toDouble(&ok);
            // a double at or beyond 2^63 has no integer to become
            ok = ok && std::isfinite(d) && std::fabs(d) < 9223372036854775808.0;
            if (ok) x = qint64(d);
        }
        if (!ok) return false;
        v = x;
        return true;
    }
    case FieldType::Boolean:
        if (id == QMetaType::Bool) return true;
        if (id == QMetaType::QString) {
            // Blank text, "0" and "false" in any case mean false; any other text, even "no", means
            // true.
            const QString s = v.toString().trimmed().toLower();
            v = !(s.isEmpty() || s == u"0" || s == u"false");
            return true;
        }
        v = v.toDouble() != 0.0;
        return true;
    case FieldType::Currency: {
        if (id == qMetaTypeId<Currency>()) return true;
        if (id == QMetaType::Double || id == QMetaType::Float) {
            // beyond the range of money: not a value of this field (never an exception here)
            const double d = v.toDouble();
            if (!std::isfinite(d) || !(std::fabs(d) * Currency::Scale < 9223372036854775808.0)) return false;
            v = QVariant::fromValue(Currency::fromDouble(d));
            return true;
        }
        if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::ULongLong) {
            bool ok = false;
            const qint64 units = v.toLongLong(&ok);
            // Larger counts of units would overflow the multiplication by Scale in fromInt.
            if (!ok || units > std::numeric_limits<qint64>::max() / Currency::Scale
                || units < std::numeric_limits<qint64>::min() / Currency::Scale)
                return false;
            v = QVariant::fromValue(Currency::fromInt(units));
            return true;
        }
        if (id == QMetaType::Bool) { v = QVariant::fromValue(Currency::fromInt(v.toBool() ? 1 : 0)); return true; }
        auto c = Currency::parse(v.toString());
        if (!c) {
            // Blank text stands for an empty amount, not a bad one, and becomes null; the Float
            // case does the same.
            if (v.toString().trimmed().isEmpty()) { v = QVariant(); return true; }
            return false;
        }
        v = QVariant::fromValue(*c);
        return true;
    }
    case FieldType::Float: {
        if (id == QMetaType::Double) return true;
        if (id == qMetaTypeId<Currency>()) { v = v.value<Currency>().toDouble(); return true; }
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok) {
            if (v.toString().trimmed().isEmpty()) { v = QVariant(); return true; }
            return false;
        }
        v = d;
        return true;
    }
    case FieldType::Blob:
        if (id == QMetaType::QByteArray) return true;
        v = v.toString().toUtf8();
        return true;
    }
    return false;
}

} // namespace tp

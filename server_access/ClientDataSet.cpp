/*
 * Keeps a table of records in memory, with a cursor, an edit buffer, sorting, filtering and
 * totals. Rows sit in m_data in storage order; m_view lists the storage rows that pass the filter,
 * in index order, and m_cur is a position in m_view, or -1 when there is none. Edit and Append
 * prepare m_buffer, setCurrentValue changes it, and Post stores it and places the row. Loading,
 * sorting and filtering rebuild the view between two reset signals, while Post and Delete announce
 * single rows. Field and RecordRef hold no values and read through to the dataset.
 */
#include "ClientDataSet.h"
#include "protocol/Exception.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// Reads the value inside the variant without any check or conversion. The caller must already know
// that the variant holds exactly a T, from its meta type or from the field type of a normalized
// cell.
template <typename T> const T& as(const QVariant& v) { return *static_cast<const T*>(v.constData()); }

// Date and date-time cells are stored as strings too, so they are compared as text and an empty
// one counts as null in Locate.
bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo || t == FieldType::Date || t == FieldType::DateTime;
}

// Both cells canonical for the type; null sorts before every value.
int compareCells(FieldType t, const QVariant& a, const QVariant& b)
{
    const bool na = !a.isValid(), nb = !b.isValid();
    // Two nulls are equal and a single null is the smaller, whatever the type.
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime: {
        const int c = QString::compare(as<QString>(a), as<QString>(b), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const qint64 x = as<qint64>(a), y = as<qint64>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Boolean: return int(as<bool>(a)) - int(as<bool>(b));
    case FieldType::Currency: {
        // Comparing the raw integers is exact and avoids going through double.
        const qint64 x = as<Currency>(a).raw(), y = as<Currency>(b).raw();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Float: {
        const double x = as<double>(a), y = as<double>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Blob: {
        const int c = as<QByteArray>(a).compare(as<QByteArray>(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
    return 0;
}

QString trimZeros(QString s)
{
    // Without a decimal point the zeros belong to the number: "100" must not become "1". With one,
    // "12.3400" becomes "12.34" and "5.0000" becomes "5".
    if (!s.contains(QLatin1Char('.'))) return s;
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads "0.3" and not
// "0.30000000000000004".
QString floatText(double d) { return QString::number(d, 'g', 15); }

QString describe(const QVariant& v) { return v.isValid() ? v.toString() : QString(); }

} // namespace

// ---------------------------------------------------------------- Field

QVariant Field::cell() const
{
    if (!m_ds || m_col < 0 || m_col >= m_ds->FieldCount()) return QVariant();
    // A field made by RecordRef carries a storage row and reads stored data. One made by the
    // dataset has row -1 and follows the cursor, including values being edited.
    return m_row >= 0 ? m_ds->storedCell(m_row, m_col) : m_ds->currentCell(m_col);
}

QString Field::FieldName() const { return m_ds && m_col < m_ds->FieldCount() ? m_ds->m_data.fields[m_col].name : QString(); }
FieldType Field::DataType() const { return m_ds && m_col < m_ds->FieldCount() ? m_ds->m_data.fields[m_col].type : FieldType::String; }
int Field::Size() const { return m_ds && m_col < m_ds->FieldCount() ? m_ds->m_data.fields[m_col].size : 0; }

QVariant Field::Value() const { return cell(); }
bool Field::IsNull() const
{
    if (!m_ds || m_col < 0 || m_col >= m_ds->FieldCount()) return true;
    // For a fixed row the packet is asked directly, which saves building a variant for the cell.
    if (m_row >= 0) return m_ds->m_data.isNull(m_row, m_col);
    return !cell().isValid();
}

QString Field::AsString() const
{
    const QVariant& v = cell();
    if (!v.isValid()) return QString();
    switch (v.metaType().id()) {
    case QMetaType::QString: return as<QString>(v);
    case QMetaType::LongLong: return QString::number(as<qint64>(v));
    case QMetaType::Bool: return as<bool>(v) ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return floatText(as<double>(v));
    case QMetaType::QByteArray: return QString::fromUtf8(as<QByteArray>(v));
    default:
        // Currency is a registered type whose id is only known at run time, so it can't be a case
        // label and is tested under default.
        if (v.metaType().id() == qMetaTypeId<Currency>()) return trimZeros(as<Currency>(v).toString(4));
        return v.toString();
    }
}

// Converts the cell by the type it really holds. Null and blank text read as 0, but text that is
// no whole number throws: the text "12.5" fails while the double 12.5 gives 13.
qint64 Field::AsLargeInt() const
{
    const QVariant& v = cell();
    if (!v.isValid()) return 0;
    switch (v.metaType().id()) {
    case QMetaType::LongLong: return as<qint64>(v);
    case QMetaType::Bool: return as<bool>(v) ? 1 : 0;
    // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    case QMetaType::Double: return qint64(std::llround(as<double>(v)));
    case QMetaType::QString: {
        const QString s = as<QString>(v).trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        const qint64 x = s.toLongLong(&ok);
        if (!ok) throw Exception(QStringLiteral("'%1' 不是有效的整数").arg(s));
        return x;
    }
    default:
        // After rounded(0) the raw value is a whole number of units, so the division by Scale
        // loses nothing.
        if (v.metaType().id() == qMetaTypeId<Currency>()) return as<Currency>(v).rounded(0).raw() / Currency::Scale;
        throw Exception(QStringLiteral("字段 %1 的值不能作为整数读取").arg(FieldName()));
    }
}

int Field::AsInteger() const { return int(AsLargeInt()); }

double Field::AsFloat() const
{
    const QVariant& v = cell();
    if (!v.isValid()) return 0.0;
    switch (v.metaType().id()) {
    case QMetaType::Double: return as<double>(v);
    case QMetaType::LongLong: return double(as<qint64>(v));
    case QMetaType::Bool: return as<bool>(v) ? 1.0 : 0.0;
    case QMetaType::QString: {
        const QString s = as<QString>(v).trimmed();
        if (s.isEmpty()) return 0.0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok) throw Exception(QStringLiteral("'%1' 不是有效的数值").arg(s));
        return d;
    }
    default:
        if (v.metaType().id() == qMetaTypeId<Currency>()) return as<Currency>(v).toDouble();
        throw Exception(QStringLiteral("字段 %1 的值不能作为数值读取").arg(FieldName()));
    }
}

Currency Field::AsCurrency() const
{
    const QVariant& v = cell();
    if (!v.isValid()) return Currency();
    if (v.metaType().id() == qMetaTypeId<Currency>()) return as<Currency>(v);
    switch (v.metaType().id()) {
    case QMetaType::Double: return Currency::fromDouble(as<double>(v));
    case QMetaType::LongLong: return Currency::fromInt(as<qint64>(v));
    case QMetaType::Bool: return Currency::fromInt(as<bool>(v) ? 1 : 0);
    case QMetaType::QString: {
        const QString s = as<QString>(v).trimmed();
        if (s.isEmpty()) return Currency();
        // parse returns an empty result for text it can't read, and that becomes an exception here
        // rather than an amount of zero.
        const auto c = Currency::parse(s);
        if (!c) throw Exception(QStringLiteral("'%1' 不是有效的金额").arg(s));
        return *c;
    }
    default: throw Exception(QStringLiteral("字段 %1 的值不能作为金额读取").arg(FieldName()));
    }
}

// Numbers are true when not zero. Text is matched without regard to case against the two short
// lists; blank text is false, and other words throw instead of being taken for either value.
bool Field::AsBoolean() const
{
    const QVariant& v = cell();
    if (!v.isValid()) return false;
    switch (v.metaType().id()) {
    case QMetaType::Bool: return as<bool>(v);
    case QMetaType::LongLong: return as<qint64>(v) != 0;
    case QMetaType::Double: return as<double>(v) != 0.0;
    case QMetaType::QString: {
        const QString s = as<QString>(v).trimmed().toLower();
        if (s == u"true" || s == u"t" || s == u"y" || s == u"yes" || s == u"1") return true;
        if (s.isEmpty() || s == u"false" || s == u"f" || s == u"n" || s == u"no" || s == u"0") return false;
        throw Exception(QStringLiteral("'%1' 不是有效的逻辑值").arg(as<QString>(v)));
    }
    default:
        if (v.metaType().id() == qMetaTypeId<Currency>()) return !as<Currency>(v).isZero();
        throw Exception(QStringLiteral("字段 %1 的值不能作为逻辑值读取").arg(FieldName()));
    }
}

// Unlike the numeric readers this one never throws for bad text: the caller gets an invalid
// QDateTime and has to test for it.
QDateTime Field::AsDateTime() const
{
    const QVariant& v = cell();
    if (v.metaType().id() != QMetaType::QString) return QDateTime();
    const QString s = as<QString>(v).trimmed();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Text with a date alone fails the first format; "2024-03-05" is read here and means midnight
    // of that day.
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
    return dt;
}

QByteArray Field::AsBytes() const
{
    const QVariant& v = cell();
    if (v.metaType().id() == QMetaType::QByteArray) return as<QByteArray>(v);
    // Other types are given as the UTF-8 bytes of their text form.
    return AsString().toUtf8();
}

void Field::setValue(const QVariant& v) const
{
    if (!m_ds) throw Exception(QStringLiteral("字段不存在"));
    // A field bound to a storage row, as a filter receives it, is read-only: edits go through the
    // buffer of the current record.
    if (m_row >= 0) throw Exception(QStringLiteral("只能修改当前记录的字段"));
    // The field keeps a pointer to a const dataset because reading needs no more. setCurrentValue
    // still checks that the dataset is in an editing state.
    const_cast<ClientDataSet*>(m_ds)->setCurrentValue(m_col, v);
}

void Field::setAsDateTime(const QDateTime& v) const
{
    // An invalid date is stored as null, so no unreadable text gets into the column.
    if (!v.isValid()) { setValue(QVariant()); return; }
    setValue(v.toString(DataType() == FieldType::Date ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// ---------------------------------------------------------------- RecordRef

Field RecordRef::FieldByName(const QString& name) const
{
    const int c = m_ds->FieldIndex(name);
    // fieldNotFound throws, so no Field is ever made with column -1 here.
    if (c < 0) m_ds->fieldNotFound(name);
    return Field(m_ds, c, m_row);
}

// For a missing name this returns an empty Field, which reads as null and throws when written. It
// suits columns that a query may leave out.
Field RecordRef::FindField(const QString& name) const
{
    const int c = m_ds->FieldIndex(name);
    return c < 0 ? Field() : Field(m_ds, c, m_row);
}

QVariant RecordRef::value(int col) const { return m_ds->storedCell(m_row, col); }

// ---------------------------------------------------------------- ClientDataSet

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}

ClientDataSet::ClientDataSet(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

ClientDataSet::~ClientDataSet() = default;

// Takes a storage row, not a view position; callers translate through m_view first. Out-of-range
// indexes give null.
QVariant ClientDataSet::storedCell(int storageRow, int col) const
{
    if (storageRow < 0 || storageRow >= m_data.rowCount() || col < 0 || col >= FieldCount()) return QVariant();
    return m_data.cell(storageRow, col);
}

QVariant ClientDataSet::currentCell(int col) const
{
    // While a record is edited or inserted, its values are in the buffer and storage still holds
    // the old ones.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return col < m_buffer.size() ? m_buffer[col] : QVariant();
    if (m_cur < 0) return QVariant();
    return storedCell(m_view[size_t(m_cur)], col);
}

QVariant ClientDataSet::cellAt(int viewRow, int col) const
{
    if (viewRow < 0 || viewRow >= RecordCount()) return QVariant();
    // The edited row shows its buffered values before Post. An inserted record has no view row
    // yet, so there is nothing to overlay in that state and m_cur still marks the old row.
    if (m_state == DataSetState::Edit && viewRow == m_cur) return col < m_buffer.size() ? m_buffer[col] : QVariant();
    return storedCell(m_view[size_t(viewRow)], col);
}

bool ClientDataSet::isNullAt(int viewRow, int col) const
{
    if (viewRow < 0 || viewRow >= RecordCount() || col < 0 || col >= FieldCount()) return true;
    if (m_state == DataSetState::Edit && viewRow == m_cur) return col >= m_buffer.size() || !m_buffer[col].isValid();
    return m_data.isNull(m_view[size_t(viewRow)], col);
}

void ClientDataSet::fieldNotFound(const QString& name) const
{
    throw Exception(QStringLiteral("%1: 字段 '%2' 不存在").arg(objectName(), name));
}

void ClientDataSet::checkActive() const
{
    if (!Active()) throw Exception(QStringLiteral("%1: 数据集未打开").arg(objectName()));
}

void ClientDataSet::setState(DataSetState s)
{
    if (m_state == s) return;
    m_state = s;
    if (signalsOn()) emit stateChanged(s);
}

void ClientDataSet::beginReset()
{
    // Must be followed by endReset on every path, also when an exception passes, or listeners stay
    // in the middle of a reset.
    if (signalsOn()) emit aboutToReset();
}

void ClientDataSet::endReset()
{
    if (signalsOn()) emit reset();
}

void ClientDataSet::emitCurrent()
{
    if (signalsOn()) emit currentChanged(m_cur);
}

// --- definitions and opening

void ClientDataSet::addFieldDef(const QString& name, FieldType type, int size)
{
    m_defs.append(FieldDef{name, type, size});
}

void ClientDataSet::clearFieldDefs() { m_defs.clear(); }

void ClientDataSet::CreateDataSet()
{
    for (int i = 0; i < m_defs.size(); ++i) {
        if (m_defs[i].name.trimmed().isEmpty()) throw Exception(QStringLiteral("%1: 字段名不能为空").arg(objectName()));
        // Names are compared without case, so "Id" and "ID" collide. The check runs before
        // anything is loaded, so a bad definition leaves the current data alone.
        for (int j = 0; j < i; ++j)
            if (m_defs[j].name.compare(m_defs[i].name, Qt::CaseInsensitive) == 0)
                throw Exception(QStringLiteral("%1: 字段名重复：%2").arg(objectName(), m_defs[i].name));
    }
    DataPacket p;
    p.fields = m_defs;
    // A packet with fields and no rows opens an empty dataset by the same path as real data.
    LoadFromPacket(p);
}

void ClientDataSet::Close()
{
    if (!Active()) return;
    beginReset();
    m_buffer.clear();
    m_modified = false;
    // Only the rows go. The field list, the filter and the index settings remain, so ToPacket can
    // still give the structure and a later load can sort again.
    m_data.clearRows();
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    setState(DataSetState::Inactive);
    endReset();
    emitCurrent();
    emit afterClose();
}

void ClientDataSet::EmptyDataSet()
{
    checkActive();
    // An unfinished edit is dropped, not posted, as its row is about to go anyway. The dataset
    // stays open.
    if (m_state != DataSetState::Browse) Cancel();
    beginReset();
    m_data.clearRows();
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    endReset();
    emitCurrent();
}

// --- packets

void ClientDataSet::LoadFromPacket(const DataPacket& packet)
{
    DataPacket data = packet; // shares the packet's columns
    data.syncColumns();
    // Loose cells are values that don't fit their column's type. They are refused before any
    // member changes, so a failed load leaves the previous contents as they were.
    if (data.hasLooseCells()) {
        for (int c = 0; c < data.fieldCount(); ++c) {
            const PacketColumn& col = data.column(c);
            if (!col.hasLoose()) continue;
            throw Exception(QStringLiteral("%1: 字段 %2 的值 '%3' 无效").arg(objectName(), data.fields[c].name, describe(col.loose().first())));
        }
    }

    beginReset();
    m_buffer.clear();
    m_modified = false;
    m_data = std::move(data);
    m_defs = m_data.fields;
    setState(DataSetState::Browse);

    // The index stays only while its fields exist.
    const QString fields = m_indexFields; // also the fields of a current named index
    QList<int> keys = resolveFields(fields, false);
    // One missing field makes resolveFields return nothing, and then the order is dropped as a
    // whole instead of sorting by the fields that remain.
    if (keys.isEmpty() && !fields.isEmpty()) { m_indexName.clear(); m_indexFields.clear(); m_activeDesc = false; }
    m_keyCols = keys;
    // The filter is the caller's code and may throw. The view is then left empty and the reset is
    // closed before the exception goes on.
    try {
        rebuildView(-1);
    } catch (...) {
        m_view.clear();
        m_cur = -1;
        endReset();
        throw;
    }
    endReset();
    emitCurrent();
}

void ClientDataSet::AppendRows(const DataPacket& more)
{
    checkActive();
    checkBrowseMode();
    if (more.rowCount() == 0) return;
    const int first = m_data.rowCount();
    // With an index or a filter the new rows may belong anywhere or nowhere, so the view is
    // rebuilt. Otherwise they simply follow at the end and only that range is announced.
    if (!m_keyCols.isEmpty() || m_filtered) {
        // Remembers the storage row, not the view position. New rows go to the end of storage, so
        // its number still holds after the append and the cursor can return to it.
        const int keep = m_cur >= 0 ? m_view[size_t(m_cur)] : -1;
        beginReset();
        m_data.appendRows(more);
        rebuildView(keep);
        endReset();
        emitCurrent();
        return;
    }
    m_data.appendRows(more);
    // With 10 rows shown and 3 added, at is 10 and the signals name rows 10 to 12.
    const int at = int(m_view.size()), added = m_data.rowCount() - first;
    if (signalsOn()) emit rowsAboutToBeInserted(at, at + added - 1);
    for (int s = first; s < first + added; ++s) m_view.push_back(s);
    if (signalsOn()) emit rowsInserted(at, at + added - 1);
    if (m_cur < 0) {
        m_cur = 0;
        m_bof = m_eof = false;
        emitCurrent();
    } else {
        // Rows now follow the current one, so a cursor that had reached the end can go on with
        // Next.
        m_eof = false;
    }
}

void ClientDataSet::setData(const OleVariant& data)
{
    switch (data.kind()) {
    case OleVariant::Kind::Packet: LoadFromPacket(data.packet()); return;
    // An answer without data closes the dataset instead of leaving old rows on show.
    case OleVariant::Kind::Unassigned: Close(); return;
    case OleVariant::Kind::Bytes: throw Exception(QStringLiteral("%1: 数据不是数据包").arg(objectName()));
    }
}

DataPacket ClientDataSet::ToPacket()
{
    // Pending changes are posted first, so they are part of the packet. The packet takes the
    // stored rows in storage order, including those the filter hides.
    if (Active()) checkBrowseMode();
    if (Active()) return m_data;
    DataPacket p;
    p.fields = m_data.fields;
    return p;
}

void ClientDataSet::CopyDataSet(const ClientDataSet& source)
{
    if (&source == this) return;
    if (source.Active()) {
        // Copies what the source has stored. Values still in its edit buffer, its filter and its
        // index are not taken over.
        LoadFromPacket(source.m_data);
    } else {
        Close();
        beginReset();
        m_defs = source.m_defs;
        // From a closed source only the structure is copied, and this dataset ends up closed as
        // well.
        m_data.fields = source.m_data.fields;
        m_data.syncColumns();
        endReset();
    }
}

// --- fields

int ClientDataSet::FieldIndex(const QString& name) const { return m_data.indexOf(name); }

Field ClientDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw Exception(QStringLiteral("%1: 字段序号 %2 超出范围").arg(objectName()).arg(index));
    return Field(this, index, -1);
}

Field ClientDataSet::FieldByName(const QString& name) const
{
    const int c = FieldIndex(name);
    if (c < 0) fieldNotFound(name);
    return Field(this, c, -1);
}

Field ClientDataSet::FindField(const QString& name) const
{
    const int c = FieldIndex(name);
    return c < 0 ? Field() : Field(this, c, -1);
}

// --- navigation

void ClientDataSet::moveTo(int pos, bool bof, bool eof)
{
    // The flags are set even when the position stays, but listeners hear only of a real move.
    const bool changed = pos != m_cur;
    m_cur = pos;
    m_bof = bof;
    m_eof = eof;
    if (changed) emitCurrent();
}

void ClientDataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    if (IsEmpty()) return;
    // Record numbers start at 1 and are clamped: with 5 rows, 0 goes to the first and 99 to the
    // fifth.
    moveTo(std::clamp(recNo - 1, 0, RecordCount() - 1), false, false);
}

void ClientDataSet::First()
{
    checkBrowseMode();
    if (IsEmpty()) moveTo(-1, true, true);
    else moveTo(0, true, false);
}

void ClientDataSet::Last()
{
    checkBrowseMode();
    if (IsEmpty()) moveTo(-1, true, true);
    else moveTo(RecordCount() - 1, false, true);
}

void ClientDataSet::Next()
{
    checkBrowseMode();
    if (IsEmpty()) { moveTo(-1, true, true); return; }
    // On the last row the cursor stays and only m_eof changes, which ends a loop that calls Next
    // until the end. No signal is sent, as the current record is the same.
    if (m_cur < RecordCount() - 1) moveTo(m_cur + 1, false, false);
    else { m_bof = false; m_eof = true; }
}

void ClientDataSet::Prior()
{
    checkBrowseMode();
    if (IsEmpty()) { moveTo(-1, true, true); return; }
    if (m_cur > 0) moveTo(m_cur - 1, false, false);
    else { m_bof = true; m_eof = false; }
}

// --- editing

void ClientDataSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        // Leaving a record posts it only if a value was set. An Append followed by Next with
        // nothing entered therefore leaves no blank row behind.
        if (m_modified) Post();
        else Cancel();
    }
}

void ClientDataSet::Append()
{
    checkActive();
    checkBrowseMode();
    // A buffer of invalid variants: fields that nobody sets are stored as null.
    m_buffer = QList<QVariant>(FieldCount());
    m_appending = true;
    m_modified = false;
    setState(DataSetState::Insert);
}

void ClientDataSet::Insert()
{
    checkActive();
    checkBrowseMode();
    m_buffer = QList<QVariant>(FieldCount());
    // Tells Post to put the row before the current one, where Append puts it last.
    m_appending = false;
    m_modified = false;
    setState(DataSetState::Insert);
}

void ClientDataSet::Edit()
{
    checkActive();
    // A second Edit, or one during an insert, changes nothing, so the values already entered are
    // kept.
    if (m_state != DataSetState::Browse) return;
    // With no record to edit, a new one is begun, so the following assignments have a place to go.
    if (IsEmpty()) { Append(); return; }
    const int s = m_view[size_t(m_cur)];
    const int nf = FieldCount();
    m_buffer.resize(nf);
    for (int c = 0; c < nf; ++c) m_buffer[c] = m_data.cell(s, c);
    m_modified = false;
    setState(DataSetState::Edit);
}

void ClientDataSet::setCurrentValue(int col, const QVariant& v)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw Exception(QStringLiteral("%1: 数据集不在编辑状态").arg(objectName()));
    if (col < 0 || col >= FieldCount()) throw Exception(QStringLiteral("%1: 字段不存在").arg(objectName()));
    const FieldDef& f = m_data.fields[col];
    QVariant x = v;
    // Works on the copy x, so the message can still quote the value as the caller gave it. On
    // failure the buffer keeps its earlier value.
    if (!DataPacket::normalizeCell(f.type, x))
        throw Exception(QStringLiteral("'%1' 不是字段 %2 的有效值").arg(describe(v), f.name));
    // Text too long for the field is cut without an error: "ABCDE" in a field of size 3 is kept as
    // "ABC".
    if (f.type == FieldType::String && f.size > 0 && x.isValid() && as<QString>(x).size() > f.size)
        x = as<QString>(x).left(f.size);
    m_buffer[col] = x;
    m_modified = true;
    // Lets views redraw the row while it is edited. During an insert there is no view row to name.
    if (m_state == DataSetState::Edit && signalsOn()) emit rowsChanged(m_cur, m_cur);
}

bool ClientDataSet::passes(int storageRow) const
{
    return !m_filtered || !m_filter || m_filter(RecordRef(this, storageRow));
}

int ClientDataSet::compareKeys(int a, int b) const
{
    for (const int c : m_keyCols) {
        const int r = m_data.column(c).compare(a, b);
        // The first key that differs decides. Descending order reverses the whole key list, not
        // single fields.
        if (r != 0) return m_activeDesc ? -r : r;
    }
    return 0;
}

bool ClientDataSet::lessRow(int a, int b) const
{
    const int r = compareKeys(a, b);
    // Equal keys fall back to the storage row, ascending even in a descending index. No two rows
    // then compare as equal, so sorting is repeatable and a row has exactly one position; without
    // an index this is plain storage order.
    return r != 0 ? r < 0 : a < b;
}

// Binary search in m_view, which must already be sorted by lessRow and must not contain the row
// being placed.
size_t ClientDataSet::viewPositionFor(int storageRow) const
{
    return size_t(std::lower_bound(m_view.begin(), m_view.end(), storageRow,
                                   [this](int x, int s) { return lessRow(x, s); })
                  - m_view.begin());
}

void ClientDataSet::Post()
{
    // An insert puts the buffer into storage and then the row into the view. An edit overwrites
    // the stored row and moves it in the view only if the filter or the order asks for it.
    if (m_state == DataSetState::Insert) {
        const int rows = m_data.rowCount();
        int s = rows;
        // Insert means before the current row only in storage order. With an index the keys decide
        // the place, so the row goes to the end of storage.
        if (!m_appending && m_keyCols.isEmpty() && m_cur >= 0) s = m_view[size_t(m_cur)];
        m_data.insertRow(s, m_buffer);
        // Storing in the middle pushes later rows down, so the view has to be renumbered. A view
        // of 0, 1, 2 with a new row at 1 becomes 0, 2, 3, and placing the new row makes it 0, 1,
        // 2, 3.
        if (s < rows)
            for (int& r : m_view)
                if (r >= s) ++r;
        m_buffer.clear();
        m_modified = false;
        setState(DataSetState::Browse);
        // A row the filter rejects is stored all the same but not shown, and the cursor stays
        // where it was.
        if (passes(s)) {
            const size_t pos = viewPositionFor(s);
            if (signalsOn()) emit rowsAboutToBeInserted(int(pos), int(pos));
            m_view.insert(m_view.begin() + qsizetype(pos), s);
            if (signalsOn()) emit rowsInserted(int(pos), int(pos));
            m_cur = int(pos);
            m_bof = m_eof = false;
            emitCurrent();
        } else if (m_cur >= 0) {
            emitCurrent();
        }
        emit afterPost();
        return;
    }
    if (m_state != DataSetState::Edit) return;

    const int s = m_view[size_t(m_cur)];
    const int nf = FieldCount();
    for (int c = 0; c < nf; ++c) m_data.setCell(s, c, m_buffer[c]);
    m_buffer.clear();
    m_modified = false;
    setState(DataSetState::Browse);

    const int old = m_cur;
    const int last = RecordCount() - 1;
    const bool visible = passes(s);
    // The other rows are still in order, so comparing with the two neighbours is enough to tell
    // whether the row may stay.
    const bool inPlace = visible && (old == 0 || lessRow(m_view[size_t(old - 1)], s))
        && (old == last || lessRow(s, m_view[size_t(old + 1)]));
    if (inPlace) {
        if (signalsOn()) emit rowsChanged(old, old);
    } else {
        if (signalsOn()) emit rowsAboutToBeRemoved(old, old);
        // The row is taken out before its new place is searched, as its changed key breaks the
        // order. With keys 10, 20, 30 and 20 changed to 40, it leaves position 1 and comes back at
        // position 2.
        m_view.erase(m_view.begin() + old);
        if (signalsOn()) emit rowsRemoved(old, old);
        if (visible) {
            const size_t pos = viewPositionFor(s);
            if (signalsOn()) emit rowsAboutToBeInserted(int(pos), int(pos));
            m_view.insert(m_view.begin() + qsizetype(pos), s);
            if (signalsOn()) emit rowsInserted(int(pos), int(pos));
            m_cur = int(pos);
        } else {
            // The edited row no longer passes the filter. The row after it moves up and becomes
            // current, or the one before it if it was last.
            m_cur = IsEmpty() ? -1 : std::min(old, RecordCount() - 1);
            if (m_cur < 0) m_bof = m_eof = true;
        }
        emitCurrent();
    }
    emit afterPost();
}

void ClientDataSet::Cancel()
{
    const DataSetState was = m_state;
    if (was != DataSetState::Edit && was != DataSetState::Insert) return;
    m_buffer.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    // Views were showing buffered values for this row and must read the stored ones again.
    if (was == DataSetState::Edit && signalsOn()) emit rowsChanged(m_cur, m_cur);
}

void ClientDataSet::Delete()
{
    checkActive();
    // A record being inserted was never stored, so dropping the buffer is the whole deletion.
    if (m_state == DataSetState::Insert) { Cancel(); return; }
    if (m_state == DataSetState::Edit) Cancel();
    if (IsEmpty()) throw Exception(QStringLiteral("%1: 数据集为空，不能删除").arg(objectName()));

    const int pos = m_cur;
    const int s = m_view[size_t(pos)];
    if (signalsOn()) emit rowsAboutToBeRemoved(pos, pos);
    m_view.erase(m_view.begin() + pos);
    m_data.removeRow(s);
    // Storage rows after the removed one move up by one. In a view of 2, 0, 1, deleting position 1
    // removes storage row 0; 2, 1 is left and becomes 1, 0.
    for (int& r : m_view)
        if (r > s) --r;
    if (signalsOn()) emit rowsRemoved(pos, pos);

    if (IsEmpty()) {
        m_cur = -1;
        m_bof = m_eof = true;
    } else if (pos >= RecordCount()) {
        m_cur = RecordCount() - 1;
        m_bof = false;
        // After the last row is deleted the cursor is at the end, so a loop that deletes or steps
        // on until the end stops here.
        m_eof = true;
    } else {
        m_cur = pos;
        m_bof = m_eof = false;
    }
    emitCurrent();
}

// --- locate and filter

QList<int> ClientDataSet::resolveFields(const QString& fieldNames, bool throwOnMissing) const
{
    QList<int> cols;
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& n : names) {
        const int c = FieldIndex(n.trimmed());
        if (c < 0) {
            if (throwOnMissing) fieldNotFound(n.trimmed());
            // All fields or none: a partial list would sort or search by something other than what
            // was asked.
            return {};
        }
        cols.append(c);
    }
    return cols;
}

bool ClientDataSet::Locate(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    checkActive();
    const QList<int> cols = resolveFields(fieldNames, true);
    if (cols.isEmpty() || cols.size() != values.size())
        throw Exception(QStringLiteral("%1: 查找的字段与值的个数不符").arg(objectName()));
    // Posting can move or hide a row, so it comes before the scan of the view.
    checkBrowseMode();

    QVariantList keys = values;
    for (int i = 0; i < cols.size(); ++i) {
        const FieldType t = m_data.fields[cols[i]].type;
        // A value that can't be converted to the field's type can't match any row, so the answer
        // is false and not an exception.
        if (!DataPacket::normalizeCell(t, keys[i])) return false;
        // Empty text and null count as the same key, and cellNull below treats the stored side
        // alike.
        if (isTextType(t) && keys[i].isValid() && as<QString>(keys[i]).isEmpty()) keys[i] = QVariant();
    }
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Scans the view from its first row, whatever the cursor's place. Hidden rows are not found,
    // and of several matches the first in index order wins; with no match the cursor stays put.
    for (int pos = 0; pos < RecordCount(); ++pos) {
        const int s = m_view[size_t(pos)];
        bool match = true;
        for (int i = 0; i < cols.size() && match; ++i) {
            const FieldType t = m_data.fields[cols[i]].type;
            const QVariant cell = m_data.cell(s, cols[i]);
            const QVariant& key = keys[i];
            const bool cellNull = !cell.isValid() || (isTextType(t) && as<QString>(cell).isEmpty());
            if (!key.isValid()) { match = cellNull; continue; }
            if (cellNull) { match = false; continue; }
            if (isTextType(t)) {
                const QString& a = as<QString>(cell);
                const QString& b = as<QString>(key);
                match = options.partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            } else {
                match = compareCells(t, cell, key) == 0;
            }
        }
        if (match) {
            moveTo(pos, false, false);
            return true;
        }
    }
    return false;
}

void ClientDataSet::rebuildView(int keepStorageRow)
{
    const int n = m_data.rowCount();
    // The new view is built aside and swapped in when complete, so an exception from the filter
    // leaves m_view as it was.
    std::vector<int> v;
    v.reserve(size_t(n));
    if (m_filtered && m_filter) {
        for (int s = 0; s < n; ++s)
            if (m_filter(RecordRef(this, s))) v.push_back(s);
    } else {
        for (int s = 0; s < n; ++s) v.push_back(s);
    }
    if (!m_keyCols.isEmpty()) std::sort(v.begin(), v.end(), [this](int a, int b) { return lessRow(a, b); });
    m_view.swap(v);

    int pos = -1;
    if (keepStorageRow >= 0) {
        // Finds the kept storage row at its new position. If the filter now hides it, or -1 was
        // passed, the cursor goes to the first row.
        const auto it = std::find(m_view.begin(), m_view.end(), keepStorageRow);
        if (it != m_view.end()) pos = int(it - m_view.begin());
    }
    if (pos >= 0) {
        m_cur = pos;
        m_bof = m_eof = false;
    } else if (m_view.empty()) {
        m_cur = -1;
        m_bof = m_eof = true;
    } else {
        m_cur = 0;
        m_bof = true;
        m_eof = false;
    }
}

void ClientDataSet::setFilter(Filter predicate)
{
    // The pending record is posted before the predicate changes, so it is still judged by the old
    // filter.
    if (m_filtered && Active()) checkBrowseMode();
    m_filter = std::move(predicate);
    if (m_filtered && Active()) {
        beginReset();
        // If the new predicate throws, filtering is switched off and the full view rebuilt, so the
        // dataset stays usable. The caller still gets the exception.
        try { rebuildView(-1); } catch (...) { m_filtered = false; rebuildView(-1); endReset(); emitCurrent(); throw; }
        endReset();
        emitCurrent();
    }
}

void ClientDataSet::setFiltered(bool on)
{
    if (on == m_filtered) return;
    if (Active()) checkBrowseMode();
    m_filtered = on;
    // On a closed dataset only the flag is kept; the next load applies it when it builds the view.
    if (!Active()) return;
    beginReset();
    try { rebuildView(-1); } catch (...) { m_filtered = false; rebuildView(-1); endReset(); emitCurrent(); throw; }
    endReset();
    emitCurrent();
}

// --- index

void ClientDataSet::applyIndex(const QString& fields, bool descending)
{
    QList<int> keys;
    if (Active()) keys = resolveFields(fields, true);
    if (Active()) checkBrowseMode();
    // On a closed dataset the names are kept without being checked, and LoadFromPacket turns them
    // into columns when data arrives.
    m_indexFields = fields;
    m_activeDesc = descending;
    m_keyCols = keys;
    if (!Active()) return;
    // Sorting changes positions but not storage rows, so the user stays on the same record.
    const int keep = m_cur >= 0 ? m_view[size_t(m_cur)] : -1;
    beginReset();
    rebuildView(keep);
    endReset();
    emitCurrent();
}

void ClientDataSet::setIndexFieldNames(const QString& fieldNames, bool descending)
{
    const QString f = fieldNames.trimmed();
    // Asking for the order already in use costs no new sort and sends no reset.
    if (m_indexName.isEmpty() && f == m_indexFields && descending == m_activeDesc) return;
    if (Active()) resolveFields(f, true); // fails before anything changes
    // Sorting by field names replaces a named index, though its definition stays available for
    // setIndexName.
    m_indexName.clear();
    applyIndex(f, descending);
}

void ClientDataSet::AddIndex(const QString& name, const QString& fieldNames, bool descending)
{
    if (name.trimmed().isEmpty()) throw Exception(QStringLiteral("%1: 索引名不能为空").arg(objectName()));
    for (const IndexDef& d : std::as_const(m_indexes))
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("%1: 索引 %2 已存在").arg(objectName(), name));
    // On an open dataset unknown fields are refused now; on a closed one they only come to light
    // later. Adding an index doesn't change the present order.
    if (Active()) resolveFields(fieldNames, true);
    m_indexes.append(IndexDef{name.trimmed(), fieldNames.trimmed(), descending});
}

void ClientDataSet::DeleteIndex(const QString& name)
{
    for (int i = 0; i < m_indexes.size(); ++i) {
        if (m_indexes[i].name.compare(name, Qt::CaseInsensitive) != 0) continue;
        // Deleting the index in use first returns the rows to storage order; other indexes go
        // without touching the view.
        if (m_indexName.compare(name, Qt::CaseInsensitive) == 0) {
            m_indexName.clear();
            applyIndex(QString(), false);
        }
        m_indexes.removeAt(i);
        return;
    }
    throw Exception(QStringLiteral("%1: 索引 %2 不存在").arg(objectName(), name));
}

void ClientDataSet::setIndexName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        if (m_indexName.isEmpty() && m_indexFields.isEmpty()) return;
        m_indexName.clear();
        // An empty name also drops an order set by field names, not just a named index.
        applyIndex(QString(), false);
        return;
    }
    for (const IndexDef& d : std::as_const(m_indexes)) {
        if (d.name.compare(n, Qt::CaseInsensitive) != 0) continue;
        if (Active()) resolveFields(d.fields, true);
        m_indexName = d.name;
        applyIndex(d.fields, d.descending);
        return;
    }
    throw Exception(QStringLiteral("%1: 索引 %2 不存在").arg(objectName(), n));
}

QStringList ClientDataSet::indexNames() const
{
    QStringList out;
    for (const IndexDef& d : m_indexes) out.append(d.name);
    return out;
}

// --- aggregates

int ClientDataSet::Count(const QString& field) const
{
    const int c = FieldIndex(field);
    if (c < 0) fieldNotFound(field);
    const PacketColumn& col = m_data.column(c);
    int n = 0;
    // Counts only rows in the view, so hidden ones are left out, as in the totals below.
    for (const int s : m_view)
        if (!col.isNull(s)) ++n;
    return n;
}

QVariant ClientDataSet::Sum(const QString& field) const
{
    const int c = FieldIndex(field);
    if (c < 0) fieldNotFound(field);
    const PacketColumn& col = m_data.column(c);
    switch (m_data.fields[c].type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qint64 sum = 0;
        for (const int s : m_view)
            if (!col.isNull(s)) sum += col.integer(s);
        // A numeric sum over no values is 0, not null.
        return QVariant(sum);
    }
    case FieldType::Currency: {
        Currency sum;
        // Adds the raw integers, so amounts gain no rounding error from double.
        for (const int s : m_view)
            if (!col.isNull(s)) sum += Currency::fromRaw(col.integer(s));
        return QVariant::fromValue(sum);
    }
    case FieldType::Float: {
        double sum = 0;
        for (const int s : m_view)
            if (!col.isNull(s)) sum += col.real(s);
        return QVariant(sum);
    }
    // Types that can't be added give null, which Avg passes on.
    default: return QVariant();
    }
}

QVariant ClientDataSet::Avg(const QString& field) const
{
    const int n = Count(field);
    const QVariant sum = Sum(field);
    // The divisor counts non-null cells only: 10, null and 20 average 15. With none there is no
    // average, and the division by zero is avoided.
    if (n == 0 || !sum.isValid()) return QVariant();
    if (sum.metaType().id() == qMetaTypeId<Currency>()) return QVariant::fromValue(as<Currency>(sum) / double(n));
    // Divides as double, so the integers 1 and 2 average 1.5.
    if (sum.metaType().id() == QMetaType::LongLong) return QVariant(double(as<qint64>(sum)) / n);
    return QVariant(as<double>(sum) / n);
}

QVariant ClientDataSet::Min(const QString& field) const
{
    const int c = FieldIndex(field);
    if (c < 0) fieldNotFound(field);
    const PacketColumn& col = m_data.column(c);
    // Holds a storage row, and -1 until the first value is found. Nulls are skipped, so Min gives
    // the smallest real value although nulls sort first.
    int best = -1;
    for (const int s : m_view)
        if (!col.isNull(s) && (best < 0 || col.compare(s, best) < 0)) best = s;
    return best < 0 ? QVariant() : col.value(best);
}

QVariant ClientDataSet::Max(const QString& field) const
{
    const int c = FieldIndex(field);
    if (c < 0) fieldNotFound(field);
    const PacketColumn& col = m_data.column(c);
    int best = -1;
    for (const int s : m_view)
        if (!col.isNull(s) && (best < 0 || col.compare(s, best) > 0)) best = s;
    return best < 0 ? QVariant() : col.value(best);
}

// --- controls and the model

void ClientDataSet::DisableControls()
{
    // Calls may be nested: only the outermost pair signals, so a batch of changes reaches views as
    // a single reset.
    if (m_disabled++ == 0) emit aboutToReset();
}

void ClientDataSet::EnableControls()
{
    // A surplus call is ignored, so the counter can't fall below zero.
    if (m_disabled == 0) return;
    if (--m_disabled == 0) {
        // Views read everything anew and then learn the current position, as the single signals in
        // between were held back.
        emit reset();
        emit currentChanged(m_cur);
    }
}

void ClientDataSet::setCellAt(int viewRow, int col, const QVariant& value)
{
    checkActive();
    if (viewRow < 0 || viewRow >= RecordCount()) throw Exception(QStringLiteral("%1: 记录不存在").arg(objectName()));
    // setRecNo counts from 1. It also finishes an edit left open on another record before this one
    // begins.
    setRecNo(viewRow + 1);
    Edit();
    try {
        setCurrentValue(col, value);
    } catch (...) {
        // Without this a rejected value would leave the dataset in the Edit state.
        Cancel();
        throw;
    }
    // Posting may move the row if the column is part of the index, or hide it by the filter, so
    // viewRow may name a different record afterwards.
    Post();
}

} // namespace tp

/*
 * Presents a ClientDataSet to Qt's item views. Changes in the dataset arrive as signals and are
 * turned into the matching begin/end calls, and edits go the other way through setData() into the
 * dataset. The columns live in three parallel lists, shown names, field indexes and settings
 * pointers, which recomputeColumns() rebuilds together and which must stay the same length.
 * m_syncing keeps the current row from bouncing between a bound selection model and the dataset.
 */
#include "DataSetModel.h"
#include "protocol/Exception.h"

#include <QItemSelectionModel>

namespace tp {

DataSetModel::DataSetModel(ClientDataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), m_ds(dataSet)
{
    if (!m_ds) return;
    connect(m_ds, &ClientDataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(m_ds, &ClientDataSet::reset, this, [this] {
        // The fields may differ after a reload, so the columns are rebuilt before endResetModel()
        // lets the views ask again.
        recomputeColumns();
        endResetModel();
    });
    connect(m_ds, &ClientDataSet::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(m_ds, &ClientDataSet::rowsInserted, this, [this] { endInsertRows(); });
    connect(m_ds, &ClientDataSet::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(m_ds, &ClientDataSet::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(m_ds, &ClientDataSet::rowsChanged, this, [this](int first, int last) {
        // Without columns the last index would have column -1 and be invalid.
        if (!m_shown.isEmpty()) emit dataChanged(index(first, 0), index(last, int(m_shown.size()) - 1));
    });
    connect(m_ds, &ClientDataSet::currentChanged, this, [this](int row) {
        emit currentRowChanged(row);
        // Row -1 leaves the selection alone, and so does a move that came from setCurrentRow().
        // The signal above is still emitted in both cases.
        if (m_selection && !m_syncing && row >= 0) {
            m_syncing = true;
            // The user's column is kept: with no current index it is -1 and becomes 0, and it is
            // cut to the last column when there are fewer now.
            const int col = std::max(0, m_selection->currentIndex().column());
            m_selection->setCurrentIndex(index(row, std::min(col, std::max(0, columnCount() - 1))),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_syncing = false;
        }
    });
    connect(m_ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        // The guarded pointer is already null here, so rowCount() gives 0; the column lists are
        // emptied to match.
        m_shown.clear();
        m_fieldIdx.clear();
        m_columnSettings.clear();
        endResetModel();
    });
    recomputeColumns();
}

// ---------------------------------------------------------------- columns

DataSetModel::ColumnSettings& DataSetModel::settings(const QString& field)
{
    const qsizetype before = m_settings.size();
    // Creates a default entry on first use, under the lower-case name. The reference must not be
    // kept across a settings() call for another new field, which may move the entries.
    ColumnSettings& s = m_settings[field.toLower()];
    // a new entry may have moved the others: the columns' pointers are taken again
    if (m_settings.size() != before) resolveColumnSettings();
    return s;
}

void DataSetModel::resolveColumnSettings()
{
    m_columnSettings.clear();
    for (const QString& f : std::as_const(m_shown)) m_columnSettings.append(findSettings(f));
}

const DataSetModel::ColumnSettings* DataSetModel::findSettings(const QString& field) const
{
    // constFind() adds no entry, unlike operator[], so asking about a column cannot move the
    // others.
    const auto it = m_settings.constFind(field.toLower());
    return it == m_settings.constEnd() ? nullptr : &it.value();
}

QStringList DataSetModel::allColumns() const
{
    if (!m_explicit.isEmpty() || !m_ds) return m_explicit;
    QStringList out;
    for (const FieldDef& f : m_ds->fields()) out.append(f.name);
    return out;
}

QStringList DataSetModel::computeShown() const
{
    QStringList out;
    for (const QString& f : allColumns()) {
        const ColumnSettings* s = findSettings(f);
        if (!s || s->visible) out.append(f);
    }
    return out;
}

void DataSetModel::recomputeColumns()
{
    m_shown = computeShown();
    m_fieldIdx.clear();
    // A name without a field, such as a button column, keeps its place with index -1.
    for (const QString& f : std::as_const(m_shown)) m_fieldIdx.append(m_ds ? m_ds->FieldIndex(f) : -1);
    resolveColumnSettings();
}

void DataSetModel::setColumns(const QStringList& fieldNames)
{
    beginResetModel();
    m_explicit = fieldNames;
    recomputeColumns();
    endResetModel();
}

QStringList DataSetModel::columns() const { return allColumns(); }

void DataSetModel::setColumnTitle(const QString& field, const QString& title)
{
    settings(field).title = title;
    const int c = columnOf(field);
    if (c >= 0) emit headerDataChanged(Qt::Horizontal, c, c);
}

QString DataSetModel::columnTitle(const QString& field) const
{
    const ColumnSettings* s = findSettings(field);
    return s && !s->title.isEmpty() ? s->title : field;
}

// Qt wants the position of a column before the change takes effect. The flag is therefore set for
// a trial run of computeShown(), put back, and set for good between the begin and end calls. With
// fields A, B, C and B hidden, showing B gives a trial list A, B, C and an insert at 1; hiding
// uses the position from before the change.
void DataSetModel::setColumnVisible(const QString& field, bool visible)
{
    if (isColumnVisible(field) == visible) return;
    const int oldPos = columnOf(field);
    settings(field).visible = visible;
    const QStringList shown = computeShown();
    int newPos = -1;
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].compare(field, Qt::CaseInsensitive) == 0) newPos = i;
    settings(field).visible = !visible; // back, for the begin-call below
    if (visible && newPos >= 0) {
        beginInsertColumns(QModelIndex(), newPos, newPos);
        settings(field).visible = visible;
        recomputeColumns();
        endInsertColumns();
    } else if (!visible && oldPos >= 0) {
        beginRemoveColumns(QModelIndex(), oldPos, oldPos);
        settings(field).visible = visible;
        recomputeColumns();
        endRemoveColumns();
    } else {
        settings(field).visible = visible; // not a column of the current list
    }
}

bool DataSetModel::isColumnVisible(const QString& field) const
{
    const ColumnSettings* s = findSettings(field);
    return !s || s->visible;
}

void DataSetModel::setColumnReadOnly(const QString& field, bool readOnly) { settings(field).readOnly = readOnly; }

void DataSetModel::setBoolDisplay(const QString& field, bool asCheckBox, const QString& trueText, const QString& falseText)
{
    ColumnSettings& s = settings(field);
    s.boolAsCheck = asCheckBox;
    s.trueText = trueText;
    s.falseText = falseText;
    const int c = columnOf(field);
    // The whole column is repainted; with no rows the index of the last row would be invalid.
    if (c >= 0 && rowCount() > 0) emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void DataSetModel::setCheckColumn(const QString& field, bool asCheckBox)
{
    settings(field).otherAsCheck = asCheckBox;
    const int c = columnOf(field);
    if (c >= 0 && rowCount() > 0) emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void DataSetModel::setDisplayFormatter(const QString& field, Formatter formatter)
{
    // An empty function brings the default text back. A check column shows no text, so its
    // formatter is not called there.
    settings(field).formatter = std::move(formatter);
    const int c = columnOf(field);
    if (c >= 0 && rowCount() > 0) emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

QString DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_shown.size() ? m_shown[column] : QString();
}

int DataSetModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_shown.size(); ++i)
        if (m_shown[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int DataSetModel::fieldIndexAt(int column) const
{
    return column >= 0 && column < m_fieldIdx.size() ? m_fieldIdx[column] : -1;
}

bool DataSetModel::isCheckColumn(int column) const
{
    const int c = fieldIndexAt(column);
    if (c < 0 || !m_ds) return false;
    const ColumnSettings* s = columnSettings(column);
    // Other types are check boxes on request, Boolean fields unless switched off, so missing
    // settings mean opposite things in the two returns.
    if (m_ds->fields()[c].type != FieldType::Boolean) return s && s->otherAsCheck && m_ds->fields()[c].type != FieldType::Blob;
    return !s || s->boolAsCheck;
}

// ---------------------------------------------------------------- display

QString DataSetModel::formatValue(FieldType type, const QVariant& v)
{
    if (!v.isValid()) return QString();
    switch (type) {
    case FieldType::Currency: return v.value<Currency>().toString(2);
    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3. The 'g' format drops trailing
    // zeros.
    case FieldType::Float: return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Integer:
    case FieldType::LargeInt: return QString::number(v.toLongLong());
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_ds || !index.isValid() || index.row() >= rowCount()) return QVariant();
    const int col = index.column();
    const int c = fieldIndexAt(col);
    const ColumnSettings* s = columnSettings(col);
    if (c < 0) {
        // a column without a field (a button column) shows its formatter's text
        return role == Qt::DisplayRole && s && s->formatter ? QVariant(s->formatter(QVariant())) : QVariant();
    }
    const FieldType type = m_ds->fields()[c].type;
    // the cell's value is read only for the roles that show it: a view asks for every role of a cell
    const auto value = [&] { return m_ds->cellAt(index.row(), c); };

    switch (role) {
    case Qt::DisplayRole: {
        if (isCheckColumn(col)) return QVariant();
        const QVariant v = value();
        if (s && s->formatter) return s->formatter(v);
        // Null goes on to formatValue() and shows empty, not as the false text.
        if (type == FieldType::Boolean && v.isValid() && s) return v.toBool() ? s->trueText : s->falseText;
        return formatValue(type, v);
    }
    case Qt::EditRole: {
        const QVariant v = value();
        if (type == FieldType::Boolean) return v.isValid() && v.toBool();
        if (type == FieldType::Currency && v.isValid()) {
            // The editor gets up to four decimals, so that editing does not lose digits the
            // display rounds away, but at least two: "12.5000" is cut to "12.50", where the
            // point's position 2 is no longer below 5 - 3, and "12.3456" stays.
            QString t = v.value<Currency>().toString(4);
            while (t.endsWith(QLatin1Char('0')) && t.indexOf(QLatin1Char('.')) < t.size() - 3) t.chop(1);
            return t;
        }
        return type == FieldType::Blob ? QVariant() : QVariant(formatValue(type, v));
    }
    case Qt::CheckStateRole:
        if (isCheckColumn(col)) {
            const QVariant v = value();
            return (v.isValid() && v.toBool()) ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (isCheckColumn(col)) return int(Qt::AlignCenter);
        switch (type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Currency:
        case FieldType::Float: return int(Qt::AlignRight | Qt::AlignVCenter);
        case FieldType::Boolean: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::UserRole: return value();
    default: return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() decides, so read-only columns, blobs and columns without a field are refused here as
    // well.
    if (!m_ds || !index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    const int c = fieldIndexAt(index.column());
    QVariant v;
    if (role == Qt::CheckStateRole) {
        if (!isCheckColumn(index.column())) return false;
        const bool checked = value.toInt() == Qt::Checked;
        v = m_ds->fields()[c].type == FieldType::Boolean ? QVariant(checked) : QVariant(checked ? 1 : 0);
    } else if (role == Qt::EditRole) {
        v = value;
    } else {
        return false;
    }
    try {
        // No dataChanged is emitted here; the views learn of the edit through the dataset's
        // rowsChanged. A value the dataset refuses throws, and false tells the view that nothing
        // was set.
        m_ds->setCellAt(index.row(), c, v);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < m_shown.size() ? QVariant(columnTitle(m_shown[section])) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = fieldIndexAt(index.column());
    const ColumnSettings* s = c >= 0 ? columnSettings(index.column()) : nullptr;
    if (c < 0 || m_readOnly || (s && s->readOnly)) return f;
    // A check column is ticked directly and gets no editor, hence no ItemIsEditable. Read-only,
    // tested above, also blocks ticking.
    if (isCheckColumn(index.column())) return f | Qt::ItemIsUserCheckable;
    if (m_ds->fields()[c].type == FieldType::Blob) return f;
    return f | Qt::ItemIsEditable;
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    const int c = fieldIndexAt(column);
    if (!m_ds || !m_ds->Active() || c < 0 || m_ds->fields()[c].type == FieldType::Memo) return;
    static const QString px = QStringLiteral("px");
    const QString current = m_ds->IndexName();
    if (!current.isEmpty()) {
        // The index in use, whatever its name, is switched off before it is deleted. "px" may also
        // be left over without being current, so it is looked for too; AddIndex() then finds the
        // name free.
        m_ds->setIndexName(QString());
        m_ds->DeleteIndex(current);
    }
    if (m_ds->indexNames().contains(px, Qt::CaseInsensitive)) m_ds->DeleteIndex(px);
    m_ds->AddIndex(px, m_ds->fields()[c].name, order == Qt::DescendingOrder);
    m_ds->setIndexName(px);
}

// ---------------------------------------------------------------- current record

void DataSetModel::setCurrentRow(int row)
{
    // Rows count from 0 and RecNo from 1: row 3 is record 4. The test of m_syncing drops the echo
    // when the dataset itself has just moved the selection, and a row that is already current is
    // not set again.
    if (!m_ds || m_syncing || row < 0 || row >= m_ds->RecordCount() || row == m_ds->RecNo() - 1) return;
    m_syncing = true;
    m_ds->setRecNo(row + 1);
    m_syncing = false;
}

void DataSetModel::bindSelectionModel(QItemSelectionModel* selection)
{
    // Connections from the old selection model are cut first, or two views would both drive the
    // dataset. Null just unbinds. Binding moves neither side; they meet at the next move of one of
    // them.
    if (m_selection) disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (!selection) return;
    // An invalid current index, as after a reset, leaves the dataset's record where it is.
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { if (current.isValid()) setCurrentRow(current.row()); });
}

} // namespace tp

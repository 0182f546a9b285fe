#pragma once
// The in-memory dataset of the clients: field definitions, rows, a current record, editing, locate,
// filter, one index, footer aggregates and conversion to and from dataset packets.
//
// Rows are kept in storage order (the order they were loaded or added in); what the user walks and the
// grids show is the view: the rows that pass the filter, in the order of the current index (storage
// order when there is none). Record numbers, First/Next and the model's rows all count in the view.
// Sorting and filtering rebuild a permutation of row numbers; rows themselves never move.
//
// Index order: each key compares by its field type (texts by code points, case-sensitive), null
// before every value; a descending index reverses the key comparison (nulls then come last). Rows with
// equal keys keep their storage order in both directions.
//
// Editing follows the platform: Edit/Append/Insert fill a record buffer, Post stores it, Cancel drops
// it; moving the cursor, Append, Insert or ToPacket while editing posts first (an Append or Insert left
// unchanged is cancelled instead). Field reads on the current record see the buffer while editing.
// A record being inserted is not part of the view until it is posted. Failures (field not found,
// value not convertible, setting a field outside edit mode, operations on a closed dataset) throw
// tp::Exception.
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace tp {

class ClientDataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };

struct LocateOptions {
    bool caseInsensitive = false; // texts compared without regard to case
    bool partialKey = false;      // a text matches when it begins with the value
};

// A light accessor of one field, either of the current record (what FieldByName gives) or of one
// fixed row (what a filter predicate gets). Values are read at the time of the call.
class Field {
public:
    Field() = default;
    bool isValid() const { return m_ds != nullptr; }
    explicit operator bool() const { return isValid(); }

    int Index() const { return m_col; }
    QString FieldName() const;
    FieldType DataType() const;
    int Size() const;

    QVariant Value() const; // canonical cell (see DataPacket); invalid for null
    bool IsNull() const;
    QString AsString() const;   // null gives ""; numbers without trailing zeros; Boolean "True"/"False"
    int AsInteger() const;      // null gives 0; floats rounded
    qint64 AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;     // numbers: non-zero; texts: true/false, t/f, y/n, yes/no, 1/0
    QDateTime AsDateTime() const; // texts "yyyy-mm-dd[ hh:mm:ss]"; invalid when null or unparsable
    QByteArray AsBytes() const;

    // Setters: only on the current record, with the dataset in edit or insert state. Values are
    // converted to the field type; a string field with a size keeps its first Size() characters.
    void setValue(const QVariant& v) const;
    void setAsString(const QString& v) const { setValue(v); }
    void setAsInteger(qint64 v) const { setValue(QVariant(v)); }
    void setAsFloat(double v) const { setValue(QVariant(v)); }
    void setAsCurrency(Currency v) const { setValue(QVariant::fromValue(v)); }
    void setAsBoolean(bool v) const { setValue(QVariant(v)); }
    void setAsDateTime(const QDateTime& v) const;
    void Clear() const { setValue(QVariant()); }

private:
    friend class ClientDataSet;
    friend class RecordRef;
    Field(const ClientDataSet* ds, int col, int storageRow) : m_ds(ds), m_col(col), m_row(storageRow) {}
    QVariant cell() const;

    const ClientDataSet* m_ds = nullptr;
    int m_col = -1;
    int m_row = -1; // storage row, or -1 for the current record
};

// One stored row as a filter predicate sees it.
class RecordRef {
public:
    Field FieldByName(const QString& name) const; // throws when absent
    Field FindField(const QString& name) const;   // invalid Field when absent
    QVariant value(int col) const;                // by field index, fastest
    int storageRow() const { return m_row; }

private:
    friend class ClientDataSet;
    RecordRef(const ClientDataSet* ds, int row) : m_ds(ds), m_row(row) {}
    const ClientDataSet* m_ds;
    int m_row;
};

class ClientDataSet : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<bool(const RecordRef&)>;

    explicit ClientDataSet(QObject* parent = nullptr);
    explicit ClientDataSet(const QString& name, QObject* parent = nullptr);
    ~ClientDataSet() override;

    // --- field definitions and opening ---
    const QList<FieldDef>& FieldDefs() const { return m_defs; }
    void addFieldDef(const QString& name, FieldType type, int size = 0);
    void clearFieldDefs();
    // Opens the dataset empty with fields = FieldDefs (throws on an empty or repeated name).
    void CreateDataSet();
    // Drops the rows (fields and definitions stay) and leaves the dataset inactive.
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    // Removes every row; the dataset stays open.
    void EmptyDataSet();

    // --- packets ---
    // Afterwards the dataset is open with exactly the packet's fields and rows (in the packet's order),
    // and FieldDefs follow the packet. Filter, index name or index fields stay when their fields still
    // exist, otherwise the index is dropped. Cells are brought to their field types; a cell that cannot
    // be throws and leaves the dataset as it was.
    void LoadFromPacket(const DataPacket& packet);
    // A packet loads as above; unassigned closes the dataset; a byte array throws.
    void setData(const OleVariant& data);
    // Every row (filtered out ones too) in storage order; posts a pending edit first.
    DataPacket ToPacket();
    OleVariant Data() { return OleVariant(ToPacket()); }
    // This dataset becomes a copy of the source's fields and posted rows.
    void CopyDataSet(const ClientDataSet& source);

    // --- fields ---
    int FieldCount() const { return int(m_data.fields.size()); }
    const QList<FieldDef>& fields() const { return m_data.fields; }
    int FieldIndex(const QString& name) const; // case-insensitive; -1 when absent
    Field Fields(int index) const;             // throws when out of range
    Field FieldByName(const QString& name) const; // throws when absent
    Field FindField(const QString& name) const;   // invalid Field when absent

    // --- navigation (view positions) ---
    int RecordCount() const { return int(m_view.size()); }
    bool IsEmpty() const { return m_view.empty(); }
    int RecNo() const { return m_cur < 0 ? -1 : m_cur + 1; } // 1-based; -1 without a current record
    void setRecNo(int recNo);
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }

    // --- editing ---
    DataSetState State() const { return m_state; }
    bool Modified() const { return m_modified; }
    void Append();
    void Insert(); // before the current record (in storage order; with an index the key decides)
    void Edit();
    void Post();
    void Cancel();
    void Delete(); // the current record; the cursor goes to the next one, or the new last (Eof)

    // --- locate and filter ---
    // fieldNames "a;b" with one value per field; searches the view from its first row and makes the
    // first match current. Null matches null (and an empty text in a text field).
    bool Locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});
    bool Locate(const QString& fieldName, const QVariant& value, LocateOptions options = {})
    {
        return Locate(fieldName, QVariantList{value}, options);
    }
    void setFilter(Filter predicate); // re-applied at once when Filtered
    void setFiltered(bool on);
    bool Filtered() const { return m_filtered; }

    // --- index: either named indexes or index field names, one of them current ---
    void setIndexFieldNames(const QString& fieldNames, bool descending = false); // "a;b"; "" = none
    QString IndexFieldNames() const { return m_indexName.isEmpty() ? m_indexFields : QString(); }
    void AddIndex(const QString& name, const QString& fieldNames, bool descending = false);
    void DeleteIndex(const QString& name); // also clears the index name when it was current
    void setIndexName(const QString& name); // "" = storage order; unknown name throws
    QString IndexName() const { return m_indexName; }
    QStringList indexNames() const;
    bool isIndexDescending() const { return m_activeDesc; }

    // --- aggregates over the view (the rows that pass the filter); nulls are skipped ---
    int Count() const { return RecordCount(); }
    int Count(const QString& field) const; // rows whose field is not null
    // Integer fields give qint64, Currency fields tp::Currency, Float double; other types invalid.
    QVariant Sum(const QString& field) const;
    // Currency fields give tp::Currency, numeric fields double; invalid without values.
    QVariant Avg(const QString& field) const;
    QVariant Min(const QString& field) const; // in index order of the field type; invalid without values
    QVariant Max(const QString& field) const;

    // --- controls: while disabled no change signal is sent; enabling sends one reset ---
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disabled > 0; }

    // --- for the item model ---
    // The cell at a view row as the grid shows it (the edit buffer on the current record while editing).
    QVariant cellAt(int viewRow, int col) const;
    // Whether that cell is null, without building its value.
    bool isNullAt(int viewRow, int col) const;
    // Writes one cell of a view row: makes it current, edits, sets and posts (cancels and rethrows on
    // a value that does not convert).
    void setCellAt(int viewRow, int col, const QVariant& value);
    int storageRowAt(int viewRow) const { return m_view[size_t(viewRow)]; }
    // The stored column of a field, its rows in storage order (storageRowAt maps a view row), for a
    // reader that scans a whole column; null when the columns do not follow the fields. The edit
    // buffer of the current record is not in it.
    const PacketColumn* storedColumn(int col) const
    {
        return col >= 0 && col < FieldCount() && m_data.columnsMatchFields() ? &m_data.column(col) : nullptr;
    }

signals:
    // Pairs around every change of the view, for the item model.
    void aboutToReset();
    void reset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);
    void currentChanged(int viewRow); // -1 without a current record
    void stateChanged(tp::DataSetState state);
    void afterClose();
    void afterPost();

private:
    friend class Field;
    friend class RecordRef;
    struct IndexDef {
        QString name;
        QString fields;
        bool descending = false;
    };

    QVariant storedCell(int storageRow, int col) const;
    QVariant currentCell(int col) const;
    void setCurrentValue(int col, const QVariant& v);
    [[noreturn]] void fieldNotFound(const QString& name) const;
    void checkActive() const;
    void checkBrowseMode();
    void setState(DataSetState s);
    QList<int> resolveFields(const QString& fieldNames, bool throwOnMissing) const;
    void applyIndex(const QString& fields, bool descending); // sets the key columns and rebuilds
    bool passes(int storageRow) const;
    bool lessRow(int a, int b) const; // view order of two storage rows
    int compareKeys(int a, int b) const;
    size_t viewPositionFor(int storageRow) const;
    void rebuildView(int keepStorageRow);
    void moveTo(int pos, bool bof, bool eof);
    void emitCurrent();
    bool signalsOn() const { return m_disabled == 0; }
    void beginReset();
    void endReset();

    QList<FieldDef> m_defs;
    DataPacket m_data;             // fields and rows in storage order, column by column
    std::vector<int> m_view;       // storage rows in view order
    int m_cur = -1;                // view position of the current record
    bool m_bof = true;
    bool m_eof = true;
    DataSetState m_state = DataSetState::Inactive;
    bool m_modified = false;
    bool m_appending = false;      // Insert state came from Append
    QList<QVariant> m_buffer;      // record buffer while editing or inserting

    Filter m_filter;
    bool m_filtered = false;

    QList<IndexDef> m_indexes;
    QString m_indexName;
    QString m_indexFields;         // fields of the current index ("" = storage order)
    bool m_activeDesc = false;
    QList<int> m_keyCols;

    int m_disabled = 0;
};

} // namespace tp

Q_DECLARE_METATYPE(tp::DataSetState)

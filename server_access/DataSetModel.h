#pragma once
// The item model of a ClientDataSet for the grids: one row per row of the dataset's view (filter and
// index applied), one column per shown column. Columns are the dataset's fields in field order unless
// setColumns() names them; each has a title, a visibility, read-only and display settings kept by
// field name, so they survive a reload of the dataset. Hidden columns are not columns of the model.
//
// Display: Currency with two decimals, floats with up to 15 significant digits and no trailing zeros,
// Boolean fields as check boxes (or as texts when asked; other fields when asked), null as empty. Edits through the model go to
// the dataset (edit, set, post) and fail without change when the value does not convert.
#include "ClientDataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <functional>

class QItemSelectionModel;

namespace tp {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Formatter = std::function<QString(const QVariant&)>;

    explicit DataSetModel(ClientDataSet* dataSet, QObject* parent = nullptr);

    ClientDataSet* dataSet() const { return m_ds; }

    // Columns in this order (field names); an empty list shows every field in field order.
    void setColumns(const QStringList& fieldNames);
    QStringList columns() const; // every column, hidden ones too, in order
    void setColumnTitle(const QString& field, const QString& title);
    QString columnTitle(const QString& field) const; // the field name when no title was set
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    void setColumnReadOnly(const QString& field, bool readOnly);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // Boolean fields: a check box (default), or the given texts.
    void setBoolDisplay(const QString& field, bool asCheckBox, const QString& trueText = QStringLiteral("True"),
                        const QString& falseText = QStringLiteral("False"));
    // A field of another type shown as a check box, ticked when its value is true or non-zero; a
    // tick sets 1 or 0.
    void setCheckColumn(const QString& field, bool asCheckBox);
    // Replaces the default display text of a column (null cells are passed as invalid QVariant).
    void setDisplayFormatter(const QString& field, Formatter formatter);

    QString fieldAt(int column) const;             // field name of a model column
    int columnOf(const QString& field) const;      // model column of a field; -1 when not shown
    int fieldIndexAt(int column) const;            // dataset field index; -1 when the field is absent

    // Default display text of a cell of the given type.
    static QString formatValue(FieldType type, const QVariant& v);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Makes the index "px" on the column's field current (memo fields are not sorted).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Keeps a view's current row and the dataset's current record together, both ways.
    void bindSelectionModel(QItemSelectionModel* selection);

public slots:
    void setCurrentRow(int row); // makes that view row the dataset's current record

signals:
    void currentRowChanged(int row); // the dataset's current record moved (-1: none)

private:
    struct ColumnSettings {
        QString title;
        bool visible = true;
        bool readOnly = false;
        bool boolAsCheck = true;
        bool otherAsCheck = false;
        QString trueText = QStringLiteral("True");
        QString falseText = QStringLiteral("False");
        Formatter formatter;
    };

    ColumnSettings& settings(const QString& field);
    const ColumnSettings* findSettings(const QString& field) const;
    // The settings of a model column (nullptr: none), resolved once per column rather than by
    // field name in every call of data(), which a painted page makes thousands of.
    const ColumnSettings* columnSettings(int column) const { return m_columnSettings[column]; }
    void resolveColumnSettings();
    QStringList allColumns() const;
    QStringList computeShown() const;
    void recomputeColumns();
    bool isCheckColumn(int column) const;

    QPointer<ClientDataSet> m_ds;
    QStringList m_explicit;      // empty: every field
    QStringList m_shown;         // field names of the model's columns
    QList<int> m_fieldIdx;       // dataset field index per model column
    QList<const ColumnSettings*> m_columnSettings; // per model column, into m_settings
    QHash<QString, ColumnSettings> m_settings;
    bool m_readOnly = false;
    bool m_syncing = false;
    QPointer<QItemSelectionModel> m_selection;
};

} // namespace tp

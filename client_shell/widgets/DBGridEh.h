#pragma once
// The one data grid of every list, picker, document and report: a table view over a ClientDataSet
// (through tp::DataSetModel) with a footer row (counts, sums, fixed texts), two-level titles
// ("期初库存|数量"), sorting by title clicks, layouts kept in Grid.ini, a find dialog and hints.
//
// Columns are kept by field name. A grid without added columns shows every field of its dataset.
// Column order, width and visibility are the view's (hidden columns stay columns of the model), so
// they survive reloads of the dataset; export, print and the column chooser follow what is shown.
//
// Frozen columns (FrozenCols): the first n shown columns in display order stay in place while the
// others scroll sideways. A second view over the same model and selection model lies over the left
// of the grid; it follows the grid's rows, row height, title row, column widths, order, hidden columns
// and sort marker, and hands keys, edits of scrolling columns and menus back to the grid.
//
// Tag (set by the form before SetDBGrid): 0 read-only list sorted by title clicks, row select;
// 1 editable grid without title sorting; 2 title sorting with hints, the rest as the form set it.
#include "server_access/DataSetModel.h"

#include <QHash>
#include <QPointer>
#include <QTableView>

class QHeaderView;
class GridFooter;
class GridFrozenView;
class GridHeaderView;

enum class FooterValueType { None, StaticText, Count, Sum, Avg };

// What a column's cells are. Money shows two decimals, whatever the field's type (the data and an
// export keep the full value), its footer too; Check shows a field of 0 and 1 as a check box;
// Serial widens the column to the longest serial it holds. Every other column widens to its widest
// text as well, up to a limit (a long remark does not push the rest out of sight).
enum class ColumnKind { Plain, Money, Check, Serial };

// A column as a window lays out many at once (DBGridEh::setColumns).
struct GridColumn {
    QString field;
    QString title;
    int width = 0;
    FooterValueType footer = FooterValueType::None;
    QString footerText;
    ColumnKind kind = ColumnKind::Plain;
};

class DBGridEh : public QTableView {
    Q_OBJECT
public:
    enum class SortMarker { None, Down, Up };

    explicit DBGridEh(QWidget* parent = nullptr);
    ~DBGridEh() override;

    // ---- data ----
    // The grid makes its own model over the dataset (nullptr detaches).
    void setDataSet(tp::ClientDataSet* dataSet);
    tp::ClientDataSet* dataSet() const;
    tp::DataSetModel* dataModel() const { return m_model; }

    // ---- columns ----
    // Appends a column; width 0 keeps the default width. Titles "a|b" are shown on two levels.
    void addColumn(const QString& field, const QString& title = QString(), int width = 0, ColumnKind kind = ColumnKind::Plain);
    void clearColumns(); // back to every field of the dataset
    // Replaces the columns by these (with their footers and kinds) at once, shown in this order:
    // the grid is laid out once, not per column, which counts with many run-time columns over many
    // rows. Columns the grid shows already just so are left as they are.
    void setColumns(const QList<GridColumn>& columns);
    QStringList columnFields() const;        // every column in display order, hidden ones too
    QStringList visibleColumnFields() const; // shown columns in display order
    int logicalColumn(const QString& field) const; // model column of a field, -1 when none
    QString columnTitle(const QString& field) const;
    void setColumnTitle(const QString& field, const QString& title);
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    void setFieldColumnWidth(const QString& field, int width);
    int fieldColumnWidth(const QString& field) const;
    // A column's kind, kept by field name like its title (also for columns not added yet).
    void setColumnKind(const QString& field, ColumnKind kind);
    void setColumnKind(const QStringList& fields, ColumnKind kind);
    void setColumnKind(std::initializer_list<const char*> fields, ColumnKind kind); // Latin-1 names
    ColumnKind columnKind(const QString& field) const;
    // The text of an amount in a money column: two decimals, empty for null.
    static QString moneyText(const QVariant& value);
    // The text a cell shows (check boxes as "√" or empty), by view row and field.
    QString cellText(int row, const QString& field) const;

    // ---- frozen columns ----
    // 0 (the default) freezes nothing; more than there are shown columns freezes them all.
    void setFrozenCols(int count);
    int frozenCols() const { return m_frozenCols; }
    QStringList frozenColumnFields() const; // the shown columns kept in place now, in display order
    QTableView* frozenView() const;         // the view over them (nullptr while nothing is frozen)
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // ---- footers ----
    void setFooter(const QString& field, FooterValueType type, const QString& text = QString());
    FooterValueType footerType(const QString& field) const;
    // The whole answer's count and sums (by field) for the footers of a grid that holds only its
    // first rows: the Count and Sum footers show these instead of what the rows add up to, until
    // they are set again (an empty hash: from the rows).
    void setFooterTotals(const QHash<QString, QVariant>& totals);
    bool hasFooters() const { return !m_footers.isEmpty(); }
    // What the footer of the column shows now (recomputed when stale).
    QString footerText(const QString& field) const;
    // Where the footer cell of a shown column is drawn, in the grid's coordinates (empty when none).
    QRect footerCellRect(const QString& field) const;
    // The height of the footer row below the cells (0 without footers).
    int footerHeight() const;

    // ---- look and behaviour ----
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    void setTitleSorting(bool on);
    bool titleSorting() const { return m_titleSorting; }
    // Read-only grids refuse edits through the grid (the dataset itself stays editable).
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setShowHints(bool on) { m_showHints = on; }
    bool showHints() const { return m_showHints; }
    void setEnterAsTab(bool on) { m_enterAsTab = on; }
    void setFindDialog(bool on) { m_findDialog = on; }
    // The look every grid gets from SetDBGrid (colours, indicator, row heights, movable columns).
    void applyStandardLook();

    // ---- sorting: the title-click handler ----
    // Builds the index "px" on the column's field: descending when its marker was none or up,
    // ascending when it was down; the marker then advances none -> down -> up -> down.
    // Memo columns and grids without an open dataset are left alone.
    void DsSort(int logicalColumn);
    SortMarker sortMarker(const QString& field) const;

    // ---- layout in an ini file (Grid.ini): one section per form, keys prefixed by the grid name ----
    // Restore after the columns are added; a grid showing every field of a dataset that is not open
    // yet gets the layout when the fields arrive.
    void RestoreGridLayoutIni(const QString& fileName, const QString& section);
    void SaveGridLayoutIni(const QString& fileName, const QString& section);
    QString layoutKeyPrefix() const; // the grid's objectName, or "DBGridEh"

    bool twoLevelTitles() const;

signals:
    void footersChanged();
    // A title click is about to sort the rows (a grid holding its first rows only loads the rest).
    void aboutToSort();

protected:
    void setModel(QAbstractItemModel* model) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    struct LayoutEntry {
        QString field;
        int width = 0;
        bool visible = true;
    };
    struct FooterDef {
        FooterValueType type = FooterValueType::None;
        QString text;
    };

    bool showsColumns(const QList<GridColumn>& columns) const;
    QList<LayoutEntry> captureLayout() const;
    void applyLayout(const QList<LayoutEntry>& layout);
    void onModelAboutToReset();
    void onModelReset();
    void invalidateFooters();
    QString computeFooter(const QString& key, const FooterDef& def) const;
    void placeFooter();
    void fitVerticalToViewport();
    void fitVerticalRange(int viewportHeight);
    void applyColumnKind(const QString& field, ColumnKind kind);
    // the columns firstColumn..lastColumn (-1: the last) over those rows
    void fitColumnsToContent(int firstRow, int lastRow, int firstColumn = 0, int lastColumn = -1);
    void updateSortIndicator();
    void findInColumn();
    void attachFrozen();
    void syncFrozen();
    void placeFrozen();
    bool isFrozenLogical(int logical) const { return m_frozenLogical.contains(logical); }
    int frozenWidth() const;
    QRect footerCell(int logical, QRect* clip) const;

    QPointer<tp::DataSetModel> m_model;
    GridHeaderView* m_header = nullptr;
    GridFooter* m_footer = nullptr;
    QStringList m_columns;                 // explicit columns (empty: every field)
    QHash<QString, int> m_initialWidths;   // by lower-case field
    QHash<QString, QString> m_titles;      // by lower-case field
    QHash<QString, int> m_knownWidths;     // last width > 0 of each column, by lower-case field
    QHash<QString, FooterDef> m_footers;   // by lower-case field
    QHash<QString, QVariant> m_footerTotals; // by lower-case field (setFooterTotals)
    QHash<QString, ColumnKind> m_kinds;    // by lower-case field
    mutable QHash<QString, QString> m_footerCache; // by lower-case field, filled as footers are asked for
    mutable bool m_footersStale = true;
    bool m_footerUpdateQueued = false;
    QList<LayoutEntry> m_snapshot;         // the layout across reloads of the dataset
    QList<LayoutEntry> m_pending;          // restored before the grid had columns
    int m_tag = 0;
    bool m_readOnly = false;
    bool m_titleSorting = false;
    bool m_showHints = false;
    bool m_enterAsTab = false;
    bool m_findDialog = false;
    bool m_inSort = false;
    bool m_inGeometry = false;
    QString m_sortField;
    SortMarker m_marker = SortMarker::None;
    int m_frozenCols = 0;
    GridFrozenView* m_frozen = nullptr;
    QList<int> m_frozenLogical;            // model columns kept in place, in display order
    bool m_inFrozenSync = false;
    ScrollMode m_unfrozenHorizontalMode = ScrollPerItem;

    friend class GridFooter;
    friend class GridFrozenView;
    friend class GridFrozenHeader;
};

namespace U_Public {
// Sets up every DBGridEh of the form Sender (not those of other forms embedded in it): the standard
// look, and by tag sorting, editing and hints.
void SetDBGrid(QWidget* Sender);
// The layout convention of forms: at creation every grid of the form is restored from Grid.ini,
// section = the form's objectName; at close it is saved there (the rest of the section stays).
// A layout that cannot be saved is logged, not raised: closing goes on.
// `only`: the names of the grids whose layouts are kept (empty: every grid of the form).
void RestoreGridLayouts(QWidget* form, const QStringList& only = {});
void SaveGridLayouts(QWidget* form, const QStringList& only = {});
} // namespace U_Public

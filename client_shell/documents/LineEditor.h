#pragma once
// The line editor of a goods document: a grid over a line dataset laid out by the window's
// LineLayout (its columns, which of them take typing, its footers), with the delegates that send a
// typed cell to the window's rule instead of the model, the price button of the 单价 cell and the
// click columns (修改, 删除). The part knows neither the window nor its rules: it hands the row, the
// field and the typed value to the steps it was given.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DBGridEh;
namespace tp {
class ClientDataSet;
}

namespace tp::doc {

struct LineLayout {
    struct Column {
        QString field, title;
        bool editable = false; // typing in it runs cellTyped
    };
    QList<Column> columns;
    QString labelColumn;     // "记录数：" stands in its footer
    QString countColumn;     // the row count's footer
    QStringList sumColumns;  // footers summing their column
    QStringList moneyColumns = {QStringLiteral("dj"), QStringLiteral("zje")};
    QString serialColumn = QStringLiteral("ch");
};

class LineEditor : public QObject {
    Q_OBJECT
public:
    // Lays `grid` out over `lines`; the steps below are set before the first edit.
    LineEditor(DBGridEh* grid, tp::ClientDataSet* lines, const LineLayout& layout, QObject* parent = nullptr);

    // A typed cell: row (0-based), the column's field, the editor's value.
    std::function<void(int row, const QString& field, const QVariant& value)> cellTyped;
    // Set: the 单价 cell's editor carries the price button, which runs this for the current row.
    std::function<void()> choosePrice;
    // A double click on a row outside the click columns.
    std::function<void(int row)> rowActivated;

    // A column whose cells show `caption` and run `click` with the row.
    void addClickColumn(const QString& field, const QString& caption, std::function<void(int row)> click);

    DBGridEh* grid() const { return m_grid; }
    tp::ClientDataSet* lines() const { return m_lines; }

private:
    DBGridEh* m_grid;
    tp::ClientDataSet* m_lines;
    QStringList m_clickColumns;
};

} // namespace tp::doc

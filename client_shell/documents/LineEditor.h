#pragma once
// The line editor of a goods document: a grid over a line dataset laid out by the window's
// LineLayout (its columns, which of them take typing, its footers), with the delegates that send a
// typed cell to the window's rule instead of the model, the price button of the 单价 cell and the
// click columns (修改, 删除). The part knows neither the window nor its rules: it hands the row, the
// field and the typed value to the steps it was given.
//
// The line commands a window assembles from it, each on the current line: the goods picker's
// rows handed to the window's line rule (pickGoods), the line dialog (editLine), the price choice
// over the prices the window offers (offerPrices), the delete with its question (deleteLine), and
// the serial box whose Enter runs the window's look-up (setSerialBox, serialEntered).
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

class DBGridEh;
class QLineEdit;
class QWidget;
class TGoodsPicker;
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

    // --- the line commands ---
    // What the line dialog lets the operator change besides the quantity and the remark.
    struct LineDialog {
        bool serial = false;      // serial number, colour and configuration
        bool price = true;        // 单价
        bool rate = true;         // 折扣率
        bool withDiscount = true; // the rate is written back (a layout without the column keeps 1)
    };
    // "修改商品": the line dialog (TF_XG_SL) over the current line, written back on OK with its
    // amount. False when there is no line or the dialog was cancelled.
    bool editLine(const LineDialog& allowed);
    // "添加商品": shows `picker` (taken over; null: nothing) and hands each chosen row with a goods
    // code to `addLine`. False when nothing was chosen.
    bool pickGoods(TGoodsPicker* picker, const std::function<void(ClientDataSet& chosen)>& addLine);
    // The price choice: `prices` (caption, price) in TF_SelectPrice; the chosen price, to two
    // decimals, becomes the current line's, its amount follows. False when cancelled.
    bool offerPrices(const QList<std::pair<QString, double>>& prices);
    // "删除商品": asks "是否要删除该商品信息?" and deletes the current line. False when kept.
    bool deleteLine();
    // The serial box of this list, laid out by the window; Enter in it runs serialEntered with the
    // trimmed text.
    void setSerialBox(QLineEdit* box);
    QLineEdit* serialBox() const { return m_serial; }
    std::function<void(const QString& text)> serialEntered;

    DBGridEh* grid() const { return m_grid; }
    tp::ClientDataSet* lines() const { return m_lines; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* dialogParent() const;

    DBGridEh* m_grid;
    QLineEdit* m_serial = nullptr;
    tp::ClientDataSet* m_lines;
    QStringList m_clickColumns;
};

} // namespace tp::doc

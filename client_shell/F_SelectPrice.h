#pragma once
// The price choice "选择价格": a two-column grid of a goods' stored prices below one header row
// ("价格类型" / "价格"); the opener fills every cell, shows it and on OK takes the selected row's price.
#include <QDialog>
#include <QList>
#include <optional>
#include <utility>

class QPushButton;
class QTableWidget;

class TF_SelectPrice : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectPrice(QWidget* parent = nullptr);

    QTableWidget* AdvStringGrid1 = nullptr; // row 0 is the fixed header row
    QPushButton* Button1 = nullptr;         // "确定"
    QPushButton* Button2 = nullptr;         // "取消"

    // Rows (the header row included) and cells, as the opener fills them. A price cell shows its
    // value formatted "0.00" and keeps the value itself for price().
    void setRowCount(int rows);
    void setCell(int col, int row, const QString& text);
    void setPrice(int row, const QString& name, double price);
    int selectedRow() const;   // 1 for the first price; 0 when none is selected
    double price(int row) const;

    // The whole protocol of the pickers and document forms: header, one row per (name, price), modal
    // run; the chosen price rounded to four decimals, nothing on Cancel.
    static std::optional<double> choose(QWidget* parent, const QList<std::pair<QString, double>>& prices);
};

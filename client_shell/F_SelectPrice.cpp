/*
 * Shows a list of named prices and returns the one picked. choose() sizes the grid, writes the
 * header, adds the prices from row 1 on and runs the dialog modally. Row 0 stands for "nothing
 * chosen" throughout, so selectedRow() and the double-click handler both treat it as no price.
 */
#include "F_SelectPrice.h"

#include "protocol/Currency.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TF_SelectPrice::TF_SelectPrice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectPrice"));
    setWindowTitle(QStringLiteral("选择价格"));
    setModal(true);

    AdvStringGrid1 = new QTableWidget(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setColumnCount(2);
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setColumnWidth(0, 140);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a price counts as OK; one on the header row is ignored.
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row > 0) accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(AdvStringGrid1, 1);
    v->addLayout(buttons);
    resize(300, 220);
}

// Fills each empty cell with an item, since setCell() and setPrice() use the item without a null
// check. Every call also moves the selection back to the first price, so rows should be sized
// before a selection matters.
void TF_SelectPrice::setRowCount(int rows)
{
    AdvStringGrid1->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 2; ++c)
            if (!AdvStringGrid1->item(r, c)) AdvStringGrid1->setItem(r, c, new QTableWidgetItem);
    if (rows > 0) {
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem* h = AdvStringGrid1->item(0, c);
            // Without the selectable flag the header row cannot be picked like a price.
            h->setFlags(Qt::ItemIsEnabled);
            QFont f = h->font();
            f.setBold(true);
            h->setFont(f);
            h->setBackground(palette().button());
        }
    }
    if (rows > 1) AdvStringGrid1->selectRow(1);
}

// Grows the grid when the row is missing: writing to row 3 of a two-row grid makes it four rows.
void TF_SelectPrice::setCell(int col, int row, const QString& text)
{
    if (row >= AdvStringGrid1->rowCount()) setRowCount(row + 1);
    AdvStringGrid1->item(row, col)->setText(text);
}

void TF_SelectPrice::setPrice(int row, const QString& name, double price)
{
    setCell(0, row, name);
    setCell(1, row, QString::number(price, 'f', 2));
    // The cell text is rounded, the stored value is not: 12.3456 shows as 12.35 but price() still
    // returns 12.3456.
    AdvStringGrid1->item(row, 1)->setData(Qt::UserRole, price);
}

int TF_SelectPrice::selectedRow() const
{
    const int r = AdvStringGrid1->currentRow();
    // Qt reports -1 when there is no current row; that and the header row both become 0.
    return r > 0 ? r : 0;
}

double TF_SelectPrice::price(int row) const
{
    QTableWidgetItem* it = AdvStringGrid1->item(row, 1);
    if (!it) return 0;
    const QVariant v = it->data(Qt::UserRole);
    // A cell written through setCell() alone has no stored value, so its text is parsed; text that
    // is no number gives 0.
    return v.isValid() ? v.toDouble() : it->text().toDouble();
}

std::optional<double> TF_SelectPrice::choose(QWidget* parent, const QList<std::pair<QString, double>>& prices)
{
    TF_SelectPrice dlg(parent);
    dlg.setRowCount(int(prices.size()) + 1);
    dlg.setCell(0, 0, QStringLiteral("价格类型"));
    dlg.setCell(1, 0, QStringLiteral("价格"));
    for (int i = 0; i < prices.size(); ++i) dlg.setPrice(i + 1, prices[i].first, prices[i].second);
    // With an empty price list only the header row exists, so even OK ends here without a price.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedRow() == 0) return std::nullopt;
    return tp::Currency::fromDouble(dlg.price(dlg.selectedRow())).toDouble();
}

#pragma once
// What a grid shows, read through its view rather than its dataset: the rows the view lays out,
// the text its model paints in them, and the footer texts. A view that did not follow its dataset
// (a reset it never heard) still lays out the old rows and footers here, while the dataset is empty.
#include "client_shell/widgets/DBGridEh.h"

#include <QHeaderView>
#include <QStyle>
#include <QStringList>
#include <gtest/gtest.h>

namespace shelltest {

// The rows the view lays out.
inline int shownRows(const DBGridEh& grid) { return grid.verticalHeader()->count(); }

// Per row the view lays out, the texts painted in the columns of these fields ("" for a field the
// grid does not show).
inline QList<QStringList> shownCells(const DBGridEh& grid, const QStringList& fields)
{
    QList<QStringList> out;
    const QAbstractItemModel* m = grid.model();
    for (int r = 0; m && r < shownRows(grid); ++r) {
        QStringList row;
        for (const QString& f : fields) {
            const int c = grid.logicalColumn(f);
            row << (c < 0 ? QString() : m->index(r, c).data(Qt::DisplayRole).toString());
        }
        out << row;
    }
    return out;
}

// The footer texts of these fields, as the footer paints them now.
inline QStringList shownFooters(const DBGridEh& grid, const QStringList& fields)
{
    QStringList out;
    for (const QString& f : fields) out << grid.footerText(f);
    return out;
}

// The cells of these fields whose text does not fit their column as the view lays it out ("field
// row: text"); empty when every one is shown whole.
inline QStringList cutCells(const DBGridEh& grid, const QStringList& fields)
{
    QStringList out;
    const QAbstractItemModel* m = grid.model();
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    for (const QString& f : fields) {
        const int c = grid.logicalColumn(f);
        if (c < 0 || !m) continue;
        for (int r = 0; r < shownRows(grid); ++r) {
            const QString text = m->index(r, c).data(Qt::DisplayRole).toString();
            if (grid.fontMetrics().horizontalAdvance(text) + 2 * margin > grid.columnWidth(c))
                out << QStringLiteral("%1 %2: %3").arg(f).arg(r).arg(text);
        }
    }
    return out;
}

// A document's line grid after its sheet was emptied, as shown: no row laid out, the line count and
// the sum of quantity at 0, the sum of amounts at 0.00.
inline ::testing::AssertionResult showsNoLines(const DBGridEh& grid)
{
    const QStringList footers = shownFooters(grid, {QStringLiteral("P_Name"), QStringLiteral("sl"), QStringLiteral("zje")});
    if (shownRows(grid) == 0 && footers == QStringList{"0", "0", "0.00"}) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << grid.objectName().toStdString() << " shows " << shownRows(grid)
                                         << " rows, footers " << footers.join(QLatin1Char('|')).toStdString();
}

} // namespace shelltest

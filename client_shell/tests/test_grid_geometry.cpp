// The grid's geometry with a footer: whatever its row count and size, laying it out comes to rest.
#include "client_shell/widgets/DBGridEh.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

using tp::ClientDataSet;
using tp::FieldType;

namespace {

// Counts the layout work the grid and its viewport are asked for. Past a bound it swallows the
// grid's queued calls and layout requests, so that a layout that never comes to rest fails the test
// instead of hanging it.
class LayoutCounter : public QObject {
public:
    QObject* grid = nullptr;
    int events = 0;
    bool runaway = false;
    static constexpr int kBound = 400;
    void reset()
    {
        events = 0;
        runaway = false;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize) ++events;
        if (events > kBound) runaway = true;
        return runaway && o == grid && (e->type() == QEvent::MetaCall || e->type() == QEvent::LayoutRequest);
    }
};

// Runs the event loop until no layout work is left, at most `rounds` rounds; answers the rounds
// that still brought layout work (rounds when it never came to rest).
int settle(LayoutCounter& counter, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        const int before = counter.events;
        QCoreApplication::processEvents();
        if (counter.runaway) return rounds;
        if (counter.events == before) return i;
    }
    return rounds;
}

// A movement list as wide as the goods detail: 17 columns, a footer of a text, a count and sums.
struct FooterGrid {
    QWidget form;
    DBGridEh* grid;
    ClientDataSet ds;
    LayoutCounter counter;
    explicit FooterGrid(int columns)
    {
        form.setObjectName("F_Test");
        grid = new DBGridEh(&form);
        grid->setObjectName("DBGridEh1");
        ds.addFieldDef("id", FieldType::String, 20);
        for (int c = 1; c < columns; ++c) ds.addFieldDef(QString("f%1").arg(c), FieldType::Float);
        ds.CreateDataSet();
        grid->setDataSet(&ds);
        grid->addColumn("id", "单据号", 90);
        for (int c = 1; c < columns; ++c) grid->addColumn(QString("f%1").arg(c), QString("列%1").arg(c), 70);
        grid->setFooter("id", FooterValueType::StaticText, "记录数：");
        grid->setFooter("f1", FooterValueType::Count);
        grid->setFooter("f2", FooterValueType::Sum);
        U_Public::SetDBGrid(&form);
        counter.grid = grid;
        grid->installEventFilter(&counter);
        grid->viewport()->installEventFilter(&counter);
        form.show();
        QCoreApplication::processEvents();
    }
    void setRows(int rows)
    {
        ds.EmptyDataSet();
        for (int r = 0; r < rows; ++r) {
            ds.Append();
            ds.FieldByName("id").setAsString(QString("D%1").arg(r));
            ds.FieldByName("f2").setAsFloat(r);
            ds.Post();
        }
    }
};

} // namespace

// Every row count from none to a few screens, at every height from a sliver to a window, narrow
// (sideways bar) and wide, with frozen columns and without: each layout comes to rest within a few rounds, and the last row is
// never hidden under the footer.
TEST(GridGeometry, NoRowCountAndNoSizeKeepsTheLayoutGoing)
{
    const struct {
        int columns, frozen;
    } grids[] = {{17, 0}, {17, 3}, {3, 0}};
    for (const auto& g : grids) {
        const int columns = g.columns, frozen = g.frozen;
        FooterGrid f(columns);
        f.grid->setFrozenCols(frozen);
        const int wide = f.grid->horizontalHeader()->length() + 60;
        for (const int width : {400, wide}) {
            for (int rows = 0; rows <= 24; ++rows) {
                f.setRows(rows);
                for (int height = 40; height <= 420; height += 3) {
                    f.counter.reset();
                    f.grid->resize(width, height);
                    const int busy = settle(f.counter, 40);
                    const auto where = [&] {
                        return QString("%1 columns (%2 frozen), %3 rows, %4x%5").arg(columns).arg(frozen).arg(rows).arg(width).arg(height).toStdString();
                    };
                    ASSERT_LT(busy, 10) << where();
                    if (rows == 0 || f.grid->viewport()->height() < f.grid->rowHeight(0)) continue;
                    f.grid->scrollToBottom();
                    const QRect last = f.grid->visualRect(f.grid->dataModel()->index(rows - 1, 0));
                    ASSERT_LE(last.bottom(), f.grid->viewport()->height()) << where();
                    ASSERT_EQ(f.grid->viewport()->geometry().bottom() + 1, f.grid->footerCellRect("id").top()) << where();
                }
            }
        }
    }
}

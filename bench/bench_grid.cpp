// The grid with 100,000 rows: load (under 0.1 s), sort by a text column (under 0.3 s), scroll to
// the end (under 0.5 s), and one page scrolled and painted (median of 100 pages under 5 ms, quoted in
// microseconds with its spread).
// Needs a QApplication; one is made when the program has no application object yet. For profiling:
// TP_BENCH_PAGES, the pages scrolled (100).
#include "bench_spread.h"
#include "client_shell/widgets/DBGridEh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 100000;

tp::DataPacket makeRows()
{
    tp::DataPacket p;
    p.fields = {{"P_ID", tp::FieldType::String, 20},     {"P_Name", tp::FieldType::String, 100},
                {"P_Unit", tp::FieldType::String, 10},   {"Part_SL", tp::FieldType::Float, 0},
                {"Part_CB", tp::FieldType::Currency, 0}, {"W_Name", tp::FieldType::String, 50},
                {"Date_Time", tp::FieldType::String, 20}};
    p.reserveRows(kRows);
    for (int i = 0; i < kRows; ++i) {
        // codes and quantities in a scrambled order, so the sort has work to do
        const int k = int((qint64(i) * 7919) % kRows);
        p.appendRow({QStringLiteral("SP%1").arg(k, 6, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(k),
                     QStringLiteral("台"), double(k % 977), QVariant::fromValue(tp::Currency::fromRaw(qint64(k) * 137)),
                     QStringLiteral("仓库%1").arg(k % 7), QStringLiteral("2024-03-%1 10:00:00").arg(1 + k % 28, 2, 10, QLatin1Char('0'))});
    }
    return p;
}

bool report(const char* what, qint64 ms, qint64 limitMs)
{
    const bool ok = ms < limitMs;
    std::printf("grid %-28s %6lld ms  (limit %lld ms)  %s\n", what, static_cast<long long>(ms),
                static_cast<long long>(limitMs), ok ? "ok" : "TOO SLOW");
    return ok;
}

// The floor of a page scrolled: a plain table view over the same cells as ready-made texts, of the
// same size, font, row height and column widths; what Qt itself costs to scroll and paint a page.
class ReadyTexts : public QAbstractTableModel {
public:
    explicit ReadyTexts(const DBGridEh& grid)
    {
        const QAbstractItemModel* m = grid.model();
        m_cols = m->columnCount();
        m_rows = m->rowCount();
        m_text.reserve(size_t(m_rows) * size_t(m_cols));
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c) m_text.push_back(m->index(r, c).data().toString());
        for (int c = 0; c < m_cols; ++c) m_align.push_back(m->index(0, c).data(Qt::TextAlignmentRole));
    }
    int rowCount(const QModelIndex& = {}) const override { return m_rows; }
    int columnCount(const QModelIndex& = {}) const override { return m_cols; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role == Qt::DisplayRole) return m_text[size_t(i.row()) * size_t(m_cols) + size_t(i.column())];
        if (role == Qt::TextAlignmentRole) return m_align[size_t(i.column())];
        return {};
    }

private:
    int m_rows = 0, m_cols = 0;
    std::vector<QString> m_text;
    std::vector<QVariant> m_align;
};

// One page down the scroll bar, as a click below its handle, and everything it makes the view paint
// (the cells, the row numbers, a frozen part), in microseconds: `pages` steps of each view, taken
// turn by turn so that all see the same load, as each view's median with its spread.
std::vector<Spread> pagesDown(const std::vector<QTableView*>& views, int pages)
{
    std::vector<std::vector<double>> us(views.size());
    QElapsedTimer t;
    for (int i = 0; i < pages; ++i)
        for (size_t v = 0; v < views.size(); ++v) {
            t.start();
            views[v]->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            views[v]->viewport()->repaint();
            QApplication::processEvents();
            us[v].push_back(double(t.nsecsElapsed()) / 1e3);
        }
    std::vector<Spread> out;
    for (const auto& u : us) out.push_back(spreadOf(u));
    return out;
}

bool reportPages(const char* what, const Spread& s, const Spread& floor, double limitUs)
{
    const bool ok = s.median < limitUs;
    std::printf("grid %-28s median %6.0f us  (p10-p90 %.0f-%.0f, min-max %.0f-%.0f; limit %.0f us)  %s\n", what, s.median, s.p10,
                s.p90, s.min, s.max, limitUs, ok ? "ok" : "TOO SLOW");
    std::printf("     %-28s median %6.0f us  (p10-p90 %.0f-%.0f): the grid at %.2f x its floor\n", "  floor: ready texts, plain view",
                floor.median, floor.p10, floor.p90, floor.median > 0 ? s.median / floor.median : 0.0);
    return ok;
}

} // namespace

void benchGrid()
{
    static int argc = 1;
    static char arg0[] = "tp_bench";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::printf("grid benchmark skipped: the program's application object is not a QApplication\n");
        return;
    }

    const tp::DataPacket rows = makeRows();
    tp::ClientDataSet ds;
    QWidget form;
    form.setObjectName(QStringLiteral("F_Bench"));
    auto* grid = new DBGridEh(&form);
    grid->setDataSet(&ds);
    grid->addColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"), 80);
    grid->addColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 140);
    grid->addColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 40);
    grid->addColumn(QStringLiteral("Part_SL"), QStringLiteral("库存|数量"), 60);
    grid->addColumn(QStringLiteral("Part_CB"), QStringLiteral("库存|成本"), 70);
    grid->addColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 80);
    grid->addColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 130);
    grid->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    grid->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    grid->setFooter(QStringLiteral("Part_SL"), FooterValueType::Sum);
    grid->setFooter(QStringLiteral("Part_CB"), FooterValueType::Sum);
    U_Public::SetDBGrid(&form);
    grid->resize(900, 600);
    form.resize(920, 620);
    form.show();
    QApplication::processEvents();

    bool ok = true;
    QElapsedTimer t;

    // load: the answer replaces the rows, the grid and its footers follow and paint
    t.start();
    ds.LoadFromPacket(rows);
    (void)grid->footerText(QStringLiteral("Part_CB"));
    grid->viewport()->repaint();
    QApplication::processEvents();
    ok &= report("load 100000 rows", t.elapsed(), 100);

    // sort by a title click on a text column
    t.restart();
    grid->DsSort(grid->logicalColumn(QStringLiteral("P_Name")));
    grid->viewport()->repaint();
    QApplication::processEvents();
    ok &= report("sort by name", t.elapsed(), 300);

    // 100 pages down from the top, over the sorted rows, beside the floor
    {
        ReadyTexts texts(*grid);
        QTableView plain;
        plain.setModel(&texts);
        plain.setFont(grid->font());
        plain.setWordWrap(false);
        plain.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        plain.verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
        for (int c = 0; c < texts.columnCount(); ++c) plain.setColumnWidth(c, grid->columnWidth(c));
        plain.resize(grid->size());
        plain.show();
        grid->scrollToTop();
        QApplication::processEvents();
        const int pages = qEnvironmentVariableIntValue("TP_BENCH_PAGES");
        const std::vector<Spread> s = pagesDown({grid, &plain}, pages > 0 ? pages : 100);
        ok &= reportPages("scroll one page (100 pages)", s[0], s[1], 5000);
    }

    // scroll to the last row
    t.restart();
    grid->scrollToBottom();
    grid->setCurrentIndex(grid->dataModel()->index(grid->dataModel()->rowCount() - 1, 0));
    grid->viewport()->repaint();
    QApplication::processEvents();
    ok &= report("scroll to the end", t.elapsed(), 500);

    std::printf("grid benchmark: %s\n", ok ? "all within limits" : "SOME STEPS TOO SLOW");
}

// The grid with 100,000 rows: load (under 0.1 s), sort by a text column (under 0.3 s), scroll to
// the end (under 0.5 s).
// Needs a QApplication; one is made when the program has no application object yet.
#include "client_shell/widgets/DBGridEh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>

#include <cstdio>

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

    // scroll to the last row
    t.restart();
    grid->scrollToBottom();
    grid->setCurrentIndex(grid->dataModel()->index(grid->dataModel()->rowCount() - 1, 0));
    grid->viewport()->repaint();
    QApplication::processEvents();
    ok &= report("scroll to the end", t.elapsed(), 500);

    std::printf("grid benchmark: %s\n", ok ? "all within limits" : "SOME STEPS TOO SLOW");
}

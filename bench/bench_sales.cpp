// The sales figures on an account set of 1,000,000 movement rows and 200,000 heads:
//   - tabs 1 (documents) and 3 (movement lines) of the sales and returns query for one month,
//     through the window and the server, against the engine's own time for the same statement
//     (target: within 2x);
//   - a 1,000-line sale typed serial by serial into the sale window (target: under 10 ms a line)
//     and its posting (target: under 1 s).
// SQLite always; PostgreSQL too when TP_TEST_PG names a server.
#include "bench_client.h"
#include "bench_trade_history.h"

#include "TF_S_XS.h"
#include "TF_S_XS_TH.h"

#include "app_server/Log.h"
#include "app_server/db/Caches.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_Main.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using bench::history::kHeads;
using bench::history::kLinesPerHead;
constexpr int kSaleLines = 1000;

// The shared sales history and the units the benchmark sale takes.
void buildFixture(srv::Database& db)
{
    bench::history::fill(db, bench::history::salesSide(), [](srv::Database& d) {
        d.exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) ").arg(kSaleLines - 1) +
               QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, W_Name, "
                              "DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, InvoiceNO, Chain_ID, T_P_Unit) "
                              "select 'RKB' || (i / 20), 2, '采购入库', 'BP' || (i % 100), 1200, 1, 1, 1200, 1, 1, 0, 'BS' || (100000 + i), "
                              "'', '', '', '仓库1', 'G001', '供货商', '2023-12-01 10:00:00', '', 'admin', '张三', '现金', '', '01', '台' "
                              "from n"));
    });
}

void runOn(const QString& engine)
{
    std::printf("sales on %s (%d heads, %d movement rows; machine shared with other builds)\n", qPrintable(engine), kHeads,
                kHeads * kLinesPerHead + kSaleLines);
    QElapsedTimer seed;
    seed.start();
    bench::LoopbackServer server(engine, QStringLiteral("benchsales"), buildFixture);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    std::printf("  fixture (s)                                   %10.1f\n", seed.elapsed() / 1000.0);
    bench::history::useSession();
    tp::MessageRecorder boxes;
    auto db = server.open();
    TForm1 main;

    {
        TF_S_XS_TH query;
        query.show();
        QApplication::processEvents();
        query.DateTimePicker1->setDate(QDate(2024, 3, 1));
        query.DateTimePicker2->setDate(QDate(2024, 3, 31));
        for (int tab : {int(TF_S_XS_TH::TabDocuments), int(TF_S_XS_TH::TabLines)}) {
            query.setCurrentTab(tab);
            int rows = 0;
            const double own = bench::bestOf(3, [&] { return bench::engineMs(*db, query.tabStatement(tab), rows); });
            const double form = bench::bestOf(3, [&] {
                QElapsedTimer t;
                t.start();
                query.Query();
                QApplication::processEvents(); // the grid and its footers follow
                return t.nsecsElapsed() / 1e6;
            });
            std::printf("  tab %d, one month: %6d rows, window %8.1f ms, engine %8.1f ms, ratio %.2f (target within 2)\n", tab + 1,
                        query.dataSet(tab)->RecordCount(), form, own, form / own);
            if (query.dataSet(tab)->RecordCount() != rows) std::printf("  (the window shows %d rows, the engine %d)\n", query.dataSet(tab)->RecordCount(), rows);
        }
    }
    {
        TF_S_XS sale;
        sale.CheckBox2->setChecked(false);
        sale.show();
        sale.SelectKH(QStringLiteral("K001"));
        sale.selectWarehouse(QStringLiteral("仓库1"));
        sale.selectHandler(QStringLiteral("张三"));
        sale.selectSettlement(QStringLiteral("现金"));
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kSaleLines; ++i) {
            sale.AdvEdit_ch->setText(QStringLiteral("BS%1").arg(100000 + i));
            sale.ScanSerial();
        }
        QApplication::processEvents();
        const double perLine = t.nsecsElapsed() / 1e6 / kSaleLines;
        const int lines = sale.lines().RecordCount();
        boxes.clear();
        t.restart();
        const bool posted = sale.SaveXS();
        const double postMs = t.nsecsElapsed() / 1e6;
        std::printf("  1,000-line sale: %d lines typed, %.2f ms a line (target under 10)\n", lines, perLine);
        std::printf("  its posting: %.0f ms (target under 1000)%s\n", postMs,
                    posted ? "" : qPrintable(QStringLiteral(" REFUSED: ") + boxes.texts().join(QLatin1Char('|'))));
    }
}

} // namespace

void benchSales()
{
    srv::Log::setQuiet(true);
    bench::onEngines("sales", runOn);
}

// The inventory windows on a large account set: 200,000 in-stock serial units of 5,000 goods in 20
// warehouses. The serial stock list and the stock distribution pivot against the engine's own time
// for their statements (limit 2×), the pivot's columns for every warehouse (limit 0.5 s) and the pie
// chart's redraw (limit 0.2 s). SQLite always, PostgreSQL when TP_TEST_PG is set. The pivot is
// timed over TP_BENCH_ROUNDS rounds (9).
#include "TF_kc_chkcqk.h"
#include "StockPivot.h"
#include "TF_kc_kcfbqk.h"

#include "app_server/db/Database.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/DataPacket.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "bench_client.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::engineMs;
using bench::report;

constexpr int kUnits = 200000;

// the machine is shared: each figure is taken three times, its best and median reported
qint64 best(const std::vector<qint64>& v) { return *std::min_element(v.begin(), v.end()); }
qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// The engine's floor for a statement: its rows read through the engine's own library, every value
// of every row (SQLite stepped, PostgreSQL's text answer as psql -At gets it), without Qt's driver
// and its value per cell.
double nativeMs(srv::Database& db, const QString& sql, int& rows)
{
    const QByteArray text = sql.toUtf8();
    QElapsedTimer t;
    t.start();
    rows = 0;
    long long sink = 0;
    if (sqlite3* h = db.sqliteHandle()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) return 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c) switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(st, c); break;
                case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(st, c); break;
                case SQLITE_TEXT: (void)sqlite3_column_text(st, c); sink += sqlite3_column_bytes(st, c); break;
                default: break;
                }
            ++rows;
        }
        sqlite3_finalize(st);
    } else if (pg_conn* c = db.pgHandle()) {
        PGresult* r = PQexec(c, text.constData());
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            rows = PQntuples(r);
            const int cols = PQnfields(r);
            for (int i = 0; i < rows; ++i)
                for (int k = 0; k < cols; ++k) sink += PQgetlength(r, i, k) + (*PQgetvalue(r, i, k) == '1');
        }
        PQclear(r);
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (sink == 42) std::printf(" ");
    return ms;
}

constexpr int kGoods = 5000;
constexpr int kWarehouses = 20;

QStringList warehouses()
{
    QStringList out;
    for (int i = 1; i <= kWarehouses; ++i) out << QStringLiteral("仓库%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

void buildFixture(srv::Database& db)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    db.begin();
    for (const QString& w : warehouses()) db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('%1')").arg(w));
    db.exec(numbers.arg(kGoods) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_RetailPrice, Kc_SP) "
                                                 "select 'SP' || i, '手机' || i, 'sj' || i, '台', 1000 + i % 500, 0 from n"));
    // unit i: goods g = i % 5000, spread as a chain's stock is: goods g lies in 1 + g % 20 warehouses
    // (from one shop to all twenty), starting at warehouse g % 20, about half the pivot's cells filled
    db.exec(numbers.arg(kUnits) +
            QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl, U_Name) "
                           "select 'RK' || (i / 50), 2, '采购入库', 'SP' || (g + 1), 800 + i % 300, 1, 1, 800, 'SN' || i, '黑', '', "
                           "'仓库' || case when w < 10 then '0' else '' end || w, '2026-01-01 10:00:00', 1, 'admin' "
                           "from (select i, i % %1 as g, ((i / %1) % (1 + (i % %1) % %2) + i % %1) % %2 + 1 as w from n) u")
                .arg(kGoods)
                .arg(kWarehouses));
    db.exec(QStringLiteral("delete from Stock"));
    db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) select P_ID, W_Name, count(*), 800 from StockChange "
                           "group by P_ID, W_Name"));
    db.commit();
}

void runOn(const QString& engine)
{
    std::printf("inventory windows on %s\n", qPrintable(engine));
    QElapsedTimer fill;
    fill.start();
    bench::LoopbackServer server(engine, QStringLiteral("benchinventory"), buildFixture);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    std::printf("  (fixture %lld ms)\n", static_cast<long long>(fill.elapsed()));
    U_Public::U_Name = QStringLiteral("admin");
    U_Public::Ware_Name = warehouses();
    tp::MessageRecorder boxes;
    auto db = server.engineDatabase();

    {
        TF_kc_chkcqk w;
        w.resize(1200, 800);
        w.show();
        QApplication::processEvents();
        w.Query();
        QApplication::processEvents();
        bench::compareInTurns(QStringLiteral("serial stock list (%1 units)").arg(w.CDS_Dj->RecordCount()), 9, 2,
                              [&w] { return bench::queryMs(w); },
                              [&] { return engineMs(*db, w.statement()); });
    }
    {
        TF_kc_kcfbqk w;
        w.resize(1200, 800);
        w.show();
        w.setCurrentTab(1);
        QApplication::processEvents();
        QElapsedTimer t;
        // the window's query and the engine's own time for its statement turn by turn, so that both
        // see the same load; each figure the median of the rounds with its spread
        const int asked = qEnvironmentVariableIntValue("TP_BENCH_ROUNDS");
        const int rounds = asked > 0 ? asked : 9;
        std::vector<double> win, engine, native, trip, shown;
        int answerRows = 0;
        const auto ms = [&t] { return double(t.nsecsElapsed()) / 1e6; };
        for (int round = 0; round < rounds; ++round) {
            t.start();
            w.Query();
            QApplication::processEvents();
            win.push_back(ms());
            engine.push_back(engineMs(*db, w.pivotStatement(), answerRows));
            native.push_back(nativeMs(*db, w.pivotStatement(), answerRows));
            // where the window's time goes: the statement's answer through the server, then the pivot
            tp::ClientDataSet rows;
            t.restart();
            U_Public::Select_SQL(w.pivotStatement(), rows);
            trip.push_back(ms());
            t.restart();
            StockPivot::show(*w.grid(1), *w.CDS_mx, rows, warehouses(), 0, true);
            QApplication::processEvents();
            shown.push_back(ms());
        }
        // each round's ratio met one load: their median, with its spread
        std::vector<double> perNative, perEngine;
        for (size_t i = 0; i < win.size(); ++i) {
            perNative.push_back(native[i] > 0 ? win[i] / native[i] : 0);
            perEngine.push_back(engine[i] > 0 ? win[i] / engine[i] : 0);
        }
        const Spread sw = spreadOf(win), se = spreadOf(engine), sn = spreadOf(native), st = spreadOf(trip), ss = spreadOf(shown);
        const Spread rn = spreadOf(perNative), re = spreadOf(perEngine);
        std::printf("  distribution pivot (%d goods x %d warehouses, %d stock rows), %d rounds: window %.1f ms (%.1f-%.1f)\n",
                    w.CDS_mx->RecordCount(), kWarehouses, answerRows, rounds, sw.median, sw.min, sw.max);
        std::printf("    engine's own library %.1f ms (%.1f-%.1f): window %.2fx (%.2f-%.2f)  (goal 1.5x)  %s\n", sn.median, sn.min, sn.max,
                    rn.median, rn.min, rn.max, rn.median <= 1.5 ? "ok" : "TOO SLOW");
        std::printf("    engine through Qt's driver %.1f ms (%.1f-%.1f): window %.2fx (%.2f-%.2f)\n", se.median, se.min, se.max, re.median,
                    re.min, re.max);
        std::printf("    of which: answer through the server %.1f ms (%.1f-%.1f, %.2fx the engine's library), pivot laid out, filled and "
                    "painted %.1f ms (%.1f-%.1f)\n",
                    st.median, st.min, st.max, sn.median > 0 ? st.median / sn.median : 0.0, ss.median, ss.min, ss.max);
        {
            // the merge alone, over one answer, turn by turn with its floor: the answer's cells read once
            tp::ClientDataSet rows;
            U_Public::Select_SQL(w.pivotStatement(), rows);
            const tp::DataPacket answer = rows.ToPacket();
            tp::ClientDataSet pivot;
            StockPivot::createDataSet(pivot, kWarehouses);
            std::vector<double> merged, read;
            for (int round = 0; round < 3 * rounds; ++round) {
                t.restart();
                StockPivot::fill(pivot, answer, warehouses());
                merged.push_back(ms());
                t.restart();
                double sink = 0;
                for (int c = 0; c < answer.fieldCount(); ++c) {
                    const tp::PacketColumn& col = answer.column(c);
                    for (int r = 0; r < answer.rowCount(); ++r)
                        sink += tp::isTextField(col.type()) ? double(col.bytes(r).size()) : double(col.integer(r));
                }
                read.push_back(ms());
                if (sink == 42) std::printf(" ");
            }
            const Spread sm = spreadOf(merged), sr = spreadOf(read);
            std::printf("    the merge alone: %.2f ms (%.2f-%.2f) for %d lines; reading the answer's cells once %.2f ms (%.2f-%.2f)\n", sm.median,
                        sm.min, sm.max, pivot.RecordCount(), sr.median, sr.min, sr.max);
        }
        // as the query lays them out: over the emptied pivot
        w.CDS_mx->EmptyDataSet();
        std::vector<qint64> columns;
        for (int round = 0; round < 3; ++round) {
            t.restart();
            StockPivot::buildColumns(*w.grid(1), warehouses(), round == 1 ? 1 : 0, true); // all, one, all again
            QApplication::processEvents();
            if (round != 1) columns.push_back(t.elapsed());
        }
        report("pivot columns for every warehouse, best", best(columns), 500);

        w.setCurrentTab(0);
        w.Query();
        w.RadioButton_chart->setChecked(true);
        QApplication::processEvents();
        std::vector<qint64> pie;
        for (QRadioButton* r : {w.RadioButton_je, w.RadioButton_cb, w.RadioButton_sl}) {
            t.restart();
            r->setChecked(true);
            w.ChartView1->repaint();
            pie.push_back(t.elapsed());
        }
        report("pie chart redrawn (another measure), best", best(pie), 200);
        report("pie chart redrawn (another measure), median", median(pie), 200);
    }
    if (!boxes.texts().isEmpty()) std::printf("  messages: %s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

} // namespace

void benchStockQueries()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::printf("stock queries benchmark skipped: no QApplication\n");
        return;
    }
    runOn(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG")) runOn(QStringLiteral("postgresql"));
}

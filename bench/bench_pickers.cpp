// The goods pickers on a large account set: the sale-mode list over 100,000 goods shown in the
// picker (limit 1 s), and a goods with 5,000 units in stock: its unit dialog open (limit 0.3 s) and
// one quick select over the units (limit 50 ms). SQLite always, PostgreSQL when TP_TEST_PG is set.
#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "client_shell/F_SelectSPck.h"
#include "client_shell/F_Temp_SL2.h"
#include "protocol/IniFile.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"
#include "bench_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kGoods = 100000;
constexpr int kUnits = 5000;

void report(const char* what, qint64 ms, qint64 limit)
{
    std::printf("  %-44s %6lld ms  (limit %lld ms)  %s\n", what, static_cast<long long>(ms), static_cast<long long>(limit),
                ms < limit ? "ok" : "TOO SLOW");
}

void buildFixture(srv::Database& db)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    db.begin();
    db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('总仓')"));
    // every tenth goods a non-stock goods; the stock goods with a stock row in 总仓
    db.exec(numbers.arg(kGoods) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, Kc_SP, "
                                                 "P_StopUse, P_RetailPrice) select 'SP' || i, '商品' || i, 'sp' || i, '台', '00000001', "
                                                 "case when i % 10 = 0 then 1 else 0 end, 0, 100 from n"));
    db.exec(numbers.arg(kGoods) + QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) select 'SP' || i, '总仓', i % 7, 80 "
                                                 "from n where i % 10 <> 0"));
    db.exec(numbers.arg(kUnits) + QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, ch, ys, pz, W_Name, "
                                                 "DW_ID, Date_Time) select 'RK' || (i / 20), 2, '采购入库', 'SP1', 80, 1, 1, 80, 1, "
                                                 "'CH' || (100000 + i), '黑', '', '总仓', 'G001', '2024-01-01 10:00:00' from n"));
    db.commit();
}

void runOn(const QString& engine)
{
    std::printf("pickers on %s\n", qPrintable(engine));
    bench::LoopbackServer server(engine, QStringLiteral("benchpick"), buildFixture);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }

    TF_SelectSPck picker;
    picker.kcmc = QStringLiteral("总仓");
    picker.show();
    QApplication::processEvents();
    QElapsedTimer t;
    // three queries, as the operator runs them one after another; the first is also shown alone,
    // as it pays for the process's first touch of the memory
    std::vector<qint64> lists;
    for (int i = 0; i < 3; ++i) {
        t.start();
        picker.Query();
        QApplication::processEvents(); // the grid and its footers follow
        lists.push_back(t.elapsed());
    }
    const qint64 first = lists.front();
    std::sort(lists.begin(), lists.end());
    report(qPrintable(QStringLiteral("sale-mode list, %1 goods (median of 3)").arg(picker.CDS_Spxx->RecordCount())), lists[1], 1000);
    std::printf("  %-44s %6lld ms, best %lld ms\n", "  its first query", static_cast<long long>(first), static_cast<long long>(lists[0]));

    picker.CDS_Spxx->Locate(QStringLiteral("P_ID"), QStringLiteral("SP1"));
    qint64 openMs = -1, quickMs = -1;
    int units = 0, shown = 0;
    QTimer::singleShot(0, &picker, [&] {
        auto* d = qobject_cast<TF_Temp_SL2*>(QApplication::activeModalWidget());
        if (!d) return;
        openMs = t.elapsed();
        units = d->unitsInView();
        d->Edit1->setText(QStringLiteral("1234"));
        QElapsedTimer q;
        q.start();
        d->quickSelect();
        QApplication::processEvents();
        quickMs = q.elapsed();
        shown = d->unitsInView();
        d->reject();
    });
    t.restart();
    picker.Choose();
    report(qPrintable(QStringLiteral("unit dialog open, %1 units").arg(units)), openMs, 300);
    report(qPrintable(QStringLiteral("quick select, %1 units left").arg(shown)), quickMs, 50);
    picker.hide();
}

} // namespace

void benchPickers()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::printf("pickers benchmark skipped: no QApplication\n");
        return;
    }
    runOn(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG")) runOn(QStringLiteral("postgresql"));
}

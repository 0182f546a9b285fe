// Master data on a large account set: the goods list over 100,000 goods queried and shown (limit
// 1 s), a batch price change of 3 formulas over 10,000 goods (goal < 5 s) and an import of 10,000
// spreadsheet rows (goal < 15 s), each through its window on loopback. The price change and the
// import are each taken turn by turn beside their floor (bench_floor.h: the same rows written by
// bare statements), the price change's on a twin category of as many goods, the import's under codes
// of its own, and printed as a multiple of it. SQLite always, PostgreSQL when TP_TEST_PG is set.
#include "F_M_Input_new.h"
#include "F_Part.h"
#include "F_SetPrice.h"

#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "client_shell/widgets/DBGridEh.h"
#include "protocol/IniFile.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/U_Public_Session.h"
#include "support/TestServer.h"
#include "bench_client.h"
#include "bench_floor.h"
#include "bench_master_windows.h"
#include "bench_spread.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

constexpr int kGoods = 100000;
constexpr int kRepriced = 10000;
constexpr int kImported = 10000;
constexpr int kPriceTurns = 5;
constexpr int kImportTurns = 3;
// the price change's goods, and their twin for its floor: the next 10,000 goods
const QString kRepricedClass = QStringLiteral("00000002"), kTwinClass = QStringLiteral("00000003");

void buildFixture(srv::Database& db)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    db.begin();
    db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('总仓')"));
    db.exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                           "('00000001', '00000002', '手机', 0, 0), ('00000001', '00000003', '手机二', 0, 0)"));
    // the first 10,000 goods in one category, the batch change's list, the next 10,000 in another
    db.exec(numbers.arg(kGoods) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, Kc_SP, "
                                                 "P_StopUse, P_RetailPrice, P_PurchasePrice1) select 'SP' || i, '商品' || i, 'sp' || i, '台', "
                                                 "case when i <= %1 then '00000002' when i <= 2 * %1 then '00000003' else '00000001' end, "
                                                 "0, 0, 100, 80 from n")
                                      .arg(kRepriced));
    db.exec(numbers.arg(kGoods) + QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) select 'SP' || i, '总仓', i % 7, 80 from n"));
    db.commit();
}

void runOn(const QString& engine)
{
    std::printf("master data on %s\n", qPrintable(engine));
    bench::LoopbackServer server(engine, QStringLiteral("benchmaster"), buildFixture);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    U_Public::U_Name = QStringLiteral("admin");
    U_Public::Ware_Name = QStringList{QStringLiteral("总仓")};
    tp::MessageRecorder boxes;

    {
        TF_Part list;
        list.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        list.SpeedButton_Query->click();
        QApplication::processEvents(); // the grid and its footers follow
        bench::report(qPrintable(QStringLiteral("goods list, %1 goods").arg(list.CDS_Spxx()->RecordCount())), t.elapsed(), 1000);

        // the 10,000 goods of one category, changed turn by turn beside the floor on their twins
        list.SelectID = QStringLiteral("'%1'").arg(kRepricedClass);
        list.Query();
        const int goods = list.CDS_Spxx()->RecordCount();
        floors::PriceFloor floor(server.open());
        std::vector<double> window, floorMs;
        std::printf("  cat /proc/loadavg before the price change: %s", qPrintable(machineLoad()));
        for (int k = 0; k < kPriceTurns; ++k) {
            const auto byWindow = [&] {
                TF_SetPrice d(list.CDS_Spxx());
                bench::setPriceFormulas(d);
                boxes.answerYes();
                QElapsedTimer w;
                w.start();
                d.Button1->click();
                window.push_back(double(w.nsecsElapsed()) / 1e6);
            };
            const auto byFloor = [&] { floorMs.push_back(floor.change(kTwinClass)); };
            inTurn(k, byWindow, byFloor);
        }
        std::printf("  cat /proc/loadavg after the price change:  %s", qPrintable(machineLoad()));
        std::printf("  batch change, 3 formulas x %d goods, %d turns; ms: median (p10–p90; p99, max)\n", goods, kPriceTurns);
        printSpread("through the window", window, 0);
        printSpread("its floor (3 set-wise statements)", floorMs, 1);
        printSpread("window ÷ floor, turn by turn", ratiosOf(window, floorMs));
        const double median = spreadOf(window).median;
        std::printf("  batch change: %.0f ms, %.1f× its floor (goal < 5000 ms)  %s\n", median, spreadOf(ratiosOf(window, floorMs)).median,
                    median < 5000 ? "ok" : "TOO SLOW");
    }
    {
        // three sheets of new goods through the window, beside the floor writing the same rows under codes of its own
        QTemporaryDir sheetDir;
        floors::ImportFloor floor(server.open(), U_Public::Ware_Name.value(0), U_Public::U_Name, U_Public::Chain_ID);
        std::vector<double> window, floorMs;
        int lines = 0, imported = 0;
        std::printf("  cat /proc/loadavg before the import: %s", qPrintable(machineLoad()));
        for (int k = 0; k < kImportTurns; ++k) {
            const QString turn = QString(QChar(u'A' + k));
            const QString file = bench::writeImportSheet(sheetDir.filePath(QStringLiteral("goods_%1.xlsx").arg(turn)), QStringLiteral("IM") + turn, kImported);
            const auto byWindow = [&] {
                TF_M_Input_new import;
                QElapsedTimer w;
                w.start();
                import.OpenFile(file);
                import.ComboBox1->setCurrentIndex(0);
                import.Import();
                window.push_back(double(w.nsecsElapsed()) / 1e6);
                lines = import.Memo1->document()->blockCount() - 1;
                // a row that failed is logged as quickly: the figure counts only with every row imported
                imported = int(import.Memo1->toPlainText().count(QStringLiteral("成功")));
            };
            const auto byFloor = [&] {
                double ms = 0;
                for (int first = 1; first <= kImported; first += TF_M_Input_new::kBatch) {
                    QList<floors::ImportRow> rows;
                    for (int r = first; r < first + TF_M_Input_new::kBatch && r <= kImported; ++r) rows << bench::sheetRow(QStringLiteral("IF") + turn, r);
                    ms += floor.batch(rows);
                }
                floorMs.push_back(ms);
            };
            inTurn(k, byWindow, byFloor);
        }
        std::printf("  cat /proc/loadavg after the import:  %s", qPrintable(machineLoad()));
        std::printf("  import, %d rows, %d imported (last turn), %d turns; ms: median (p10–p90; p99, max)\n", lines, imported, kImportTurns);
        printSpread("through the window", window, 0);
        printSpread("its floor (a transaction per 200 rows)", floorMs, 0);
        printSpread("import ÷ floor, turn by turn", ratiosOf(window, floorMs));
        const double median = spreadOf(window).median;
        std::printf("  import: %.0f ms, %.1f× its floor (goal < 15000 ms)  %s\n", median, spreadOf(ratiosOf(window, floorMs)).median,
                    median < 15000 && imported == kImported ? "ok" : "TOO SLOW");
    }
}

} // namespace

void benchMasterData()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::printf("master data benchmark skipped: no QApplication\n");
        return;
    }
    runOn(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG")) runOn(QStringLiteral("postgresql"));
}

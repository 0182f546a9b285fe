// The inventory figures:
//   - a serial-unit stocktaking sheet of 20,000 units: the snapshot (target: under 2 s), the
//     filter box (target: under 50 ms a keystroke) and the posting with every unit uncounted and
//     booked as lost, the heaviest posting a sheet can make (target: under 5 s); and a quantity
//     sheet of 5,000 goods, half of them gaining and half losing;
//   - the stock overview's tab 0 over 10,000 goods in 20 warehouses, through the window and the
//     server, against the engine's own time for the same statement (target: within 2x).
// SQLite always; PostgreSQL too when TP_TEST_PG names a server.
#include "bench_client.h"

#include "TF_KC_Stock.h"
#include "TF_KcPd.h"
#include "TF_PdNew.h"
#include "StocktakeSheet.h"

#include "app_server/Log.h"
#include "app_server/db/Caches.h"
#include "client_shell/F_Main.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kUnits = 20000;      // serial units of the stocktaking sheet, over 100 goods
constexpr int kQtyGoods = 5000;    // quantity goods of the second sheet, two lots each
constexpr int kGoods = 10000;      // goods of the overview
constexpr int kWarehouses = 20;    // each goods in every warehouse

// Yields i = 0 up to and including the bound, because the row with i one below it still adds one
// more. numbers.arg(99) therefore gives 100 rows, and callers pass their count less one.
const QString numbers = QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) ");

// Seeds both stocktaking warehouses: the serial units as one ledger row each, the quantity goods
// as two lots each. Only StockChange is written by insert here; the Stock rows are touched after
// the rebuild, inside the same transaction.
void stocktakeFixture(srv::Database& db)
{
    db.begin();
    {
        // The inner braces end this hold before Caches::rebuild runs below.
        srv::Caches::Hold hold(db);
        db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('盘点仓')"));
        db.exec(QStringLiteral("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y1', '张三', 0)"));
        db.exec(numbers.arg(99) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, P_Tm, P_RetailPrice, "
                                                 "Kc_SP, P_StopUse) select 'SP' || i, '手机' || i, 'SJ' || i, '台', '00000001', '69' || i, 1999, 0, 0 from n"));
        // Integer division puts 100 units on each document, QC0 to QC199, and the remainder gives
        // each of the 100 goods 200 units. The serials run from PD100000 to PD119999 without
        // repeats; the last one is the number typed into the filter box later.
        db.exec(numbers.arg(kUnits - 1) +
                QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, W_Name, "
                               "DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, InvoiceNO, Chain_ID, T_P_Unit) "
                               "select 'QC' || (i / 100), 1, '期初建账', 'SP' || (i % 100), 1200, 1, 1, 1200, 1, 1, 0, 'PD' || (100000 + i), "
                               "'', '', '', '盘点仓', '', '', '2025-01-01 10:00:00', '', 'admin', '张三', '', '', '01', '台' from n"));
        db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('配件仓')"));
        db.exec(numbers.arg(kQtyGoods - 1) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, P_Tm, "
                                                           "P_RetailPrice, Kc_SP, P_StopUse) select 'PJ' || i, '配件' || i, 'PJ' || i, "
                                                           "'个', '00000001', '68' || i, 29, 0, 0 from n"));
        // two lots each: 5 at 8, then 7 at 10
        for (const char* lot : {"'QC9', 1, '期初建账', 5, 8", "'JH9', 2, '采购入库', 7, 10"})
            db.exec(numbers.arg(kQtyGoods - 1) +
                    QStringLiteral("insert into StockChange (id, zt, ztsm, sl, dj, P_ID, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, W_Name, "
                                   "DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, InvoiceNO, Chain_ID, T_P_Unit) "
                                   "select %1, 'PJ' || i, 1, 0, 0, 0, 0, '', '', '', '', '配件仓', '', '', '2025-01-01 10:00:00', '', 'admin', "
                                   "'张三', '', '', '01', '个' from n")
                        .arg(QLatin1String(lot)));
        // The lots went in with cost, T_SL and Unit_SL at 0, so they are filled here from each
        // row's own price and quantity: the first lot gets cost 8 and quantity 5, the second 10
        // and 7.
        db.exec(QStringLiteral("update StockChange set cb = dj, T_SL = sl, Unit_SL = sl where W_Name = '配件仓'"));
    }
    // Has to follow the ledger inserts and precede the two cost updates, which only change Stock
    // rows that already exist.
    srv::Caches::rebuild(db, true);
    db.exec(QStringLiteral("update Stock set Part_CB = 1200 where W_Name = '盘点仓'"));
    // The weighted average of the two lots: (5 * 8 + 7 * 10) / 12 = 110 / 12 = 9.1667.
    db.exec(QStringLiteral("update Stock set Part_CB = 9.1667 where W_Name = '配件仓'"));
    db.commit();
}

// Writes Stock directly, with no ledger rows behind it and no rebuild afterwards. The last insert
// makes 10,000 * 20 = 200,000 rows, dividing i by the warehouse count for the goods and taking the
// remainder for the warehouse: i = 45 is goods G100002 in warehouse 5, with quantity 45 % 37 = 8
// and cost 10.
void overviewFixture(srv::Database& db)
{
    db.begin();
    {
        srv::Caches::Hold hold(db);
        // The names end in 0 to 19 and must stay equal to the list overviewOn builds for the
        // session.
        db.exec(numbers.arg(kWarehouses - 1) + QStringLiteral("insert into WareBasic (W_Name) select '仓库' || i from n"));
        db.exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000001', '00000002', '手机', 0, 0)"));
        db.exec(numbers.arg(kGoods - 1) +
                QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_A_Unit, Unit_Connec, P_Specifications, P_Tm, P_Type, "
                               "P_Brand, P_Pz, P_Gn, P_RetailPrice, Kc_SP, P_StopUse) select 'G' || (100000 + i), '商品' || i, 'SP' || i, '个', "
                               "'箱', 12, '00000002', '69' || i, 'X', 'Y', '[标配]', '[通话]', 39, 0, 0 from n"));
        // the stock rows as the postings leave them: one per goods and warehouse
        db.exec(numbers.arg(kGoods * kWarehouses - 1) +
                QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) select 'G' || (100000 + i / %1), '仓库' || (i % %1), "
                               "i % 37, 10 + i % 5, i % 3 from n")
                    .arg(kWarehouses));
    }
    db.commit();
}

// Fills the session values directly, with no login step. Both callers do this before they
// construct a window. The user and chain match those written in the seeded ledger rows.
void session(const QStringList& warehouses)
{
    U_Public::U_Name = QStringLiteral("admin");
    U_Public::Uses_ID = QStringLiteral("01");
    U_Public::Chain_ID = QStringLiteral("01");
    U_Public::Ware_Name = warehouses;
}

// Runs one sheet window through both stocktakings on a server of its own. The order matters: the
// filter rounds need the serial sheet open, and the loss count after the first posting relies on
// the second sheet not being posted yet.
void stocktakeOn(const QString& engine)
{
    std::printf("stocktaking on %s (%d serial units in one warehouse; machine shared with other builds)\n", qPrintable(engine), kUnits);
    // Started before the server is constructed, so the fixture figure includes bringing up the
    // server as well as the inserts.
    QElapsedTimer seed;
    seed.start();
    bench::LoopbackServer server(engine, QStringLiteral("benchpd"), stocktakeFixture);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    std::printf("  fixture (s)                                   %10.1f\n", seed.elapsed() / 1000.0);
    session({QStringLiteral("盘点仓"), QStringLiteral("配件仓")});
    tp::MessageRecorder boxes;
    TForm1 main;
    TF_KcPd sheet;
    sheet.show();
    // The same person the fixture put into PersonnelBasic.
    sheet.AdvComboBox2->setCurrentText(QStringLiteral("张三"));
    QApplication::processEvents();

    // the snapshot: the new-sheet dialog's "确定", timed inside the modal loop
    const auto newSheet = [&](const QString& warehouse, bool serial) {
        // Stays at -1 if NewSheet returns without the dialog having been driven, so a negative
        // snapshot time means nothing was measured.
        double ms = -1;
        // NewSheet does not return while its dialog is open, so the choices have to be made from a
        // timer that fires inside the dialog's event loop.
        QTimer drive;
        drive.setInterval(10);
        QObject::connect(&drive, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TF_PdNew*>(QApplication::activeModalWidget());
            // The dialog may not be up yet at this tick; the timer keeps running and looks again
            // 10 ms later.
            if (!d) return;
            // Stopped before the button is pressed, so that a tick delivered during Button2Click
            // cannot drive the dialog a second time.
            drive.stop();
            d->AdvComboBox1->setCurrentText(warehouse);
            (serial ? d->RadioButton4 : d->RadioButton3)->setChecked(true);
            d->RadioButton1->setChecked(true); // counts start at 0
            // Started after the choices are set, so the snapshot figure leaves out opening the
            // dialog and waiting for a tick; the caller's outer timer includes both.
            QElapsedTimer t;
            t.start();
            d->Button2Click();
            ms = t.nsecsElapsed() / 1e6;
        });
        drive.start();
        sheet.NewSheet();
        QApplication::processEvents();
        return ms;
    };
    QElapsedTimer whole;
    whole.start();
    const double snapshotMs = newSheet(QStringLiteral("盘点仓"), true);
    const double newSheetMs = whole.nsecsElapsed() / 1e6;
    std::printf("  snapshot: %d units, %.0f ms (dialog to sheet shown %.0f ms; target under 2000)\n", sheet.ClientDataSet1->RecordCount(),
                snapshotMs, newSheetMs);

    // the filter box, typed key by key: a serial number, then back to empty; each keystroke the
    // best of three rounds, since the machine is shared
    const QString typed = QStringLiteral("PD119999");
    QStringList texts;
    for (int i = 1; i <= typed.size(); ++i) texts << typed.left(i);
    // Eight growing texts and eight shrinking ones make 16 keystrokes. The last is empty, so every
    // round starts from an unfiltered sheet and the posting below does too.
    for (int i = typed.size() - 1; i >= 0; --i) texts << typed.left(i);
    // Starts above any real time, so the first round always replaces it.
    QList<double> best(texts.size(), 1e18);
    int shown = 0;
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < texts.size(); ++k) {
            QElapsedTimer t;
            t.start();
            sheet.AdvEdit1->setText(texts[k]);
            QApplication::processEvents(); // the grid follows
            best[k] = std::min(best[k], t.nsecsElapsed() / 1e6);
            if (texts[k] == typed) shown = sheet.ClientDataSet1->RecordCount();
        }
    // The worst is taken over the per-keystroke bests, so it names the slowest keystroke and not
    // the slowest single sample.
    double worst = 0, total = 0;
    for (double ms : best) {
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("  filter: %d keystrokes, worst %.1f ms, mean %.1f ms (best of 3 rounds; the full number matches %d line; target under "
                "50 a keystroke)\n",
                int(texts.size()), worst, total / texts.size(), shown);

    // posting with every unit uncounted and booked as lost
    sheet.RadioButton4->setChecked(true);
    // Emptied before each posting, so that a refusal prints only the messages of that posting.
    boxes.clear();
    boxes.answerYes();
    QElapsedTimer t;
    t.start();
    const bool posted = sheet.PostSheet();
    const double postMs = t.nsecsElapsed() / 1e6;
    // The loss rows are counted in the database itself over a separate connection. engineMs hands
    // the row count back through its last argument, and the time it returns is not used here.
    auto db = server.open();
    int lost = 0;
    // Needs no warehouse condition yet, as only the serial sheet has been posted.
    bench::engineMs(*db, QStringLiteral("select 1 from StockChange where zt = 9"), lost);
    std::printf("  posting: %d loss rows, %.0f ms (target under 5000)%s\n", lost, postMs,
                posted ? "" : qPrintable(QStringLiteral(" REFUSED: ") + boxes.texts().join(QLatin1Char('|'))));

    // a quantity sheet, every goods counted: odd ones two more than the book (a gain over both
    // lots), even ones one less (a loss from the oldest lot)
    newSheet(QStringLiteral("配件仓"), false);
    tp::ClientDataSet& lines = *sheet.ClientDataSet1;
    // Counts the lines as they are walked; odd and even below mean the position in the sheet, not
    // the number in the goods code.
    int i = 0;
    for (lines.First(); !lines.Eof(); lines.Next(), ++i) {
        // With 5 + 7 = 12 on the book, an odd line is counted as 14 and an even one as 11.
        const double book = lines.FieldByName(QStringLiteral("kcsl")).AsFloat();
        stocktake::setCount(lines, i % 2 ? book + 2 : book - 1);
    }
    sheet.RadioButton3->setChecked(true);
    boxes.clear();
    boxes.answerYes();
    t.restart();
    const bool qtyPosted = sheet.PostSheet();
    const double qtyMs = t.nsecsElapsed() / 1e6;
    int gains = 0, losses = 0;
    bench::engineMs(*db, QStringLiteral("select 1 from StockChange where zt = 10"), gains);
    // Limited to the second warehouse, because the serial sheet's losses carry the same zt and
    // would be added in.
    bench::engineMs(*db, QStringLiteral("select 1 from StockChange where zt = 9 and W_Name = '配件仓'"), losses);
    std::printf("  posting a quantity sheet of %d goods: %d gain and %d loss rows, %.0f ms%s\n", i, gains, losses, qtyMs,
                qtyPosted ? "" : qPrintable(QStringLiteral(" REFUSED: ") + boxes.texts().join(QLatin1Char('|'))));
}

// Times the same statement twice, first directly on the database and then through the window, so
// that the ratio shows what the server, the data set and the grid add. Each side is the best of
// three runs.
void overviewOn(const QString& engine)
{
    std::printf("stock overview on %s (%d goods in %d warehouses; machine shared with other builds)\n", qPrintable(engine), kGoods, kWarehouses);
    QElapsedTimer seed;
    seed.start();
    bench::LoopbackServer server(engine, QStringLiteral("benchkc"), overviewFixture);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    std::printf("  fixture (s)                                   %10.1f\n", seed.elapsed() / 1000.0);
    QStringList warehouses;
    for (int i = 0; i < kWarehouses; ++i) warehouses << QStringLiteral("仓库%1").arg(i);
    session(warehouses);
    tp::MessageRecorder boxes;
    auto db = server.open();
    TForm1 main;
    TF_KC_Stock form;
    form.show();
    QApplication::processEvents();
    int rows = 0;
    // The statement is taken from the form itself, so both sides keep measuring the same query
    // when the window's SQL changes. rows keeps the engine's row count for the comparison below.
    const double own = bench::bestOf(3, [&] { return bench::engineMs(*db, form.stockStatement(), rows); });
    const double window = bench::bestOf(3, [&] {
        QElapsedTimer t;
        t.start();
        form.Query();
        QApplication::processEvents(); // the grid and its footers follow
        return t.nsecsElapsed() / 1e6;
    });
    std::printf("  tab 0, every warehouse: %6d rows, window %8.1f ms, engine %8.1f ms, ratio %.2f (target within 2)\n",
                form.CDS_Stock->RecordCount(), window, own, window / own);
    // The ratio only compares like with like when both sides deliver the same rows, so a
    // difference is printed.
    if (form.CDS_Stock->RecordCount() != rows) std::printf("  (the window shows %d rows, the engine %d)\n", form.CDS_Stock->RecordCount(), rows);
    if (!boxes.texts().isEmpty()) std::printf("  messages: %s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

} // namespace

// Makes no application object of its own, unlike benchGrid; without a QApplication it prints a
// line and returns.
void benchInventory()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::printf("inventory benchmark skipped: no QApplication\n");
        return;
    }
    srv::Log::setQuiet(true);
    for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
        // A variable that is set but empty counts as no server.
        if (engine == u"postgresql" && qEnvironmentVariableIsEmpty("TP_TEST_PG")) continue;
        // Each call builds its own server and windows and destroys them on return, so nothing on
        // screen is carried over to the next run.
        stocktakeOn(engine);
        overviewOn(engine);
    }
}

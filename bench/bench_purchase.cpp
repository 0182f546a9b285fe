// The purchase figures on the shared trade history (1,000,000 movement rows, 200,000 heads):
//   - the four tabs of the purchase receipts and returns query for one month, through the window and
//     the server, against the engine's own time for the same statements (target: within 2x);
//   - a receipt of 500 new serial units scanned into the unit dialog of the incoming picker, posted
//     and printed at once from the server's copy to PDF (target: under 3 s for the three).
// Each figure is taken three times: best and median. SQLite always; PostgreSQL too when TP_TEST_PG
// names a server.
#include "bench_client.h"
#include "bench_trade_history.h"

#include "TF_P_Purchase.h"
#include "TF_P_RKTH.h"

#include "app_server/Log.h"
#include "client_shell/F_Main.h"
#include "client_shell/F_SelectSP.h"
#include "client_shell/F_Temp_SL1.h"
#include "client_shell/printing/ReportPreview.h"
#include "client_shell/printing/ReportRenderer.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kUnits = 500;
constexpr int kRuns = 3;

struct Runs {
    std::vector<double> ms;
    double best() const { return *std::min_element(ms.begin(), ms.end()); }
    double median() const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

template <class F>
Runs take(F f)
{
    Runs r;
    for (int i = 0; i < kRuns; ++i) r.ms.push_back(f());
    return r;
}

double since(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// A receipt that times its print apart from its posting.
class TimedReceipt : public TF_P_Purchase {
public:
    double printMs = 0;
    QString number;

protected:
    void printPosted(const QString& djid) override
    {
        QElapsedTimer t;
        t.start();
        number = djid;
        TF_P_Purchase::printPosted(djid);
        printMs = since(t);
    }
};

// Enter in a box, as a scanner ends each code.
void pressEnter(QWidget* w)
{
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// The parts of a capture (milliseconds): the picker and its unit dialog opened, the units scanned,
// the units taken into the picker's lines, those lines taken into the receipt.
struct Capture {
    double open = 0, scan = 0, picked = 0, taken = 0;
};

// "添加商品" with one goods and its units scanned into the unit dialog, through the picker and the
// dialog as the shopkeeper works them; answers the lines the receipt holds.
int captureUnits(TF_P_Purchase& receipt, const QString& pid, int first, Capture& c)
{
    QElapsedTimer all;
    all.start();
    double clickedAt = 0;
    QTimer::singleShot(0, &receipt, [&] {
        auto* picker = qobject_cast<TF_SelectSP*>(QApplication::activeModalWidget());
        if (!picker) return;
        picker->CDS_Spxx->Locate(QStringLiteral("P_ID"), pid);
        QTimer::singleShot(0, picker, [&, first] {
            auto* d = qobject_cast<TF_Temp_SL1*>(QApplication::activeModalWidget());
            if (!d) return;
            c.open = since(all);
            d->CheckBox2->setChecked(true); // price, colour and configuration locked: Enter takes the unit
            for (int i = 0; i < kUnits; ++i) {
                d->AdvEdit7->setText(QStringLiteral("NEW%1").arg(first + i));
                pressEnter(d->AdvEdit7);
            }
            c.scan = since(all) - c.open;
            d->Button1->click();
            clickedAt = since(all);
        });
        picker->Choose();
        c.picked = since(all) - clickedAt;
        picker->Save();
    });
    receipt.AddGoods();
    c.taken = since(all) - clickedAt - c.picked;
    return receipt.lines().RecordCount();
}

// PostgreSQL: the statement read as the server reads a client's query, through a cursor fetched in
// batches (planned for its first rows).
double cursorMs(srv::Database& db, const QString& sql)
{
    QElapsedTimer t;
    t.start();
    db.exec(QStringLiteral("begin read only"));
    db.exec(QStringLiteral("declare bench_cur no scroll cursor for ") + sql);
    for (;;) {
        QSqlQuery q = db.exec(QStringLiteral("fetch forward 20000 from bench_cur"));
        int n = 0;
        while (q.next()) ++n;
        if (n < 20000) break;
    }
    db.exec(QStringLiteral("close bench_cur"));
    db.exec(QStringLiteral("rollback"));
    return since(t);
}

void queryFigures(bench::LoopbackServer& server)
{
    auto db = server.open();
    TF_P_RKTH query;
    query.show();
    QApplication::processEvents();
    query.DateTimePicker1->setDate(QDate(2024, 3, 1));
    query.DateTimePicker2->setDate(QDate(2024, 3, 31));
    for (int tab : {int(TF_P_RKTH::TabDocuments), int(TF_P_RKTH::TabGoods), int(TF_P_RKTH::TabLines), int(TF_P_RKTH::TabCategories)}) {
        query.setCurrentTab(tab);
        QApplication::processEvents();
        int rows = 0;
        // the documents tab also reads the lines of the first document
        const Runs own = take([&] {
            double ms = bench::engineMs(*db, query.tabStatement(tab), rows);
            if (tab == TF_P_RKTH::TabDocuments && query.CDS_Rkd->Active() && !query.CDS_Rkd->IsEmpty())
                ms += bench::engineMs(*db, query.linesStatement(query.CDS_Rkd->FieldByName(QStringLiteral("id")).AsString()));
            return ms;
        });
        const Runs form = take([&] {
            QElapsedTimer t;
            t.start();
            query.Query();
            QApplication::processEvents(); // the grid and its footers follow
            return since(t);
        });
        const int shown = query.dataSet(tab)->RecordCount();
        std::printf("  tab %d, one month: %6d rows, window best %8.1f median %8.1f ms, engine best %8.1f median %8.1f ms, "
                    "ratio %.2f (target within 2) %s\n",
                    tab + 1, shown, form.best(), form.median(), own.best(), own.median(), form.best() / own.best(),
                    form.best() <= 2 * own.best() ? "ok" : "TOO SLOW");
        if (db->kind() == srv::Engine::PostgreSQL) {
            const Runs cur = take([&] { return cursorMs(*db, query.tabStatement(tab)); });
            std::printf("    (the same through a cursor, as the server reads it: best %.1f median %.1f ms)\n", cur.best(), cur.median());
        }
        if (tab != TF_P_RKTH::TabCategories && shown != rows) std::printf("  (the window shows %d rows, the engine %d)\n", shown, rows);
    }
}

void receiptFigures()
{
    QTemporaryDir out;
    int pdfPages = 0;
    tp::report::setSink([&](const tp::report::Job& job) {
        tp::report::writePdf(job.doc, out.filePath(QStringLiteral("receipt.pdf")), nullptr);
        pdfPages = int(job.doc.pages.size());
    });
    tp::MessageRecorder boxes;
    Runs capture, open, scan, picked, taken, post, print, whole;
    int lines = 0;
    QString refused;
    for (int run = 0; run < kRuns; ++run) {
        TimedReceipt receipt;
        receipt.show();
        receipt.SelectGhs(QStringLiteral("G001"));
        receipt.selectWarehouse(QStringLiteral("仓库1"));
        receipt.selectHandler(QStringLiteral("张三"));
        receipt.selectSettlement(QStringLiteral("现金"));
        receipt.CheckBox2->setChecked(true); // printed at once after the posting
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        Capture c;
        lines = captureUnits(receipt, QStringLiteral("BP7"), 100000 + run * kUnits, c);
        QApplication::processEvents();
        capture.ms.push_back(since(t));
        open.ms.push_back(c.open);
        scan.ms.push_back(c.scan);
        picked.ms.push_back(c.picked);
        taken.ms.push_back(c.taken);
        t.restart();
        const bool posted = receipt.SaveXS();
        QApplication::processEvents();
        const double saveMs = since(t);
        if (!posted) refused = boxes.texts().join(QLatin1Char('|'));
        print.ms.push_back(receipt.printMs);
        post.ms.push_back(saveMs - receipt.printMs);
        whole.ms.push_back(capture.ms.back() + saveMs);
    }
    tp::report::setSink({});
    std::printf("  500-unit receipt: %d lines captured, best %.0f median %.0f ms\n", lines, capture.best(), capture.median());
    std::printf("    of which, best and median: picker and unit dialog opened %.0f / %.0f ms, 500 scans %.0f / %.0f ms, "
                "into the picker's lines %.0f / %.0f ms, into the receipt %.0f / %.0f ms\n",
                open.best(), open.median(), scan.best(), scan.median(), picked.best(), picked.median(), taken.best(), taken.median());
    std::printf("    posting (Save_cgjh):  best %.0f median %.0f ms%s\n", post.best(), post.median(),
                refused.isEmpty() ? "" : qPrintable(QStringLiteral(" REFUSED: ") + refused));
    std::printf("    printed to PDF (%d pages): best %.0f median %.0f ms\n", pdfPages, print.best(), print.median());
    if (!boxes.texts().isEmpty()) std::printf("    messages: %s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))));
    std::printf("    captured + posted + printed: best %.0f median %.0f ms (target under 3000) %s\n", whole.best(), whole.median(),
                whole.best() < 3000 ? "ok" : "TOO SLOW");
}

void runOn(const QString& engine)
{
    std::printf("purchase on %s (%d heads, %d movement rows; machine shared with other builds)\n", qPrintable(engine),
                bench::history::kHeads, bench::history::kHeads * bench::history::kLinesPerHead);
    QElapsedTimer seed;
    seed.start();
    bench::LoopbackServer server(engine, QStringLiteral("benchpurchase"),
                                 [](srv::Database& db) { bench::history::fill(db, bench::history::purchaseSide()); });
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    std::printf("  fixture (s)                                   %10.1f\n", seed.elapsed() / 1000.0);
    bench::history::useSession();
    U_Public::Set_Setup(); // the options and template names, as at login
    tp::MessageRecorder boxes;
    TForm1 main;
    queryFigures(server);
    receiptFigures();
    if (!boxes.texts().isEmpty()) std::printf("  messages: %s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

} // namespace

void benchPurchase()
{
    srv::Log::setQuiet(true);
    bench::onEngines("purchase", runOn);
}

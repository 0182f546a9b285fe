// Postings on account sets of 10,000, 100,000 and 1,000,000 movement rows of history, all open at
// once and measured turn by turn: in every turn each set posts a 20-line sale of serial units and a
// till's 5-line member sale, each beside its floor (bench_floor.h: the same rows written by a bare
// transaction), so that every figure is a median over as many turns, under the load the others
// met, and each posting a multiple of its floor. Then, one set after the other: the pages a sale's
// commit writes, one sale of 1,000 lines and 1,000-line transfer, receipt, sales return and loss
// documents (with the plans of the booking's reads), the in-stock look-up of one serial number, the
// look-up by a typed fragment, and Update_Data rebuilding every cached balance from that history.
// SQLite always; PostgreSQL too when TP_TEST_PG names a server ("host=… port=… user=… password=…");
// TP_BENCH_ENGINES=sqlite or postgresql runs that engine alone. For profiling:
// TP_BENCH_ROWS=1000000 (a list) runs those history sizes alone, TP_BENCH_SALES the number of turns
// (300), TP_BENCH_NOBIG=1 leaves out the 1,000-line documents, and TP_BENCH_PERF_CTL names the
// control FIFO of `perf record --control fifo:…` (started with -D -1), which is told to record
// during the turns alone.
#include "bench_floor.h"
#include "bench_pg.h"
#include "bench_server.h"
#include "bench_spread.h"
#include "bench_wal.h"
#include "support/TestServer.h"
#include "app_server/Log.h"
#include "app_server/Server.h"
#include "app_server/db/Caches.h"
#include "app_server/db/Database.h"
#include "app_server/methods/ledger/Ledger.h"
#include "server_access/pCCU.h"
#include "protocol/DataPacket.h"
#include "protocol/MovementKinds.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 20;
constexpr int kBigSale = 1000; // lines of the large wholesale sale

using floors::Size;

struct Figures {
    int rows = 0;
    double seedS = 0, rebuildS = 0, saleMs = 0, salesPerS = 0, saleCpuMs = 0, bigSaleMs = -1, serialUs = 0, exactMs = 0, fragmentMs = 0;
    double fragmentP10 = 0, fragmentP90 = 0, fragmentEngineMs = 0; // of 31 look-ups; the engine alone
    // 1,000-line documents of the other kinds (-1: too few units)
    double bigTransferMs = -1, bigReceiptMs = -1, bigReturnMs = -1, bigLossMs = -1;
    int corrected = 0, failed = 0, postings = 0;
    LogPages logPages; // of one 20-line sale, SQLite
};

void ensureApp()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char arg0[] = "tp_bench";
    static char* argv[] = {arg0, nullptr};
    new QCoreApplication(argc, argv);
}

// Lines of units SN<first>, SN<first + 2>, … (or of the quantity goods of 仓库1, BQ0, BQ2, …, one each, when `quantity`).
tp::DataPacket unitLines(const QString& prefix, int first, int lines, bool quantity = false)
{
    tp::DataPacket p = floors::serialSaleLines({});
    for (int k = 0; k < lines; ++k)
        p.appendRow({quantity ? QStringLiteral("BQ%1").arg(2 * k % 100) : QStringLiteral("BP%1").arg((first + 2 * k) % 100),
                     quantity ? QString() : prefix + QString::number(first + 2 * k), 1000.0, 1.0, 1.0, QString()});
    return p;
}

// A header of `party` due `due` (the lines' sum), a third of it paid.
tp::DataPacket saleHeader(const QString& party = QStringLiteral("K001"), const QString& to = QString(), double due = 30000)
{
    tp::DataPacket p;
    const char* texts[] = {"ghs_id", "Ghs_Name", "rq", "ckmc", "ckmc1", "ygmc", "fkfs", "bz", "U_name", "Chain_ID", "old_id", "InvoiceNO"};
    for (const char* t : texts) p.fields.append({QString::fromLatin1(t), tp::FieldType::String, 200});
    for (const char* m : {"yfje", "sfje", "yhje", "yfk"}) p.fields.append({QString::fromLatin1(m), tp::FieldType::Float, 0});
    p.appendRow({party, QStringLiteral("批发客户"), QStringLiteral("2024-03-15"), QStringLiteral("仓库1"), to,
                 QStringLiteral("张三"), QStringLiteral("现金"), QString(), QStringLiteral("admin"), QStringLiteral("01"), QString(),
                 QString(), due, party.isEmpty() ? 0.0 : std::round(due / 3), 0.0, 0.0});
    return p;
}

// How the booking's reads are planned on this history: the units by serial number, the open
// quantity lots of a goods.
void printPlans(srv::Database& db, const QString& engine)
{
    const QString explain = engine == u"sqlite" ? QStringLiteral("explain query plan ") : QStringLiteral("explain ");
    const QString kinds = tp::inStockKindList();
    const QString units = QStringLiteral("select Auto_ID from StockChange where T_SL > 0 and zt + 0 in (%1) and ch in "
                                         "('SN499001', 'SN499003', 'SN499005', 'SN499007') order by Auto_ID").arg(kinds);
    const QString lots = QStringLiteral("select Auto_ID, P_ID, T_SL from StockChange where W_Name = '仓库1' and P_ID in ('BQ0', 'BQ2', 'BQ4', 'BQ6') "
                                        "and ch || '' = '' and T_SL > 0 and zt + 0 in (%1) order by Auto_ID").arg(kinds);
    for (const auto& [what, sql] : {std::pair{"units by serial number", units}, std::pair{"open quantity lots", lots}}) {
        std::printf("  plan, %s:\n", what);
        QSqlQuery q = db.exec(explain + sql);
        while (q.next()) std::printf("    %s\n", qPrintable(q.value(q.record().count() - 1).toString()));
    }
}

// Switches a waiting `perf record` on or off, where TP_BENCH_PERF_CTL names its control FIFO.
void perfControl(const char* command)
{
    const QByteArray path = qgetenv("TP_BENCH_PERF_CTL");
    if (path.isEmpty()) return;
    if (std::FILE* f = std::fopen(path.constData(), "w")) {
        std::fputs(command, f);
        std::fclose(f);
    }
}

// One account set on a server of its own, kept open while the others are measured.
struct Set {
    explicit Set(const Size& size) : z(size), units(size) {}
    Size z;
    int history = 0; // movement rows before the run's spare units
    QTemporaryDir dir;
    srv::ServerSettings st;
    std::unique_ptr<srv::AppServer> server;
    QString account;
    tp::DSConnection conn;
    std::unique_ptr<TServerMethods1Client> proxy;
    std::unique_ptr<floors::Floor> floor;
    floors::Units units;
    Figures f;
    // milliseconds, one a turn
    std::vector<double> sale, saleFloor, member, memberFloor;
    std::vector<double> saleCpu, saleFloorCpu; // processor time of the process (client, server, floor)
    std::vector<double> trip;                  // one round trip through the wire (EchoString), a turn
};

QString benchKey(const char* what, int n) { return QStringLiteral("bench-%1/%2").arg(QLatin1String(what)).arg(n); }

void openSet(Set& s, const QString& engine)
{
    s.f.rows = s.history;
    s.st = testkit::serverSettings(engine.toStdString(), s.dir.path(),
                                   QStringLiteral("bench%1_%2_").arg(QCoreApplication::applicationPid()).arg(s.history));
    s.server = std::make_unique<srv::AppServer>(s.st);
    s.server->start();
    s.account = s.server->context().accounts->list().value(0).sName;
    QElapsedTimer t;
    t.start();
    {
        auto db = s.server->context().engine->open(s.account);
        floors::buildShop(*db, s.z);
    }
    s.f.seedS = t.elapsed() / 1000.0;

    openBenchConnection(s.conn, s.server->port(), s.st.password, QStringLiteral("tavrix-BENCH"));
    s.proxy = std::make_unique<TServerMethods1Client>(&s.conn);
    benchLogin(*s.proxy, s.account, s.st.adminPassword, QStringLiteral("tavrix-BENCH"));
    // every cache rebuilt from the history just written
    t.restart();
    {
        QString msg;
        if (s.proxy->Update_Data(s.account, msg) != 0) std::printf("  Update_Data refused: %s\n", qPrintable(msg));
        s.f.corrected = msg.section(u'了', 1).section(u'个', 0, 0).toInt();
    }
    s.f.rebuildS = t.elapsed() / 1000.0;
    if (engine == u"postgresql") {
        auto db = s.server->context().engine->open(s.account);
        db->exec(QStringLiteral("vacuum analyze"));
        std::printf("  cluster: %s\n", qPrintable(clusterSettings(*db)));
    }
    // On SQLite the floor writes to a copy of the account set: each connection's writes would empty
    // the page cache of the other (the server's) and make both read their pages again.
    QString floorAccount = s.account;
    if (engine == u"sqlite") {
        {
            auto db = s.server->context().engine->open(s.account);
            db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        floorAccount = s.account + QStringLiteral("_floor");
        const QDir data(s.st.dataDir);
        if (!QFile::copy(data.filePath(s.account + QStringLiteral(".sqlite")), data.filePath(floorAccount + QStringLiteral(".sqlite"))))
            std::printf("  the account set could not be copied for the floor\n");
    }
    s.floor = std::make_unique<floors::Floor>(s.server->context().engine->open(floorAccount));
    // the first posting of a connection prepares its statements: not timed
    QString msg, djid;
    if (s.proxy->Save_PfXs(s.account, msg, djid, tp::OleVariant(floors::serialSaleLines(s.units.take(0, kLines))),
                           tp::OleVariant(floors::serialSaleHeader(0, benchKey("first", 0)))) != 0)
        std::printf("  refused: %s\n", qPrintable(msg));
    if (s.proxy->Save_HyXs(s.account, msg, djid, tp::OleVariant(floors::memberSaleLines(s.units.take(0, 2), 0)),
                           tp::OleVariant(floors::memberSaleHeader(0, benchKey("first", 1)))) != 0)
        std::printf("  refused: %s\n", qPrintable(msg));
    s.floor->serialSale(s.units.take(0, kLines), 0, benchKey("first", 2));
    s.floor->memberSale(s.units.take(0, 2), 1, benchKey("first", 3));
}

// One turn on one set: the 20-line sale and the member sale, each beside its floor, the one first
// that went second in the turn before.
void turn(Set& s, int k)
{
    // the 20-line sales go out of both warehouses in turn; the member sales out of 仓库1
    const int w = k % 2;
    const QStringList sold = s.units.take(w, kLines), floorSold = s.units.take(w, kLines);
    const QStringList pair = s.units.take(0, 2), floorPair = s.units.take(0, 2);
    if (sold.isEmpty() || floorSold.isEmpty() || pair.isEmpty() || floorPair.isEmpty()) return;
    const tp::OleVariant lines(floors::serialSaleLines(sold)), head(floors::serialSaleHeader(w, benchKey("sale", k)));
    const tp::OleVariant tillLines(floors::memberSaleLines(pair, k)), tillHead(floors::memberSaleHeader(k, benchKey("till", k)));
    QElapsedTimer t;
    const auto posting = [&] {
        QString msg, djid;
        const double cpu0 = processCpuMs();
        t.start();
        if (s.proxy->Save_PfXs(s.account, msg, djid, lines, head) != 0 && ++s.f.failed <= 3) std::printf("  refused: %s\n", qPrintable(msg));
        s.sale.push_back(t.nsecsElapsed() / 1e6);
        s.saleCpu.push_back(processCpuMs() - cpu0);
    };
    const auto till = [&] {
        QString msg, djid;
        t.start();
        if (s.proxy->Save_HyXs(s.account, msg, djid, tillLines, tillHead) != 0 && ++s.f.failed <= 3) std::printf("  refused: %s\n", qPrintable(msg));
        s.member.push_back(t.nsecsElapsed() / 1e6);
    };
    const auto floorSale = [&] {
        s.saleFloor.push_back(s.floor->serialSale(floorSold, w, benchKey("floor", k)));
        s.saleFloorCpu.push_back(s.floor->lastCpuMs());
    };
    const auto floorTill = [&] { s.memberFloor.push_back(s.floor->memberSale(floorPair, k + 1, benchKey("floortill", k))); };
    inTurn(k, posting, floorSale);
    inTurn(k, till, floorTill);
    t.start();
    s.proxy->EchoString(QString());
    s.trip.push_back(t.nsecsElapsed() / 1e6);
}

// Each turn's posting ÷ (its floor + that turn's round trip).
std::vector<double> overFloorAndTrip(const std::vector<double>& posting, const std::vector<double>& floor, const std::vector<double>& trip)
{
    std::vector<double> withTrip(floor.size());
    for (size_t i = 0; i < floor.size() && i < trip.size(); ++i) withTrip[i] = floor[i] + trip[i];
    return ratiosOf(posting, withTrip);
}

// What the sets measure one by one after the turns: the pages of a sale's commit, the 1,000-line
// documents and the look-ups.
void measureAlone(Set& s, const QString& engine)
{
    Figures& f = s.f;
    TServerMethods1Client& proxy = *s.proxy;
    const QString& account = s.account;
    QElapsedTimer t;
    if (engine == u"sqlite") {
        auto db = s.server->context().engine->open(account);
        const QStringList units = s.units.take(0, kLines);
        f.logPages = countLogPages(*db, QDir(s.st.dataDir).filePath(account + QStringLiteral(".sqlite")), [&] {
            QString msg, djid;
            if (proxy.Save_PfXs(account, msg, djid, tp::OleVariant(floors::serialSaleLines(units)), tp::OleVariant(floors::serialSaleHeader(0, benchKey("pages", 0)))) != 0)
                std::printf("  refused: %s\n", qPrintable(msg));
        });
    }

    // one sale of a thousand units, where the history leaves that many in stock besides the look-ups
    // (and, at the end, a 1,000-line transfer of units from 仓库1 beside)
    const int lookupUnits = 2 * kLines;
    if (!qEnvironmentVariableIsSet("TP_BENCH_NOBIG") && s.history >= 100000 && s.units.left(0) >= kBigSale + lookupUnits) {
        QString msg, djid;
        const tp::OleVariant lines(floors::serialSaleLines(s.units.take(0, kBigSale)));
        t.start();
        if (proxy.Save_PfXs(account, msg, djid, lines, tp::OleVariant(saleHeader(QStringLiteral("K001"), QString(), 1500.0 * kBigSale))) != 0)
            std::printf("  refused: %s\n", qPrintable(msg));
        else f.bigSaleMs = t.nsecsElapsed() / 1e6;
    }

    // 1,000-line documents of the other kinds, where enough units are left
    const auto timed = [&](const char* method, const tp::DataPacket& lines, const tp::DataPacket& head) {
        QString msg, djid;
        const tp::OleVariant l(lines), h(head);
        t.start();
        const int status = QByteArray(method) == "Save_KcDb" ? proxy.Save_KcDb(account, msg, djid, l, h)
            : QByteArray(method) == "Save_cgjh"              ? proxy.Save_cgjh(account, msg, djid, l, h)
            : QByteArray(method) == "Save_XsTh"              ? proxy.Save_XsTh(account, msg, djid, l, h)
                                                             : proxy.Save_KcBs(account, msg, djid, l, h);
        const double ms = t.nsecsElapsed() / 1e6;
        if (status != 0) std::printf("  %s refused: %s\n", method, qPrintable(msg));
        return status == 0 ? ms : -1;
    };
    if (f.bigSaleMs >= 0 && s.units.left(0) >= kBigSale + lookupUnits) {
        const int first = s.units.next(0);
        s.units.skip(0, kBigSale);
        f.bigTransferMs = timed("Save_KcDb", unitLines(QStringLiteral("SN"), first, kBigSale), saleHeader(QString(), QStringLiteral("仓库2"), 0));
        f.bigReceiptMs = timed("Save_cgjh", unitLines(QStringLiteral("NEW"), 0, kBigSale), saleHeader(QStringLiteral("G001"), QString(), 1000.0 * kBigSale));
        f.bigReturnMs = timed("Save_XsTh", unitLines(QStringLiteral("SN"), 2, kBigSale), saleHeader(QStringLiteral("K001"), QString(), 1000.0 * kBigSale));
        f.bigLossMs = timed("Save_KcBs", unitLines(QString(), 0, kBigSale, true), saleHeader(QString(), QString(), 0));
        auto db = s.server->context().engine->open(account);
        printPlans(*db, engine);
    }

    // the in-stock look-up of one serial number, among the units of 仓库1 still in stock
    const int first = s.units.next(0), inStock = std::max(1, s.units.left(0));
    const int lookups = 2000;
    {
        auto db = s.server->context().engine->open(account);
        t.start();
        for (int i = 0; i < lookups; ++i) srv::ledger::inStockLot(*db, QStringLiteral("SN%1").arg(first + 2 * ((i * 37) % inStock)));
        f.serialUs = t.nsecsElapsed() / 1e3 / lookups;
    }
    const QString lots = QStringLiteral(" and T_SL > 0 and zt in (%1)").arg(tp::inStockKindList());
    const int remote = 200;
    t.start();
    for (int i = 0; i < remote; ++i) {
        QString msg;
        tp::OleVariant v;
        proxy.GetSearchData(account, msg,
                            QStringLiteral("select StockChange.P_ID, ch, T_SL, W_Name from StockChange, PartBasic where StockChange.P_ID = PartBasic.P_ID "
                                           "and ch = 'SN%1'").arg(s.z.sold + 1 + i % (s.z.serialReceipts - s.z.sold)) + lots,
                            v);
    }
    f.exactMs = t.nsecsElapsed() / 1e6 / remote;
    // the serial box's query, as the sale window sends it: units in stock in the warehouse whose
    // number holds the typed text; each look-up timed, beside the engine's own time for it
    const int scans = 31;
    auto db = s.server->context().engine->open(account);
    std::vector<double> through, own;
    for (int i = 0; i < scans; ++i) {
        const QString sql = QStringLiteral("select a.P_ID, a.ch, a.ys, a.pz, a.T_SL, a.W_Name from StockChange a join PartBasic b on a.P_ID = b.P_ID ") +
                            tp::inStockUnitsMatching(QStringLiteral("'%SN%1%'").arg(first + 100 + i * 2), QStringLiteral("'仓库1'"));
        QString msg;
        tp::OleVariant v;
        t.start();
        proxy.GetSearchData(account, msg, sql, v);
        through.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        QSqlQuery q = db->exec(sql);
        while (q.next())
            for (int c = 0; c < 6; ++c) (void)q.value(c);
        own.push_back(t.nsecsElapsed() / 1e6);
        if (i == 0) {
            QSqlQuery plan = db->exec((engine == u"sqlite" ? QStringLiteral("explain query plan ") : QStringLiteral("explain ")) + sql);
            std::printf("  plan, serial box by a typed fragment:\n");
            while (plan.next()) std::printf("    %s\n", qPrintable(plan.value(plan.record().count() - 1).toString()));
        }
    }
    const Spread fragment = spreadOf(through);
    f.fragmentMs = fragment.median;
    f.fragmentP10 = fragment.p10;
    f.fragmentP90 = fragment.p90;
    f.fragmentEngineMs = spreadOf(own).median;
}

void closeSet(Set& s, const QString& engine)
{
    s.floor.reset();
    s.conn.close();
    s.server->stop();
    if (engine == u"postgresql") dropBenchDatabases(s.st);
}

void runOn(const QString& engine)
{
    std::printf("postings on %s\n", qPrintable(engine));
    const int turns = qEnvironmentVariableIntValue("TP_BENCH_SALES") > 0 ? qEnvironmentVariableIntValue("TP_BENCH_SALES") : 300;
    // units of 仓库1 a turn: half the 20-line sales' and the member sales', both sides; the
    // first postings, the counted sale and the look-ups besides
    const int spare = 2 * (turns * (kLines + 4) + 2 * kLines + 4 + 2 * kLines + 100);
    std::vector<std::unique_ptr<Set>> sets;
    const QStringList only = qEnvironmentVariable("TP_BENCH_ROWS").split(u',', Qt::SkipEmptyParts);
    for (int n : {10000, 100000, 1000000}) {
        if (!only.isEmpty() && !only.contains(QString::number(n))) continue;
        sets.push_back(std::make_unique<Set>(Size(n, spare)));
        sets.back()->history = n;
        openSet(*sets.back(), engine);
        std::fflush(stdout);
    }
    if (sets.empty()) return;
    std::printf("  cat /proc/loadavg before the turns: %s", qPrintable(machineLoad()));
    // turn by turn every set, each turn beginning with the next one
    perfControl("enable\n");
    for (int k = 0; k < turns; ++k) {
        if (engine == u"postgresql" && k > 0 && k % 100 == 0) {
            perfControl("disable\n");
            for (auto& s : sets) vacuumAsAServerWould(*s->server->context().engine->open(s->account));
            perfControl("enable\n");
        }
        for (size_t i = 0; i < sets.size(); ++i) turn(*sets[(size_t(k) + i) % sets.size()], k);
    }
    perfControl("disable\n");
    std::printf("  cat /proc/loadavg after the turns:  %s", qPrintable(machineLoad()));
    for (auto& s : sets) {
        s->f.saleMs = spreadOf(s->sale).median;
        s->f.salesPerS = s->f.saleMs > 0 ? 1000 / s->f.saleMs : 0;
        s->f.saleCpuMs = spreadOf(s->saleCpu).median;
        s->f.postings = int(s->sale.size());
        measureAlone(*s, engine);
        closeSet(*s, engine);
        std::fflush(stdout);
    }

    auto row = [&](const char* what, auto value, const char* fmt) {
        std::printf("  %-58s", what);
        for (const auto& s : sets) std::printf(fmt, value(s->f));
        std::printf("\n");
    };
    row("movement rows of history (and units for the run)", [](const Figures& f) { return f.rows; }, " %12d");
    row("fixture written in bulk (s)", [](const Figures& f) { return f.seedS; }, " %12.1f");
    row("Update_Data rebuilding every cache (s)", [](const Figures& f) { return f.rebuildS; }, " %12.2f");
    row("  values it corrected", [](const Figures& f) { return f.corrected; }, " %12d");
    row("20-line serial sale (ms each, median)", [](const Figures& f) { return f.saleMs; }, " %12.2f");
    row("20-line serial sale (postings/s, of the median)", [](const Figures& f) { return f.salesPerS; }, " %12.1f");
    row("  sales timed", [](const Figures& f) { return f.postings; }, " %12d");
    row("  processor time of client and server (ms each, median)", [](const Figures& f) { return f.saleCpuMs; }, " %12.2f");
    if (engine == u"sqlite") row("  pages its commit writes to the log", [](const Figures& f) { return f.logPages.pages; }, " %12d");
    row("1,000-line serial sale, its posting (ms; -1: not run)", [](const Figures& f) { return f.bigSaleMs; }, " %12.0f");
    row("1,000-line transfer of units (ms)", [](const Figures& f) { return f.bigTransferMs; }, " %12.0f");
    row("1,000-line receipt of new units (ms)", [](const Figures& f) { return f.bigReceiptMs; }, " %12.0f");
    row("1,000-line sales return of units (ms)", [](const Figures& f) { return f.bigReturnMs; }, " %12.0f");
    row("1,000-line loss of quantity goods (ms)", [](const Figures& f) { return f.bigLossMs; }, " %12.0f");
    row("in-stock look-up of one serial number, server (us)", [](const Figures& f) { return f.serialUs; }, " %12.1f");
    row("exact serial number through GetSearchData (ms)", [](const Figures& f) { return f.exactMs; }, " %12.2f");
    row("serial box by a typed fragment, like '%…%' (ms, median)", [](const Figures& f) { return f.fragmentMs; }, " %12.2f");
    row("  p10 (ms)", [](const Figures& f) { return f.fragmentP10; }, " %12.2f");
    row("  p90 (ms)", [](const Figures& f) { return f.fragmentP90; }, " %12.2f");
    row("  the engine alone (ms, median)", [](const Figures& f) { return f.fragmentEngineMs; }, " %12.2f");
    row("  through the server / the engine alone", [](const Figures& f) { return f.fragmentEngineMs > 0 ? f.fragmentMs / f.fragmentEngineMs : 0; }, " %12.2f");
    if (engine == u"sqlite") std::printf("  those pages by b-tree, %d rows: %s\n", sets.back()->f.rows, qPrintable(sets.back()->f.logPages.byTree));

    // the figures of the turns: medians (p10–p90; p99 and maximum apart, where checkpoints show)
    std::printf("  %d turns, every set in each; ms: median (p10–p90; p99, max)%s\n", turns,
                std::any_of(sets.begin(), sets.end(), [](const auto& s) { return s->f.failed > 0; }) ? " (with refusals)" : "");
    const auto figure = [](const char* what, const std::vector<double>& v) { std::printf("    %-34s %s\n", what, spreadText(spreadOf(v)).c_str()); };
    for (const auto& s : sets) {
        std::printf("   %d rows of history:\n", s->history);
        figure("20-line serial sale", s->sale);
        figure("  its floor", s->saleFloor);
        figure("  sale ÷ floor, turn by turn", ratiosOf(s->sale, s->saleFloor));
        figure("  sale ÷ (floor + round trip)", overFloorAndTrip(s->sale, s->saleFloor, s->trip));
        figure("  processor time ÷ the floor's", ratiosOf(s->saleCpu, s->saleFloorCpu));
        figure("5-line member sale", s->member);
        figure("  its floor", s->memberFloor);
        figure("  sale ÷ floor, turn by turn", ratiosOf(s->member, s->memberFloor));
        figure("  sale ÷ (floor + round trip)", overFloorAndTrip(s->member, s->memberFloor, s->trip));
        figure("one round trip (EchoString)", s->trip);
    }
    const Set& small = *sets.front();
    const Set& large = *sets.back();
    if (&small != &large) {
        std::printf("   %d rows ÷ %d rows, turn by turn:\n", large.history, small.history);
        figure("20-line serial sale", ratiosOf(large.sale, small.sale));
        figure("  its floor", ratiosOf(large.saleFloor, small.saleFloor));
        figure("5-line member sale", ratiosOf(large.member, small.member));
        figure("  its floor", ratiosOf(large.memberFloor, small.memberFloor));
    }
    const Spread sale = spreadOf(ratiosOf(large.sale, large.saleFloor)), member = spreadOf(ratiosOf(large.member, large.memberFloor));
    const bool pg = engine == u"postgresql";
    std::printf("  20-line serial sale at %d rows: %.2f× its floor (goal ≤ %.1f×); member sale %.2f× (goal ≤ %.1f×)\n", large.history, sale.median,
                pg ? 1.5 : 1.2, member.median, pg ? 1.5 : 1.3);
    // the floor writes the summary rows lean, summed per key, not through the account set's triggers
    std::printf("  20-line serial sale at %d rows ÷ (its floor + one round trip): %.2f× (goal ≤ 1.35×)\n", large.history,
                spreadOf(overFloorAndTrip(large.sale, large.saleFloor, large.trip)).median);
    if (&small != &large)
        std::printf("  sale at %d rows ÷ at %d rows: %.2f (goal ≤ 1.1)\n", large.history, small.history, spreadOf(ratiosOf(large.sale, small.sale)).median);
}

} // namespace

void benchPostings()
{
    ensureApp();
    srv::Log::setQuiet(true);
    const QString only = qEnvironmentVariable("TP_BENCH_ENGINES");
    if (only.isEmpty() || only == u"sqlite") runOn(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG") && (only.isEmpty() || only == u"postgresql")) runOn(QStringLiteral("postgresql"));
}

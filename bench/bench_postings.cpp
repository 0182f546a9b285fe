// Postings on account sets of 10,000, 100,000 and 1,000,000 movement rows side by side: a 20-line
// sale of serial units (and, where enough units are in stock, one of 1,000 lines and 1,000-line
// transfer, receipt, sales return and loss documents, with the plans of the booking's reads), the
// in-stock look-up of one serial number, the look-up by a typed fragment,
// and Update_Data rebuilding every cached balance from that history. SQLite always; PostgreSQL too
// when TP_TEST_PG names a server ("host=… port=… user=… password=…"); TP_BENCH_ENGINES=sqlite or
// postgresql runs that engine alone. For profiling: TP_BENCH_ROWS=1000000 (a list) runs those
// history sizes alone, TP_BENCH_SALES the number of 20-line sales timed (up to the units in stock),
// TP_BENCH_NOBIG=1 leaves out the 1,000-line documents.
#include "bench_pg.h"
#include "bench_server.h"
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
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int kLines = 20;
constexpr int kBigSale = 1000; // lines of the large wholesale sale

// Of a history of n rows: half serial receipts, four fifths of those units sold, a tenth quantity
// receipts.
struct Size {
    int rows, serialReceipts, sold;
    explicit Size(int n) : rows(n), serialReceipts(n / 2), sold(n / 10 * 4) {}
};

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

// Units SN(n) for n in (sold, serialReceipts] are in stock, even n in 仓库1 and odd in 仓库2, of goods
// BP(n % 100); the units below are sold and returnable; quantity goods BQ0..BQ99. Written in bulk
// with the cache triggers held, so every cached balance is left for Update_Data to make true.
void buildFixture(srv::Database& db, const Size& z)
{
    const int kSerialReceipts = z.serialReceipts, kSold = z.sold, kRows = z.rows;
    // all rows made by the database itself in one transaction (the recursive CTE runs in both engines)
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    db.begin();
    std::optional<srv::Caches::Hold> hold(db);
    db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('仓库1'), ('仓库2')"));
    db.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name) values ('K001', '批发客户')"));
    db.exec(QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name) values ('G001', '供货商')"));
    db.exec(numbers.arg(100) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) "
                                              "select 'BP' || (i - 1), '手机' || (i - 1), '台', 0 from n union all "
                                              "select 'BQ' || (i - 1), '配件' || (i - 1), '个', 0 from n"));
    const QString cols = QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, "
                                        "W_Name, w_name_kcdb, DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, "
                                        "InvoiceNO, Chain_ID, T_P_Unit, T_P_Tm, Useful_Life, tcje, sptj, wx_zt, Compare_ZW) ");
    // serial receipts
    db.exec(numbers.arg(kSerialReceipts) + cols +
            QStringLiteral("select 'RKB' || (i / 20), 2, '采购入库', 'BP' || (i % 100), 1000, 1, 1, 1000, case when i > %1 then 1 else 0 end, 1, 0, "
                           "'SN' || i, '', '', '', case when i % 2 = 0 then '仓库1' else '仓库2' end, '', 'G001', '供货商', "
                           "'2023-01-01 10:00:00', '2023-01-01 10:00:00', 'admin', '张三', '现金', '', '01', '台', '', '', 0, 0, 0, '' from n")
                .arg(kSold));
    // their sales
    db.exec(numbers.arg(kSold) + cols +
            QStringLiteral("select 'CKB' || (i / 20), 4, '商品销售', 'BP' || (i % 100), 1500, 1, 1, 1000, 1, 1, 0, "
                           "'SN' || i, '', '', '', case when i % 2 = 0 then '仓库1' else '仓库2' end, '', 'K001', '批发客户', "
                           "'2023-06-01 10:00:00', '2023-06-01 10:00:00', 'admin', '张三', '现金', '', '01', '台', '', '', 0, 0, 0, '' from n"));
    // quantity receipts
    db.exec(numbers.arg(kRows - kSerialReceipts - kSold) + cols +
            QStringLiteral("select 'RKQ' || (i / 20), 2, '采购入库', 'BQ' || (i % 100), 20, 10, 1, 20, 10, 10, 0, "
                           "'', '', '', '', case when i % 2 = 0 then '仓库1' else '仓库2' end, '', 'G001', '供货商', "
                           "'2023-01-01 10:00:00', '2023-01-01 10:00:00', 'admin', '张三', '现金', '', '01', '个', '', '', 0, 0, 0, '' from n"));
    db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) select P_ID, W_Name, 0, min(cb), 0 "
                           "from StockChange where zt = 2 group by P_ID, W_Name"));
    db.exec(numbers.arg(kSold / 20) + QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, Settlement, YS_je, SS_je, SS, "
                                                     "XS_CB, sm) select 'CKB' || i, 1, '2023-06-01 10:00:00', 'K001', '批发客户', '仓库1', '现金', "
                                                     "30000, 30000, 30000, 20000, '销售出库' from n"));
    hold.reset();
    db.commit();
}

tp::DataPacket saleLines(int& next, int lines = kLines)
{
    tp::DataPacket p;
    p.fields = {{QStringLiteral("P_ID"), tp::FieldType::String, 50}, {QStringLiteral("ch"), tp::FieldType::String, 50},
                {QStringLiteral("dj"), tp::FieldType::Float, 0},     {QStringLiteral("sl"), tp::FieldType::Float, 0},
                {QStringLiteral("dzl"), tp::FieldType::Float, 0},    {QStringLiteral("bz"), tp::FieldType::String, 150}};
    for (int k = 0; k < lines; ++k, next += 2)
        p.appendRow({QStringLiteral("BP%1").arg(next % 100), QStringLiteral("SN%1").arg(next), 1500.0, 1.0, 1.0, QString()});
    return p;
}

// Lines of units SN<first>, SN<first + 2>, … (or of the quantity goods of 仓库1, BQ0, BQ2, …, one each, when `quantity`).
tp::DataPacket unitLines(const QString& prefix, int first, int lines, bool quantity = false)
{
    tp::DataPacket p = saleLines(first, 0);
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

Figures runOn(const QString& engine, const Size& z)
{
    Figures f;
    f.rows = z.rows;
    QTemporaryDir dir;
    const srv::ServerSettings st = testkit::serverSettings(engine.toStdString(), dir.path(), QStringLiteral("bench%1_").arg(QCoreApplication::applicationPid()));
    srv::AppServer server(st);
    server.start();
    const QString account = server.context().accounts->list().value(0).sName;

    QElapsedTimer t;
    t.start();
    {
        auto db = server.context().engine->open(account);
        buildFixture(*db, z);
    }
    f.seedS = t.elapsed() / 1000.0;

    tp::DSConnection conn;
    openBenchConnection(conn, server.port(), st.password, QStringLiteral("tavrix-BENCH"));
    TServerMethods1Client proxy(&conn);
    benchLogin(proxy, account, st.adminPassword, QStringLiteral("tavrix-BENCH"));

    // every cache rebuilt from the history just written
    t.restart();
    {
        QString msg;
        if (proxy.Update_Data(account, msg) != 0) std::printf("  Update_Data refused: %s\n", qPrintable(msg));
        f.corrected = msg.section(u'了', 1).section(u'个', 0, 0).toInt();
    }
    f.rebuildS = t.elapsed() / 1000.0;
    if (engine == u"postgresql") {
        auto db = server.context().engine->open(account);
        db->exec(QStringLiteral("vacuum analyze"));
    }

    // 20-line sales of serial units, each its own posting
    // two units of every line's warehouse stay in stock for the look-ups below
    const int units = (z.serialReceipts - z.sold) / 2 / kLines; // lines' worth in 仓库1
    const int sales = qEnvironmentVariableIntValue("TP_BENCH_SALES");
    int postings = std::min(sales > 0 ? sales : 200, units - 7);
    // where enough are left, a thousand stay for the large sale below
    if (units - 8 - (kBigSale + 2 * kLines) / kLines >= 40) postings = std::min(postings, units - 8 - (kBigSale + 2 * kLines) / kLines);
    int next = z.sold + 2; // even numbers: units of 仓库1
    const tp::OleVariant header(saleHeader());
    {
        // the first posting of a connection prepares its statements: not timed
        QString msg, djid;
        if (proxy.Save_PfXs(account, msg, djid, tp::OleVariant(saleLines(next)), header) != 0) std::printf("  refused: %s\n", qPrintable(msg));
    }
    t.restart();
    const double cpu0 = processCpuMs();
    for (int i = 0; i < postings; ++i) {
        QString msg, djid;
        if (proxy.Save_PfXs(account, msg, djid, tp::OleVariant(saleLines(next)), header) != 0) {
            if (++f.failed <= 3) std::printf("  refused: %s\n", qPrintable(msg));
        }
    }
    const double secs = t.nsecsElapsed() / 1e9;
    f.saleCpuMs = (processCpuMs() - cpu0) / postings;
    f.saleMs = secs * 1000 / postings;
    f.salesPerS = postings / secs;
    f.postings = postings;
    if (engine == u"sqlite") {
        auto db = server.context().engine->open(account);
        f.logPages = countLogPages(*db, QDir(st.dataDir).filePath(account + QStringLiteral(".sqlite")), [&] {
            QString msg, djid;
            if (proxy.Save_PfXs(account, msg, djid, tp::OleVariant(saleLines(next)), header) != 0) std::printf("  refused: %s\n", qPrintable(msg));
        });
    }

    // one sale of a thousand units, where the history leaves that many in stock besides the look-ups
    // besides the timed sales, the first one and the one whose pages are counted
    if (!qEnvironmentVariableIsSet("TP_BENCH_NOBIG") && (z.serialReceipts - z.sold) / 2 - (postings + 2) * kLines >= kBigSale + 2 * kLines) {
        QString msg, djid;
        const tp::OleVariant lines(saleLines(next, kBigSale));
        t.restart();
        if (proxy.Save_PfXs(account, msg, djid, lines, tp::OleVariant(saleHeader(QStringLiteral("K001"), QString(), 1500.0 * kBigSale))) != 0)
            std::printf("  refused: %s\n", qPrintable(msg));
        else f.bigSaleMs = t.nsecsElapsed() / 1e6;
    }

    // 1,000-line documents of the other kinds, where enough units are left
    const auto timed = [&](const char* method, const tp::DataPacket& lines, const tp::DataPacket& head) {
        QString msg, djid;
        const tp::OleVariant l(lines), h(head);
        t.restart();
        const int status = QByteArray(method) == "Save_KcDb" ? proxy.Save_KcDb(account, msg, djid, l, h)
            : QByteArray(method) == "Save_cgjh"              ? proxy.Save_cgjh(account, msg, djid, l, h)
            : QByteArray(method) == "Save_XsTh"              ? proxy.Save_XsTh(account, msg, djid, l, h)
                                                             : proxy.Save_KcBs(account, msg, djid, l, h);
        const double ms = t.nsecsElapsed() / 1e6;
        if (status != 0) std::printf("  %s refused: %s\n", method, qPrintable(msg));
        return status == 0 ? ms : -1;
    };
    if (f.bigSaleMs >= 0 && (z.serialReceipts - z.sold) / 2 - (postings + 2) * kLines - kBigSale >= 2 * kBigSale + 2 * kLines) {
        f.bigTransferMs = timed("Save_KcDb", unitLines(QStringLiteral("SN"), next, kBigSale), saleHeader(QString(), QStringLiteral("仓库2"), 0));
        next += 2 * kBigSale;
        f.bigReceiptMs = timed("Save_cgjh", unitLines(QStringLiteral("NEW"), 0, kBigSale), saleHeader(QStringLiteral("G001"), QString(), 1000.0 * kBigSale));
        f.bigReturnMs = timed("Save_XsTh", unitLines(QStringLiteral("SN"), 2, kBigSale), saleHeader(QStringLiteral("K001"), QString(), 1000.0 * kBigSale));
        f.bigLossMs = timed("Save_KcBs", unitLines(QString(), 0, kBigSale, true), saleHeader(QString(), QString(), 0));
        auto db = server.context().engine->open(account);
        printPlans(*db, engine);
    }

    // the in-stock look-up of one serial number
    const int inStock = z.serialReceipts - z.sold;
    const int lookups = 2000;
    {
        auto db = server.context().engine->open(account);
        t.restart();
        for (int i = 0; i < lookups; ++i)
            srv::ledger::inStockLot(*db, QStringLiteral("SN%1").arg(z.sold + postings * kLines * 2 + 1 + (i * 37) % (inStock / 2)));
        f.serialUs = t.nsecsElapsed() / 1e3 / lookups;
    }
    const QString lots = QStringLiteral(" and T_SL > 0 and zt in (%1)").arg(tp::inStockKindList());
    const int remote = 200;
    t.restart();
    for (int i = 0; i < remote; ++i) {
        QString msg;
        tp::OleVariant v;
        proxy.GetSearchData(account, msg,
                            QStringLiteral("select StockChange.P_ID, ch, T_SL, W_Name from StockChange, PartBasic where StockChange.P_ID = PartBasic.P_ID "
                                           "and ch = 'SN%1'").arg(z.sold + 1 + i % inStock) + lots,
                            v);
    }
    f.exactMs = t.nsecsElapsed() / 1e6 / remote;
    // the serial box's query, as the sale window sends it: units in stock in the warehouse whose
    // number holds the typed text; each look-up timed, beside the engine's own time for it
    {
        const int scans = 31;
        auto db = server.context().engine->open(account);
        std::vector<double> through, own;
        for (int i = 0; i < scans; ++i) {
            const QString sql = QStringLiteral("select a.P_ID, a.ch, a.ys, a.pz, a.T_SL, a.W_Name from StockChange a join PartBasic b on a.P_ID = b.P_ID ") +
                                tp::inStockUnitsMatching(QStringLiteral("'%SN%1%'").arg(z.sold + 100 + i * 2), QStringLiteral("'仓库1'"));
            QString msg;
            tp::OleVariant v;
            t.restart();
            proxy.GetSearchData(account, msg, sql, v);
            through.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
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
        std::sort(through.begin(), through.end());
        std::sort(own.begin(), own.end());
        f.fragmentMs = through[through.size() / 2];
        f.fragmentP10 = through[through.size() / 10];
        f.fragmentP90 = through[through.size() * 9 / 10];
        f.fragmentEngineMs = own[own.size() / 2];
    }

    conn.close();
    server.stop();
    if (engine == u"postgresql") dropBenchDatabases(st);
    return f;
}

void runOn(const QString& engine)
{
    std::printf("postings on %s\n", qPrintable(engine));
    std::vector<Figures> all;
    const QStringList only = qEnvironmentVariable("TP_BENCH_ROWS").split(u',', Qt::SkipEmptyParts);
    for (int n : {10000, 100000, 1000000}) {
        if (!only.isEmpty() && !only.contains(QString::number(n))) continue;
        all.push_back(runOn(engine, Size(n)));
        std::fflush(stdout);
    }
    auto row = [&](const char* what, auto value, const char* fmt) {
        std::printf("  %-58s", what);
        for (const Figures& f : all) std::printf(fmt, value(f));
        std::printf("\n");
    };
    row("movement rows", [](const Figures& f) { return f.rows; }, " %12d");
    row("fixture written in bulk (s)", [](const Figures& f) { return f.seedS; }, " %12.1f");
    row("Update_Data rebuilding every cache (s)", [](const Figures& f) { return f.rebuildS; }, " %12.2f");
    row("  values it corrected", [](const Figures& f) { return f.corrected; }, " %12d");
    row("20-line serial sale (ms each)", [](const Figures& f) { return f.saleMs; }, " %12.2f");
    row("20-line serial sale (postings/s)", [](const Figures& f) { return f.salesPerS; }, " %12.1f");
    row("  sales timed", [](const Figures& f) { return f.postings; }, " %12d");
    row("  processor time of client and server (ms each)", [](const Figures& f) { return f.saleCpuMs; }, " %12.2f");
    if (engine == u"sqlite") row("  pages its commit writes to the log", [](const Figures& f) { return f.logPages.pages; }, " %12d");
    row("1,000-line serial sale, its posting (ms; -1: too few units)", [](const Figures& f) { return f.bigSaleMs; }, " %12.0f");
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
    if (all.empty()) return;
    if (engine == u"sqlite") std::printf("  those pages by b-tree, %d rows: %s\n", all.back().rows, qPrintable(all.back().logPages.byTree));
    std::printf("  sale with %d rows / with %d rows: %.2f (target within 1.3)%s\n", all.back().rows, all.front().rows,
                all.back().saleMs / all.front().saleMs, all.back().failed + all.front().failed ? " (with refusals)" : "");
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

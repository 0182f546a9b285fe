// A sale's and a log-in's time while 60 clients, each logged in on a connection of its own, run one
// slow generic query each (`select pg_sleep(15)`, on SQLite a counting recursive CTE stopped by a
// 15 s query limit), against the same quiet: the median and the slowest of 20 sales and 10 log-ins,
// and the ratio of the medians. SQLite always; PostgreSQL too when TP_TEST_PG names a server;
// TP_BENCH_ENGINES=sqlite or postgresql runs that engine alone.
#include "bench_server.h"
#include "support/TestServer.h"
#include "app_server/Server.h"
#include "protocol/DataPacket.h"
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int kSlow = 60, kSales = 20, kLogins = 10;

// A one-row packet with the text fields first and the numbers after them; row has to list its
// values in that same order, whatever order the caller thinks of them in.
tp::OleVariant packetOf(const QStringList& texts, const QStringList& numbers, const QVariantList& row)
{
    tp::DataPacket p;
    for (const QString& t : texts) p.fields.append({t, tp::FieldType::String, 200});
    for (const QString& n : numbers) p.fields.append({n, tp::FieldType::Float, 0});
    p.appendRow(row);
    return tp::OleVariant(p);
}

tp::OleVariant lines(double price, double qty)
{
    return packetOf({QStringLiteral("P_ID"), QStringLiteral("ch"), QStringLiteral("bz")},
                    {QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("dzl")}, {QStringLiteral("P002"), QString(), QString(), price, qty, 1.0});
}

// due, paid and discount land in yfje, sfje and yhje, and yfk is 0. Sales and the opening receipt
// share this shape, with party naming the customer or the supplier.
tp::OleVariant header(const QString& party, double due, double paid, double discount)
{
    return packetOf({QStringLiteral("ghs_id"), QStringLiteral("ckmc"), QStringLiteral("rq"), QStringLiteral("ygmc"), QStringLiteral("fkfs"),
                     QStringLiteral("U_name"), QStringLiteral("Chain_ID")},
                    {QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("yhje"), QStringLiteral("yfk")},
                    {party, QStringLiteral("仓库A"), QStringLiteral("2024-03-15"), QStringLiteral("张三"), QStringLiteral("现金"), QStringLiteral("admin"),
                     QStringLiteral("01"), due, paid, discount, 0.0});
}

struct Figures {
    double median = 0, max = 0;
};

// The copy is sorted, so the last element is the slowest. An empty list gives zeros, and the
// printing in runEngine tests for a zero median before it divides.
Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? Figures{} : Figures{ms[ms.size() / 2], ms.back()};
}

// kSales sales on the seller's connection and kLogins log-ins, each on a new connection.
std::pair<Figures, Figures> measure(testkit::TestServer& ts, TServerMethods1Client& seller, int* failed)
{
    std::vector<double> sales, logins;
    for (int i = 0; i < kSales; ++i) {
        QString msg, djid;
        QElapsedTimer t;
        t.start();
        // The count rises on a refusal alone, thanks to the short-circuit, and the message is
        // printed when it reaches 1. As the caller passes the same counter to each measurement, a
        // persistent error does not flood the output.
        if (seller.Save_PfXs(ts.account(), msg, djid, lines(40, 1), header(QStringLiteral("K001"), 40, 40, 0)) != 0 && ++*failed == 1)
            std::printf("    sale refused: %s\n", qPrintable(msg));
        sales.push_back(t.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < kLogins; ++i) {
        QElapsedTimer t;
        t.start();
        // Connecting is part of a log-in's time; closing is not, since c and p are destroyed after
        // the figure is stored.
        auto c = ts.connect(QStringLiteral("tavrix-L%1").arg(i));
        TServerMethods1Client p(c.get());
        if (!benchLogin(p, ts.account(), QString(), QStringLiteral("tavrix-L%1").arg(i))) ++*failed;
        logins.push_back(t.nsecsElapsed() / 1e6);
    }
    return {figuresOf(sales), figuresOf(logins)};
}

// Sets up goods and stock, measures once as a warm-up and once quiet, then starts the slow clients
// and measures again while their queries hold the generic lane. The same seller connection serves
// all three measurements, so the quiet and loaded figures differ in the load and not in the
// set-up.
void runEngine(const std::string& engine)
{
    testkit::TestServer ts(engine, QString(), [](srv::ServerSettings& s) {
        s.queryTimeout = 15;
        s.dbWait = 5; // those beyond the generic lane are told so before the slow ones end
    });
    ts.exec(QStringLiteral("insert into WareBasic (W_Name) values ('仓库A')"));
    ts.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('P002', '保护壳', '个', 0)"));
    ts.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money, xszk) values ('K001', '客户一', 0, 1)"));
    ts.exec(QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money, mr) values ('G001', '供货商一', 0, 1)"));
    {
        QString msg, djid;
        // Stocks 100,000 units at 20, which makes 2,000,000 due, all of it given as discount. The
        // three measurements sell 60 units in total, so no sale fails for want of stock.
        if (ts.proxy().Save_cgjh(ts.account(), msg, djid, lines(20, 100000), header(QStringLiteral("G001"), 2000000, 0, 2000000)) != 0) {
            std::printf("  receipt refused: %s\n", qPrintable(msg));
            return;
        }
    }
    auto sellerConn = ts.connect(QStringLiteral("tavrix-SELLER"));
    TServerMethods1Client seller(sellerConn.get());
    if (!benchLogin(seller, ts.account(), QString(), QStringLiteral("tavrix-SELLER"))) return;
    int failed = 0;
    measure(ts, seller, &failed); // warm-up
    const auto [quietSale, quietLogin] = measure(ts, seller, &failed);

    // The recursive query has no end condition, so on SQLite it runs until the query limit stops
    // it.
    const QString slowSql = engine == "postgresql" ? QStringLiteral("select pg_sleep(15)")
                                                   : QStringLiteral("with recursive r(n) as (select 1 union all select n+1 from r) select count(*) from r");
    // One place for each slow thread and one for this thread: no slow query is sent before all 60
    // clients have been through their log-in, which keeps those log-ins out of the loaded figures.
    std::latch ready(kSlow + 1);
    std::atomic<int> stopped{0}, busy{0}, other{0};
    std::vector<std::thread> slow;
    for (int i = 0; i < kSlow; ++i)
        slow.emplace_back([&, i] {
            auto c = ts.connect(QStringLiteral("tavrix-SLOW%1").arg(i));
            TServerMethods1Client p(c.get());
            benchLogin(p, ts.account(), QString(), QStringLiteral("tavrix-SLOW%1").arg(i));
            ready.arrive_and_wait();
            QString msg;
            tp::OleVariant v;
            const int status = p.GetSearchData(ts.account(), msg, slowSql, v);
            // Sorted by the text of the server's message: the exact busy sentence first, then a
            // failure that mentions the time limit. Anything else is other, including a query that
            // finished normally, as pg_sleep(15) may at a limit of 15 s. Rewording those messages
            // on the server would shift the counts.
            if (msg == QStringLiteral("服务器繁忙，请稍后再试！")) ++busy;
            else if (status != 0 && msg.contains(QStringLiteral("时间限制"))) ++stopped;
            else ++other;
        });
    ready.arrive_and_wait();
    srv::DbPool& pool = *ts.server().context().pool;
    // Polls every 10 ms until the generic lane is full, for at most 5 s. If it never fills, the
    // figures are taken anyway, and the printed count shows how much load there was.
    QElapsedTimer fill;
    fill.start();
    while (pool.busyCalls(srv::DbPool::Lane::Generic) < pool.genericSize() && fill.elapsed() < 5000) QThread::msleep(10);
    const int running = pool.busyCalls(srv::DbPool::Lane::Generic);
    const auto [loadSale, loadLogin] = measure(ts, seller, &failed);
    // Taken again after the loaded figures: a count well below the first means that slow queries
    // ended while sales and log-ins were still being timed.
    const int stillRunning = pool.busyCalls(srv::DbPool::Lane::Generic);
    // The threads use ts and the counters by reference, so they must be joined before the counts
    // are printed and ts goes out of scope.
    for (std::thread& t : slow) t.join();

    std::printf("  %s: %d slow queries sent, %d in the generic lane of %d (%d at the end of the figures); stopped at the limit %d, "
                "told busy %d, other %d; calls refused %d\n",
                engine.c_str(), kSlow, running, pool.genericSize(), stillRunning, stopped.load(), busy.load(), other.load(), failed);
    std::printf("    sale:   quiet %7.1f ms (max %7.1f), loaded %7.1f ms (max %7.1f)  ×%.2f\n", quietSale.median, quietSale.max, loadSale.median,
                loadSale.max, quietSale.median > 0 ? loadSale.median / quietSale.median : 0.0);
    std::printf("    log-in: quiet %7.1f ms (max %7.1f), loaded %7.1f ms (max %7.1f)  ×%.2f\n", quietLogin.median, quietLogin.max,
                loadLogin.median, loadLogin.max, quietLogin.median > 0 ? loadLogin.median / quietLogin.median : 0.0);
    std::fflush(stdout);
}

} // namespace

void benchGenericLoad()
{
    // Unset or empty runs all engines that testEngines names; a name that is not among them runs
    // none and prints nothing.
    const QString only = qEnvironmentVariable("TP_BENCH_ENGINES");
    for (const std::string& e : testkit::testEngines())
        if (only.isEmpty() || only == QString::fromStdString(e)) runEngine(e);
}

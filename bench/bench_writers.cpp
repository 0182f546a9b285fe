// Many clients posting to one account set at once: N clients (threads with a connection each) post
// 5-line sales of quantity goods for a while; figures: postings per second, failed postings and the
// latency's median, p99 and maximum, with 1 client and with many. `writers`: 1 and 50 clients for
// TP_BENCH_SECONDS (60) each, each on an account set of its own filled alike. `mixedload`: 50 clients for TP_BENCH_SECONDS (300), each alternating a
// sale with the stock list and the latest movements, the process's resident memory printed every
// 15 s. `chainwriters`: the load of a chain of kBranches branches, each with its warehouse, its
// customers and its tills, all paying into the one cash account and numbered by the shared counters:
// 1 and 50 clients, TP_BENCH_SECONDS (20) each, in turn over TP_BENCH_ROUNDS (3) rounds, the ratio
// quoted as its median and spread. SQLite always; PostgreSQL too when TP_TEST_PG names a server; TP_BENCH_ENGINES=sqlite or
// postgresql runs that engine alone; TP_BENCH_CLIENTS changes the 50, TP_BENCH_POOL the server's
// db_pool (the readers' connections; on SQLite the postings go through the account set's one
// writer whatever its size). The server runs in this process, so the memory figure is that of
// server and clients together; it levels off once the writer's page cache is full.
#include "bench_pg.h"
#include "bench_server.h"
#include "bench_spread.h"
#include "support/TestServer.h"
#include "app_server/AccountRegistry.h"
#include "app_server/Log.h"
#include "app_server/Server.h"
#include "app_server/db/Caches.h"
#include "app_server/db/Database.h"
#include "server_access/pCCU.h"
#include "protocol/DataPacket.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <latch>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kGoods = 100;
constexpr int kBranches = 20;
constexpr int kCustomersPerBranch = 5;

// The machine's load over the last minute: the figures of a shared machine swing with it.
QString loadNow()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').value(0)) : QStringLiteral("?");
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The warehouse of a chain's branch b (0-based) and its customer c; one branch is 仓库1 and K001.
QString branchWarehouse(int b, int branches) { return branches == 1 ? QStringLiteral("仓库1") : QStringLiteral("分店%1").arg(b + 1, 2, 10, QLatin1Char('0')); }
QString branchCustomer(int b, int c, int branches)
{
    return branches == 1 ? QStringLiteral("K001") : QStringLiteral("K%1_%2").arg(b + 1, 2, 10, QLatin1Char('0')).arg(c + 1);
}

// Quantity goods WQ0..WQ99, a million of each in every branch's warehouse from one receipt each,
// and each branch's customers (one branch: 仓库1 and the customer K001).
void fillWriters(srv::Database& db, int branches = 1)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) ");
    db.begin();
    std::optional<srv::Caches::Hold> hold(db);
    for (int b = 0; b < branches; ++b) {
        const QString w = branchWarehouse(b, branches);
        db.exec(QStringLiteral("insert into WareBasic (W_Name) values (?)"), {w});
        for (int c = 0; c < (branches == 1 ? 1 : kCustomersPerBranch); ++c)
            db.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name) values (?, '批发客户')"), {branchCustomer(b, c, branches)});
    }
    db.exec(numbers.arg(kGoods - 1) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) select 'WQ' || i, '配件' || i, '个', 0 from n"));
    for (int b = 0; b < branches; ++b)
    db.exec(numbers.arg(kGoods - 1) +
            QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, W_Name, w_name_kcdb, "
                           "DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, InvoiceNO, Chain_ID, T_P_Unit, T_P_Tm, "
                           "Useful_Life, tcje, sptj, wx_zt, Compare_ZW) "
                           "select 'RKW' || ? || '_' || i, 2, '采购入库', 'WQ' || i, 20, 1000000, 1, 20, 1000000, 1000000, 0, '', '', '', '', ?, '', "
                           "'G001', '供货商', '2023-01-01 10:00:00', '2023-01-01 10:00:00', 'admin', '张三', '现金', '', '01', '个', '', '', "
                           "0, 0, 0, '' from n"),
            {b, branchWarehouse(b, branches)});
    db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) select P_ID, W_Name, 0, min(cb), 0 "
                           "from StockChange where zt = 2 group by P_ID, W_Name"));
    hold.reset();
    db.commit();
}

tp::DataPacket writerLines(std::mt19937& rng)
{
    tp::DataPacket p;
    p.fields = {{QStringLiteral("P_ID"), tp::FieldType::String, 50}, {QStringLiteral("ch"), tp::FieldType::String, 50},
                {QStringLiteral("dj"), tp::FieldType::Float, 0},     {QStringLiteral("sl"), tp::FieldType::Float, 0},
                {QStringLiteral("dzl"), tp::FieldType::Float, 0},    {QStringLiteral("bz"), tp::FieldType::String, 150}};
    for (int k = 0; k < 5; ++k) p.appendRow({QStringLiteral("WQ%1").arg(rng() % kGoods), QString(), 30.0, 1.0, 1.0, QString()});
    return p;
}

// The sale header of a till of branch b (its warehouse, one of its customers, its chain code).
tp::DataPacket writerHeader(int branch = 0, int customer = 0, int branches = 1)
{
    tp::DataPacket p;
    const char* texts[] = {"ghs_id", "Ghs_Name", "rq", "ckmc", "ckmc1", "ygmc", "fkfs", "bz", "U_name", "Chain_ID", "old_id", "InvoiceNO"};
    for (const char* t : texts) p.fields.append({QString::fromLatin1(t), tp::FieldType::String, 200});
    for (const char* m : {"yfje", "sfje", "yhje", "yfk"}) p.fields.append({QString::fromLatin1(m), tp::FieldType::Float, 0});
    p.appendRow({branchCustomer(branch, customer, branches), QStringLiteral("批发客户"), QStringLiteral("2024-03-15"),
                 branchWarehouse(branch, branches), QString(), QStringLiteral("张三"), QStringLiteral("现金"), QString(), QStringLiteral("admin"),
                 QStringLiteral("%1").arg(branch + 1, 2, 10, QLatin1Char('0')), QString(), QString(), 150.0, 150.0, 0.0, 0.0});
    return p;
}

struct Run {
    int postings = 0, failed = 0, queries = 0;
    double seconds = 0, p50 = 0, p99 = 0, max = 0;
    QString firstFailure;
};

// `clients` clients for `seconds`; with `mixed`, each sale is followed by two queries, and the
// resident memory is printed every 15 s. Over `branches` branches, client i is a till of branch
// i mod branches, selling to its branch's customers in turn.
Run drive(srv::AppServer& server, const srv::ServerSettings& st, const QString& account, int clients, int seconds, bool mixed, int branches = 1)
{
    std::atomic<bool> stop{false};
    std::mutex m;
    Run r;
    std::vector<double> latencies;
    std::vector<std::thread> threads;
    QElapsedTimer wall;
    std::latch ready(clients + 1);
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            // each client connects and logs in on its own thread, then all start together
            tp::DSConnection conn;
            openBenchConnection(conn, server.port(), st.password, QStringLiteral("tavrix-W%1").arg(i));
            TServerMethods1Client proxy(&conn);
            benchLogin(proxy, account, st.adminPassword, QStringLiteral("tavrix-W%1").arg(i));
            ready.arrive_and_wait();
            std::mt19937 rng(unsigned(i) * 7919u + 1u);
            std::vector<double> mine;
            int failed = 0, queries = 0;
            QString failure;
            std::vector<tp::OleVariant> headers;
            for (int c = 0; c < (branches == 1 ? 1 : kCustomersPerBranch); ++c)
                headers.emplace_back(writerHeader(i % branches, c, branches));
            size_t turn = 0;
            while (!stop.load()) {
                const tp::OleVariant& header = headers[turn++ % headers.size()];
                QString msg, djid;
                QElapsedTimer t;
                t.start();
                const int status = proxy.Save_PfXs(account, msg, djid, tp::OleVariant(writerLines(rng)), header);
                mine.push_back(t.nsecsElapsed() / 1e6);
                if (status != 0 && ++failed == 1) failure = msg;
                if (mixed) {
                    tp::OleVariant v;
                    proxy.GetSearchData(account, msg, QStringLiteral("select * from Stock order by P_ID"), v);
                    proxy.GetSearchData(account, msg, QStringLiteral("select * from StockChange order by Auto_ID desc limit 200"), v);
                    queries += 2;
                }
            }
            std::lock_guard<std::mutex> l(m);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            r.failed += failed;
            r.queries += queries;
            if (r.firstFailure.isEmpty()) r.firstFailure = failure;
        });
    ready.arrive_and_wait();
    wall.start();
    for (int s = 0; s < seconds; ++s) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (mixed && (s + 1) % 15 == 0) {
            std::printf("    %4d s: resident %6.1f MiB\n", s + 1, residentKb() / 1024.0);
            std::fflush(stdout);
        }
    }
    stop = true;
    for (std::thread& t : threads) t.join();
    r.seconds = wall.nsecsElapsed() / 1e9;
    std::sort(latencies.begin(), latencies.end());
    r.postings = int(latencies.size());
    if (!latencies.empty()) {
        r.p50 = latencies[latencies.size() / 2];
        r.p99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        r.max = latencies.back();
    }
    return r;
}

int clientsWanted() { return qEnvironmentVariableIsSet("TP_BENCH_CLIENTS") ? qEnvironmentVariableIntValue("TP_BENCH_CLIENTS") : 50; }

void print(int clients, const Run& r)
{
    std::printf("  %2d clients, %3.0f s: %6d sales, %7.1f/s, failed %d, p50 %.0f ms, p99 %.0f ms, max %.0f ms%s%s\n", clients, r.seconds,
                r.postings, r.postings / r.seconds, r.failed, r.p50, r.p99, r.max, r.failed ? "; first: " : "", qPrintable(r.firstFailure));
    std::fflush(stdout);
}

// A server on a new account set filled for the postings, `phase` run against it, then all dropped:
// each phase of a comparison starts from the same data.
void withServer(const QString& engine, const std::function<void(srv::AppServer&, const srv::ServerSettings&, const QString&)>& phase,
                int branches = 1)
{
    QTemporaryDir dir;
    srv::ServerSettings st = testkit::serverSettings(engine.toStdString(), dir.path(), QStringLiteral("benchw%1_").arg(QCoreApplication::applicationPid()));
    if (qEnvironmentVariableIsSet("TP_BENCH_POOL")) st.dbPool = qEnvironmentVariableIntValue("TP_BENCH_POOL");
    st.maxConnections = std::max(st.maxConnections, clientsWanted() + 10);
    {
        srv::AppServer server(st);
        server.start();
        const QString account = server.context().accounts->list().value(0).sName;
        {
            auto db = server.context().engine->open(account);
            fillWriters(*db, branches);
        }
        {
            tp::DSConnection conn;
            openBenchConnection(conn, server.port(), st.password, QStringLiteral("tavrix-BENCH"));
            TServerMethods1Client proxy(&conn);
            benchLogin(proxy, account, st.adminPassword, QStringLiteral("tavrix-BENCH"));
            QString msg;
            if (proxy.Update_Data(account, msg) != 0) std::printf("  Update_Data refused: %s\n", qPrintable(msg));
        }
        phase(server, st, account);
        server.stop();
    }
    if (engine == u"postgresql") dropBenchDatabases(st);
}

void onEngine(const QString& engine, bool mixed)
{
    const int clients = clientsWanted();
    const int seconds = qEnvironmentVariableIsSet("TP_BENCH_SECONDS") ? qEnvironmentVariableIntValue("TP_BENCH_SECONDS") : mixed ? 300 : 60;
    auto header = [&](srv::AppServer& server, const srv::ServerSettings& st, const QString& account) {
        std::printf("%s on %s (db_pool %d), resident at start %.1f MiB, load %s\n", mixed ? "mixed load" : "writers", qPrintable(engine),
                    st.dbPool, residentKb() / 1024.0, qPrintable(loadNow()));
        if (engine == u"postgresql") std::printf("  cluster: %s\n", qPrintable(clusterSettings(*server.context().engine->open(account))));
    };
    if (mixed) {
        withServer(engine, [&](srv::AppServer& server, const srv::ServerSettings& st, const QString& account) {
            header(server, st, account);
            print(clients, drive(server, st, account, clients, seconds, true));
            std::printf("  resident at the end %.1f MiB\n", residentKb() / 1024.0);
        });
        return;
    }
    // a phase run after another would find the account set grown by it (deeper indexes, a longer log)
    Run one, many;
    withServer(engine, [&](srv::AppServer& server, const srv::ServerSettings& st, const QString& account) {
        header(server, st, account);
        one = drive(server, st, account, 1, seconds, false);
        print(1, one);
    });
    withServer(engine, [&](srv::AppServer& server, const srv::ServerSettings& st, const QString& account) {
        many = drive(server, st, account, clients, seconds, false);
        print(clients, many);
    });
    std::printf("  %d clients / 1 client throughput: %.2f (target >= 1); failed %d (target 0); p99 %.0f ms (target < 1000); load %s\n",
                clients, (many.postings / many.seconds) / (one.postings / one.seconds), many.failed, many.p99, qPrintable(loadNow()));
}

// The chain's load: 1 client and `clients` in turn, each phase on a new account set, over rounds.
void onChain(const QString& engine)
{
    const int clients = clientsWanted();
    const int seconds = qEnvironmentVariableIsSet("TP_BENCH_SECONDS") ? qEnvironmentVariableIntValue("TP_BENCH_SECONDS") : 20;
    const int rounds = qEnvironmentVariableIsSet("TP_BENCH_ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("TP_BENCH_ROUNDS")) : 3;
    std::printf("chain of %d branches on %s, %d s a phase, load %s", kBranches, qPrintable(engine), seconds, qPrintable(machineLoad()));
    std::vector<double> oneRate, manyRate, p99s;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto phase = [&](int n, std::vector<double>& rates) {
            withServer(engine, [&](srv::AppServer& server, const srv::ServerSettings& st, const QString& account) {
                if (round == 0 && n == 1 && engine == u"postgresql") std::printf("  cluster: %s\n", qPrintable(clusterSettings(*server.context().engine->open(account))));
                const Run r = drive(server, st, account, n, seconds, false, kBranches);
                print(n, r);
                rates.push_back(r.postings / r.seconds);
                if (n > 1) {
                    p99s.push_back(r.p99);
                    failed += r.failed;
                }
            }, kBranches);
        };
        inTurn(round, [&] { phase(1, oneRate); }, [&] { phase(clients, manyRate); });
    }
    printSpread("1 client, sales/s", oneRate, 1);
    printSpread(qPrintable(QStringLiteral("%1 clients, sales/s").arg(clients)), manyRate, 1);
    printSpread(qPrintable(QStringLiteral("%1 clients / 1 client (target >= 2.5)").arg(clients)), ratiosOf(manyRate, oneRate));
    printSpread(qPrintable(QStringLiteral("%1 clients' p99, ms (target < 300)").arg(clients)), p99s, 0);
    std::printf("    failed %d (target 0); load %s", failed, qPrintable(machineLoad()));
}

void onEngines(const std::function<void(const QString&)>& run)
{
    srv::Log::setQuiet(true);
    const QString only = qEnvironmentVariable("TP_BENCH_ENGINES");
    if (only.isEmpty() || only == u"sqlite") run(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG") && (only.isEmpty() || only == u"postgresql")) run(QStringLiteral("postgresql"));
}

} // namespace

void benchWriters() { onEngines([](const QString& e) { onEngine(e, false); }); }
void benchMixedLoad() { onEngines([](const QString& e) { onEngine(e, true); }); }
void benchChainWriters() { onEngines(onChain); }

// A sale on statistics that do not know the data (PostgreSQL): a 20-line sale through the wire on a
// new account set, and right after 1,000,000 movement rows and 50,000 heads came in by the clients'
// generic statements, each against its settled cost (the same sale once the engine has analysed
// the tables, as its background vacuum does a minute or so later). Medians of TP_BENCH_SALES (40)
// sales each, the first few of a phase (preparing their statements) left out; TP_BENCH_ROUNDS (2)
// rounds, each on a new account set. Needs TP_TEST_PG, best on a cluster a shop would run
// (TP_PG_SHOP=1 of scripts/pg-test-cluster.sh).
#include "bench_pg.h"
#include "bench_server.h"
#include "bench_spread.h"
#include "support/TestServer.h"
#include "app_server/AccountRegistry.h"
#include "app_server/Log.h"
#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "server_access/pCCU.h"
#include "protocol/DataPacket.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kGoods = 100, kLines = 20, kWarmUp = 5;

// The lines of sale number k: 20 consecutive goods, starting 7 further on for each sale and
// wrapping at 100. Sale 13 starts at 91 and takes FQ91 to FQ99, then FQ0 to FQ10. As kLines is
// below kGoods, no good appears twice in one sale.
tp::DataPacket saleLines(int k)
{
    tp::DataPacket p;
    p.fields = {{QStringLiteral("P_ID"), tp::FieldType::String, 50}, {QStringLiteral("ch"), tp::FieldType::String, 50},
                {QStringLiteral("dj"), tp::FieldType::Float, 0},     {QStringLiteral("sl"), tp::FieldType::Float, 0},
                {QStringLiteral("dzl"), tp::FieldType::Float, 0},    {QStringLiteral("bz"), tp::FieldType::String, 150}};
    for (int i = 0; i < kLines; ++i) p.appendRow({QStringLiteral("FQ%1").arg((k * 7 + i) % kGoods), QString(), 30.0, 1.0, 1.0, QString()});
    return p;
}

// A one-row header, paid in full: due goes into both yfje and sfje, with yhje and yfk 0. The
// default of 30 x 20 = 600 is the total of saleLines, so price, quantity and kLines have to stay
// in step with it. The row's values follow the order of fields, twelve texts before four numbers.
tp::DataPacket saleHeader(const QString& party = QStringLiteral("K001"), double due = 30.0 * kLines)
{
    tp::DataPacket p;
    const char* texts[] = {"ghs_id", "Ghs_Name", "rq", "ckmc", "ckmc1", "ygmc", "fkfs", "bz", "U_name", "Chain_ID", "old_id", "InvoiceNO"};
    for (const char* t : texts) p.fields.append({QString::fromLatin1(t), tp::FieldType::String, 200});
    for (const char* m : {"yfje", "sfje", "yhje", "yfk"}) p.fields.append({QString::fromLatin1(m), tp::FieldType::Float, 0});
    p.appendRow({party, QStringLiteral("批发客户"), QStringLiteral("2024-03-15"), QStringLiteral("仓库1"), QString(), QStringLiteral("张三"),
                 QStringLiteral("现金"), QString(), QStringLiteral("admin"), QStringLiteral("01"), QString(), QString(), due, due, 0.0, 0.0});
    return p;
}

// The generic statements of a bulk change: rows of history (receipts used up and sales, closed),
// 100,000 a statement, and heads of sales.
bool fillByClients(TServerMethods1Client& proxy, const QString& account)
{
    QString msg;
    // Ten statements cover i from 0 to 999,999. generate_series includes both ends, hence the +
    // 99999: part 3 runs from 300000 to 399999 and meets neither neighbour. The integer division i
    // / 5 puts five consecutive rows under one id, so rows 0 to 4 belong to HIS0. The first
    // refusal ends the fill.
    for (int part = 0; part < 10; ++part) {
        const QString sql =
            QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, W_Name, w_name_kcdb, "
                           "DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, InvoiceNO, Chain_ID, T_P_Unit, T_P_Tm, "
                           "Useful_Life, tcje, sptj, wx_zt, Compare_ZW) "
                           "select 'HIS' || (i / 5), case when mod(i, 2) = 0 then 2 else 4 end, case when mod(i, 2) = 0 then '采购入库' else '销售出库' end, "
                           "'FQ' || mod(i, %1), 20, 1, 1, 20, 0, 1, 0, '', '', '', '', '仓库1', '', 'K001', '批发客户', "
                           "timestamp '2020-01-01' + i * interval '1 minute', timestamp '2020-01-01' + i * interval '1 minute', 'admin', '张三', "
                           "'现金', '', '01', '个', '', '', 0, 0, 0, '' from generate_series(%2, %3) i")
                .arg(kGoods)
                .arg(part * 100000)
                .arg(part * 100000 + 99999);
        if (proxy.Exe_SQL(account, msg, sql) != 0) {
            std::printf("  fill refused: %s\n", qPrintable(msg));
            return false;
        }
    }
    // Heads HIS0 to HIS49999 match the ids of the first 250,000 movement rows. Five minutes a head
    // against one minute a row gives head n the time of its first row, 5n.
    if (proxy.Exe_SQL(account, msg,
                      QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, Settlement, YS_je, SS_je, YH_je, yfk_je, XS_CB) "
                                     "select 'HIS' || i, 1, timestamp '2020-01-01' + i * interval '5 minute', 'K001', '批发客户', '仓库1', '现金', "
                                     "20, 20, 0, 0, 20 from generate_series(0, 49999) i")) != 0) {
        std::printf("  fill refused: %s\n", qPrintable(msg));
        return false;
    }
    return true;
}

// The median of `n` sales after the first few, in ms.
double medianSale(TServerMethods1Client& proxy, const QString& account, int& k, int n)
{
    const tp::OleVariant head(saleHeader());
    std::vector<double> ms;
    // Runs n + kWarmUp sales and keeps the last n. k is the caller's counter and moves on with
    // each sale, warm-ups included, so the next phase carries on through the goods where this one
    // stopped.
    for (int i = 0; i < n + kWarmUp; ++i) {
        QString msg, djid;
        QElapsedTimer t;
        t.start();
        // The lines are built inside the timed span, the header once before the loop. A refused
        // sale is reported, yet its time still goes into the list, so a run that prints refusals
        // has no usable median.
        if (proxy.Save_PfXs(account, msg, djid, tp::OleVariant(saleLines(k++)), head) != 0) std::printf("  sale refused: %s\n", qPrintable(msg));
        if (i >= kWarmUp) ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return spreadOf(ms).median;
}

} // namespace

void benchFreshPlans()
{
    srv::Log::setQuiet(true);
    if (qEnvironmentVariableIsEmpty("TP_TEST_PG")) {
        std::printf("  needs TP_TEST_PG\n");
        return;
    }
    const int sales = qEnvironmentVariableIsSet("TP_BENCH_SALES") ? qEnvironmentVariableIntValue("TP_BENCH_SALES") : 40;
    // A value that is not a number reads as 0 and is raised to one round.
    const int rounds = qEnvironmentVariableIsSet("TP_BENCH_ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("TP_BENCH_ROUNDS")) : 2;
    std::printf("a %d-line sale on statistics that do not know the data, load %s", kLines, qPrintable(machineLoad()));
    std::vector<double> fresh, freshSettled, filled, filledSettled;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        // The process id in the prefix keeps the databases of two runs on the same cluster apart.
        srv::ServerSettings st = testkit::serverSettings("postgresql", dir.path(), QStringLiteral("benchf%1_").arg(QCoreApplication::applicationPid()));
        {
            srv::AppServer server(st);
            server.start();
            const QString account = server.context().accounts->list().value(0).sName;
            // A connection of the bench's own beside the server's, used to read the cluster's
            // settings and to vacuum between phases.
            auto db = server.context().engine->open(account);
            if (round == 0) std::printf("  cluster: %s\n", qPrintable(clusterSettings(*db)));
            tp::DSConnection conn;
            openBenchConnection(conn, server.port(), st.password, QStringLiteral("tavrix-FRESH"));
            TServerMethods1Client proxy(&conn);
            benchLogin(proxy, account, st.adminPassword, QStringLiteral("tavrix-FRESH"));
            QString msg;
            // the master data a shop enters first, by the client's statements
            const QStringList master{
                QStringLiteral("insert into WareBasic (W_Name) values ('仓库1')"),
                QStringLiteral("insert into CustomerBasic (C_ID, C_Name) values ('K001', '批发客户')"),
                QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) select 'FQ' || i, '配件' || i, '个', 0 from generate_series(0, %1) i")
                    .arg(kGoods - 1)};
            for (const QString& sql : master)
                if (proxy.Exe_SQL(account, msg, sql) != 0) std::printf("  refused: %s\n", qPrintable(msg));
            tp::DataPacket receipt;
            receipt.fields = saleLines(0).fields;
            // One receipt stocks all 100 goods with 1,000,000 units each, at a total of 20 x
            // 1,000,000 x 100 = 2,000,000,000. With the default 40 sales a round sells 4 phases x
            // 45 sales x 20 units = 3,600, so stock does not run out and the phases differ in
            // statistics and table size alone.
            for (int i = 0; i < kGoods; ++i) receipt.appendRow({QStringLiteral("FQ%1").arg(i), QString(), 20.0, 1000000.0, 1.0, QString()});
            const tp::DataPacket rh = saleHeader(QStringLiteral("G001"), 20.0 * 1000000 * kGoods);
            proxy.Exe_SQL(account, msg, QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name) values ('G001', '供货商')"));
            QString djid;
            if (proxy.Save_cgjh(account, msg, djid, tp::OleVariant(receipt), tp::OleVariant(rh)) != 0) std::printf("  receipt refused: %s\n", qPrintable(msg));

            // Shared by the four phases of the round, so no phase starts over at sale 0.
            int k = 0;
            // The order of the phases is the measurement: sales before the tables are vacuumed,
            // the same after it, then again around the fill. A vacuum moved ahead of its fresh
            // phase would leave both figures settled and the ratio near 1.
            fresh.push_back(medianSale(proxy, account, k, sales));
            vacuumAsAServerWould(*db);
            freshSettled.push_back(medianSale(proxy, account, k, sales));
            if (!fillByClients(proxy, account)) return;
            filled.push_back(medianSale(proxy, account, k, sales));
            vacuumAsAServerWould(*db);
            filledSettled.push_back(medianSale(proxy, account, k, sales));
            std::printf("  round %d: new %.1f ms, settled %.1f ms; after the fill %.1f ms, settled %.1f ms\n", round + 1, fresh.back(),
                        freshSettled.back(), filled.back(), filledSettled.back());
            std::fflush(stdout);
            // The bench's own connection goes first, then the server; PostgreSQL refuses a plain
            // drop of a database that still has sessions, and the databases are dropped right
            // after this block.
            db.reset();
            server.stop();
        }
        dropBenchDatabases(st);
    }
    // The lists hold one median a round at the same index, so fresh and settled figures of one
    // account set stand opposite each other.
    printSpread("new account set / settled (target <= 1.5)", ratiosOf(fresh, freshSettled));
    printSpread("right after the fill / settled (target <= 1.5)", ratiosOf(filled, filledSettled));
    std::printf("    load %s", qPrintable(machineLoad()));
}

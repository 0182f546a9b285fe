// Postings on a large account set: a 20-line sale of serial units and the in-stock look-up of one
// serial number, on an account set holding 1,000,000 movement rows. SQLite always; PostgreSQL too
// when TP_TEST_PG names a server ("host=… port=… user=… password=…").
#include "support/TestServer.h"
#include "app_server/Log.h"
#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "app_server/methods/ledger/Ledger.h"
#include "server_access/pCCU.h"
#include "protocol/DataPacket.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRows = 1000000;
constexpr int kSerialReceipts = 500000; // units received; the first 400,000 of them sold
constexpr int kSold = 400000;
constexpr int kLines = 20;

void ensureApp()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char arg0[] = "tp_bench";
    static char* argv[] = {arg0, nullptr};
    new QCoreApplication(argc, argv);
}

// Units SN(n) for n in (kSold, kSerialReceipts] are in stock, even n in 仓库1 and odd in 仓库2, of goods
// BP(n % 100); the units below are sold and returnable; quantity goods BQ0..BQ99.
void buildFixture(srv::Database& db)
{
    // all rows made by the database itself in one transaction (the recursive CTE runs in both engines)
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    db.begin();
    db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('仓库1'), ('仓库2')"));
    db.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name) values ('K001', '批发客户')"));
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
    db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) select P_ID, W_Name, sum(T_SL), min(cb), 0 "
                           "from StockChange where zt = 2 group by P_ID, W_Name"));
    db.exec(numbers.arg(kSold / 20) + QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, Settlement, YS_je, SS_je, SS, "
                                                     "XS_CB, sm) select 'CKB' || i, 1, '2023-06-01 10:00:00', 'K001', '批发客户', '仓库1', '现金', "
                                                     "30000, 30000, 30000, 20000, '销售出库' from n"));
    db.commit();
}

tp::DataPacket saleLines(int& next)
{
    tp::DataPacket p;
    p.fields = {{QStringLiteral("P_ID"), tp::FieldType::String, 50}, {QStringLiteral("ch"), tp::FieldType::String, 50},
                {QStringLiteral("dj"), tp::FieldType::Float, 0},     {QStringLiteral("sl"), tp::FieldType::Float, 0},
                {QStringLiteral("dzl"), tp::FieldType::Float, 0},    {QStringLiteral("bz"), tp::FieldType::String, 150}};
    for (int k = 0; k < kLines; ++k, next += 2)
        p.appendRow({QStringLiteral("BP%1").arg(next % 100), QStringLiteral("SN%1").arg(next), 1500.0, 1.0, 1.0, QString()});
    return p;
}

tp::DataPacket saleHeader()
{
    tp::DataPacket p;
    const char* texts[] = {"ghs_id", "Ghs_Name", "rq", "ckmc", "ygmc", "fkfs", "bz", "U_name", "Chain_ID", "old_id", "InvoiceNO"};
    for (const char* t : texts) p.fields.append({QString::fromLatin1(t), tp::FieldType::String, 200});
    for (const char* m : {"yfje", "sfje", "yhje", "yfk"}) p.fields.append({QString::fromLatin1(m), tp::FieldType::Float, 0});
    p.appendRow({QStringLiteral("K001"), QStringLiteral("批发客户"), QStringLiteral("2024-03-15"), QStringLiteral("仓库1"),
                 QStringLiteral("张三"), QStringLiteral("现金"), QString(), QStringLiteral("admin"), QStringLiteral("01"), QString(),
                 QString(), 30000.0, 10000.0, 0.0, 0.0});
    return p;
}

void runOn(const QString& engine)
{
    QTemporaryDir dir;
    const srv::ServerSettings st = testkit::serverSettings(engine.toStdString(), dir.path(), QStringLiteral("bench%1_").arg(QCoreApplication::applicationPid()));
    srv::AppServer server(st);
    server.start();
    const QString account = server.context().accounts->list().value(0).sName;
    std::printf("postings on %s\n", qPrintable(engine));

    QElapsedTimer t;
    t.start();
    {
        auto db = server.context().engine->open(account);
        buildFixture(*db);
        if (engine == u"postgresql") db->exec(QStringLiteral("analyze"));
    }
    std::printf("  fixture: %d movement rows in %.1f s\n", kRows, t.elapsed() / 1000.0);

    tp::DSConnection conn;
    conn.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    conn.setParam(QStringLiteral("Port"), QString::number(server.port()));
    conn.setParam(QStringLiteral("DSAuthenticationUser"), QStringLiteral("tavrix-BENCH"));
    conn.setParam(QStringLiteral("DSAuthenticationPassword"), st.password);
    conn.open();
    TServerMethods1Client proxy(&conn);

    // 20-line sales of serial units, each its own posting
    const int postings = 40;
    int next = kSold + 2; // even numbers: units of 仓库1
    const tp::OleVariant header(saleHeader());
    t.restart();
    int failed = 0;
    for (int i = 0; i < postings; ++i) {
        QString msg, djid;
        if (proxy.Save_PfXs(account, msg, djid, tp::OleVariant(saleLines(next)), header) != 0) {
            ++failed;
            std::printf("  refused: %s\n", qPrintable(msg));
        }
    }
    const double secs = t.nsecsElapsed() / 1e9;
    std::printf("  20-line serial sale: %d postings in %.2f s, %.1f postings/s, %.1f ms each%s\n", postings, secs, postings / secs,
                secs * 1000 / postings, failed ? " (with refusals)" : "");

    // the in-stock look-up of one serial number
    const int lookups = 2000;
    {
        auto db = server.context().engine->open(account);
        t.restart();
        int found = 0;
        for (int i = 0; i < lookups; ++i)
            found += srv::ledger::inStockLot(*db, QStringLiteral("SN%1").arg(kSold + 2001 + (i * 37) % (kSerialReceipts - kSold - 2001))).has_value();
        const double us = t.nsecsElapsed() / 1e3 / lookups;
        std::printf("  in-stock look-up of one serial number (server): %.1f us each (%d of %d found)\n", us, found, lookups);
    }
    const int remote = 200;
    t.restart();
    for (int i = 0; i < remote; ++i) {
        QString msg;
        tp::OleVariant v;
        proxy.GetSearchData(account, msg,
                            QStringLiteral("select StockChange.P_ID, ch, T_SL, W_Name from StockChange, PartBasic where StockChange.P_ID = PartBasic.P_ID "
                                           "and ch = 'SN%1' and T_SL > 0 and zt in (1, 2, 5, 8, 10, 12, 16)").arg(kSold + 3001 + i),
                            v);
    }
    std::printf("  in-stock look-up of one serial number (exact, through GetSearchData): %.2f ms each\n", t.nsecsElapsed() / 1e6 / remote);
    const int scans = 5;
    t.restart();
    for (int i = 0; i < scans; ++i) {
        QString msg;
        tp::OleVariant v;
        proxy.GetSearchData(account, msg,
                            QStringLiteral("select StockChange.P_ID, ch, T_SL, W_Name from StockChange, PartBasic where StockChange.P_ID = PartBasic.P_ID "
                                           "and ch like '%SN%1%' and T_SL > 0 and zt in (1, 2, 5, 8, 10, 12, 16) and W_Name = '仓库1'").arg(kSold + 5000 + i * 2),
                            v);
    }
    std::printf("  serial box look-up by a typed fragment (like '%%…%%', the forms' query): %.1f ms each\n", t.nsecsElapsed() / 1e6 / scans);

    conn.close();
    server.stop();
    if (engine == u"postgresql") {
        try {
            auto pg = srv::makePostgresEngine(st);
            srv::AccountRegistry reg(*pg, st);
            for (const srv::AccountInfo& a : reg.list()) pg->drop(a.sName);
            pg->dropRegistry();
        } catch (const std::exception& e) {
            std::printf("  cleanup failed: %s\n", e.what());
        }
    }
}

} // namespace

void benchPostings()
{
    ensureApp();
    srv::Log::setQuiet(true);
    runOn(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG")) runOn(QStringLiteral("postgresql"));
}

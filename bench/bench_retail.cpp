// The till's sale on a large account set: a 5-line member sale (two serial units, three quantity
// lines, paid partly by stored value and points) posted through Save_HyXs, the same sale sent again
// under its posting key, and the on-line line pricing (Getxsje), on an account set holding 100,000
// members and 1,000,000 movement rows. SQLite always; PostgreSQL too when TP_TEST_PG names a server.
// TP_BENCH_SALES sets how many sales are timed (100).
#include "bench_floor.h"
#include "bench_pg.h"
#include "bench_server.h"
#include "bench_wal.h"
#include "support/TestServer.h"
#include "app_server/db/Caches.h"
#include "app_server/Log.h"
#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "server_access/pCCU.h"
#include "protocol/DataPacket.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// TP_BENCH_SCALE=10 divides the account set by ten (for profiling under valgrind)
int scale() { return std::max(1, qEnvironmentVariableIntValue("TP_BENCH_SCALE")); }
const int kMembers = 100000 / scale();
const int kRows = 1000000 / scale();
const int kSerialReceipts = 300000 / scale(); // units received; the first two thirds sold at the till
const int kSold = 200000 / scale();
constexpr int kSalesPerHead = 20;

void ensureRetailApp()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char arg0[] = "tp_bench";
    static char* argv[] = {arg0, nullptr};
    new QCoreApplication(argc, argv);
}

// Members M000001..M100000 (a top-up of 1000 and 5000 points each); units SN(n) for n above kSold
// in stock in 仓库1 of goods RP(n % 100), those below sold to members; quantity goods RQ0..RQ99
// with their old lots used up but the last ten of each. Written in bulk with the cache triggers
// held: the caller rebuilds every cached balance from this history.
void buildFixture(srv::Database& db)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    const QString memberNo = QStringLiteral("'M' || substr('00000' || i, length('00000' || i) - 5, 6)");
    db.begin();
    std::optional<srv::Caches::Hold> hold(db);
    db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('仓库1')"));
    db.exec(QStringLiteral("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values ('普通', 1, 10, 0, 1000, ''), "
                           "('银卡', 0.95, 10, 1000, 100000000, '')"));
    db.exec(numbers.arg(kMembers) +
            QStringLiteral("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, M_Birthday, "
                           "M_Tel) select %1, '会员' || i, '普通', 0, 0, 500, 0, 1, 0, '01-01', "
                           "'139' || substr('0000000' || i, length('0000000' || i) - 7, 8) from n").arg(memberNo));
    // the history of their stored value and points
    db.exec(numbers.arg(kMembers) + QStringLiteral("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement, dqje) "
                                                   "select 'CZB' || i, %1, 1000, 0, '2023-01-01 09:00:00', '现金', 0 from n").arg(memberNo));
    db.exec(numbers.arg(kMembers) + QStringLiteral("insert into M_Integral (M_ID, Integral, Integral_bz, Date_Time, U_Name) "
                                                   "select %1, 5000, '期初积分', '2023-01-01 09:00:00', 'admin' from n").arg(memberNo));
    db.exec(QStringLiteral("update Member_JF set jf_zt = 0, jf_je = 10, jf_jf = 1, jfxf = 100"));
    db.exec(numbers.arg(100) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP, P_RetailPrice, P_Member_Price) "
                                              "select 'RP' || (i - 1), '手机' || (i - 1), '台', 0, 1999, 1899 from n union all "
                                              "select 'RQ' || (i - 1), '配件' || (i - 1), '个', 0, 39, 35 from n"));
    db.exec(numbers.arg(50) + QStringLiteral("insert into Part_Money (p_id, dzl, sptj, tjje, hytjje, rq_zt, rq1, rq2, rq3, zsz_zt) "
                                             "select 'RQ' || (i - 1), 0.9, 0, 0, 0, 0, '', '', '', 1 from n"));
    db.exec(QStringLiteral("insert into Member_dzl (hylx, p_id, dzl) values ('普通', 'RQ1', 0.8)"));
    const QString cols = QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, "
                                        "W_Name, w_name_kcdb, DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, "
                                        "InvoiceNO, Chain_ID, T_P_Unit, T_P_Tm, Useful_Life, tcje, sptj, wx_zt, Compare_ZW) ");
    db.exec(numbers.arg(kSerialReceipts) + cols +
            QStringLiteral("select 'RKR' || (i / 20), 2, '采购入库', 'RP' || (i % 100), 1000, 1, 1, 1000, case when i > %1 then 1 else 0 end, "
                           "1, 0, 'SN' || i, '', '', '', '仓库1', '', 'G001', '供货商', '2023-01-01 10:00:00', '2023-01-01 10:00:00', "
                           "'admin', '张三', '现金', '', '01', '台', '', '', 0, 0, 0, '' from n")
                .arg(kSold));
    db.exec(numbers.arg(kSold) + cols +
            QStringLiteral("select 'LSR' || (i / %1), 4, 'POS销售', 'RP' || (i % 100), 1999, 1, 1, 1000, 1, 1, 0, 'SN' || i, '', '', "
                           "'销售;', '仓库1', '', 'M' || substr('00000' || (1 + i % %2), length('00000' || (1 + i % %2)) - 5, 6), '会员', '2023-06-01 10:00:00', "
                           "'2023-06-01 10:00:00', 'admin', '张三', '现金', '', '01', '台', '', '', 0, 0, 0, '' from n")
                .arg(kSalesPerHead)
                .arg(kMembers));
    const int quantity = kRows - kSerialReceipts - kSold;
    db.exec(numbers.arg(quantity) + cols +
            QStringLiteral("select 'RKQ' || (i / 20), 2, '采购入库', 'RQ' || (i % 100), 20, 10, 1, 20, case when i > %1 then 10 else 0 end, "
                           "10, 0, '', '', '', '', '仓库1', '', 'G001', '供货商', '2023-01-01 10:00:00', '2023-01-01 10:00:00', "
                           "'admin', '张三', '现金', '', '01', '个', '', '', 0, 0, 0, '' from n")
                .arg(quantity - 1000));
    db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) select P_ID, W_Name, 0, min(cb), 0 "
                           "from StockChange where zt = 2 group by P_ID, W_Name"));
    db.exec(numbers.arg(kSold / kSalesPerHead) +
            QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, Settlement, YS_je, SS_je, SS, XS_CB, sm, bz) "
                           "select 'LSR' || i, 1, '2023-06-01 10:00:00', 'M' || substr('00000' || (1 + i % %1), length('00000' || (1 + i % %1)) - 5, 6), '会员', '仓库1', "
                           "'现金', 39980, 39980, 39980, 20000, 'POS销售:[现金:39980;]', 'POS销售' from n")
                .arg(kMembers));
    hold.reset();
    db.commit();
}

// The till's sale of bench_floor.h on this shop: its goods RP and RQ, its members.
floors::TillShop tillShop()
{
    floors::TillShop shop;
    shop.units = QStringLiteral("RP");
    shop.cases = QStringLiteral("RQ");
    shop.caseCount = 100;
    shop.caseStep = 1;
    shop.members = kMembers;
    shop.digits = 6;
    return shop;
}

tp::DataPacket saleLines(int& nextUnit, int k)
{
    const QStringList units{QStringLiteral("SN%1").arg(nextUnit), QStringLiteral("SN%1").arg(nextUnit + 1)};
    nextUnit += 2;
    return floors::memberSaleLines(units, k, tillShop());
}

tp::DataPacket saleHeader(int k) { return floors::memberSaleHeader(k, QStringLiteral("bench-till/%1").arg(k), tillShop()); }

void runOn(const QString& engine)
{
    QTemporaryDir dir;
    const srv::ServerSettings st = testkit::serverSettings(engine.toStdString(), dir.path(), QStringLiteral("benchr%1_").arg(QCoreApplication::applicationPid()));
    srv::AppServer server(st);
    server.start();
    const QString account = server.context().accounts->list().value(0).sName;
    std::printf("retail on %s\n", qPrintable(engine));

    QElapsedTimer t;
    t.start();
    {
        auto db = server.context().engine->open(account);
        buildFixture(*db);
    }
    std::printf("  fixture: %d members, %d movement rows in %.1f s\n", kMembers, kRows, t.elapsed() / 1000.0);

    tp::DSConnection conn;
    openBenchConnection(conn, server.port(), st.password, QStringLiteral("tavrix-BENCH"));
    TServerMethods1Client proxy(&conn);
    benchLogin(proxy, account, st.adminPassword, QStringLiteral("tavrix-BENCH"));

    // every cache made true from the history just written
    t.restart();
    {
        QString msg;
        if (proxy.Update_Data(account, msg) != 0) std::printf("  Update_Data refused: %s\n", qPrintable(msg));
        std::printf("  Update_Data: %.1f s (%s)\n", t.elapsed() / 1000.0, qPrintable(msg));
    }
    if (engine == u"postgresql") {
        auto db = server.context().engine->open(account);
        db->exec(QStringLiteral("vacuum analyze"));
    }

    // 5-line member sales, each its own posting under its own key
    const int postings = qEnvironmentVariableIntValue("TP_BENCH_SALES") > 0 ? qEnvironmentVariableIntValue("TP_BENCH_SALES") : 100;
    int nextUnit = kSold + 1;
    std::vector<std::pair<tp::OleVariant, tp::OleVariant>> sent;
    sent.reserve(postings);
    for (int k = 0; k < postings; ++k) sent.emplace_back(tp::OleVariant(saleLines(nextUnit, k)), tp::OleVariant(saleHeader(k)));
    int failed = 0;
    const double cpu0 = processCpuMs();
    t.restart();
    for (const auto& [lines, header] : sent) {
        QString msg, djid;
        if (proxy.Save_HyXs(account, msg, djid, lines, header) != 0) {
            if (++failed <= 3) std::printf("  refused: %s\n", qPrintable(msg));
        }
    }
    double secs = t.nsecsElapsed() / 1e9;
    std::printf("  5-line member sale (Save_HyXs): %d postings in %.2f s, %.1f postings/s, %.1f ms each%s\n", postings, secs,
                postings / secs, secs * 1000 / postings, failed ? " (with refusals)" : "");
    // the database server's own processor time is not in it
    std::printf("    processor time of client and server: %.2f ms each\n", (processCpuMs() - cpu0) / postings);
    if (engine == u"sqlite") {
        auto db = server.context().engine->open(account);
        const LogPages pages = countLogPages(*db, QDir(st.dataDir).filePath(account + QStringLiteral(".sqlite")), [&] {
            QString msg, djid;
            if (proxy.Save_HyXs(account, msg, djid, tp::OleVariant(saleLines(nextUnit, postings)), tp::OleVariant(saleHeader(postings))) != 0)
                std::printf("  refused: %s\n", qPrintable(msg));
        });
        std::printf("    pages its commit writes to the log: %d (%s)\n", pages.pages, qPrintable(pages.byTree));
    }

    // the same sales sent again (a lost answer): answered from the posting key
    t.restart();
    for (const auto& [lines, header] : sent) {
        QString msg, djid;
        proxy.Save_HyXs(account, msg, djid, lines, header);
    }
    secs = t.nsecsElapsed() / 1e9;
    std::printf("  the same sale sent again (posting key known): %.2f ms each\n", secs * 1000 / postings);

    // the till's on-line pricing of one line for a member
    const int pricings = 2000;
    tp::DataPacket req;
    req.fields = {{QStringLiteral("p_id"), tp::FieldType::String, 20},        {QStringLiteral("m_id"), tp::FieldType::String, 20},
                  {QStringLiteral("P_RetailPrice"), tp::FieldType::Currency, 0}, {QStringLiteral("hyzk"), tp::FieldType::Float, 0},
                  {QStringLiteral("P_Member_Price"), tp::FieldType::Currency, 0}, {QStringLiteral("hylx"), tp::FieldType::String, 50}};
    t.restart();
    int pricingFailed = 0;
    for (int i = 0; i < pricings; ++i) {
        req.clearRows();
        req.appendRow({QStringLiteral("RQ%1").arg(i % 100), QStringLiteral("M%1").arg(1 + i % kMembers, 6, 10, QLatin1Char('0')),
                       QVariant::fromValue(tp::Currency::fromInt(39)), 0.95, QVariant::fromValue(tp::Currency::fromInt(35)),
                       QStringLiteral("普通")});
        QString msg;
        tp::Currency dzl, xsdj;
        bool sptj = false;
        pricingFailed += proxy.Getxsje(account, msg, tp::OleVariant(req), dzl, xsdj, sptj) != 0;
    }
    std::printf("  line pricing (Getxsje): %.2f ms each%s\n", t.nsecsElapsed() / 1e6 / pricings, pricingFailed ? " (with refusals)" : "");

    conn.close();
    server.stop();
    if (engine == u"postgresql") dropBenchDatabases(st);
}

} // namespace

void benchRetail()
{
    ensureRetailApp();
    srv::Log::setQuiet(true);
    runOn(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG")) runOn(QStringLiteral("postgresql"));
}

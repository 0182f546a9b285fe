// The money and report windows on a generated year of a 20-branch chain: 500,000 sales of three
// lines each and 25,000 receipts of twenty (about 2,000,000 movement rows), with member top-ups,
// expenses, bank entries and settled repairs beside them. Each window's query is timed as the user
// runs it (query, grid and footers filled) against the engine's own run of the statements it sent,
// three rounds each, with the machine's load; then what keeping the report summaries adds to a sale.
// The set is loaded in bulk as with the servers stopped (never analysed) and opened by a server
// started after it; on PostgreSQL the windows are timed so and again once every table is analysed.
// SQLite always, PostgreSQL when TP_TEST_PG is set.
#include "F_Money_Jyqk.h"
#include "F_Money_Yh.h"
#include "../finance/F_jb.h" // the till has its own F_jb.h
#include "TF_P_cghz.h"
#include "TF_ghschkc.h"
#include "TF_p_jhyfx.h"
#include "TF_s_khsjgz.h"
#include "TF_s_khxfnl.h"
#include "TF_s_khxsfx.h"
#include "TF_s_xshz.h"
#include "TF_s_xsrb.h"
#include "TF_s_ygxsfx.h"
#include "TF_s_zxsptj.h"
#include "TF_spxsfx.h"
#include "TF_yybb.h"

#include "app_server/Log.h"
#include "app_server/db/Caches.h"
#include "app_server/db/Database.h"
#include "app_server/db/Summaries.h"
#include "bench_client.h"
#include "bench_spread.h"
#include "client_shell/CategoryTree.h"
#include "client_shell/F_Main.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kBranches = 20;
constexpr int kDays = 351; // 1 January to 17 December 2026
constexpr int kSales = 500000;
constexpr int kSaleLines = 3;
constexpr int kReceipts = 25000;
constexpr int kReceiptLines = 20;
constexpr int kGoods = 500;

// Date-time and date of day `d` (an SQL expression) of the year, per engine.
QString dayTime(bool pg, const QString& d)
{
    return pg ? QStringLiteral("(timestamp '2026-01-01 10:00:00' + (%1) * interval '1 day')").arg(d)
              : QStringLiteral("datetime('2026-01-01 10:00:00', '+' || (%1) || ' days')").arg(d);
}
QString day(bool pg, const QString& d)
{
    return pg ? QStringLiteral("(date '2026-01-01' + (%1))").arg(d) : QStringLiteral("date('2026-01-01', '+' || (%1) || ' days')").arg(d);
}
// Branch b (0-based, an SQL expression) as its id "01".."20" and its warehouse "门店01".
QString branch(const QString& b)
{
    return QStringLiteral("(case when (%1) + 1 < 10 then '0' else '' end || ((%1) + 1))").arg(b);
}

void fill(srv::Database& db)
{
    const bool pg = db.kind() == srv::Engine::PostgreSQL;
    if (qEnvironmentVariableIsSet("TP_BENCH_EMPTY")) return; // no rows: the windows' own cost
    const QString n = QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) ");
    db.begin();
    {
        srv::Caches::Hold hold(db);
        srv::Summaries::Suspended sums(db); // made from the rows at the end, as Update_Data does
        db.exec(n.arg(kBranches - 1) + QStringLiteral("insert into Chain (Chain_ID, Chain_Name, Chain_Stop) select %1, '门店' || %1, 0 from n where i > 0")
                                           .arg(branch(QStringLiteral("i")))); // 01, the head office, is there
        db.exec(n.arg(kBranches - 1) + QStringLiteral("insert into WareBasic (W_Name) select '门店' || %1 from n").arg(branch(QStringLiteral("i"))));
        db.exec(n.arg(kBranches - 1) + QStringLiteral("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) "
                                                      "select 'Y' || i, '店员' || i, 0 from n"));
        db.exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName) values ('0', '0001', '手机'), ('0', '0002', '配件'), "
                               "('0', '0003', '平板'), ('0', '0004', '手表')"));
        db.exec(n.arg(kGoods - 1) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_RetailPrice, Lately_PurchasePrice, Kc_SP) "
                                                   "select 'BP' || i, '商品' || i, '台', '000' || (i % 4 + 1), 1999, 1200, 0 from n"));
        db.exec(n.arg(1999) + QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Money, xszk, mr, mrsj, C_Stop) "
                                             "select 'K' || i, '客户' || i, '', 0, 1, case when i = 0 then 1 else 0 end, 0, 0 from n"));
        db.exec(n.arg(49) + QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, P_Type, Provide_Money, Provide_Qcje, mr, Provide_Stop) "
                                           "select 'G' || i, '供货商' || i, '', 0, 0, case when i = 0 then 1 else 0 end, 0 from n"));
        // sales: day i % kDays, branch i % 20, customer i % 2000, paid in cash
        const QString sd = QStringLiteral("(i % %1)").arg(kDays), sb = QStringLiteral("(i % %1)").arg(kBranches);
        db.exec(n.arg(kSales - 1) +
                QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, ck_jrrq, C_id, C_Name, W_Name, Personnel_Name, Settlement, YS_je, SS_je, "
                               "YH_je, yfk_je, SS, XS_CB, FK_Xj, U_Name, Chain_ID, bz) "
                               "select 'XS' || i, 1, %1, '2026-01-01 10:00:00', 'K' || (i % 2000), '客户' || (i % 2000), '门店' || %2, "
                               "'店员' || %3, '现金', 5400, 5400, 0, 0, 5400, 3600, 5400, 'admin', %2, '' from n")
                    .arg(dayTime(pg, sd), branch(sb), sb));
        const QString h = QStringLiteral("(i / %1)").arg(kSaleLines);
        const QString hd = QStringLiteral("(%1 % %2)").arg(h).arg(kDays), hb = QStringLiteral("(%1 % %2)").arg(h).arg(kBranches);
        db.exec(n.arg(kSales * kSaleLines - 1) +
                QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, W_Name, "
                               "DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, InvoiceNO, Chain_ID, T_P_Unit) "
                               "select 'XS' || %1, 4, '商品销售', 'BP' || (i % %2), 1800, 1, 1, 1200, 0, 1, 0, 'SS' || i, '', '', '', "
                               "'门店' || %3, 'K' || (%1 % 2000), '客户' || (%1 % 2000), %4, '', 'admin', '店员' || %5, '现金', '', %3, '台' from n")
                    .arg(h)
                    .arg(kGoods)
                    .arg(branch(hb), dayTime(pg, hd), hb));
        // receipts: every 14th day's worth spread over the year, supplier i % 50
        const QString rd = QStringLiteral("(i % %1)").arg(kDays), rb = QStringLiteral("(i % %1)").arg(kBranches);
        db.exec(n.arg(kReceipts - 1) +
                QStringLiteral("insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, Provide_Name, W_Name, Personnel_Name, Settlement, YF_je, SF_je, "
                               "YH_je, yfk_je, SF, u_name, Chain_ID, bz, InvoiceNO, rk_jrrq, TH_Zt, sm) "
                               "select 'RK' || i, 1, %1, 'G' || (i % 50), '供货商' || (i % 50), '门店' || %2, '店员' || %3, '现金', 24000, 24000, "
                               "0, 0, 24000, 'admin', %2, '', '', '2026-01-01 10:00:00', 0, '采购进货' from n")
                    .arg(dayTime(pg, rd), branch(rb), rb));
        const QString r = QStringLiteral("(i / %1)").arg(kReceiptLines);
        const QString rhd = QStringLiteral("(%1 % %2)").arg(r).arg(kDays), rhb = QStringLiteral("(%1 % %2)").arg(r).arg(kBranches);
        db.exec(n.arg(kReceipts * kReceiptLines - 1) +
                QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, W_Name, "
                               "DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, InvoiceNO, Chain_ID, T_P_Unit) "
                               "select 'RK' || %1, 2, '采购入库', 'BP' || (i % %2), 1200, 1, 1, 1200, 1, 1, 0, 'PS' || i, '', '', '', "
                               "'门店' || %3, 'G' || (%1 % 50), '供货商' || (%1 % 50), %4, '', 'admin', '店员' || %5, '现金', '', %3, '台' from n")
                    .arg(r)
                    .arg(kGoods)
                    .arg(branch(rhb), dayTime(pg, rhd), rhb));
        // 50,000 top-ups, 5,000 expenses and incomes, 5,000 bank entries, 20,000 settled repairs
        db.exec(n.arg(49999) + QStringLiteral("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement, M_M_bz, U_Name, Chain_ID) "
                                              "select 'CZ' || i, 'M' || (i % 5000), 200, 20, %1, '现金', '', 'admin', %2 from n")
                                     .arg(dayTime(pg, QStringLiteral("(i % %1)").arg(kDays)), branch(QStringLiteral("(i % 20)"))));
        db.exec(n.arg(4999) + QStringLiteral("insert into Fy_Sr_jl (mc, je, rq, jrrq, Personnel_Name, Settlement, bz, zt, U_Name, Chain_name) "
                                             "select case when i % 5 = 0 then '返利' else '房租' end, 300, %1, '', '店员1', '现金', '', "
                                             "case when i % 5 = 0 then 1 else 0 end, 'admin', '门店01' from n")
                                    .arg(day(pg, QStringLiteral("(i % %1)").arg(kDays))));
        db.exec(n.arg(4999) + QStringLiteral("insert into Xj_Yh_jl (T_ID, mc, je, rq, jrrq, Personnel_Name, sm, bz, U_Name) "
                                             "select 'CR' || i, '现金', case when i % 2 = 0 then 1000 else -800 end, %1, '', '店员1', '现金入款', '', "
                                             "'admin' from n")
                                    .arg(day(pg, QStringLiteral("(i % %1)").arg(kDays))));
        db.exec(n.arg(19999) + QStringLiteral("insert into Wxjl (Wxjl_ID, Wxjl_Khmc, Wxjl_Ch, Wxjl_djrq, Wxjl_Wxzt, Wxjl_Khwxzt, Chain_ID, U_Name, "
                                              "Wxjl_Fh_cb, Wxjl_Wg_cb, Wxjl_Qj_Qjrq, Wxjl_Qj_jbr, Wxjl_Qj_je, Wxjl_Qj_Fkfs) "
                                              "select 'WX' || i, '客户' || i, 'WS' || i, %1, i % 3, 3, %2, 'admin', "
                                              "case when i % 3 = 2 then 0 else 80 end, case when i % 3 = 2 then 60 else 0 end, %1, '店员1', 150, '现金' from n")
                                     .arg(day(pg, QStringLiteral("(i % %1)").arg(kDays)), branch(QStringLiteral("(i % 20)"))));
        sums.finish();
    }
    srv::Caches::rebuild(db, true);
    db.commit(); // not analysed: a set loaded in bulk, as an import or a restore leaves it
}

// Paints every shown window now, as the screen would after the query: the grids' rows, footers and
// charts drawn, not only laid out.
void paintShown()
{
    QApplication::processEvents(); // the grid, its footers and charts follow
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->repaint();
}

// The statements a window sent while `run` ran, and the window's time for it, painting included.
struct Run {
    double windowMs = 0;
    QStringList sql;
};
Run timed(const std::function<void()>& run)
{
    Run r;
    U_Public::searchProbe = [&](const QString& s) { r.sql << s; };
    QElapsedTimer t;
    t.start();
    run();
    paintShown();
    r.windowMs = t.nsecsElapsed() / 1e6;
    U_Public::searchProbe = nullptr;
    return r;
}

// The summary rows' upkeep: sales of a head and three lines written in a transaction each, as a
// posting writes them (the cache triggers moving stock and balances), on tables of the year's size,
// with the summary triggers and without them, in turns; the ratio of the medians.
void upkeep(srv::Database& db)
{
    const QString only = qEnvironmentVariable("TP_BENCH_ONLY");
    if (!only.isEmpty() && !QStringLiteral("summary upkeep").contains(only)) return;
    int seq = 0;
    const auto sales = [&](int count) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < count; ++i, ++seq) {
            const QString id = QStringLiteral("UK%1").arg(seq), b = QStringLiteral("%1").arg(seq % kBranches + 1, 2, 10, QLatin1Char('0'));
            const QString when = QStringLiteral("2026-12-%1 10:00:00").arg(18 + seq % 10);
            const QString ware = QStringLiteral("门店") + b, cust = QStringLiteral("K%1").arg(seq % 2000);
            db.begin();
            db.exec(QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, Personnel_Name, Settlement, YS_je, SS_je, "
                                   "YH_je, yfk_je, SS, XS_CB, FK_Xj, U_Name, Chain_ID) values (?, 1, ?, ?, ?, ?, '店员1', '现金', 5400, 5400, "
                                   "0, 0, 5400, 3600, 5400, 'admin', ?)"),
                    {id, when, cust, cust, ware, b});
            QVariantList binds;
            for (int l = 0; l < kSaleLines; ++l)
                binds << id << QStringLiteral("BP%1").arg((3 * seq + l) % kGoods) << QStringLiteral("UKS%1").arg(3 * seq + l) << ware << cust
                      << when << b;
            db.exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, W_Name, DW_ID, "
                                   "Date_Time, U_Name, Personnel_Name, Settlement, Chain_ID, T_P_Unit) values ") +
                        QStringList(kSaleLines, QStringLiteral("(?, 4, '商品销售', ?, 1800, 1, 1, 1200, 0, 1, 0, ?, ?, ?, ?, 'admin', '店员1', "
                                                               "'现金', ?, '台')"))
                            .join(u','),
                    binds);
            db.commit();
        }
        return t.nsecsElapsed() / 1e6 / count;
    };
    constexpr int kSalesPerTurn = 300;
    std::vector<double> with, without;
    sales(50); // warm
    for (int turn = 0; turn < 5; ++turn)
        inTurn(
            turn, [&] { with.push_back(sales(kSalesPerTurn)); },
            [&] {
                srv::Summaries::dropTriggers(db);
                without.push_back(sales(kSalesPerTurn));
                srv::Summaries::install(db);
            });
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    const double w = with[with.size() / 2], wo = without[without.size() / 2];
    std::printf("  %-52s %.2f ms a sale (%.2f-%.2f) against %.2f ms (%.2f-%.2f) without: %.3f×, +%.1f%%; load %s\n",
                "summary upkeep, a sale of a head and 3 lines", w, with.front(), with.back(), wo, without.front(), without.back(), w / wo,
                (w / wo - 1) * 100, qPrintable(machineLoad().section(u' ', 0, 2)));
    std::fflush(stdout);
}

// Which state of the set the figures are of (bulk-loaded, analysed), shown after each name.
QString setShown;

// One figure: the median of three runs of the window, the engine's median for the same
// statements, their ratio and the limits (0: none).
void figure(srv::Database& db, const QString& what, const std::function<void()>& run, double limitMs, double limitRatio)
{
    // TP_BENCH_ONLY: the figures whose name holds that text (or one of several joined by "|")
    const QString only = qEnvironmentVariable("TP_BENCH_ONLY");
    const QStringList wanted = only.split(u'|');
    if (!only.isEmpty() && std::none_of(wanted.cbegin(), wanted.cend(), [&](const QString& o) { return (what + setShown).contains(o); })) return;
    std::vector<double> win, eng;
    int rows = 0;
    QStringList sql;
    for (int i = 0; i < 3; ++i) {
        Run r = timed(run);
        win.push_back(r.windowMs);
        sql = r.sql;
    }
    for (int i = 0; i < 3; ++i) {
        double ms = 0;
        rows = 0;
        for (const QString& s : std::as_const(sql)) {
            int k = 0;
            ms += bench::engineMs(db, s, k);
            rows += k;
        }
        eng.push_back(ms);
    }
    if (qEnvironmentVariableIsSet("TP_BENCH_SQL"))
        for (const QString& s : std::as_const(sql)) std::printf("    %7.1f ms %s\n", bench::engineMs(db, s), qPrintable(s));
    // TP_BENCH_PLANS: the engine's plan of each statement as it ran (PostgreSQL)
    if (qEnvironmentVariableIsSet("TP_BENCH_PLANS") && db.kind() == srv::Engine::PostgreSQL)
        for (const QString& s : std::as_const(sql)) {
            QSqlQuery q = db.exec(QStringLiteral("explain (analyze, buffers) ") + s);
            std::printf("    %s\n", qPrintable(s.left(300)));
            while (q.next()) std::printf("      %s\n", qPrintable(q.value(0).toString()));
        }
    std::sort(win.begin(), win.end());
    std::sort(eng.begin(), eng.end());
    const double w = win[1], e = eng[1], ratio = e > 0 ? w / e : 0;
    QString verdict;
    if (limitMs > 0) verdict += w <= limitMs ? QStringLiteral(" ok") : QStringLiteral(" TOO SLOW");
    if (limitRatio > 0) verdict += ratio <= limitRatio ? QStringLiteral(" ratio ok") : QStringLiteral(" RATIO HIGH");
    std::printf("  %-52s window %7.0f ms (%.0f-%.0f), engine %7.0f ms (%.0f-%.0f), %4.2f×, %d statements, %d rows; limit %s%s; load %s\n",
                qPrintable(what + setShown), w, win.front(), win.back(), e, eng.front(), eng.back(), ratio, int(sql.size()), rows,
                qPrintable((limitMs > 0 ? QStringLiteral("%1 ms").arg(limitMs) : QString()) +
                           (limitRatio > 0 ? QStringLiteral(" %1×").arg(limitRatio) : QString())),
                qPrintable(verdict), qPrintable(machineLoad().section(u' ', 0, 2)));
    std::fflush(stdout);
}

// Sets a query window's period and runs the query of its current tab.
template <class F>
std::function<void()> query(F& f, QDate from, QDate to)
{
    return [&f, from, to] {
        f.DateTimePicker1->setDate(from);
        f.DateTimePicker2->setDate(to);
        f.Query();
    };
}

// The lists of a year's lines and heads, which page: the window as it shows its first page with
// the footers of the whole answer, painted.
void pagedLists(srv::Database& db, QDate from, QDate to)
{
    {
        TF_s_ygxsfx f;
        f.show();
        f.setCurrentTab(TF_s_ygxsfx::TabLines);
        figure(db, QStringLiteral("employee sales, the year, ") + f.tabCaption(TF_s_ygxsfx::TabLines), query(f, from, to), 2000, 0);
    }
    {
        TF_s_khxfnl f;
        f.show();
        for (int t = 0; t < f.tabCount(); ++t) {
            f.setCurrentTab(t);
            figure(db, QStringLiteral("customer spending ranking, the year, ") + f.tabCaption(t), query(f, from, to), 2000, 0);
        }
    }
    {
        TF_s_khsjgz f;
        f.show();
        figure(db, QStringLiteral("customer events, the year"), query(f, from, to), 2000, 0);
    }
}

void runOn(const QString& engine)
{
    // TP_BENCH_ENGINE (sqlite, postgresql) narrows a run by hand
    const QString only = qEnvironmentVariable("TP_BENCH_ENGINE");
    if (!only.isEmpty() && only != engine) return;
    std::printf(" %s\n", qPrintable(engine));
    QElapsedTimer seed;
    seed.start();
    bench::LoopbackServer server(engine, QStringLiteral("by"), fill, true);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    std::printf("  fixture (s) %.1f, of which the server's first open of the set loaded in bulk %.0f ms\n", seed.elapsed() / 1000.0, server.openMs);
    using namespace U_Public;
    U_Name = QStringLiteral("admin");
    Uses_ID = QStringLiteral("01");
    Chain_ID = QStringLiteral("01");
    Ware_Name.clear();
    for (int b = 1; b <= kBranches; ++b) Ware_Name << QStringLiteral("门店%1").arg(b, 2, 10, QLatin1Char('0'));
    for (QString& q : Qx) q = QString(200, QLatin1Char('1'));
    Set_Ys();
    tp::MessageRecorder boxes;
    auto db = server.open();
    TForm1 main;
    CategoryTrees::reload();
    const QDate y0(2026, 1, 1), y1(2026, 12, 31), m0(2026, 12, 1), all0(2000, 1, 1);
    // the windows on the set as loaded in bulk and opened by a server started after, then
    // (PostgreSQL) once the engine has analysed every table
    const auto windows = [&](const QString& set) {
        setShown = set;
        {
            TF_yybb f;
            f.show();
            f.setCurrentTab(TF_yybb::Daily);
            figure(*db, QStringLiteral("business report, one month by day"), query(f, m0, y1), 3000, 0);
            f.setCurrentTab(TF_yybb::Monthly);
            figure(*db, QStringLiteral("business report, the year by month"), query(f, y0, y1), 2000, 0);
        }
        {
            TF_Money_Jyqk f;
            f.show();
            figure(*db, QStringLiteral("operating statement, the year"), query(f, y0, y1), 3000, 0);
        }
        {
            TF_Money_Yh f;
            f.show();
            figure(*db, QStringLiteral("cash and bank, the year"), query(f, y0, y1), 3000, 0);
        }
        {
            TF_jb f;
            f.show();
            figure(*db, QStringLiteral("shift figures, a day of 1,425 sales"), [&] {
                f.AdvDateTimePicker1->setDateTime(QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
                f.AdvDateTimePicker2->setDateTime(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59)));
                f.Button1->click();
            }, 500, 0);
        }
        auto eachTab = [&](TQueryForm& f, const QString& name, QDate from, QDate to, double limitMs, double ratio) {
            f.show();
            for (int t = 0; t < f.tabCount(); ++t) {
                f.setCurrentTab(t);
                figure(*db, name + QStringLiteral(", ") + f.tabCaption(t), query(f, from, to), limitMs, ratio);
            }
        };
        { TF_P_cghz f; eachTab(f, QStringLiteral("purchase summary, the year"), y0, y1, 2000, 1.5); }
        {
            TF_ghschkc f;
            f.PartyEdit->setText(QStringLiteral("G1"));
            eachTab(f, QStringLiteral("supplier's stock and sales, G1"), y0, y1, 2000, 1.5);
        }
        { TF_spxsfx f; eachTab(f, QStringLiteral("goods sales analysis, all history"), all0, y1, 2000, 1.5); }
        { TF_p_jhyfx f; eachTab(f, QStringLiteral("purchase by month, the year"), y0, y1, 2000, 1.5); }
        { TF_s_xshz f; eachTab(f, QStringLiteral("sales summary, the year"), y0, y1, 2000, 1.5); }
        { TF_s_xsrb f; eachTab(f, QStringLiteral("daily sales, the year"), y0, y1, 2000, 0); }
        { TF_s_xsrb f; eachTab(f, QStringLiteral("daily sales, all history"), all0, y1, 2000, 0); }
        { TF_s_ygxsfx f; eachTab(f, QStringLiteral("employee sales, one month"), m0, y1, 2000, 0); }
        // painting counted, a statement of 50 ms shows as a window of 250: the limit is the window's
        { TF_s_zxsptj f; eachTab(f, QStringLiteral("best sellers, the year"), y0, y1, 2000, 0); }
        {
            TF_chcx f;
            f.AdvEdit_cx->setText(QStringLiteral("S12345"));
            eachTab(f, QStringLiteral("serial search, a contained text"), all0, y1, 0, 1.5);
        }
        { TF_s_khxsfx f; eachTab(f, QStringLiteral("customer sales analysis, the year"), y0, y1, 0, 1.5); }
        pagedLists(*db, y0, y1);
    };
    if (engine == u"postgresql") {
        windows(QStringLiteral(" [bulk-loaded]"));
        QElapsedTimer t;
        t.start();
        db->exec(QStringLiteral("analyze"));
        std::printf("  analyse (s) %.1f\n", t.elapsed() / 1000.0);
        windows(QStringLiteral(" [analysed]"));
    } else {
        windows(QString());
    }
    if (!boxes.texts().isEmpty()) std::printf("  messages: %s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))));
    upkeep(*db);
}

} // namespace

void benchChainYear()
{
    srv::Log::setQuiet(true);
    bench::onEngines("chainyear", runOn);
}

// The customer accounts on a large account set: 10,000 customers with 500,000 heads over two
// years. The per-customer tab (all time, with its lower grid; goal 1.5×) and the ledger of the
// current month (with its lines; limit 2×) against the engine's own time for the same statements,
// turn by turn; the payment dialog over 2,000 open documents: "选择全部欠款单据" and the totals
// (limit 0.3 s each). SQLite always, PostgreSQL when TP_TEST_PG is set.
#include "TF_SK.h"

#include "app_server/Server.h"
#include "app_server/db/Caches.h"
#include "app_server/db/Database.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "bench_client.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>

namespace {

using bench::compareInTurns;
using bench::engineMs;
using bench::report;

constexpr int kCustomers = 10000;
constexpr int kDays = 730;
constexpr int kHeadsPerDay = 685; // about 500,000 in all
constexpr int kOpen = 2000;

void buildFixture(srv::Database& db)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    db.begin();
    {
        // loaded with the cache triggers held, then the balances rebuilt once: row by row, PostgreSQL
        // rewrote one settlement row half a million times in one transaction
        srv::Caches::Hold hold(db);
        db.exec(QStringLiteral("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                               "('0', '00000001', '所有客户', 0, 0)"));
        db.exec(numbers.arg(kCustomers) +
                QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Type, C_Tel, C_Stop, C_Money, Customer_Qcje, xszk) "
                               "select 'KH' || i, '客户' || i, 'kh' || i, '00000001', '138' || i, 0, 0, 0, 1 from n"));
        db.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Type, C_Stop, C_Money, Customer_Qcje, xszk) "
                               "values ('KHBIG', '大客户', '00000001', 0, 0, 0, 1)"));
        db.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('SP1', '保护壳', '个', 0)"));
        db.exec(QStringLiteral("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y01', '张三', 0)"));
        const QDate today = QDate::currentDate();
        for (int d = 0; d < kDays; ++d) {
            const QString day = today.addDays(-d).toString(QStringLiteral("yyyy-MM-dd"));
            // sales partly paid, every seventh a return, every eleventh a payment
            db.exec(numbers.arg(kHeadsPerDay) +
                    QStringLiteral("insert into PJ_CK (id, Dj_zt, sm, Date_Time, ck_jrrq, C_id, C_Name, W_Name, Personnel_Name, Settlement, "
                                   "YS_je, SS_je, YH_je, yfk_je, SS, YH) select "
                                   "case when i % 11 = 0 then 'SK' when i % 7 = 0 then 'XT' else 'CK' end || '%1_' || i, "
                                   "case when i % 11 = 0 then 3 when i % 7 = 0 then 2 else 1 end, "
                                   "case when i % 11 = 0 then '客户收款' when i % 7 = 0 then '销售退货' else '销售出库' end, "
                                   "'%2 10:00:00', '%2 10:00:00', 'KH' || ((i * 13 + %3) % %4 + 1), '客户' || ((i * 13 + %3) % %4 + 1), "
                                   "'总仓', '张三', '现金', "
                                   "case when i % 11 = 0 then 0 when i % 7 = 0 then -100 else 100 + i % 50 end, "
                                   "case when i % 11 = 0 then 0 when i % 7 = 0 then -100 else i % 100 end, 0, 0, "
                                   "case when i % 11 = 0 then 50 else 0 end, 0 from n")
                        .arg(d)
                        .arg(day)
                        .arg(d * 7)
                        .arg(kCustomers));
        }
        // the newest documents' lines, for the ledger's lower grid
        db.exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, W_Name, Date_Time, dzl, DW_ID, DW_Name, T_P_Unit) "
                               "select id, 4, '销售出库', 'SP1', YS_je, 1, 0, 10, '总仓', Date_Time, 1, C_id, C_Name, '个' from PJ_CK "
                               "where Dj_zt = 1 and substr(Date_Time, 1, 10) = '%1'")
                    .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
        // one customer with 2,000 open sales
        db.exec(numbers.arg(kOpen) +
                QStringLiteral("insert into PJ_CK (id, Dj_zt, sm, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, SS, YH) select "
                               "'BIG' || i, 1, '销售出库', '%1 09:00:00', 'KHBIG', '大客户', 100 + i, 0, 0, 0, 0, 0 from n")
                    .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    srv::Caches::rebuild(db, true);
    db.commit();
    if (db.kind() == srv::Engine::PostgreSQL) db.exec(QStringLiteral("analyze"));
}

void runOn(const QString& engine)
{
    std::printf("customer accounts on %s\n", qPrintable(engine));
    QElapsedTimer fill;
    fill.start();
    bench::LoopbackServer server(engine, QStringLiteral("benchaccounts"), buildFixture);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    std::printf("  (fixture %lld ms)\n", static_cast<long long>(fill.elapsed()));
    U_Public::U_Name = QStringLiteral("admin");
    tp::MessageRecorder boxes;
    auto db = server.engineDatabase();

    TF_SK w;
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();
    const auto windowMs = [&w] { return bench::queryMs(w); };
    {   // per customer, all time, with the lower grid of the first customer
        w.setCurrentTab(TAccountsWindow::TabParties);
        w.CheckBox1->blockSignals(true);
        w.CheckBox1->setChecked(true);
        w.CheckBox1->blockSignals(false);
        w.Query();
        const QString first = w.CDS_YSKTJ->FieldByName(QStringLiteral("C_id")).AsString();
        const auto engineSide = [&] {
            return engineMs(*db, w.statement(TAccountsWindow::TabParties)) + engineMs(*db, w.partyDocumentsStatement(first));
        };
        compareInTurns(QStringLiteral("per customer (%1 customers, all time)").arg(w.CDS_YSKTJ->RecordCount()), 9, 1.5, windowMs, engineSide);
    }
    {   // the ledger of the current month with the lines of its first document
        w.setCurrentTab(TAccountsWindow::TabLedger);
        w.Query();
        const QString first = w.CDS_YSKMX->FieldByName(QStringLiteral("id")).AsString();
        const auto engineSide = [&] { return engineMs(*db, w.statement(TAccountsWindow::TabLedger)) + engineMs(*db, w.linesStatement(first)); };
        compareInTurns(QStringLiteral("ledger (%1 documents of the month)").arg(w.CDS_YSKMX->RecordCount()), 9, 2, windowMs, engineSide);
    }
    {   // the payment dialog over 2,000 open documents
        TF_SK_SKD d;
        d.show();
        d.Select_kh(QStringLiteral("KHBIG"));
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        d.CheckBox2->click();
        QApplication::processEvents();
        report(qPrintable(QStringLiteral("选择全部欠款单据 over %1 open documents").arg(d.CDS_mx->RecordCount())), t.elapsed(), 300);
        int n = 0;
        tp::Currency a, p, y;
        t.restart();
        d.Get_skje(n, a, p, y);
        report(qPrintable(QStringLiteral("Get_skje over %1 ticked rows").arg(n)), t.elapsed(), 300);
    }
    if (!boxes.texts().isEmpty()) std::printf("  messages: %s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

} // namespace

void benchAccounts()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::printf("customer accounts benchmark skipped: no QApplication\n");
        return;
    }
    // TP_BENCH_ENGINE (sqlite, postgresql) narrows a run by hand
    const QString only = qEnvironmentVariable("TP_BENCH_ENGINE");
    if (only.isEmpty() || only == u"sqlite") runOn(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG") && (only.isEmpty() || only == u"postgresql")) runOn(QStringLiteral("postgresql"));
}

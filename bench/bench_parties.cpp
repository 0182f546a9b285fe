// Customers and promotions on a large account set: the customer list over 100,000 customers
// queried and shown (limit 1 s), and the promotions window's first page with a key held down
// through 1,000 goods: how many price details it asks the server for on the way (a few), and how
// soon the goods it stops on shows its detail (limit 0.3 s). SQLite always, PostgreSQL when
// TP_TEST_PG is set.
#include "F_Set_Customer.h"
#include "bench_server.h"
#include "F_cxfa.h"

#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"
#include "bench_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kCustomers = 100000;
constexpr int kGoods = 1200;
constexpr int kKeys = 1000;
constexpr int kRepeatMs = 33; // a held key repeats about 30 times a second

void report(const char* what, qint64 value, qint64 limit, const char* unit = "ms")
{
    std::printf("  %-52s %6lld %s  (limit %lld %s)  %s\n", what, static_cast<long long>(value), unit, static_cast<long long>(limit), unit,
                value < limit ? "ok" : "TOO SLOW");
}

void buildFixture(srv::Database& db)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    db.begin();
    db.exec(QStringLiteral("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                           "('00000001', '00000002', '批发', 0, 0), ('00000001', '00000003', '零售', 0, 0)"));
    db.exec(numbers.arg(kCustomers) +
            QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Type, C_Linkman, C_Tel, C_Address, C_Stop, C_Money, "
                           "Customer_Qcje, xszk, mrsj, mr, C_Personnel_Name, C_Xyed) select 'KH' || i, '客户' || i, 'kh' || i, "
                           "case when i % 2 = 0 then '00000002' else '00000003' end, '联系人' || i, '138' || i, '地址' || i, 0, 0, 0, 1, "
                           "i % 5, 0, '张三', 0 from n"));
    db.exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values "
                           "('00000001', '00000002', '手机', 0, 0)"));
    db.exec(numbers.arg(kGoods) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, Kc_SP, "
                                                 "P_StopUse, P_RetailPrice, P_Member_Price) select 'SP' || i, "
                                                 "'商品' || i, 'sp' || i, '台', '00000002', 0, 0, 100 + i, 90 + i from n"));
    // every third goods on promotion, some with a rate of their own for a member type
    db.exec(numbers.arg(kGoods) + QStringLiteral("insert into Part_Money (p_id, dzl, sptj, tjje, hytjje, rq_zt, zsz_zt) select "
                                                 "'SP' || i, 0.9, 1, 80, 70, 0, 0 from n where i % 3 = 0"));
    db.exec(QStringLiteral("insert into Member_Type (M_T_Name, Dzl) values ('普通卡', 1), ('银卡', 0.95), ('金卡', 0.9), ('钻石卡', 0.85)"));
    db.exec(numbers.arg(kGoods) + QStringLiteral("insert into Member_dzl (hylx, p_id, dzl) select '金卡', "
                                                 "'SP' || i, 0.8 from n where i % 5 = 0"));
    db.commit();
}

// Runs the event loop for ms milliseconds.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void customerList()
{
    TF_Set_Customer list;
    list.show();
    QApplication::processEvents();
    // the first query after the server started, then one again; the processor time of client and
    // server together tells a slow query from a busy machine
    for (const char* which : {"first", "again"}) {
        QElapsedTimer t;
        const double cpu0 = processCpuMs();
        t.start();
        list.SpeedButton_Query->click();
        QApplication::processEvents(); // the grid and its footers follow
        const qint64 wall = t.elapsed();
        report(qPrintable(QStringLiteral("customer list, %1 customers (%2)").arg(list.dataSet()->RecordCount()).arg(QLatin1String(which))),
               wall, 1000);
        std::printf("  (processor time of client and server: %.0f ms)\n", processCpuMs() - cpu0);
    }
    // where the time goes: the answer on the wire, then taking it into a dataset
    QElapsedTimer t;
    t.start();
    tp::OleVariant answer;
    QString msg;
    U_Public::_Server->GetSearchData(U_Public::Client_Database, msg, list.queryText(), answer);
    const qint64 wire = t.elapsed();
    t.restart();
    tp::ClientDataSet ds;
    ds.setData(answer);
    std::printf("  (of which the server and the wire %lld ms, into a dataset %lld ms)\n", static_cast<long long>(wire),
                static_cast<long long>(t.elapsed()));
}

void heldKey()
{
    TF_cxfa w;
    w.resize(1200, 800);
    w.show();
    w.PageControl1->setCurrentIndex(0);
    w.QueryGoods();
    wait(400); // the first goods' detail
    int calls = 0;
    QObject::connect(w.Timer_Detail, &QTimer::timeout, [&] { ++calls; });
    QWidget* grid = w.DBGridEh1;
    grid->setFocus();
    qint64 slowestKey = 0;
    QElapsedTimer walk;
    walk.start();
    for (int k = 1; k < kKeys; ++k) {
        QElapsedTimer one;
        one.start();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), /*autorep*/ true);
        QApplication::sendEvent(grid, &down);
        QApplication::processEvents();
        slowestKey = std::max(slowestKey, one.elapsed());
        const qint64 rest = kRepeatMs - one.elapsed();
        if (rest > 0) wait(int(rest));
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grid, &up);
    const qint64 walked = walk.elapsed();
    const int callsOnTheWay = calls;
    const QString stoppedOn = w.CDS_Goods->FieldByName(QStringLiteral("P_Name")).AsString();
    QElapsedTimer shown;
    shown.start();
    auto detailShown = [&] {
        return w.CDS_Sptjmx->Active() && !w.CDS_Sptjmx->IsEmpty() &&
               w.CDS_Sptjmx->FieldByName(QStringLiteral("spmc")).AsString() == stoppedOn;
    };
    while (!detailShown() && shown.elapsed() < 3000) wait(2);
    const qint64 detailMs = shown.elapsed();
    std::printf("  held key: %d rows in %lld ms (row %d, %s), slowest key %lld ms\n", kKeys - 1, static_cast<long long>(walked),
                w.CDS_Goods->RecNo(), qPrintable(stoppedOn), static_cast<long long>(slowestKey));
    report("Select_sptjmx calls while the key was held", callsOnTheWay, 5, "calls");
    report(detailShown() ? "detail of the goods it stopped on" : "detail of the goods it stopped on (NOT SHOWN)", detailMs, 300);
    report("Select_sptjmx calls in all", calls, 6, "calls");
}

void runOn(const QString& engine)
{
    std::printf("customers and promotions on %s\n", qPrintable(engine));
    bench::LoopbackServer server(engine, QStringLiteral("benchparties"), buildFixture);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    U_Public::U_Name = QStringLiteral("admin");
    tp::MessageRecorder boxes;
    customerList();
    heldKey();
    if (!boxes.texts().isEmpty()) std::printf("  messages: %s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

} // namespace

void benchParties()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::printf("customer and promotion benchmark skipped: no QApplication\n");
        return;
    }
    runOn(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG")) runOn(QStringLiteral("postgresql"));
}

// The member windows on 100,000 members and a year of a 20-branch chain (365,000 sale heads, a
// third of them members' with points, 100,000 manual points changes): the reminder window opened
// with its start-up queries (limit 2 s), a month of the points history (limit 1 s), and the SMS
// window collecting and checking every member's phone (limit 1 s). SQLite always, PostgreSQL when
// TP_TEST_PG is set.
#include "TF_Remind.h"
#include "TF_SMS.h"
#include "TF_member_hyjf.h"

#include "app_server/db/Database.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "bench_client.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::report;

// Times three member windows against one generated account set and reports the best of three
// rounds for each step. buildFixture writes goods, stock, sales and points with dates counted back
// from today, because the windows are asked about the present day and month. runOn then opens each
// window anew in every round, collects the times in four vectors and prints them after the last
// round. The session's user and warehouse names must be set before the first window opens.
constexpr int kMembers = 100000;
constexpr int kSales = 365000;

// The vector must not be empty, as the result of min_element is dereferenced; runOn puts in one
// value a round.
qint64 bestMs(const std::vector<qint64>& v) { return *std::min_element(v.begin(), v.end()); }

// Day i % 365 of the year that ends today, as a date text, in the engine's own SQL.
QString dayOf(bool pg, const QString& start, const QString& offset)
{
    // PostgreSQL adds a whole number to a date, while SQLite wants a modifier text such as '+35
    // days', which is what i = 400 gives with the offset i % 365. The brackets keep a longer
    // offset such as i % 365 + 30 together. The space after the percent sign matters too: a later
    // arg call on the finished text would take a percent sign followed directly by a digit for a
    // place marker.
    return pg ? QStringLiteral("to_char(date %1 + (%2), 'YYYY-MM-DD')").arg(U_Public::QuotedStr(start), offset)
              : QStringLiteral("date(%1, '+' || (%2) || ' days')").arg(U_Public::QuotedStr(start), offset);
}

// Two digits of a number from 1 to 99.
QString twoDigits(const QString& n) { return QStringLiteral("(case when %1 < 10 then '0' else '' end || (%1))").arg(n); }

void buildFixture(srv::Database& db, bool pg)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    const QDate today = QDate::currentDate();
    // 364 days back plus today makes 365 days, so offset 364 is today.
    const QString start = today.addDays(-364).toString(QStringLiteral("yyyy-MM-dd"));
    db.begin();
    db.exec(numbers.arg(2000) + QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Tel, C_Stop) select 'K' || i, '客户' || i, "
                                               "'' || (13900000000 + i), 0 from n"));
    // member i: an 11-digit mobile, a birthday on day i % 365 of the year, a solar or lunar one
    db.exec(numbers.arg(kMembers) +
            QStringLiteral("insert into Member (M_ID, M_Name, M_NameShort, M_Type, M_Tel, M_State, M_Integral, M_Money, M_Consume, BirState, "
                           "M_Birthday) select 'M' || i, '会员' || i, 'hy' || i, '普通', '' || (13800000000 + i), 0, 0, 0, 0, "
                           "i % 2, %1 || '-' || %2 from n")
                .arg(twoDigits(QStringLiteral("i % 12 + 1")), twoDigits(QStringLiteral("i % 28 + 1"))));
    db.exec(numbers.arg(5000) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_StockUp, P_StockDown, P_StopUse) "
                                               "select 'SP' || i, '商品' || i, 'sp' || i, '个', case when i % 7 = 0 then 5 else 0 end, "
                                               "case when i % 11 = 0 then 50 else 0 end, 0 from n"));
    for (int w = 1; w <= 20; ++w) db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('仓库%1')").arg(w));
    // As 20 divides 5,000, a goods falls in the same warehouse each time: SP1 is always in 仓库1.
    // Each goods gets 20 lines of 10. Every tenth line carries a Useful_Life five days from today.
    db.exec(numbers.arg(100000) +
            QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, Unit_SL, cb, ch, W_Name, Date_Time, dzl, Useful_Life) "
                           "select 'RK' || (i / 50), 2, '采购入库', 'SP' || (i % 5000 + 1), 10, 10, 10, 10, 10, '', '仓库' || (i % 20 + 1), "
                           "'%1 10:00:00', 1, case when i % 10 = 0 then '%2' else '' end from n")
                .arg(start, today.addDays(5).toString(QStringLiteral("yyyy-MM-dd"))));
    // Stock is emptied first, so that it holds just the sums of the lines above: 5,000 rows of 200
    // each.
    db.exec(QStringLiteral("delete from Stock"));
    db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) select P_ID, W_Name, sum(T_SL), 10 from StockChange "
                           "group by P_ID, W_Name"));
    // a year of sales: day i % 365, branch i % 20, every third a member's with points, every tenth in arrears
    db.exec(numbers.arg(kSales) +
            QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, yfk_je, HK_Date_Time, jf, xf_jf, "
                           "U_Name, Chain_ID, bz) select case when i % 3 = 0 then 'LS' else 'CK' end || i, 1, "
                           "%1 || ' 10:00:00', "
                           "case when i % 3 = 0 then 'M' || (i % %2 + 1) else 'K' || (i % 2000 + 1) end, '', '仓库' || (i % 20 + 1), 100, "
                           "case when i % 10 = 0 then 50 else 100 end, 0, 0, case when i % 10 = 0 then %4 "
                           "else '' end, case when i % 3 = 0 then 10 else 0 end, case when i % 30 = 0 then 5 else 0 end, 'admin', "
                           "'%3', '' from n")
                .arg(dayOf(pg, start, QStringLiteral("i % 365")))
                .arg(kMembers)
                .arg(QStringLiteral("01"), dayOf(pg, start, QStringLiteral("i % 365 + 30"))));
    db.exec(numbers.arg(100000) + QStringLiteral("insert into M_Integral (M_ID, Date_Time, Integral, U_Name, Integral_bz) select 'M' || i, "
                                                 "%1 || ' 11:00:00', 5, 'admin', '调整' from n")
                                      .arg(dayOf(pg, start, QStringLiteral("i % 365"))));
    db.commit();
}

void runOn(const QString& engine)
{
    std::printf("member windows on %s\n", qPrintable(engine));
    QElapsedTimer fill;
    fill.start();
    const bool pg = engine == u"postgresql";
    // The lambda carries pg along, since the date SQL differs between the engines.
    bench::LoopbackServer server(engine, QStringLiteral("benchmembers"), [pg](srv::Database& db) { buildFixture(db, pg); });
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    std::printf("  (fixture %lld ms)\n", static_cast<long long>(fill.elapsed()));
    U_Public::U_Name = QStringLiteral("admin");
    U_Public::Ware_Name.clear();
    // The same 20 names that the fixture wrote to WareBasic.
    for (int w = 1; w <= 20; ++w) U_Public::Ware_Name << QStringLiteral("仓库%1").arg(w);
    tp::MessageRecorder boxes;

    std::vector<qint64> remind, history, collect, query;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        // Started before the window is built, so its construction and start-up queries count.
        t.start();
        {
            TF_Remind w;
            w.show();
            QApplication::processEvents();
            remind.push_back(t.elapsed());
        }
        {
            TF_member_hyjf f;
            f.show();
            const QDate today = QDate::currentDate();
            f.DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
            f.DateTimePicker2->setDate(today);
            // Opening the window and setting the dates stay out of this figure.
            t.restart();
            f.queryHistory();
            QApplication::processEvents();
            history.push_back(t.elapsed());
        }
        {
            TF_SMS s;
            s.show();
            t.restart();
            s.queryMembers();
            QApplication::processEvents();
            query.push_back(t.elapsed());
            // The member query has its own figure, printed without a limit, so this one covers
            // only collecting and checking.
            t.restart();
            s.collectAll(TF_SMS::PageMembers);
            s.checkNumbers();
            QApplication::processEvents();
            collect.push_back(t.elapsed());
        }
    }
    report("reminder window opened with its queries, best", bestMs(remind), 2000);
    report("points history of this month, best", bestMs(history), 1000);
    std::printf("  %-60s %6lld ms\n", "member list of the SMS window (100,000 rows), best", static_cast<long long>(bestMs(query)));
    report("100,000 member phones collected and checked, best", bestMs(collect), 1000);
    if (!boxes.texts().isEmpty()) std::printf("  messages: %s\n", qPrintable(boxes.texts().mid(0, 3).join(QLatin1Char('|'))));
}

} // namespace

void benchMembers() { bench::onEngines("members", runOn); }

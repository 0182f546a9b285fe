// Members on a large account set: the member centre's list for "所有类型" over 100,000 members
// queried and shown (limit 1 s), and the consumption statistics for one month of a year's terminal
// sales of a 20-branch chain (limit 2 s), each through its window on loopback. SQLite always,
// PostgreSQL when TP_TEST_PG is set.
#include "MemberCentre.h"
#include "MemberSpending.h"

#include "bench_client.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/MsgService.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QPushButton>

namespace {

// Fills an account set with generated members and sales, then times two windows the way an
// operator uses them. runOn starts a loopback server whose database buildFixture fills, opens each
// window in its own block and lets it paint before the clock starts and the query button is
// clicked. Each reported figure ends after processEvents, so it takes in the query, the answer and
// the drawing. Without a connection the engine is skipped.
constexpr int kMembers = 100000;
constexpr int kBranches = 20;
constexpr int kLinesPerBranchDay = 40;

void buildFixture(srv::Database& db)
{
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    // One transaction spans the whole fixture, so the hundreds of inserts share a single commit.
    db.begin();
    db.exec(QStringLiteral("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values ('普通会员', 1, 10, 0, 0, '无')"));
    // The arg call binds tighter than the plus, so it fills only the second literal, and each half
    // has a %1 of its own. Member 45 gets Chain_ID B5, from 45 % 20.
    db.exec(numbers.arg(kMembers) +
            QStringLiteral("insert into Member (M_ID, M_Name, M_NameShort, M_Type, M_Money, M_Integral, M_Consume, M_State, M_Tel, Chain_ID)"
                           " select 'HY' || i, '会员' || i, 'hy' || i, '普通会员', 0, 0, 0, 0, '139' || i, 'B' || (i % %1) from n")
                .arg(kBranches));
    db.exec(numbers.arg(50) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit) select 'SP' || i, '商品' || i, 'sp' || i, '台' from n"));
    // a year of terminal lines, a third of them walk-ins
    const QDate first(2026, 1, 1);
    for (int d = 0; d < 365; ++d) {
        const QString day = first.addDays(d).toString(QStringLiteral("yyyy-MM-dd"));
        db.exec(numbers.arg(kBranches * kLinesPerBranchDay) +
                QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, W_Name, DW_ID, DW_Name, Date_Time, Chain_ID)"
                               " select 'LS%1' || (i % %2), 4, 'POS销售', 'SP' || (i % 50 + 1), 100, 1, 1, 60, '总仓',"
                               " case when i % 3 = 0 then '' else 'HY' || ((i * 37 + %3) % %4 + 1) end,"
                               " case when i % 3 = 0 then '' else '会员' || ((i * 37 + %3) % %4 + 1) end, '%5 12:00:00', 'B' || (i % %2) from n")
                    .arg(QString(day).remove(u'-'))
                    .arg(kBranches)
                    .arg(d * 1000)
                    .arg(kMembers)
                    .arg(day));
    }
    db.commit();
}

void runOn(const QString& engine)
{
    std::printf("member centre on %s\n", qPrintable(engine));
    bench::LoopbackServer server(engine, QStringLiteral("benchmembercentre"), buildFixture);
    if (!server.connected) {
        std::printf("  no connection\n");
        return;
    }
    U_Public::U_Name = QStringLiteral("admin");
    U_Public::Chain_ID = QStringLiteral("01");
    tp::MessageRecorder boxes;
    {
        TF_Member centre;
        centre.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        centre.Button_cx->click();
        // Read before the event loop runs again, so the drawing that follows is not counted in it.
        const qint64 fetched = t.elapsed();
        QApplication::processEvents(); // the grid and its footers follow
        bench::report(qPrintable(QStringLiteral("member list, %1 members").arg(centre.CDS_Hy.RecordCount())), t.elapsed(), 1000);
        std::printf("    of which the query and its answer %lld ms\n", static_cast<long long>(fetched));
        // A connection straight to the database shows the engine's share, without window or wire.
        auto db = server.open();
        std::printf("    the engine alone %.0f ms\n",
                    bench::engineMs(*db, QStringLiteral("select M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, Add_RQ, M_Sex,"
                                                        " M_Birthday, End_Data, M_Tel, M_Credentials, M_Address, M_Bz from Member"
                                                        " where M_ID<>'' and M_State=0")));
    }
    {
        TF_MemberXF stats; // queries once on opening, this month
        stats.show();
        QApplication::processEvents();
        // The fixture lies in 2026 whatever today is, so the month is set by hand, before the
        // clock starts. March holds 31 * 800 = 24,800 lines, 16,554 of them with a member.
        stats.DateTimePicker1->setDate(QDate(2026, 3, 1));
        stats.DateTimePicker2->setDate(QDate(2026, 3, 31));
        QElapsedTimer t;
        t.start();
        stats.BitBtn1->click();
        QApplication::processEvents();
        bench::report(qPrintable(QStringLiteral("consumption statistics, one month: %1 lines, %2 members")
                                     .arg(stats.dataSet(0)->RecordCount())
                                     .arg(stats.dataSet(1)->RecordCount())),
                      t.elapsed(), 2000);
    }
}

} // namespace

void benchMemberCentre() { bench::onEngines("member centre", runOn); }

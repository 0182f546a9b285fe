// The terminal's data exchange with the server on loopback: the download of 50,000 goods and
// 100,000 in-stock serial units into a fresh local file, and the upload of 10,000 sales made
// off-line, the till's 5-line member sale of bench_floor.h, in rounds, each beside the member-sale
// floor writing as many of the same sales (on a copy of the account set on SQLite), and printed as a
// multiple of it. SQLite always; PostgreSQL too when TP_TEST_PG names a server.
#include "F_Data_Update.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_Update_Client.h"
#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"
#include "bench_floor.h"
#include "bench_pg.h"
#include "bench_spread.h"
#include "bench_till_upload.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kGoods = 50000;
constexpr int kUnits = 100000;
constexpr int kRounds = 5;
// TP_BENCH_SALES and TP_BENCH_ENGINE (sqlite, postgresql) narrow a run by hand
int salesToUpload() { return qEnvironmentVariableIntValue("TP_BENCH_SALES") > 0 ? qEnvironmentVariableIntValue("TP_BENCH_SALES") : 10000; }
bool engineWanted(const char* engine) { return qEnvironmentVariableIsEmpty("TP_BENCH_ENGINE") || qgetenv("TP_BENCH_ENGINE") == engine; }

QString numbers(int n) { return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(n); }

void run(const std::string& engine, const QString& folder)
{
    const int kSales = salesToUpload();
    QTemporaryDir dir;
    const srv::ServerSettings st = testkit::serverSettings(engine, dir.path(), QStringLiteral("benchsync%1_").arg(QCoreApplication::applicationPid()));
    srv::AppServer server(st);
    server.start();
    const QString account = server.context().accounts->list().value(0).sName;
    {
        auto db = server.context().engine->open(account);
        db->begin();
        db->exec(QStringLiteral("insert into WareBasic (W_Name) values ('总仓')"));
        db->exec(numbers(kGoods) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP, P_Tm) "
                                                  "select 'G' || i, '商品' || i, '个', 100, 90, 0, '69' || (1000000 + i) from n"));
        db->exec(numbers(kUnits) + QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, ch, ys, pz, W_Name, Date_Time) "
                                                  "select 'RK' || (i / 50), 1, '采购进货', 'G' || (1 + i % 1000), 40, 1, 1, 'SN' || (10000000 + i), "
                                                  "'黑', '8G', '总仓', '2024-01-01 09:00:00' from n"));
        db->commit();
        if (engine == "postgresql") {
            db->exec(QStringLiteral("analyze"));
            std::printf("  cluster: %s\n", qPrintable(clusterSettings(*db)));
        }
    }
    std::printf("%s on loopback\n", engine.c_str());
    tp::IniFile(folder + QStringLiteral("/SysSetup.ini")).WriteString(QStringLiteral("user"), QStringLiteral("server_password"), st.password);
    if (!U_Public::Load_Server(QStringLiteral("127.0.0.1"), QString::number(server.port()))) {
        std::printf("  no connection\n");
        return;
    }
    U_Public::Client_Database = account;
    QString msg;
    tp::OleVariant v0;
    U_Public::_Server->Yz_use(account, QStringLiteral("admin"), QString(), msg, v0);
    U_Public::_Server->czydl(account, msg, QStringLiteral("admin"), U_Public::sGUID, 51);
    U_Public::U_Name = QStringLiteral("admin");
    pos::Net_zt = pos::Online;
    pos::workingDb().close();
    QDir(folder + QStringLiteral("/data")).removeRecursively();

    QPlainTextEdit log;
    QElapsedTimer t;
    t.start();
    const bool ok = pos::Update_Client({true, true, true, true, true, true}, &log, nullptr, nullptr);
    const double downloadS = t.elapsed() / 1000.0;
    QString result;
    if (!pos::workingDb().isOpen()) pos::Conn_ClientADO(result);
    const int units = pos::workingDb().scalar(QStringLiteral("select count(*) from StockChange")).toInt();
    std::printf("  download of %d goods and %d units: %.1f s (target < 30 s)%s, %d units copied\n", kGoods, kUnits, downloadS,
                ok ? "" : " (the run reported an error)", units);

    // the shop of the member sales beside the downloaded goods, with units, lots, stored value and
    // points for the sales of both sides, every cache made true from it
    const floors::Size shop(2000, 8 * kSales + 100, 2 * kSales);
    {
        auto sdb = server.context().engine->open(account);
        floors::buildShop(*sdb, shop);
    }
    if (U_Public::_Server->Update_Data(account, msg) != 0) std::printf("  Update_Data refused: %s\n", qPrintable(msg));
    // on SQLite the floor writes to a copy, so that neither connection empties the other's page cache
    QString floorAccount = account;
    if (engine == "sqlite") {
        server.context().engine->open(account)->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        floorAccount = account + QStringLiteral("_floor");
        const QDir data(st.dataDir);
        if (!QFile::copy(data.filePath(account + QStringLiteral(".sqlite")), data.filePath(floorAccount + QStringLiteral(".sqlite"))))
            std::printf("  the account set could not be copied for the floor\n");
    }
    floors::Floor floor(server.context().engine->open(floorAccount));
    floors::Units till(shop);
    const pos::LocalDb& db = pos::workingDb();
    bench::writeLocalShopGoods(db);
    // the first of each side, not timed: the connections prepare their statements
    bench::writeLocalMemberSale(db, QStringLiteral("LS2024031501-0"), till.take(0, 2), 0, QStringLiteral("bench-till/first"));
    pos::Data_Upload(&log, nullptr, nullptr);
    floor.memberSale(till.take(0, 2), 0, QStringLiteral("bench-floor/first"));

    // where a sale's time goes, from the upload's own steps: building its packets, the server call,
    // the local mark, and the rest (the log line and the window's events) until the next sale
    qint64 spent[3] = {0, 0, 0}; // packets and the rest, the call, the mark
    QElapsedTimer step;
    pos::uploadProbe = [&](pos::UploadStep s, const QString&) {
        const qint64 ns = step.nsecsElapsed();
        if (s == pos::UploadStep::BeforeCall) spent[0] += ns;
        if (s == pos::UploadStep::AfterAnswer) spent[1] += ns;
        if (s == pos::UploadStep::AfterMark) spent[2] += ns;
        if (s != pos::UploadStep::BeforeMark) step.start();
    };
    std::vector<double> uploadRate, floorRate, ratio;
    double uploadS = 0;
    int k = 1;
    std::printf("  cat /proc/loadavg before the upload: %s", qPrintable(machineLoad()));
    for (int round = 0; round < kRounds; ++round) {
        const int n = kSales / kRounds + (round < kSales % kRounds ? 1 : 0);
        std::vector<QStringList> floorUnits;
        db.begin();
        for (int i = 0; i < n; ++i) {
            bench::writeLocalMemberSale(db, QStringLiteral("LS2024031501-%1").arg(k + i), till.take(0, 2), k + i,
                                        QStringLiteral("bench-till/%1").arg(k + i));
            floorUnits.push_back(till.take(0, 2));
        }
        db.commit();
        double upMs = 0, floorMs = 0;
        const auto upload = [&] {
            log.clear();
            t.start();
            step.start();
            pos::Data_Upload(&log, nullptr, nullptr);
            upMs = double(t.nsecsElapsed()) / 1e6;
        };
        const auto floorRun = [&] {
            for (int i = 0; i < n; ++i) floorMs += floor.memberSale(floorUnits[size_t(i)], k + i, QStringLiteral("bench-floor/%1").arg(k + i));
        };
        if (engine == "postgresql") vacuumAsAServerWould(*server.context().engine->open(account));
        inTurn(round, upload, floorRun);
        uploadS += upMs / 1000;
        uploadRate.push_back(n * 1000.0 / upMs);
        floorRate.push_back(n * 1000.0 / floorMs);
        ratio.push_back(upMs / floorMs);
        k += n;
    }
    std::printf("  cat /proc/loadavg after the upload:  %s", qPrintable(machineLoad()));
    pos::uploadProbe = nullptr;
    const int left = db.scalar(QStringLiteral("select count(*) from PJ_CK where POSXS_ZT=0")).toInt();
    std::printf("  upload of %d member sales (5 lines) in %d rounds: %.1f s%s; per round: median (p10–p90; p99, max)\n", kSales, kRounds, uploadS,
                left ? qPrintable(QStringLiteral(" (%1 not uploaded)").arg(left)) : "");
    QStringList rounds;
    for (double r : uploadRate) rounds << QString::number(r, 'f', 0);
    std::printf("    each round in turn (sales/s): %s\n", qPrintable(rounds.join(QStringLiteral(", "))));
    printSpread("upload (sales/s)", uploadRate, 1);
    printSpread("  its floor, the member-sale floor (sales/s)", floorRate, 1);
    printSpread("  upload ÷ floor (the time of a sale)", ratio);
    std::printf("    a sale: %.2f ms, of it the packets and the rest %.2f, the server call %.2f, the local mark %.2f\n",
                uploadS * 1000.0 / kSales, spent[0] / 1e6 / kSales, spent[1] / 1e6 / kSales, spent[2] / 1e6 / kSales);
    const double rate = spreadOf(uploadRate).median;
    std::printf("  upload: %.0f sales/s, %.1f× its floor's time (goal >= 200/s)  %s\n", rate, spreadOf(ratio).median, rate >= 200 ? "ok" : "TOO SLOW");
    pos::workingDb().close();
    U_Public::Con1().close();
    server.stop();
    if (engine == "postgresql") dropBenchDatabases(st);
}

} // namespace

void benchPosSync()
{
    QTemporaryDir folder;
    U_Public::setProgramFolder(folder.path());
    qputenv("TP_SETTINGS_DIR", folder.path().toUtf8());
    tp::MessageRecorder rec;
    if (engineWanted("sqlite")) run("sqlite", folder.path());
    if (!qgetenv("TP_TEST_PG").isEmpty() && engineWanted("postgresql")) run("postgresql", folder.path());
    if (rec.count()) std::printf("  messages: %s\n", qPrintable(rec.texts().mid(0, 3).join(QStringLiteral(" | "))));
    U_Public::setProgramFolder(QString());
}
